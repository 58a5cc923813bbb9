// The wizard window's wiring: the signals of the pages' controls to the window's handlers, and
// the views and grids attached to the data module.
#include <string>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeWidget.h"
#include "DataFile.h"
#include "DataModule.h"
#include "PictureWindows.h"
#include "SpinButtons.h"
#include "UserConfig.h"
#include "WizardForm.h"

// Connects the signals of the pages' controls to the window's handlers, and attaches the result
// views and grids to the data module. The Wire methods need only the controls to exist, while
// ConnectData has to be given the data module and the progress window, and stores both before the
// views are connected. View refreshes and grid sorts are bracketed alike by BeginProcess and
// EndProcess, and their progress goes to the data module's progress method. DisconnectData drops
// the two pointers again.
void TfrmWizard::WireFrame() {
  connect(FFrame.btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(FFrame.btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(FFrame.btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(FFrame.btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(FFrame.btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
}

// Expects the recent files button to have its menu already. The textChanged and
// currentIndexChanged signals used here also fire when the program changes the controls, which is
// why code that fills them in blocks the signals first.
void TfrmWizard::WireFindDBPage() {
  connect(FFindDB.btnOpenFile, &QPushButton::clicked, this, [this] { btnOpenFileClick(); });
  connect(FFindDB.btnRecentFiles->menu(), &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(); });
  connect(FFindDB.btnOpenDatabase, &QPushButton::clicked, this, [this] { btnOpenDatabaseClick(); });
  connect(FFindDB.ledFileName, &QLineEdit::textChanged, this, [this] { tshFindDBShow(); });
  // A click anywhere in the list, on a line or below the last one.
  FFindDB.lvuFields->viewport()->installEventFilter(this);
  // A selection changed by the program while the focus is elsewhere is ignored; one made with the
  // keyboard in the list counts as a click.
  connect(FFindDB.lvuFields, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (FFindDB.lvuFields->hasFocus()) lvuFieldsClick();
  });
  connect(FFindDB.rgpFieldTypeButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { rgpFieldTypeClick(Id); });
  connect(FFindDB.cmbFormat, &QComboBox::currentIndexChanged, this, [this] { cmbFormatChange(); });
  // Restored before the connection is made, and setChecked sends no clicked anyway, so loading the
  // stored choice does not run the handler.
  FFindDB.cbxAllRecords->setChecked(UserConfig::LoadAllRecords());
  connect(FFindDB.cbxAllRecords, &QCheckBox::clicked, this, [this] { cbxAllRecordsClick(); });
}

void TfrmWizard::WireRangesPage() {
  // All five fields share one handler, which is not told which field changed.
  for (QLineEdit* Field : {FRanges.mkeSupportMin, FRanges.mkeSupportMax, FRanges.mkeConfidenceMin,
                           FRanges.mkeConfidenceMax, FRanges.edtMaxRules})
    connect(Field, &QLineEdit::textChanged, this, [this] { mkeSupportMinChange(); });
  // Pairs a spin control with its two handlers as member pointers, so that one loop makes the
  // eight connections. A new spin control needs only another entry in the list.
  struct TStepHandlers {
    TSpinButtons* Spin;
    void (TfrmWizard::*Up)();
    void (TfrmWizard::*Down)();
  };
  for (const TStepHandlers& H : {TStepHandlers{FRanges.spbSupportMin, &TfrmWizard::spbSupportMinUpClick,
                                               &TfrmWizard::spbSupportMinDownClick},
                                 TStepHandlers{FRanges.spbSupportMax, &TfrmWizard::spbSupportMaxUpClick,
                                               &TfrmWizard::spbSupportMaxDownClick},
                                 TStepHandlers{FRanges.spbConfidenceMin, &TfrmWizard::spbConfidenceMinUpClick,
                                               &TfrmWizard::spbConfidenceMinDownClick},
                                 TStepHandlers{FRanges.spbConfidenceMax, &TfrmWizard::spbConfidenceMaxUpClick,
                                               &TfrmWizard::spbConfidenceMaxDownClick}}) {
    connect(H.Spin, &TSpinButtons::UpClick, this, H.Up);
    connect(H.Spin, &TSpinButtons::DownClick, this, H.Down);
  }
  // Wired to clicked and not toggled, so that OpenAnalysis can set the box without running the
  // handler.
  connect(FRanges.cbxColorize, &QCheckBox::clicked, this, [this] { cbxColorizeClick(); });
}

void TfrmWizard::WireResultPages() {
  for (const auto& [Grid, Menu] : {std::pair{FResults.grdRuleNodes, FResults.RuleNodesMenu},
                                   std::pair{FResults.grdRules, FResults.RulesMenu}}) {
    // Grid is a structured binding, which lambdas could not capture by name before C++20; the
    // init-capture copies the pointer, and each menu copies from its own grid.
    connect(Menu.actCopy, &QAction::triggered, this, [this, Grid = Grid] { CopySelectedRules(Grid); });
    connect(Menu.actExport, &QAction::triggered, this, [this] { btnExportClick(); });
  }
  // An event filter sees a control's events before the control does, so the window can act on them
  // or hold them back.
  FResults.AssnRulesTextView->installEventFilter(this);
  FResults.cmbColorType->installEventFilter(this);
  connect(FResults.cbxShowPercent, &QCheckBox::clicked, this, [this] { cbxShowPercentClick(); });
  // activated is sent for a user's choice only, not for an index set by the program.
  connect(FResults.cmbColorType, &QComboBox::activated, this,
          [this](int Index) { cmbColorTypeChange(Index); });
}

// The order matters: ConnectViews reads FData, and the column widths and ConnectGridSorts need the
// models set on the grids.
void TfrmWizard::ConnectData(TDM& Data, TfrmProgress& Progress) {
  FData = &Data;
  FProgress = &Progress;
  ConnectViews();
  Data.AssnRulesTreeNodeDataSet->SetAssnRulesTreeView(FResults.AssnRulesTreeView->View());
  FResults.grdRules->setModel(Data.dsrRules);
  FResults.grdRuleNodes->setModel(Data.dsrRuleNodes);
  // These are the default widths; the saved ones, applied last, replace them.
  SetUpRuleGrid(FResults.grdRuleNodes, {160, 137, 53, 54, 42, 48});
  SetUpRuleGrid(FResults.grdRules, {157, 140, 51, 58, 42, 48});
  ConnectGridSorts();
  FPictureWindows->Connect(Data);
  // The widths the user gave the columns when the window was last closed.
  for (QTableView* Grid : {FResults.grdRules, FResults.grdRuleNodes}) {
    // The widths are stored under the grid's object name, so renaming a grid loses them.
    const QList<int> Widths = UserConfig::ColumnWidths(Grid->objectName());
    // A list saved for another set of columns is dropped whole: five widths against six columns
    // leave the defaults. Within a matching list, a width of zero or less leaves just that column
    // at its default.
    if (Widths.size() != Grid->model()->columnCount()) continue;
    for (int i = 0; i < Widths.size(); ++i)
      if (Widths[i] > 0) Grid->setColumnWidth(i, Widths[i]);
  }
}

// Requires both grids to carry a TAssnRulesRecordModel already, as the cast's result is used
// without a test.
void TfrmWizard::ConnectGridSorts() {
  for (QTableView* Grid : {FResults.grdRules, FResults.grdRuleNodes}) {
    auto* Model = qobject_cast<TAssnRulesRecordModel*>(Grid->model());
    Model->OnBeforeSort = [this] { BeginProcess(); };
    // Grid and Model are captured by value because they are loop variables and the callback
    // outlives the loop.
    Model->OnAfterSort = [this, Grid, Model] {
      EndProcess();
      // A stopped sort keeps the order it had, and its header says so.
      const QSignalBlocker Block(Grid->horizontalHeader());
      // The header is blocked because the indicator change it would report starts a sort in a view
      // with sorting enabled.
      Grid->horizontalHeader()->setSortIndicator(Model->SortColumn(), Model->SortOrder());
    };
    Model->OnSortProgress = [this](int Percent, const std::string& Text) {
      FData->DBAssociationRulesProgress(nullptr, Percent, Text);
    };
    // Reads Canceled at each call, so a Cancel pressed during the sort is noticed by the next
    // check.
    Model->SortStopped = [this] { return Canceled; };
  }
}

// ShownSearch and ApplySearch test FData for null, so a search arriving after this does nothing.
void TfrmWizard::DisconnectData() {
  FData = nullptr;
  FProgress = nullptr;
}

// Needs FData set. The three views share the same brackets and progress callback; only the text
// view adds a step, going back to its start before the process ends.
void TfrmWizard::ConnectViews() {
  auto Before = [this](TObject*) { AssnRulesTextViewBeforeRefresh(); };
  auto After = [this](TObject*) { AssnRulesTextViewAfterRefresh(); };
  auto Progress = [this](TObject* Sender, int Percent, const std::string& Text) {
    AssnRulesTextViewProgress(Sender, Percent, Text);
  };
  TAssnRulesTextView& Text = FResults.AssnRulesTextView->View();
  // The rules are given before the callbacks are set, so this call runs without the process
  // bracket, as it does for the other two views.
  Text.SetAssnRules(FData->AssociationRules);
  Text.OnBeforeRefresh = Before;
  Text.OnAfterRefresh = [this](TObject*) {
    // The rebuilt text is shown from its first rule.
    FResults.AssnRulesTextView->ShowStart();
    AssnRulesTextViewAfterRefresh();
  };
  Text.OnProgress = Progress;
  TAssnRulesGridView& Grid = FResults.AssnRulesGridView->View();
  Grid.SetAssnRules(FData->AssociationRules);
  Grid.OnBeforeRefresh = Before;
  Grid.OnAfterRefresh = After;
  Grid.OnProgress = Progress;
  TAssnRulesTreeView* Tree = FResults.AssnRulesTreeView->View();
  Tree->SetAssnRules(FData->AssociationRules);
  // Bound after the first (empty) build, which needs no bracket.
  Tree->OnBeforeRefresh = Before;
  Tree->OnAfterRefresh = After;
  Tree->OnProgress = Progress;
}
