// The wizard window: seven pages walked with Back and Next, the work done on leaving a page
// forward, the process bracket around long work, help by context number. The pages are built by
// WizardPages; the window wires their controls to the handlers below.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPoint>
#include <QString>
#include <QWidget>

#include "AssnRulesAnalysis.h"
#include "AssnRulesRuleSearch.h"
#include "DatabaseConnections.h"
#include "Dialogs.h"
#include "RunCounts.h"
#include "WizardPages.h"
#include "WizardPictures.h"

class QKeyEvent;
class QLineEdit;
class QTableView;
class QTimer;
class TDBGridHinter;
class TAssnRulesTreeView;
class TDM;
class TObject;
class TfrmProgress;
class TPictureWindows;

class TfrmWizard : public QWidget {
  Q_OBJECT

public:
  explicit TfrmWizard(QWidget* Parent = nullptr);
  ~TfrmWizard() override;

  // Steps of the wizard, in page order.
  using TPage = TWizardPage;
  using enum TWizardPage;
  static constexpr int StepCount = WizardStepCount;
  static constexpr int NoPage = -1;

  // Takes the data module and the progress window the wizard works with, attaches the three
  // views to the miner and the two rule grids to their data sources; DisconnectData lets them go
  // before they are destroyed.
  void ConnectData(TDM& Data, TfrmProgress& Progress);
  void DisconnectData();

  // The designed client size, the smallest the window takes: 551 x 457, grown where the
  // platform's fonts need more room.
  QSize ClientSize() const { return FClientSize; }

  // Wizard state.
  bool DataChanged = true;
  bool ParamsChanged = true;
  int PendingPage = NoPage;
  bool Canceled = false;
  bool Interrupted = false;
  QString BaseCaption = QStringLiteral("Solvane");
  QPoint LastMousePos{0, 0};
  TDBGridHinter* GridHinter;
  QTimer* tmrShowHint;

  // The controls, as the pages were built (the tests drive them).
  const TWizardFrame& Frame() const { return FFrame; }
  const TFindDBPage& FindDBPage() const { return FFindDB; }
  const TRangesPage& RangesPage() const { return FRanges; }
  QPlainTextEdit* SummaryText() const { return FSummary; }
  const TResultPages& ResultPages() const { return FResults; }
  // The rule map and the article frequency chart with their buttons.
  TPictureWindows& PictureWindows() const { return *FPictureWindows; }
  // The pictures of the field roles and of the cross table's cells.
  const TPictureList& FieldPictures() const { return FFieldPictures; }
  const TPictureList& GridPictures() const { return FGridPictures; }

  // The page shown, as a TPage.
  int ActivePage() const;
  // The step number of the page shown, 1 to 7.
  int Step() const { return ActivePage() + 1; }

  // Shows Page without the work of leaving the page shown (a redirect).
  void ActivatePage(int Page);
  void UpdateCaption();
  void HideTabs();
  // The process bracket around every long operation. A Cancel confirmed within a bracket stops
  // that operation alone: its end (outside a held process) forgets the miner's stop request.
  void BeginProcess();
  void EndProcess();
  // Runs Work in one process bracket that the brackets of its parts (the miner's, each result
  // page's) leave open: one progress window from its first stage to its last.
  void RunInOneProcess(const std::function<void()>& Work);
  // Asks the running work to stop: the flags the work polls and the miner's stop request.
  void RequestStop();

  // Buttons and their work.
  void btnPrevClick();
  void btnNextClick();
  void btnExitClick();
  // After every page change made by Back or Next: the caption names the step now shown.
  void PageControlChange();
  void btnOpenFileClick();
  // Opens FileName as if it had been chosen in the file dialog (command line, drop, the dialog,
  // the recent files): a purchase file on step 1, a saved analysis or results file on any page.
  void OpenFile(const QString& FileName);
  // Opens the saved analysis FileName: its results on step 4, without mining.
  void OpenAnalysis(const QString& FileName);
  // True while the results shown came from a saved analysis and the purchase file is not read.
  bool ResultsOnly() const { return FResultsOnly; }
  // The result pages' Save and Export buttons; Export writes the rules of the rule table (step 7)
  // in the order it shows them.
  void btnSaveClick();
  void btnExportClick();
  // Ctrl+C in a rule grid: its selected rows (else its current row), in the order shown, to the
  // clipboard as the TSV writer writes them, with the locale's decimal separator.
  void CopySelectedRules(QTableView* Grid);
  // The recent-files menu of step 1, refilled each time it opens.
  void FillRecentFilesMenu();
  // The database dialog, then its source read as a file is; the source is remembered once read.
  void btnOpenDatabaseClick();
  void OpenDatabase(const TDatabaseConnection& Connection);

  // Step 1.
  void tshFindDBShow();
  void tshFindDBHide();
  void lvuFieldsClick();
  void rgpFieldTypeClick(int Option);
  void UpdateFieldImages();
  void BuildTransactions();
  // Imports Name in the format chosen, with the record limit unless all records are asked for,
  // and shows its fields and first records; an unreadable file is forgotten.
  void LoadFile(const QString& Name);
  // Empties the name, the field list and the preview; Next goes off.
  void ForgetFile();
  // The format or the record choice changed: the file or the database source open is read again.
  void cmbFormatChange();
  void cbxAllRecordsClick();

  // Steps 2 and 3.
  void mkeSupportMinChange();
  // The step buttons of the four percent fields; all eight follow the one rule of StepPercent.
  void spbSupportMinUpClick();
  void spbSupportMinDownClick();
  void spbSupportMaxUpClick();
  void spbSupportMaxDownClick();
  void spbConfidenceMinUpClick();
  void spbConfidenceMinDownClick();
  void spbConfidenceMaxUpClick();
  void spbConfidenceMaxDownClick();
  void StepPercent(QLineEdit* Field, bool Up);
  void cbxColorizeClick();
  // The text view's PaintRules (taken at its next refresh).
  void SetPaintRules(bool Paint);
  // Next on step 2: a percent above 100 raises the miner's range error there.
  void tshRangesHide();
  void tshSummaryShow();
  void tshSummaryHide();
  void BuildSummary();
  void StartMining();

  // Steps 4 to 7.
  void AssnRulesTextViewBeforeRefresh();
  void AssnRulesTextViewAfterRefresh();
  void AssnRulesTextViewProgress(TObject* Sender, int APercentValue, const std::string& AProgressText);
  void AssnRulesTextViewEnter();
  void AssnRulesTextViewExit();
  void AssnRulesTextViewSelectionChange();
  void cbxShowPercentClick();
  // Runs Change, which rebuilds the rule tree, and selects the node selected before again.
  // Undo, when given, runs after a Change that Cancel stopped and puts the setting before it back.
  void RebuildTreeKeepingSelection(const std::function<void(TAssnRulesTreeView&)>& Change,
                                   const std::function<void(TAssnRulesTreeView&)>& Undo = nullptr);
  void cmbColorTypeChange(int Index);
  // A key pressed while the colour list has the focus: true when it is discarded (every key but
  // the ones that move the focus on or open help).
  bool cmbColorTypeKeyDown(QKeyEvent* Key);
  void tshRulesTreeShow();
  void tshRulesTreeHide();
  void tshRulesTableShow();
  void tshRulesTableHide();
  void tmrShowHintTimer();
  // The search of the result pages (WizardFormSearch.cpp): a change of the text waits for a
  // short pause in typing (SearchPause), Enter and a change of the side apply it at once. All four
  // views, the rule map and the status lines then show the rules it finds.
  static constexpr int SearchPause = 300;  // milliseconds
  QTimer* tmrSearch;
  void edtSearchChange();
  void ApplySearch();
  // The search the views show now.
  TRuleSearch ShownSearch() const;

  // The grid line hints follow Grid while its page is shown.
  void AttachGridHints(QTableView* Grid);
  void DetachGridHints();

  // Help: the help file of the program; F1 opens the topic of a widget (HelpContext.h).
  QString HelpFile;
  void ShowHelpFor(const QWidget* Widget);

  // True while long work started by the user runs (a Next, an import, a tree rebuild).
  bool WorkRunning() const { return FWorkDepth > 0; }

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  friend class TWorkGuard;
  void FormCreate();
  void FormShow();
  // The controls' signals to the handlers, page by page.
  void WireFrame();
  void WireFindDBPage();
  void WireRangesPage();
  void WireResultPages();
  void WireSearch();
  // Attaches the three views to the miner.
  void ConnectViews();
  // The rule grids' sorts report in the progress window and stop on its Cancel.
  void ConnectGridSorts();
  // Shows page Index: its show handler runs, then the hide handler of the page left.
  void ChangePage(int Index);
  void CallShowHandler(int Page);
  void CallHideHandler(int Page);
  void FocusActivePage();
  void WorkEnded();
  // Shows Caption as the source and reads it with Import, then shows its fields (their roles to
  // choose unless RolesChosen is false) and first records; false when nothing was read (the
  // errors are reported). An unreadable source is forgotten.
  bool LoadSource(const QString& Caption, const std::function<bool()>& Import, bool RolesChosen);
  // Reads Connection's table or query as LoadFile reads a file.
  bool LoadDatabase(const TDatabaseConnection& Connection);
  // Puts Connection first of the recent ones (an error of the configuration is reported).
  void RememberDatabase(const TDatabaseConnection& Connection);
  // Step 1 for the source read: its fields (their roles to choose unless RolesChosen is false)
  // and its first records under their title.
  void ShowSourceFields(bool RolesChosen);
  // The field list of Captions with their roles shown; no line selected, no role option checked.
  void ShowFieldLines(const QStringList& Captions);
  void ClearRoleOptions();
  // The preview's title: of a file, a table or a query.
  void ShowPreviewTitle();
  void PlaceFrame();
  // The width the button bar needs: Save and Export at the left, Back, Next and Exit at the right.
  int BarWidth() const;
  // Save and Export are shown on the result pages only.
  void ShowResultButtons();
  // Step 1 for an analysis opened: its source file and fields with their stored roles.
  void ShowAnalysisSource();
  // The source of an analysis opened, read for a new run with the analysis' column roles.
  // Raises when it cannot be read.
  void EnsurePurchaseData();
  // The analysis' purchase file, asked for when it is no longer where it was, read; its name.
  QString ReadAnalysisFile();
  // The analysis' database read again (the password asked when the server wants one).
  void ReadSourceDatabase();
  // The analysis' roles, where the columns are those it was made with.
  void ApplyAnalysisRoles();
  // The counts of the data now read (or of the analysis opened).
  TRunCounts Counts() const;
  // The status lines of the result pages after a run or an analysis opened.
  void UpdateStatusLines();
  // The condition and consequence columns of the rule grids take what the window has grown in
  // width beyond the designed size (Grown), half each, on top of the widths they have there.
  void GrowRuleGridColumns(int Grown);
  // The window's size and the rule grids' column widths into the user's configuration.
  void RememberLayout();
  // The shown role of line Index of the field list.
  int FieldRoleShown(int Index) const;
  // The name the save dialogs offer: the purchase file's base name (else Otherwise) and Suffix.
  QString SuggestedFileName(const QString& Otherwise, const QString& Suffix) const;
  // After a file is opened: first of the recent files.
  void RememberFile(const QString& FileName);

  TDM* FData = nullptr;
  TfrmProgress* FProgress = nullptr;
  TPictureList FFieldPictures;
  TPictureList FGridPictures;
  TOpenDialog FOpenDialog;
  TWizardFrame FFrame;
  TFindDBPage FFindDB;
  TRangesPage FRanges;
  QPlainTextEdit* FSummary;
  TResultPages FResults;
  TPictureWindows* FPictureWindows;

  QSize FClientSize{551, 457};
  int FGridGrowth = 0;  // the growth the rule grids' columns have taken
  bool FResultsOnly = false;
  TAnalysisSettings FAnalysis;                   // of the analysis opened while FResultsOnly
  std::optional<TDatabaseConnection> FDatabase;  // the source of step 1 when it is a database
  int FActivePage = tshFindDB;
  bool FNextCommand = false;  // the page is being left by the Next command
  int FWorkDepth = 0;
  bool FCloseRequested = false;
  // While set, the brackets of the parts of one operation (the miner's, each result page's) open
  // no bracket of their own: a run, an opened analysis or a search brackets them once.
  bool FProcessHeld = false;
  QMetaObject::Connection FTextSelectionConnection;
};

// Counts long work started by the user, so that none starts inside another and a close
// requested meanwhile waits for the work to return.
class TWorkGuard {
public:
  explicit TWorkGuard(TfrmWizard* Wizard) : FWizard(Wizard) { ++FWizard->FWorkDepth; }
  ~TWorkGuard();
  TWorkGuard(const TWorkGuard&) = delete;
  TWorkGuard& operator=(const TWorkGuard&) = delete;

private:
  TfrmWizard* FWizard;
};

extern TfrmWizard* frmWizard;
