// The wizard window's files: saved analyses opened and saved, the shown rules exported or copied,
// the purchase file of an analysis read again for a new run, the recent files of step 1.
#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "AssnRulesDataSetView.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTextView.h"
#include "AssnRulesTextViewWidget.h"
#include "AssociationRules.h"
#include "AssociationRulesConsts.h"
#include "DataFile.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "ImportFormat.h"
#include "MemoryTable.h"
#include "PercentField.h"
#include "RuleExport.h"
#include "SysUtils.h"
#include "UserConfig.h"
#include "WizardForm.h"

namespace {

// Opens a saved analysis straight into the result pages, reads its purchase data again only when a
// new run needs it, and writes analyses, exports and clipboard copies of the rules. FResultsOnly
// ties these together: OpenAnalysis sets it, EnsurePurchaseData clears it once the source has been
// read, and FieldRoleShown and btnSaveClick use it to choose between the stored FAnalysis and the
// data module. FDatabase decides in the same way between a database and a file as the source.
// Opening, saving and exporting return at once while other work runs, and hold a TWorkGuard
// otherwise.
const char* const InterruptedOpenMessage = "Открытие анализа прервано !";

// Gives the name in the encoding Qt uses for files on this platform; QString::toStdString would
// give UTF-8 everywhere.
std::string LocalName(const QString& FileName) { return QFile::encodeName(FileName).toStdString(); }

// The percent field text of a threshold.
QString PercentText(double Percent) { return FormatPercent(static_cast<int>(std::lround(Percent * 100))); }

// The export format of a file name's extension; CSV for any other.
TRuleExportFormat FormatOfFile(const QString& FileName) {
  // Only the part after the last dot counts, in any case: "rules.2.HTM" gives "htm" and so Html,
  // while a name without a dot gives an empty suffix and falls through to Csv.
  const QString Suffix = QFileInfo(FileName).suffix().toLower();
  if (Suffix == QLatin1String("tsv") || Suffix == QLatin1String("tab")) return TRuleExportFormat::Tsv;
  if (Suffix == QLatin1String("json")) return TRuleExportFormat::Json;
  if (Suffix == QLatin1String("html") || Suffix == QLatin1String("htm")) return TRuleExportFormat::Html;
  return TRuleExportFormat::Csv;
}

// The folder a file dialog starts in: the last one used, else the program's "data" folder.
QString DialogFolder() {
  const QString Folder = UserConfig::LastFolder();
  return Folder.isEmpty() ? QStringLiteral("data") : Folder;
}

}  // namespace

void TfrmWizard::RememberFile(const QString& FileName) { UserConfig::AddRecentFile(FileName); }

// Runs on the menu's aboutToShow, so the list is rebuilt at every opening. Each action captures
// its file name by value, because the local list is gone by the time an entry is clicked.
void TfrmWizard::FillRecentFilesMenu() {
  QMenu* Menu = FFindDB.btnRecentFiles->menu();
  Menu->clear();
  const QStringList Files = UserConfig::RecentFiles();
  for (const QString& File : Files) Menu->addAction(File, this, [this, File] { OpenFile(File); });
  if (Files.isEmpty()) Menu->addAction(QStringLiteral("(нет недавних файлов)"))->setEnabled(false);
}

// Loads the rules into the miner and shows them from the rule text page on, leaving the purchase
// data unread. The threshold texts are collected inside the try block and put into the fields only
// after it, so a failed load does not alter the fields of step 2 or 3.
void TfrmWizard::OpenAnalysis(const QString& FileName) {
  if (WorkRunning()) return;
  TWorkGuard Guard(this);
  const QString Name = QFileInfo(FileName).absoluteFilePath();
  QString Thresholds[4];
  // Cleared first, so that a value found after the load comes from a Cancel during this load and
  // not from an earlier one.
  Interrupted = false;
  try {
    FData->EmptyRuleDataSets();
    // Both ways out switch the data sets on again: the catch block after clearing the results, the
    // normal path right after the try.
    FData->SetRuleDataSetsActive(false);
    RunInOneProcess([&] { FAnalysis = LoadAnalysis(LocalName(Name), *FData->AssociationRules); });
    // A Cancel while the result pages were built: none of them is shown in part.
    if (Interrupted) throw Exception(InterruptedOpenMessage);
    // The miner stores its minimum thresholds only: the maxima are the analysis' (a results file
    // has none: the widest).
    TAssociationRules& Miner = *FData->AssociationRules;
    // An analysis may lack any of the four texts; an empty one is replaced by the given fallback,
    // each threshold on its own.
    auto Text = [](const std::string& Stored, const QString& Otherwise) {
      return Stored.empty() ? Otherwise : QString::fromStdString(Stored);
    };
    const QString Widest = QStringLiteral("100,00");
    // The order is minimum and maximum support, then minimum and maximum confidence. Fields below
    // follows the same order, and the maxima passed to the miner are indices 1 and 3.
    Thresholds[0] = Text(FAnalysis.MinSupport, PercentText(Miner.MinSupport()));
    Thresholds[1] = Text(FAnalysis.MaxSupport, Widest);
    Thresholds[2] = Text(FAnalysis.MinConfidence, PercentText(Miner.MinConfidence()));
    Thresholds[3] = Text(FAnalysis.MaxConfidence, Widest);
    Miner.SetMaxSupport(PercentValue(Thresholds[1]));
    Miner.SetMaxConfidence(PercentValue(Thresholds[3]));
  } catch (...) {
    // Whatever was shown is gone with the miner's results: a new run starts from step 1.
    const bool Stopped = Interrupted;
    // Stopped took the flag's value just before, because the choice of message comes only after
    // the pages have been reset.
    Interrupted = false;
    FData->ClearResults();
    FResultsOnly = false;
    // With both flags raised, step 3 cannot take the cleared results for current ones and has to
    // mine again.
    DataChanged = true;
    ParamsChanged = true;
    FData->SetRuleDataSetsActive(true);
    ActivatePage(tshFindDB);
    tshFindDBShow();  // Next as without a source, also when step 1 was shown
    FocusActivePage();
    // The exception thrown for a Cancel serves only to reach this cleanup; the user gets its text
    // as a plain message, and other failures go through ReportError.
    if (Stopped)
      Dialogs().ShowMessage(QString::fromUtf8(InterruptedOpenMessage));
    else
      ReportError(std::current_exception());
    return;
  }
  FData->SetRuleDataSetsActive(true);
  FResultsOnly = true;
  QLineEdit* const Fields[4] = {FRanges.mkeSupportMin, FRanges.mkeSupportMax, FRanges.mkeConfidenceMin,
                                FRanges.mkeConfidenceMax};
  for (int i = 0; i < 4; ++i) Fields[i]->setText(Thresholds[i]);
  // setChecked does not send clicked, the signal wired to cbxColorizeClick, so restoring the box
  // does not count as a user's choice.
  FRanges.cbxColorize->setChecked(FAnalysis.Colorize);
  ShowAnalysisSource();
  UpdateStatusLines();
  BuildSummary();  // step 3 lists the settings of the results, not those of an earlier run
  RememberFile(Name);
  // The results stand for the settings shown: Next on step 3 shows them again without mining.
  DataChanged = false;
  // Must follow the setText calls above: the fields' textChanged signal runs mkeSupportMinChange,
  // and whatever that does to the flags is overridden here.
  ParamsChanged = false;
  ActivatePage(tshRulesText);
  FFrame.btnPrev->setEnabled(true);
  FFrame.btnNext->setEnabled(true);
  FocusActivePage();
}

// Describes the source on step 1 from FAnalysis alone, without opening it. A stored database takes
// precedence over a stored file name, and FDatabase is reset for a file so that later code does
// not see the previous source.
void TfrmWizard::ShowAnalysisSource() {
  if (FAnalysis.SourceDatabase)
    FDatabase = TDatabaseConnection::FromStored(*FAnalysis.SourceDatabase);
  else
    FDatabase.reset();
  FFindDB.cmbFormat->setEnabled(!FDatabase);  // the formats are those of files
  {
    // textChanged of this field is wired to tshFindDBShow; the blocker keeps a text set by the
    // program from running it.
    const QSignalBlocker Block(FFindDB.ledFileName);
    FFindDB.ledFileName->setText(FDatabase ? FDatabase->Caption()
                                           : QString::fromStdString(FAnalysis.SourceFile));
  }
  QStringList Captions;
  for (const TAnalysisField& Field : FAnalysis.Fields) Captions << QString::fromStdString(Field.Caption);
  ShowFieldLines(Captions);
  ShowPreviewTitle();
}

// While only results are loaded the roles come from the analysis, otherwise from the data module.
// An index outside the list gives 2: with three stored fields, both -1 and 3 do.
int TfrmWizard::FieldRoleShown(int Index) const {
  if (FResultsOnly)
    return Index >= 0 && Index < static_cast<int>(FAnalysis.Fields.size())
               ? FAnalysis.Fields[static_cast<std::size_t>(Index)].Role
               : 2;
  return Index >= 0 && Index < FData->FieldCount() ? FData->FieldRole(Index) : 2;
}

// Brings back the purchase data behind an opened analysis before a new run, and does nothing if it
// is already loaded. If reading throws, FResultsOnly stays true, so the stored analysis remains in
// force and the call can be repeated.
void TfrmWizard::EnsurePurchaseData() {
  if (!FResultsOnly) return;
  QString Caption;
  if (FDatabase) {
    ReadSourceDatabase();
    Caption = FDatabase->Caption();
  } else {
    Caption = ReadAnalysisFile();
  }
  FData->RebindAndAddFields();
  // Needs the fields just added by RebindAndAddFields, and must come before BuildTransactions, so
  // that the transactions are built with the analysis' roles.
  ApplyAnalysisRoles();
  FResultsOnly = false;
  {
    const QSignalBlocker Block(FFindDB.ledFileName);
    FFindDB.ledFileName->setText(Caption);
  }
  // Relies on ReadAnalysisFile having set the format box to the detected format; a database passes
  // true whatever the box shows.
  ShowSourceFields(FDatabase || FFindDB.cmbFormat->currentIndex() != static_cast<int>(TImportFormat::Basket));
  if (FDatabase)
    RememberDatabase(*FDatabase);
  else
    RememberFile(Caption);
  BuildTransactions();
  DataChanged = false;
}

// Returns the path actually read, which differs from the stored one when the user has to point to
// the file. Declining the dialog or a failed import throws, which stops EnsurePurchaseData before
// it touches the fields.
QString TfrmWizard::ReadAnalysisFile() {
  QString File = QString::fromStdString(FAnalysis.SourceFile);
  if (File.isEmpty() || !QFileInfo(File).isFile()) {
    Dialogs().ShowMessage(
        File.isEmpty()
            ? QStringLiteral("Для нового расчета правил укажите файл покупок.")
            : QStringLiteral("Файл покупок \"%1\" не найден.\nУкажите, где он находится теперь.").arg(File));
    FOpenDialog.InitialDir = DialogFolder();
    const std::optional<QString> Chosen = FOpenDialog.Execute();
    if (!Chosen) throw Exception("Правила не рассчитаны: не указан файл покупок.");
    File = QFileInfo(*Chosen).absoluteFilePath();
  }
  const TImportFormat Format = DetectFileFormat(LocalName(File));
  {
    // Without the blocker the index change would run cmbFormatChange in the middle of this import.
    // The cast requires the box's entries to be in the order of TImportFormat.
    const QSignalBlocker Blocker(FFindDB.cmbFormat);
    FFindDB.cmbFormat->setCurrentIndex(static_cast<int>(Format));
  }
  if (!FData->ImportFile(File, Format, FFindDB.cbxAllRecords->isChecked()))
    throw Exception("Правила не рассчитаны: файл покупок не прочитан.");
  return File;
}

// Expects FDatabase to be set, which EnsurePurchaseData tests before the call.
void TfrmWizard::ReadSourceDatabase() {
  // Declining the password reads nothing; the errors of the database are its own.
  if (!FData->ImportDatabase(FDatabase->Source(), FFindDB.cbxAllRecords->isChecked()))
    throw Exception("Правила не рассчитаны: база данных не прочитана.");
}

// A role is restored only where position and caption both match, so a column that was moved or
// renamed keeps the role the source gave it. Extra columns on either side are ignored, as the loop
// ends with the shorter list.
void TfrmWizard::ApplyAnalysisRoles() {
  for (int i = 0; i < FData->FieldCount() && i < static_cast<int>(FAnalysis.Fields.size()); ++i) {
    const TAnalysisField& Stored = FAnalysis.Fields[static_cast<std::size_t>(i)];
    if (FData->FieldCaption(i).toStdString() != Stored.Caption || FData->FieldRole(i) == Stored.Role)
      continue;
    // Caught inside the loop, so that one refused role does not keep the later columns from
    // getting theirs.
    try {
      FData->SetFieldRole(i, Stored.Role);
    } catch (const Exception&) {
      // The column no longer takes that role: it keeps the one the source chose.
    }
  }
}

QString TfrmWizard::SuggestedFileName(const QString& Otherwise, const QString& Suffix) const {
  // A database's: the SQLite file's base name, the server's database name.
  const QString Source = !FDatabase                                     ? FFindDB.ledFileName->text()
                         : FDatabase->Engine == TDatabaseEngine::SQLite ? FDatabase->File
                                                                        : FDatabase->Database;
  // Only the last extension is dropped: "shop.q1.csv" with ".ini" suggests "shop.q1.ini".
  return (Source.isEmpty() ? Otherwise : QFileInfo(Source).completeBaseName()) + Suffix;
}

void TfrmWizard::btnSaveClick() {
  if (WorkRunning() || !FData->AssociationRules->RulesMined()) return;
  TWorkGuard Guard(this);
  const std::optional<QString> Name =
      Dialogs().SaveFileName(QStringLiteral("анализы|*.ini"), DialogFolder(),
                             SuggestedFileName(QStringLiteral("анализ"), QStringLiteral(".ini")));
  if (!Name) return;
  const TAssociationRules& Miner = *FData->AssociationRules;
  // An opened analysis is the base for its own copy, which keeps its field list; no data set is
  // passed to SaveAnalysis then, since the purchase data is not loaded.
  TAnalysisSettings Settings = FResultsOnly ? FAnalysis : TAnalysisSettings();
  // With a database the field shows its caption, not a path, so the file name is stored empty and
  // only one kind of source is recorded.
  Settings.SourceFile = FDatabase ? std::string() : FFindDB.ledFileName->text().toStdString();
  Settings.SourceDatabase.reset();
  if (FDatabase) Settings.SourceDatabase = FDatabase->Stored();
  // Taken from the miner and not from the step's fields, which may have been edited since the
  // rules were mined.
  Settings.MinSupport = PercentText(Miner.MinSupport()).toStdString();
  Settings.MaxSupport = PercentText(Miner.MaxSupport()).toStdString();
  Settings.MinConfidence = PercentText(Miner.MinConfidence()).toStdString();
  Settings.MaxConfidence = PercentText(Miner.MaxConfidence()).toStdString();
  Settings.Colorize = FResults.AssnRulesTextView->View().PaintRules();
  try {
    SaveAnalysis(LocalName(*Name), Settings, FResultsOnly ? nullptr : FData->DBAssociationRules,
                 *FData->AssociationRules);
    // Reached only if SaveAnalysis did not throw, so a failed save does not enter the recent
    // files.
    RememberFile(QFileInfo(*Name).absoluteFilePath());
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TfrmWizard::btnExportClick() {
  if (WorkRunning() || !FData->AssociationRules->RulesMined()) return;
  TWorkGuard Guard(this);
  const std::optional<QString> Name = Dialogs().SaveFileName(
      QStringLiteral("CSV (Excel и другие)|*.csv|TSV (текст с разделителями TAB)|*.tsv|JSON|*.json|"
                     "HTML (текст правил)|*.html"),
      DialogFolder(), SuggestedFileName(QStringLiteral("правила"), QStringLiteral(".csv")));
  if (!Name) return;
  UserConfig::SetLastFolder(QFileInfo(*Name).absolutePath());
  const TAssociationRules& Miner = *FData->AssociationRules;
  const TAssnRulesTextView& View = FResults.AssnRulesTextView->View();
  // The name's extension decides, not the filter picked in the dialog.
  const TRuleExportFormat Format = FormatOfFile(*Name);
  // HTML is the rule text as its page shows it; the other formats are the rule table's rows: those
  // its search shows, in the order of its sort.
  std::vector<int> Order;
  if (Format == TRuleExportFormat::Html) {
    Order = ShownRuleOrder(*Miner.Rules(), View.DisplaySettings());
  } else {
    Order = static_cast<const TAssnRulesRecordModel*>(FResults.grdRules->model())->SourceRows();
    // Two mappings are needed: SourceRows gives data set rows in shown order, RuleOfRow turns each
    // into a rule index. If the rows are {2, 0} and belong to rules 7 and 1, Order becomes {7, 1}.
    for (int& Row : Order) Row = FData->AssnRulesDataSetView->RuleOfRow(Row);
  }
  TRuleExportSettings Settings;
  Settings.CsvSeparator = LocaleCsvSeparator();
  Settings.BlockTemplate = View.Template();
  Settings.AndTemplate = View.AndTempl();
  const std::string Text = RulesText(Miner, Format, Settings, &Order);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
  // export leaves an existing file as it was.
  QSaveFile File(*Name);
  if (!File.open(QIODevice::WriteOnly) || File.write(Text.data(), static_cast<qint64>(Text.size())) < 0 ||
      !File.commit())
    Dialogs().ShowError(QStringLiteral("Не удается записать файл \"%1\": %2").arg(*Name, File.errorString()));
}

void TfrmWizard::CopySelectedRules(QTableView* Grid) {
  std::vector<int> Rows;
  for (const QModelIndex& Index : Grid->selectionModel()->selectedRows()) Rows.push_back(Index.row());
  // selectedRows lists only rows selected across all columns; without one, the row of the current
  // cell is copied.
  if (Rows.empty() && Grid->currentIndex().isValid()) Rows.push_back(Grid->currentIndex().row());
  // The selection model does not promise the shown order: rows picked as 5, then 2 are copied as
  // 2, 5.
  std::sort(Rows.begin(), Rows.end());
  TRuleExportSettings Settings;
  Settings.TsvDecimalSeparator = DecimalSeparator();
  const std::string Text = static_cast<const TAssnRulesRecordModel*>(Grid->model())
                               ->RowsText(Rows, TRuleExportFormat::Tsv, Settings);
  // With nothing to copy, the clipboard keeps its content.
  if (!Text.empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(Text));
}
