/*
 * Builds the chain from imported table to transaction source to miner to rule data sets, and
 * stands between that chain and the windows. An import fills Table, RebindAndAddFields reads its
 * columns, FillTransactions turns rows into transactions, and MineRules produces the rules the
 * grid models show. Component events come back through relays that open and close the wizard's
 * process bracket and move the progress window. Progress reports handle pending events, so user
 * input can arrive while a long call is still on the stack. The free functions at the end set up
 * the application and create and destroy the top-level objects, whose order matters.
 */
#include "DataModule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QProgressBar>

#include "AssnRulesDataSetView.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "DatabaseConnections.h"
#include "DatabaseImport.h"
#include "Dialogs.h"
#include "MemoryTable.h"
#include "ProgressForm.h"
#include "TextFileImport.h"
#include "WizardForm.h"

TDM* DM = nullptr;

// Both windows are kept as references, so they must outlive the module. Components are created in
// the order data flows, because each one is handed the one before it.
TDM::TDM(TfrmWizard& Wizard, TfrmProgress& ProgressWindow, QObject* Parent)
    : QObject(Parent), FWizard(Wizard), FProgress(ProgressWindow) {
  setObjectName(QStringLiteral("DM"));
  InitializeDBAssociationRules();
  Table = new TMemoryTable;
  Table->SetName("Table");
  DBAssociationRules = new TDBAssociationRules;
  DBAssociationRules->SetName("DBAssociationRules");
  DBAssociationRules->SetDataSet(Table);
  // One set of relays serves all the components. Each captures this, so no component may raise an
  // event after the module is gone. Every OnBefore handler opens a bracket that the matching
  // OnAfter handler closes.
  auto Before = [this](TObject* Sender) { OnBeforeRefresh(Sender); };
  auto After = [this](TObject* Sender) { OnAfterRefresh(Sender); };
  auto Progress = [this](TObject* Sender, int Percent, const std::string& Text) {
    DBAssociationRulesProgress(Sender, Percent, Text);
  };
  DBAssociationRules->OnProgress = Progress;
  DBAssociationRules->OnBeforeFieldsAdd = Before;
  DBAssociationRules->OnBeforeFillTransactions = Before;
  DBAssociationRules->OnBeforeSave = Before;
  DBAssociationRules->OnBeforeLoad = Before;
  DBAssociationRules->OnAfterFieldsAdd = After;
  DBAssociationRules->OnAfterFillTransactions = After;
  DBAssociationRules->OnAfterSave = After;
  DBAssociationRules->OnAfterLoad = After;

  InitializeAssociationRules();
  AssociationRules = new TAssociationRules;
  AssociationRules->SetName("AssociationRules");
  // Starting ranges in percent, replaced as soon as SetMinerRanges is called. With these, an item
  // set found in 3% or in 25% of the transactions lies outside the support range of 5 to 20.
  AssociationRules->SetMinSupport(5);
  AssociationRules->SetMaxSupport(20);
  AssociationRules->SetMinConfidence(70);
  AssociationRules->SetMaxConfidence(90);
  AssociationRules->SetMaxRules(1000000);
  AssociationRules->SetTrainSet(DBAssociationRules);
  AssociationRules->SetIfStr("Если");
  AssociationRules->SetThenStr("То");
  AssociationRules->SetAndStr("И");
  AssociationRules->SetUseBrackets(false);
  AssociationRules->SetUseFieldName(false);
  AssociationRules->SetTemplate(
      "[IF] [ANTECEDENT] [THEN] [CONSEQUENT] (Поддержка = [SUPPORT]%; Достоверность = [CONFIDENCE]%)");
  AssociationRules->SetBuildTreeAutomatic(true);
  AssociationRules->OnProgress = Progress;
  AssociationRules->OnBeforeMineRules = Before;
  AssociationRules->OnBeforeSave = Before;
  AssociationRules->OnBeforeLoad = Before;
  AssociationRules->OnAfterMineRules = [this](TObject* Sender) { AssociationRulesAfterMineRules(Sender); };
  AssociationRules->OnAfterSave = After;
  AssociationRules->OnAfterLoad = After;

  InitializeAssnRulesDataSetView();
  AssnRulesDataSetView = new TAssnRulesDataSetView;
  AssnRulesDataSetView->SetName("AssnRulesDataSetView");
  AssnRulesDataSetView->SetAutoRefresh(true);
  // The miner is attached before the view is activated, so the first fill already has a source to
  // read.
  AssnRulesDataSetView->SetAssnRules(AssociationRules);
  AssnRulesDataSetView->SetActive(true);
  AssnRulesDataSetView->SetReadOnly(true);
  // Bound once the module is set up, as a stored module binds them after loading: the first
  // (empty) fill at creation does not run the wizard's process bracket.
  AssnRulesDataSetView->OnBeforeRefresh = Before;
  AssnRulesDataSetView->OnAfterRefresh = After;
  AssnRulesDataSetView->OnProgress = Progress;

  InitializeAssnRulesTreeNodeDataSet();
  AssnRulesTreeNodeDataSet = new TAssnRulesTreeNodeDataSet;
  AssnRulesTreeNodeDataSet->SetName("AssnRulesTreeNodeDataSet");
  AssnRulesTreeNodeDataSet->SetAutoRefresh(true);
  // Unlike the view above, this data set is given no miner and no bracket or progress handlers
  // here.
  AssnRulesTreeNodeDataSet->SetActive(true);
  AssnRulesTreeNodeDataSet->SetReadOnly(true);

  // The models are children of the module as QObjects but read data sets that are not, which is
  // why the destructor deletes them by hand instead of leaving them to QObject.
  dsrRules = new TAssnRulesRecordModel(AssnRulesDataSetView, this);
  dsrRules->setObjectName(QStringLiteral("dsrRules"));
  dsrRuleNodes = new TAssnRulesRecordModel(AssnRulesTreeNodeDataSet, this);
  dsrRuleNodes->setObjectName(QStringLiteral("dsrRuleNodes"));

  // A run keeps the window responsive and shows the busy cursor.
  TAssnRulesHost& Host = AssnRulesHost();
  // These hooks live in an object shared through AssnRulesHost(), not in the module, so they would
  // stay in force after it; the destructor puts the defaults back.
  Host.ProcessMessages = [] { QCoreApplication::processEvents(); };
  // Any override cursor is reported as crAppStart, so code that saves the cursor and restores it
  // later gets either the default or the busy one.
  Host.GetCursor = []() -> TCursor { return QApplication::overrideCursor() ? crAppStart : crDefault; };
  Host.SetCursor = [](TCursor Cursor) {
    // Qt keeps override cursors on a stack. Asking for the default empties the whole stack,
    // however many were pushed, while any other value shows the busy cursor. An existing override
    // is changed rather than pushed again, so repeated calls do not make the stack grow.
    if (Cursor == crDefault) {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    } else if (QApplication::overrideCursor()) {
      QApplication::changeOverrideCursor(Qt::BusyCursor);
    } else {
      QApplication::setOverrideCursor(Qt::BusyCursor);
    }
  };
  DataModuleCreate();
}

void TDM::DataModuleCreate() {}

// Takes the chain apart from its end: models before the data sets they read, data sets before the
// miner, the miner before its transaction source, and that before Table. Deleting a model here
// also removes it from the module's child list, so QObject does not delete it a second time.
TDM::~TDM() {
  AssnRulesHost() = TAssnRulesHost();
  delete dsrRules;
  delete dsrRuleNodes;
  delete AssnRulesTreeNodeDataSet;
  delete AssnRulesDataSetView;
  delete AssociationRules;
  delete DBAssociationRules;
  delete Table;
}

// Shared by file and database imports. The lambdas capture this and refer to both windows, so
// Callbacks must not be used after the module is destroyed; both callers keep it as a local for
// the length of one import.
void TDM::SetImportCallbacks(TImportCallbacks& Callbacks) {
  Callbacks.BeginProcess = [this] { FWizard.BeginProcess(); };
  Callbacks.EndProcess = [this] { FWizard.EndProcess(); };
  Callbacks.ProgressText = [this](const std::string& Text) {
    FProgress.lblDescription->setText(QString::fromStdString(Text));
  };
  // Events are handled (where a click on Cancel is seen) when the percent moves, at the latest
  // every 20 ms: not for every record of a large file.
  Callbacks.Progress = [this, SinceEvents = QElapsedTimer(), LastPercent = -1](int Percent) mutable {
    // The first call always passes, since the timer is not yet valid and LastPercent is -1. After
    // that, a repeated 40% arriving 5 ms after the last event handling is dropped, one arriving
    // after 25 ms goes through, and 41% goes through at once.
    if (Percent == LastPercent && SinceEvents.isValid() && SinceEvents.elapsed() < 20) return;
    LastPercent = Percent;
    FProgress.ProgressBar->setValue(Percent);
    QCoreApplication::processEvents();
    // Restarted after the events are handled, so the 20 ms count from the end of that work and
    // slow handling does not use them up.
    SinceEvents.start();
  };
  // A message ends the import's work: the progress window does not stay behind the box.
  Callbacks.ShowMessage = [this](const std::string& Message) {
    FProgress.hide();
    Dialogs().ShowMessage(UserText(Message));
  };
  // Read anew at each call, so a cancel made during the event handling above is seen the next time
  // the import asks.
  Callbacks.Canceled = [this] { return FWizard.Canceled; };
  // Cleared before the import starts, so one that ends before reporting its counts does not leave
  // those of the previous import on show.
  RecordsRead = RecordsInFile = -1;
  Callbacks.Counted = [this](long long Read, long long InFile) {
    RecordsRead = Read;
    RecordsInFile = InFile;
  };
}

// Import's own result is passed on unchanged. Cancellation is checked on both ways out, because a
// cancelled import may end by returning or by throwing; the exception still reaches the caller
// after the page has changed.
bool TDM::RunImport(const std::function<bool()>& Import) {
  bool Result = false;
  try {
    Result = Import();
  } catch (...) {
    if (FWizard.Canceled) FWizard.ActivatePage(TfrmWizard::tshFindDB);
    throw;
  }
  if (FWizard.Canceled) FWizard.ActivatePage(TfrmWizard::tshFindDB);
  return Result;
}

bool TDM::ImportFile(const QString& FileName, TImportFormat Format, bool AllRecords) {
  // Returns before the callbacks are set up, so the record counts of an earlier import stay as
  // they were.
  if (FileName.isEmpty()) return false;
  TImportCallbacks Callbacks;
  SetImportCallbacks(Callbacks);
  return RunImport([&] {
    return ImportPurchaseFile(*Table, QFile::encodeName(FileName).toStdString(), Format, Callbacks,
                              AllRecords ? NoImportRecordLimit : DefaultImportRecordLimit);
  });
}

bool TDM::ImportDatabase(const TDatabaseSource& Source, bool AllRecords) {
  TDatabaseCallbacks Callbacks;
  SetImportCallbacks(Callbacks);
  Callbacks.AskPassword = &AskDatabasePassword;
  return RunImport([&] {
    // The leading :: is needed: inside this method the plain name would find the member function
    // itself and not the free function that does the reading.
    return ::ImportDatabase(*Table, Source, Callbacks,
                            AllRecords ? NoImportRecordLimit : DefaultImportRecordLimit);
  });
}

void TDM::OnBeforeRefresh(TObject*) { FWizard.BeginProcess(); }
void TDM::OnAfterRefresh(TObject*) { FWizard.EndProcess(); }
void TDM::AssociationRulesAfterMineRules(TObject* Sender) { OnAfterRefresh(Sender); }

void TDM::DBAssociationRulesProgress(TObject*, int APercentValue, const std::string& AProgressText) {
  // Ignored while the progress window is hidden, which also means that no events are handled here
  // then. When it is visible, each report handles events, with no time limit like the one the
  // import uses.
  if (!FProgress.isVisible()) return;
  FProgress.lblDescription->setText(QString::fromStdString(AProgressText));
  FProgress.ProgressBar->setValue(APercentValue);
  QCoreApplication::processEvents();
}

int TDM::FieldCount() const { return DBAssociationRules->Fields()->Count(); }

QString TDM::FieldCaption(int Index) const {
  return QString::fromStdString(DBAssociationRules->Fields()->Items(Index)->Caption());
}

int TDM::FieldRole(int Index) const { return DBAssociationRules->Fields()->Items(Index)->FieldType(); }

// Role is an integer form of TDataSetFieldType and is cast without a check, so the caller must
// pass one of its values, such as one obtained from FieldRole, and an Index below FieldCount().
void TDM::SetFieldRole(int Index, int Role) {
  DBAssociationRules->Fields()->Items(Index)->SetFieldType(static_cast<TDataSetFieldType>(Role));
}

void TDM::EndOpenBracket() {
  // A disabled wizard is taken as the sign of a BeginProcess that has had no EndProcess. When the
  // window is enabled nothing is done, so a bracket that was already closed is not closed twice.
  if (!FWizard.isEnabled()) FWizard.EndProcess();
}

void TDM::RebindAndAddFields() {
  // Table is the same object before and after an import, so going through null makes the binding a
  // real change of data set before the fields are read again.
  DBAssociationRules->SetDataSet(nullptr);
  DBAssociationRules->SetDataSet(Table);
  try {
    DBAssociationRules->AddFields();
  } catch (...) {
    // AddFields can fail after OnBeforeFieldsAdd has opened the bracket and before
    // OnAfterFieldsAdd closes it, which would leave the wizard locked.
    EndOpenBracket();
    throw;
  }
}

void TDM::FillTransactions() { DBAssociationRules->FillTransactions(); }
void TDM::ClearResults() { AssociationRules->ClearResults(); }
void TDM::EmptyRuleDataSets() {
  // Only a data set that holds records is cleared, but both are activated in either case, so the
  // grids end up with open, empty sources.
  if (AssnRulesDataSetView->RecordCount() > 0) AssnRulesDataSetView->ClearRules();
  AssnRulesDataSetView->SetActive(true);
  if (AssnRulesTreeNodeDataSet->RecordCount() > 0) AssnRulesTreeNodeDataSet->ClearRules();
  AssnRulesTreeNodeDataSet->SetActive(true);
}

void TDM::SetRuleDataSetsActive(bool Active) {
  AssnRulesDataSetView->SetActive(Active);
  AssnRulesTreeNodeDataSet->SetActive(Active);
}
void TDM::SetMinerRanges(double MinSupport, double MaxSupport, double MinConfidence, double MaxConfidence) {
  // Each is set at once; those set before a failing one stay set.
  AssociationRules->SetMinSupport(MinSupport);
  AssociationRules->SetMaxSupport(MaxSupport);
  AssociationRules->SetMinConfidence(MinConfidence);
  AssociationRules->SetMaxConfidence(MaxConfidence);
}

void TDM::SetMaxRules(int Count) { AssociationRules->SetMaxRules(Count); }

std::string TDM::RulesLimitedMessage() const { return AssociationRules->RulesLimitedMessage(); }

void TDM::MineRules() { AssociationRules->MineRules(); }

int TDM::RuleCount() const { return AssociationRules->Rules()->Count(); }

// This only raises a flag on the miner; MineRules is not interrupted by the call itself. It can be
// raised during a run because progress reports and the host's ProcessMessages hook handle events.
void TDM::RequestMinerStop() { AssociationRules->SetStopRequested(true); }
void TDM::ResetMinerStop() { AssociationRules->SetStopRequested(false); }

// Needs an existing application object, because Qt cannot create a QPixmap without one.
void InitializeApplication() {
  // The title: the name, which is also the display name. A display name set on its own would be
  // appended by the X11 platform to every window caption ("Solvane (Шаг 1 из 7) — Solvane").
  QCoreApplication::setApplicationName(QStringLiteral("Solvane"));
  // The window icon: a basket with two linked articles.
  QIcon Icon;
  // Every size is drawn from the same coordinates on a 64 by 64 grid. For size 16 the scale is
  // 0.25, so the point (56, 30) lands on (14, 7.5) and the pen of width 3 becomes 0.75 pixels
  // wide.
  for (int Size : {16, 32, 48, 64}) {
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.scale(Size / 64.0, Size / 64.0);
    P.setPen(QPen(QColor(0x6B, 0x45, 0x10), 3));
    P.setBrush(QColor(0xE8, 0xB0, 0x50));
    P.drawPolygon(QPolygonF({QPointF(8, 30), QPointF(56, 30), QPointF(48, 58), QPointF(16, 58)}));
    P.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so this
    // is the upper half of the ellipse: the handle, running from x = 46 over the top at y = 8 to x
    // = 18.
    P.drawArc(QRectF(18, 8, 28, 40), 0, 180 * 16);
    P.setPen(QPen(QColor(0x10, 0x50, 0xB0), 4));
    P.drawLine(QPointF(24, 44), QPointF(40, 44));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x30, 0x70, 0xE0));
    P.drawEllipse(QPointF(22, 44), 6, 6);
    P.setBrush(QColor(0xE0, 0x30, 0x30));
    P.drawEllipse(QPointF(42, 44), 6, 6);
    // The painter is ended before the pixmap is copied into the icon, as a pixmap should not be
    // shared while it is being painted on.
    P.end();
    Icon.addPixmap(Picture);
  }
  QGuiApplication::setWindowIcon(Icon);
}

// Both windows come first because the module takes references to them; only then can the wizard be
// given the module.
void CreateTopLevelObjects() {
  frmWizard = new TfrmWizard;
  frmProgress = new TfrmProgress;
  DM = new TDM(*frmWizard, *frmProgress);
  frmWizard->ConnectData(*DM, *frmProgress);
  // The pointer is captured by value, so the handler does not depend on the global, but it does
  // need the wizard to live longer than the progress window.
  frmProgress->OnCancel = [Wizard = frmWizard] { Wizard->RequestStop(); };
}

// The module goes first, while the windows it refers to still exist, and the progress window goes
// before the wizard its cancel handler calls. DisconnectData runs when the module is already
// deleted, so it must not use it. CreateTopLevelObjects must have run before.
void FreeTopLevelObjects() {
  delete DM;
  DM = nullptr;
  frmWizard->DisconnectData();
  delete frmProgress;
  frmProgress = nullptr;
  delete frmWizard;
  frmWizard = nullptr;
}
