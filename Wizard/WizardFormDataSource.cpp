// Step 1 of the wizard window: the purchase file or database, its format and the roles of its
// columns (the rest of TfrmWizard is in WizardForm.cpp).
#include <algorithm>
#include <exception>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWhatsThis>
#include <QWindow>

#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "DataFile.h"
#include "DataModule.h"
#include "DatabaseSourceDialog.h"
#include "Dialogs.h"
#include "GrdLineHinter.h"
#include "HelpContext.h"
#include "ImageList.h"
#include "PercentField.h"
#include "PictureWindows.h"
#include "ProgressForm.h"
#include "QD_MemoryManager.h"
#include "RunCounts.h"
#include "UserConfig.h"
#include "WizardForm.h"

// Recomputes Next and turns Back off, as step 1 is the first page. LoadSource and ForgetFile call
// it too, so the buttons follow the source and not just the page change. A named file that gave 0
// records leaves Next off. FData is tested because it is null until ConnectData.
void TfrmWizard::tshFindDBShow() {
  // On only with records to mine, or with the results of an analysis opened (a new run reads its
  // source).
  FFrame.btnNext->setEnabled(FResultsOnly || (!FFindDB.ledFileName->text().trimmed().isEmpty() && FData &&
                                              FData->Table->RecordCount() > 0));
  FFrame.btnPrev->setEnabled(false);
}

void TfrmWizard::btnOpenFileClick() {
  if (WorkRunning()) return;
  // InitialDir is replaced only when a folder is remembered; otherwise the dialog keeps the one it
  // has.
  if (const QString Folder = UserConfig::LastFolder(); !Folder.isEmpty()) FOpenDialog.InitialDir = Folder;
  const std::optional<QString> Name = FOpenDialog.Execute();
  if (!Name) return;
  OpenFile(*Name);
}

void TfrmWizard::OpenFile(const QString& FileName) {
  if (WorkRunning() || FileName.isEmpty()) return;
  // One absolute spelling is needed, because the name is compared below with the text LoadSource
  // put in the name field; a relative name would never match it.
  const QString Name = QFileInfo(FileName).absoluteFilePath();
  if (IsSettingsFile(QFile::encodeName(Name).toStdString())) {
    OpenAnalysis(Name);
    return;
  }
  // Tested after the branch for saved analyses, so that those open from any page while a purchase
  // file is taken on step 1 alone.
  if (ActivePage() != tshFindDB) return;
  // The same file again: not even a reload (unless only an analysis' results are shown).
  if (Name == FFindDB.ledFileName->text() && !FResultsOnly) return;
  const QString Problem = DataFileProblem(Name);
  if (!Problem.isEmpty()) {
    ForgetFile();
    Dialogs().ShowError(Problem);
    return;
  }
  try {
    const TImportFormat Format = DetectFileFormat(QFile::encodeName(Name).toStdString());
    // Without the blocker the new index could set off cmbFormatChange, which reads the file still
    // named in the field, the previous one, in the format of the new one.
    const QSignalBlocker Blocker(FFindDB.cmbFormat);
    FFindDB.cmbFormat->setCurrentIndex(static_cast<int>(Format));
  } catch (...) {
    ForgetFile();
    ReportError(std::current_exception());
    return;
  }
  LoadFile(Name);
}

void TfrmWizard::LoadFile(const QString& Name) {
  // The position in the combo box is the value of TImportFormat; OpenFile sets it by the same
  // rule, so the items must stay in the order of the enum.
  const auto Format = static_cast<TImportFormat>(FFindDB.cmbFormat->currentIndex());
  RememberFile(Name);
  // Reset before LoadSource, which picks the preview title and the message about an empty source
  // by FDatabase.
  FDatabase.reset();
  FFindDB.cmbFormat->setEnabled(true);
  // A basket file has its two roles by construction.
  LoadSource(
      Name, [&] { return FData->ImportFile(Name, Format, FFindDB.cbxAllRecords->isChecked()); },
      Format != TImportFormat::Basket);
}

void TfrmWizard::ShowSourceFields(bool RolesChosen) {
  QStringList Captions;
  for (int i = 0; i < FData->FieldCount(); ++i) Captions << FData->FieldCaption(i);
  ShowFieldLines(Captions);
  FFindDB.rgpFieldType->setEnabled(RolesChosen);
  ShowPreview(FFindDB.grdPreview, *FData->Table);
  ShowPreviewTitle();
}

void TfrmWizard::ShowFieldLines(const QStringList& Captions) {
  FFindDB.lvuFields->clear();
  for (const QString& Caption : Captions) {
    auto* Item = new QTreeWidgetItem(FFindDB.lvuFields, QStringList(Caption));
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  if (!Captions.isEmpty()) UpdateFieldImages();
  ClearRoleOptions();
}

void TfrmWizard::ClearRoleOptions() {
  // An exclusive group keeps one option checked: it lets go for a moment.
  FFindDB.rgpFieldTypeButtons->setExclusive(false);
  for (QRadioButton* Option : FFindDB.rgpFieldTypeOptions) Option->setChecked(false);
  FFindDB.rgpFieldTypeButtons->setExclusive(true);
}

void TfrmWizard::ShowPreviewTitle() {
  // FDatabase is tested first because an empty optional must not be dereferenced. A connection
  // without a table name is one that reads a query.
  FFindDB.lblPreview->setText(!FDatabase ? QStringLiteral("Первые записи файла:")
                              : FDatabase->Table.isEmpty() ? QStringLiteral("Первые записи запроса:")
                                                           : QStringLiteral("Первые записи таблицы:"));
}

void TfrmWizard::btnOpenDatabaseClick() {
  if (WorkRunning()) return;
  QList<TDatabaseConnection> Recent;
  try {
    Recent = RecentConnections(RecentConnectionsFile());
  } catch (...) {
    // The dialog still opens after this error, with an empty list of recent connections.
    ReportError(std::current_exception());
  }
  TDatabaseSourceDialog Dialog(this, HelpFile, Recent);
  if (Dialog.exec() != QDialog::Accepted) return;
  OpenDatabase(Dialog.Connection());
}

void TfrmWizard::OpenDatabase(const TDatabaseConnection& Connection) {
  if (WorkRunning() || ActivePage() != tshFindDB) return;
  // A database is read again even when it is the same: its data may have changed meanwhile.
  if (LoadDatabase(Connection)) RememberDatabase(Connection);
}

void TfrmWizard::RememberDatabase(const TDatabaseConnection& Connection) {
  try {
    RememberConnection(RecentConnectionsFile(), Connection);
  } catch (...) {
    // The source is already loaded and shown here; failing to store it among the recent ones does
    // not undo that.
    ReportError(std::current_exception());
  }
}

bool TfrmWizard::LoadDatabase(const TDatabaseConnection& Connection) {
  FDatabase = Connection;
  FFindDB.cmbFormat->setEnabled(false);  // the formats are those of files
  return LoadSource(
      Connection.Caption(),
      [&] { return FData->ImportDatabase(Connection.Source(), FFindDB.cbxAllRecords->isChecked()); }, true);
}

// Import returning false, or an error of file or source, empties the page and gives false. Another
// error is reported and also gives false, but leaves the page as it stands. A source read with 0
// records gives true, with a message, and Next stays off.
bool TfrmWizard::LoadSource(const QString& Caption, const std::function<bool()>& Import, bool RolesChosen) {
  // While the guard lives WorkRunning is true, so opening another source or changing the format
  // returns at once.
  TWorkGuard Guard(this);
  // Cleared before tshFindDBShow runs, which would otherwise leave Next on without looking at the
  // records.
  FResultsOnly = false;
  try {
    // Makes the next Next on step 1 build the transactions again.
    DataChanged = true;
    FFindDB.ledFileName->setText(Caption);
    FData->EmptyRuleDataSets();
    if (!Import()) {
      ForgetFile();
      return false;
    }
    // Reached only after a successful import.
    FData->ClearResults();
    UpdateStatusLines();
    std::exception_ptr Error;
    try {
      FData->RebindAndAddFields();
    } catch (...) {
      Error = std::current_exception();
    }
    // The list shows the descriptors the source holds now, also when choosing the default roles
    // failed, so that every line stands for the column of its position.
    ShowSourceFields(RolesChosen);
    tshFindDBShow();
    // The held error goes to the handlers below, and its type decides whether the list just shown
    // stays or is emptied.
    if (Error) std::rethrow_exception(Error);
    if (FData->Table->RecordCount() == 0)
      Dialogs().ShowMessage(FDatabase ? QStringLiteral("В источнике \"%1\" нет ни одной записи").arg(Caption)
                                      : NoRecordsMessage(Caption));
  } catch (const EInOutError&) {
    ForgetFile();
    ReportError(std::current_exception());
    return false;
  } catch (const EDatabaseSourceError&) {
    ForgetFile();  // nothing was read
    ReportError(std::current_exception());
    return false;
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
  return true;
}

// The name is cleared before tshFindDBShow reads it: with FResultsOnly false, an empty name turns
// Next off whatever records the table still holds.
void TfrmWizard::ForgetFile() {
  FFindDB.ledFileName->clear();
  ShowFieldLines({});
  FFindDB.grdPreview->setRowCount(0);
  FFindDB.grdPreview->setColumnCount(0);
  tshFindDBShow();
}

void TfrmWizard::cmbFormatChange() {
  // With a database open the name field holds the caption of the connection, which is no file name
  // to load.
  if (!WorkRunning() && !FDatabase && !FFindDB.ledFileName->text().isEmpty())
    LoadFile(FFindDB.ledFileName->text());
}

void TfrmWizard::cbxAllRecordsClick() {
  // Stored before the tests below, so the choice is kept even when no source is open to read
  // again.
  UserConfig::SetLoadAllRecords(FFindDB.cbxAllRecords->isChecked());
  if (WorkRunning() || FFindDB.ledFileName->text().isEmpty()) return;
  if (FDatabase)
    LoadDatabase(*FDatabase);
  else
    LoadFile(FFindDB.ledFileName->text());
}

void TfrmWizard::UpdateFieldImages() {
  const int Count = FFindDB.lvuFields->topLevelItemCount();
  for (int i = 0; i < Count; ++i) {
    QTreeWidgetItem* Item = FFindDB.lvuFields->topLevelItem(i);
    const int Role = FieldRoleShown(i);
    Item->setData(0, Qt::UserRole, Role);
    // The role is the index of its picture, so the pictures must stay in the order of the role
    // values.
    Item->setIcon(0, QIcon(FFieldPictures.Pictures[static_cast<size_t>(Role)]));
    Item->setToolTip(0, FieldRoleText(Role));
  }
  FFindDB.lvuFields->viewport()->update();
}

void TfrmWizard::lvuFieldsClick() {
  QTreeWidgetItem* Item =
      FFindDB.lvuFields->selectedItems().isEmpty() ? nullptr : FFindDB.lvuFields->selectedItems().first();
  if (Item) {
    const int Index = FFindDB.lvuFields->indexOfTopLevelItem(Item);
    // The options are indexed by role as well: the option checked here for role 2 is number 2.
    if (Index >= 0 && Index < FFindDB.lvuFields->topLevelItemCount())
      FFindDB.rgpFieldTypeOptions[FieldRoleShown(Index)]->setChecked(true);
  }
  UpdateFieldImages();
}

void TfrmWizard::rgpFieldTypeClick(int Option) {
  QTreeWidgetItem* Item =
      FFindDB.lvuFields->selectedItems().isEmpty() ? nullptr : FFindDB.lvuFields->selectedItems().first();
  if (Item) {
    // Taken before EnsurePurchaseData, since reading the source can refill the list, and clearing
    // a QTreeWidget deletes its items, Item among them.
    const int Index = FFindDB.lvuFields->indexOfTopLevelItem(Item);
    try {
      // A role changed for the columns of an analysis opened: its purchase file is read first.
      EnsurePurchaseData();
      FData->SetFieldRole(Index, Option);
    } catch (...) {
      // The column keeps its role; the group keeps the option clicked until the next click.
      ReportError(std::current_exception());
      return;
    }
    // Reached only when the role was really set, so a refused change does not cause the
    // transactions to be built again.
    DataChanged = true;
  }
  // Reads the roles back from their source and redraws every line, so the list and the options
  // show what was stored.
  lvuFieldsClick();
}

void TfrmWizard::tshFindDBHide() {
  // Leaving the page in another way builds nothing.
  if (!FNextCommand) return;
  if (DataChanged) {
    try {
      BuildTransactions();
    } catch (...) {
      // Recorded before the rethrow, so that the page to show is known when the error reaches the
      // caller.
      PendingPage = tshFindDB;
      // The throw skips the same line at the end, and tshFindDBShow had turned Back off.
      FFrame.btnPrev->setEnabled(true);
      throw;
    }
  }
  FFrame.btnPrev->setEnabled(true);
}

// Needs FProgress and FData attached. Both ways out close the process first and then show Cancel
// again, as the progress window is shared with work that can be cancelled; an error goes on to
// tshFindDBHide.
void TfrmWizard::BuildTransactions() {
  FProgress->btnCancel->hide();  // transaction building cannot be cancelled
  try {
    FData->FillTransactions();
  } catch (...) {
    EndProcess();
    FProgress->btnCancel->show();
    throw;
  }
  EndProcess();
  FProgress->btnCancel->show();
}
