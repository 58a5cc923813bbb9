#include "WizardForm.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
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
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWhatsThis>
#include <QWindow>

#include "AssnRulesDataSetView.h"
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

TfrmWizard* frmWizard = nullptr;

namespace {
const char* const InterruptedMessage =
    "Поиск правил прерван !\nЗадайте числовые характеристики и запустите поиск снова.";
}  // namespace

TWorkGuard::~TWorkGuard() {
  if (--FWizard->FWorkDepth == 0) FWizard->WorkEnded();
}

TfrmWizard::TfrmWizard(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  GridHinter = new TDBGridHinter(this);
  setObjectName(QStringLiteral("frmWizard"));
  // A dialog-like window that can grow: system menu, context help, minimise, maximise, close.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
  setAcceptDrops(true);
  FFieldPictures = FieldRolePictures();
  FGridPictures = CrossTablePictures();
  FFrame = BuildFrame(this);
  FFindDB = BuildFindDBPage(FFrame.Pages[tshFindDB], FFieldPictures, FOpenDialog);
  FRanges = BuildRangesPage(FFrame.Pages[tshRanges]);
  FSummary = BuildSummaryPage(FFrame.Pages[tshSummary]);
  FResults = BuildResultPages(FFrame.Pages, RuleTreePictures(), FGridPictures);
  FPictureWindows = new TPictureWindows(*this, FFrame.pnlBottom);
  WireFrame();
  WireFindDBPage();
  WireRangesPage();
  WireResultPages();
  WireSearch();
  // Every page's controls at their smallest sensible size must fit, the result pages' with the
  // search row, which moves to the page shown.
  FClientSize = TextClientSize();
  for (int Page = tshFindDB; Page <= tshRulesTable; ++Page) {
    const bool WithoutSearch = Page >= tshRulesText && !FFrame.Pages[Page]->isAncestorOf(FResults.pnlSearch);
    const int Search = WithoutSearch ? FResults.pnlSearch->minimumSizeHint().height() : 0;
    FClientSize = FClientSize.expandedTo(FFrame.Pages[Page]->minimumSizeHint() + QSize(0, 48 + Search));
  }
  FClientSize.setWidth(std::max(FClientSize.width(), BarWidth()));
  // The designed size is the smallest; the window opens at the size it had when last closed.
  setMinimumSize(FClientSize);
  resize(FClientSize.expandedTo(UserConfig::WindowSize()));
  PlaceFrame();
  tmrShowHint = new QTimer(this);
  tmrShowHint->setObjectName(QStringLiteral("tmrShowHint"));
  tmrShowHint->setInterval(500);
  connect(tmrShowHint, &QTimer::timeout, this, [this] { tmrShowHintTimer(); });

  // Help by context number: F1 for the focused control, Shift+F1 (and the title bar's help
  // button where the window manager offers one) for the control clicked next.
  auto* F1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  F1->setContext(Qt::WindowShortcut);
  connect(F1, &QShortcut::activated, this, [this] {
    QWidget* Focus = QApplication::focusWidget();
    ShowHelpFor(Focus && isAncestorOf(Focus) ? Focus : FFrame.Pages[ActivePage()]);
  });
  auto* HelpMode = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this);
  connect(HelpMode, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
  qApp->installEventFilter(this);

  FormCreate();
  // Centred on the screen.
  if (QScreen* Screen = screen()) {
    const QRect Area = Screen->availableGeometry();
    move(Area.center() - QPoint(width() / 2, height() / 2));
  }
}

TfrmWizard::~TfrmWizard() {
  qApp->removeEventFilter(this);
  // The tree view goes before the picture list it refers to.
  disconnect(FTextSelectionConnection);
  FResults.AssnRulesTextView->removeEventFilter(this);
  delete FResults.AssnRulesTreeView;
  FResults.AssnRulesTreeView = nullptr;
  delete FResults.iltTreeImages;
  tmrShowHint->stop();
  GridHinter->Grid = nullptr;
}

// Exit is the window's cancel button: Esc presses it when the control that has the focus leaves
// the key unused (a key that closes a drop-down list or a menu never reaches the window).
void TfrmWizard::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (FFrame.btnExit->isEnabled()) FFrame.btnExit->animateClick();
    Event->accept();
    return;
  }
  QWidget::keyPressEvent(Event);
}

namespace {

// The width a bar button needs for its text.
int BarButtonWidth(const QPushButton* Button) {
  return std::max(88, Button->fontMetrics().horizontalAdvance(QString(Button->text()).remove('&')) + 24);
}

}  // namespace

int TfrmWizard::BarWidth() const {
  int Width = 12 + 16 + 4 + 16 + 12 + BarButtonWidth(FPictureWindows->btnRuleMap) + 4;
  for (QPushButton* Button : {FFrame.btnSave, FFrame.btnExport}) Width += BarButtonWidth(Button) + 4;
  int ButtonWidth = 0;
  for (QPushButton* Button : {FFrame.btnPrev, FFrame.btnNext, FFrame.btnExit})
    ButtonWidth = std::max(ButtonWidth, BarButtonWidth(Button));
  return Width + 3 * ButtonWidth;
}

void TfrmWizard::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  PlaceFrame();
  HideTabs();
  // The rule tree and the grid below it share what the window has grown in height.
  FResults.AssnRulesTreeView->setFixedHeight(185 + std::max(0, height() - FClientSize.height()) / 2);
  GrowRuleGridColumns(std::max(0, width() - FClientSize.width()));
}

void TfrmWizard::PlaceFrame() {
  const QSize Size = size();
  FFrame.pnlBottom->setGeometry(0, Size.height() - 48, Size.width(), 48);
  FFrame.pnlBottom->findChild<QFrame*>(QStringLiteral("pnlBottomRule"))->setGeometry(0, 0, Size.width(), 2);
  int ButtonWidth = 0;
  for (QPushButton* Button : {FFrame.btnPrev, FFrame.btnNext, FFrame.btnExit})
    ButtonWidth = std::max(ButtonWidth, BarButtonWidth(Button));
  const int ButtonHeight = std::max(28, FFrame.btnNext->sizeHint().height()),
            Top = (48 - ButtonHeight) / 2 + 1;
  FFrame.btnExit->setGeometry(Size.width() - 12 - ButtonWidth, Top, ButtonWidth, ButtonHeight);
  FFrame.btnNext->setGeometry(FFrame.btnExit->x() - 16 - ButtonWidth, Top, ButtonWidth, ButtonHeight);
  FFrame.btnPrev->setGeometry(FFrame.btnNext->x() - 4 - ButtonWidth, Top, ButtonWidth, ButtonHeight);
  FPictureWindows->Place(Top, ButtonHeight);
  // Right of the rule map's button.
  int Left = FPictureWindows->btnRuleMap->geometry().right() + 5;
  for (QPushButton* Button : {FFrame.btnSave, FFrame.btnExport}) {
    Button->setGeometry(Left, Top, BarButtonWidth(Button), ButtonHeight);
    Left += Button->width() + 4;
  }
  ShowResultButtons();
}

void TfrmWizard::ShowResultButtons() {
  const bool Results = ActivePage() >= tshRulesText;
  FFrame.btnSave->setVisible(Results);
  FFrame.btnExport->setVisible(Results);
}

void TfrmWizard::HideTabs() {
  // The pages have no tab row: the page stack covers the window above the button bar.
  const QSize Size = size();
  FFrame.PageControl->setGeometry(0, 0, Size.width(), Size.height() - 48);
}

// ---------------------------------------------------------------------------------------------
// Creation, navigation, caption

void TfrmWizard::FormCreate() {
  HelpFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Solvane.hlp"));
  HideTabs();
  FActivePage = tshFindDB;
  FFrame.PageControl->setCurrentIndex(tshFindDB);
  tshFindDBShow();
  DataChanged = true;
  ParamsChanged = true;
  BaseCaption = QStringLiteral("Solvane");
  UpdateCaption();
}

void TfrmWizard::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  FormShow();
}

void TfrmWizard::FormShow() { FocusActivePage(); }

int TfrmWizard::ActivePage() const { return FActivePage; }

void TfrmWizard::UpdateCaption() {
  setWindowTitle(BaseCaption + QString::asprintf(" (Шаг %d из %d)", Step(), StepCount));
}

void TfrmWizard::FocusActivePage() {
  QWidget* Page = FFrame.Pages[ActivePage()];
  // The first control of the page in tab order takes the focus, else the page itself.
  QWidget* Target = Page;
  for (QWidget* W = Page->nextInFocusChain(); W && W != Page; W = W->nextInFocusChain()) {
    if (Page->isAncestorOf(W) && W->isEnabled() && W->isVisibleTo(Page) &&
        (W->focusPolicy() & Qt::TabFocus)) {
      Target = W;
      break;
    }
  }
  Target->setFocus(Qt::OtherFocusReason);
}

void TfrmWizard::ChangePage(int Index) {
  const int Old = FActivePage;
  if (Index == Old || Index < 0 || Index >= StepCount) return;
  FActivePage = Index;
  FFrame.PageControl->setCurrentIndex(Index);
  // The caption names the page shown, also while the work of the page left runs.
  UpdateCaption();
  FPictureWindows->PageShown(Index);
  if (Index >= tshRulesText) PlaceSearchBar(FResults, FFrame.Pages[Index]);
  ShowResultButtons();
  CallShowHandler(Index);
  CallHideHandler(Old);
}

void TfrmWizard::ActivatePage(int Page) {
  if (Page == ActivePage()) return;
  const bool Next = FNextCommand;
  FNextCommand = false;
  try {
    ChangePage(Page);
  } catch (...) {
    FNextCommand = Next;
    throw;
  }
  FNextCommand = Next;
  UpdateCaption();
}

void TfrmWizard::CallShowHandler(int Page) {
  switch (Page) {
    case tshFindDB: tshFindDBShow(); break;
    case tshSummary: tshSummaryShow(); break;
    case tshRulesTree: tshRulesTreeShow(); break;
    case tshRulesTable: tshRulesTableShow(); break;
    default: break;
  }
}

void TfrmWizard::CallHideHandler(int Page) {
  switch (Page) {
    case tshFindDB: tshFindDBHide(); break;
    case tshRanges: tshRangesHide(); break;
    case tshSummary: tshSummaryHide(); break;
    case tshRulesTree: tshRulesTreeHide(); break;
    case tshRulesTable: tshRulesTableHide(); break;
    default: break;
  }
}

void TfrmWizard::btnNextClick() {
  // No second Next can start inside the event processing of a running one.
  if (WorkRunning() || ActivePage() >= StepCount - 1) return;
  TWorkGuard Guard(this);
  const int Old = ActivePage();
  std::exception_ptr Error;
  FNextCommand = true;
  try {
    ChangePage(Old + 1);
  } catch (...) {
    Error = std::current_exception();
  }
  FNextCommand = false;
  FocusActivePage();
  try {
    if (PendingPage != NoPage) {
      const int Page = PendingPage;
      ChangePage(Page);
      PendingPage = NoPage;
      FocusActivePage();
    } else if (Error) {
      // The work of the page being left failed without naming a page: that page stays shown.
      ChangePage(Old);
      FocusActivePage();
    }
  } catch (...) {
    PendingPage = NoPage;
    if (!Error) Error = std::current_exception();
  }
  PageControlChange();
  if (Error) ReportError(Error);
}

void TfrmWizard::btnPrevClick() {
  if (WorkRunning() || ActivePage() == tshFindDB) return;
  TWorkGuard Guard(this);
  std::exception_ptr Error;
  try {
    ChangePage(ActivePage() - 1);
  } catch (...) {
    Error = std::current_exception();
  }
  FocusActivePage();
  PageControlChange();
  if (Error) ReportError(Error);
}

void TfrmWizard::btnExitClick() { close(); }

void TfrmWizard::PageControlChange() { UpdateCaption(); }

// ---------------------------------------------------------------------------------------------
// Process bracket, closing, re-entrancy

void TfrmWizard::BeginProcess() {
  if (FProcessHeld) return;
  FFrame.btnNext->setEnabled(false);
  FFrame.btnPrev->setEnabled(false);
  FFrame.btnExit->setEnabled(false);
  setEnabled(false);
  Canceled = false;
  if (FProgress) {
    // Above the wizard, centred on the screen.
    FProgress->winId();
    if (windowHandle() && FProgress->windowHandle())
      FProgress->windowHandle()->setTransientParent(windowHandle());
    if (QScreen* Screen = screen()) {
      const QRect Area = Screen->availableGeometry();
      FProgress->move(Area.center() - QPoint(FProgress->width() / 2, FProgress->height() / 2));
    }
    FProgress->show();
  }
}

void TfrmWizard::EndProcess() {
  if (FProcessHeld) return;
  // A Cancel belongs to the work that ends here: later rebuilds of the views (a search) go on.
  if (FData) FData->ResetMinerStop();
  if (FProgress) FProgress->hide();
  // The last step has no Next (a sort of its rule table ends there).
  FFrame.btnNext->setEnabled(ActivePage() != tshRulesTable);
  FFrame.btnPrev->setEnabled(ActivePage() != tshFindDB);
  FFrame.btnExit->setEnabled(true);
  setEnabled(true);
  // The input returns to the wizard when the progress window goes.
  if (isVisible()) activateWindow();
}

void TfrmWizard::RunInOneProcess(const std::function<void()>& Work) {
  BeginProcess();
  FProcessHeld = true;
  struct TRelease {
    TfrmWizard* W;
    ~TRelease() {
      W->FProcessHeld = false;
      W->EndProcess();
    }
  } Release{this};
  Work();
}

void TfrmWizard::RequestStop() {
  Canceled = true;
  Interrupted = true;
  if (FData) FData->RequestMinerStop();
}

void TfrmWizard::closeEvent(QCloseEvent* Event) {
  if (WorkRunning()) {
    // The running work still uses what closing would destroy: ask it to stop and close once it
    // has returned.
    FCloseRequested = true;
    RequestStop();
    if (FProgress) FProgress->hide();
    Event->ignore();
    return;
  }
  tmrShowHint->stop();
  GridHinter->HideCellHint();
  if (FProgress) FProgress->hide();
  RememberLayout();
  Event->accept();
}

namespace {

// The share of a grid's growth Grown that its column Column (condition 0, consequence 1) takes.
int GrowthShare(int Column, int Grown) {
  return Column == 0 ? Grown / 2 : Column == 1 ? Grown - Grown / 2 : 0;
}

}  // namespace

void TfrmWizard::GrowRuleGridColumns(int Grown) {
  if (FResults.grdRules->model() == nullptr || FResults.grdRuleNodes->model() == nullptr) return;
  for (QTableView* Grid : {FResults.grdRules, FResults.grdRuleNodes})
    for (int Column : {0, 1})
      Grid->setColumnWidth(Column, std::max(24, Grid->columnWidth(Column) + GrowthShare(Column, Grown) -
                                                    GrowthShare(Column, FGridGrowth)));
  FGridGrowth = Grown;
}

void TfrmWizard::RememberLayout() {
  UserConfig::SetWindowSize(isMaximized() ? normalGeometry().size() : size());
  // The widths as at the designed size: the user's, without what the window's growth added.
  for (QTableView* Grid : {FResults.grdRules, FResults.grdRuleNodes}) {
    QList<int> Widths;
    for (int i = 0; Grid->model() && i < Grid->model()->columnCount(); ++i)
      Widths << Grid->columnWidth(i) - GrowthShare(i, FGridGrowth);
    UserConfig::SetColumnWidths(Grid->objectName(), Widths);
  }
}

void TfrmWizard::WorkEnded() {
  if (FCloseRequested) {
    FCloseRequested = false;
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Help

void TfrmWizard::ShowHelpFor(const QWidget* Widget) {
  int Context = HelpContextOf(Widget);
  if (Context == 0) Context = HelpContextOf(FFrame.Pages[ActivePage()]);
  Dialogs().ShowHelp(HelpFile, Context);
}

bool TfrmWizard::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  // Title-bar help mode: the control clicked opens its topic.
  if ((Type == QEvent::WhatsThis || Type == QEvent::QueryWhatsThis) && Watched->isWidgetType()) {
    auto* Widget = static_cast<QWidget*>(Watched);
    if (Widget == this || isAncestorOf(Widget)) {
      if (Type == QEvent::WhatsThis) {
        ShowHelpFor(Widget);
        if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
      }
      Event->accept();
      return true;
    }
  }
  // The colour list swallows every key (it is changed with the mouse only); Tab still moves on,
  // F1 still opens help.
  if (Watched == FResults.cmbColorType &&
      (Type == QEvent::KeyPress || Type == QEvent::ShortcutOverride || Type == QEvent::KeyRelease))
    return cmbColorTypeKeyDown(static_cast<QKeyEvent*>(Event));
  if (Watched == FResults.cmbColorType && Type == QEvent::Wheel) return true;
  if (Watched == FResults.AssnRulesTextView && Type == QEvent::FocusIn) AssnRulesTextViewEnter();
  if (Watched == FResults.AssnRulesTextView && Type == QEvent::FocusOut) AssnRulesTextViewExit();
  // A click in the field list, on a line or below the last one.
  if (Watched == FFindDB.lvuFields->viewport() && Type == QEvent::MouseButtonRelease) {
    QTimer::singleShot(0, this, [this] { lvuFieldsClick(); });
  }
  return QWidget::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop: a purchase file dropped on step 1, or an analysis dropped on any page, opens as
// if chosen in the file dialog.

namespace {

// The one local file dropped, if it is one that Page takes.
QString DroppedFile(const QMimeData* Mime, int Page) {
  if (!Mime->hasUrls() || Mime->urls().size() != 1 || !Mime->urls().first().isLocalFile()) return QString();
  const QString File = Mime->urls().first().toLocalFile();
  if (!QFileInfo(File).isFile()) return QString();
  return Page == TfrmWizard::tshFindDB || IsSettingsFile(QFile::encodeName(File).toStdString()) ? File
                                                                                                : QString();
}

}  // namespace

void TfrmWizard::dragEnterEvent(QDragEnterEvent* Event) {
  if (!WorkRunning() && isEnabled() && !DroppedFile(Event->mimeData(), ActivePage()).isEmpty())
    Event->acceptProposedAction();
}

void TfrmWizard::dropEvent(QDropEvent* Event) {
  const QMimeData* Mime = Event->mimeData();
  if (WorkRunning() || DroppedFile(Mime, ActivePage()).isEmpty()) return;
  const QString FileName = Mime->urls().first().toLocalFile();
  Event->acceptProposedAction();
  // The import runs after the drop has been answered.
  QTimer::singleShot(0, this, [this, FileName] { OpenFile(FileName); });
}

// ---------------------------------------------------------------------------------------------
// Steps 2 and 3: ranges and summary

void TfrmWizard::mkeSupportMinChange() { ParamsChanged = true; }

void TfrmWizard::spbSupportMinUpClick() { StepPercent(FRanges.mkeSupportMin, true); }
void TfrmWizard::spbSupportMinDownClick() { StepPercent(FRanges.mkeSupportMin, false); }
void TfrmWizard::spbSupportMaxUpClick() { StepPercent(FRanges.mkeSupportMax, true); }
void TfrmWizard::spbSupportMaxDownClick() { StepPercent(FRanges.mkeSupportMax, false); }
void TfrmWizard::spbConfidenceMinUpClick() { StepPercent(FRanges.mkeConfidenceMin, true); }
void TfrmWizard::spbConfidenceMinDownClick() { StepPercent(FRanges.mkeConfidenceMin, false); }
void TfrmWizard::spbConfidenceMaxUpClick() { StepPercent(FRanges.mkeConfidenceMax, true); }
void TfrmWizard::spbConfidenceMaxDownClick() { StepPercent(FRanges.mkeConfidenceMax, false); }

// The up button sets its field to IncPercent of the value, the down button to DecPercent; the
// change marks the parameters as changed through the field's change event.
void TfrmWizard::StepPercent(QLineEdit* Field, bool Up) {
  const int Value = PercentHundredths(Field->displayText());
  Field->setText(Up ? IncPercent(Value) : DecPercent(Value));
}

void TfrmWizard::cbxColorizeClick() {
  ParamsChanged = true;
  SetPaintRules(FRanges.cbxColorize->isChecked());
}

void TfrmWizard::SetPaintRules(bool Paint) { FResults.AssnRulesTextView->View().SetPaintRules(Paint); }

void TfrmWizard::tshRangesHide() {
  if (!FNextCommand) return;
  // A value out of range is reported where it was typed, before any run, in the miner's words.
  const std::pair<QLineEdit*, const std::string*> Fields[] = {
      {FRanges.mkeSupportMin, &AssociationRulesTexts::sMinSupportName},
      {FRanges.mkeSupportMax, &AssociationRulesTexts::sMaxSupportName},
      {FRanges.mkeConfidenceMin, &AssociationRulesTexts::sMinConfidenceName},
      {FRanges.mkeConfidenceMax, &AssociationRulesTexts::sMaxConfidenceName}};
  for (const auto& [Field, Name] : Fields) {
    const double Value = PercentValue(Field->displayText());
    if (Value >= 0 && Value <= 100) continue;
    PendingPage = tshRanges;
    throw Exception(Format(AssociationRulesTexts::msgOutOfRangeErrF, {Value, *Name, 0.0, 100.0}));
  }
}

void TfrmWizard::tshSummaryShow() {
  if (DataChanged || ParamsChanged) BuildSummary();
}

void TfrmWizard::BuildSummary() {
  QStringList Text;
  Text << QStringLiteral("Параметы:") << QString();
  Text << QStringLiteral("Источник данных: ") + FFindDB.ledFileName->text();
  const TRunCounts Run = Counts();
  Text << CountLines(Run) << QString();
  Text << QStringLiteral("Поля:");
  for (int i = 0; i < FFindDB.lvuFields->topLevelItemCount(); ++i) {
    const int Role = FieldRoleShown(i);
    Text << QStringLiteral("\t") + FFindDB.lvuFields->topLevelItem(i)->text(0) + QStringLiteral(" - ") +
                FFindDB.rgpFieldTypeOptions[Role]->text();
  }
  Text << QStringLiteral("Параметры расчета правил:");
  Text << QStringLiteral("\tМинимальная поддержка = ") + FRanges.mkeSupportMin->displayText() +
              QStringLiteral("%");
  Text << QStringLiteral("\tМинимальная поддержка в чеках = ") +
              SupportCountText(
                  SupportCountOf(Run.Receipts, PercentValue(FRanges.mkeSupportMin->displayText())),
                  Run.Receipts);
  Text << QStringLiteral("\tМаксимальная поддержка = ") + FRanges.mkeSupportMax->displayText() +
              QStringLiteral("%");
  Text << QStringLiteral("\tМинимальная достоверность = ") + FRanges.mkeConfidenceMin->displayText() +
              QStringLiteral("%");
  Text << QStringLiteral("\tМаксимальная достоверность = ") + FRanges.mkeConfidenceMax->displayText() +
              QStringLiteral("%");
  Text << QStringLiteral("\tМаксимальное количество правил = ") + FRanges.edtMaxRules->text();
  FSummary->setPlainText(Text.join(QLatin1Char('\n')));
}

void TfrmWizard::tshSummaryHide() {
  if (!FNextCommand || !(DataChanged || ParamsChanged)) return;
  std::exception_ptr Error;
  bool Completed = false;
  bool OutOfMemory = false;  // its message says why there are no rules
  try {
    StartMining();
    Completed = true;
  } catch (const EBigBlockMemMgrErr&) {
    OutOfMemory = true;
    Error = std::current_exception();
  } catch (...) {
    Error = std::current_exception();
  }
  EndProcess();
  if (Interrupted) {
    // Stopped while the result pages were built: none of them is shown in part.
    if (FData->AssociationRules->RulesMined()) FData->ClearResults();
    FData->SetRuleDataSetsActive(true);
  }
  UpdateStatusLines();
  if (Interrupted) {
    ParamsChanged = true;
    Interrupted = false;
    PendingPage = tshRanges;
    if (!FCloseRequested) Dialogs().ShowMessage(QString::fromUtf8(InterruptedMessage));
  } else if (Completed && FData->RuleCount() > 0) {
    ParamsChanged = false;
    DataChanged = false;
    if (const std::string Limited = FData->RulesLimitedMessage(); !Limited.empty())
      Dialogs().ShowMessage(
          QString::fromStdString(Limited).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else if (!Error && FData->RuleCount() == 0 && !OutOfMemory) {
    Dialogs().ShowMessage(QStringLiteral(
        "Не было найдено ни одного правила !\nПопробуйте задать другие числовые характеристики."));
    PendingPage = tshRanges;
    ParamsChanged = true;
  }
  if (Error) {
    PendingPage = tshRanges;
    ParamsChanged = true;
    std::rethrow_exception(Error);
  }
}

TRunCounts TfrmWizard::Counts() const {
  TRunCounts Run;
  if (FResultsOnly) {
    Run.Receipts = FData->AssociationRules->TranCount();
    Run.Articles = static_cast<int>(FData->AssociationRules->AIDList().size());
    return Run;
  }
  Run.RecordsRead = FData->RecordsRead;
  Run.RecordsInFile = FData->RecordsInFile;
  Run.Receipts = FData->DBAssociationRules->Transactions()->Count();
  Run.Articles = FData->DBAssociationRules->ArticleIDs()->Count();
  return Run;
}

void TfrmWizard::UpdateStatusLines() {
  const TAssociationRules& Miner = *FData->AssociationRules;
  const TAssnRulesDataSetView& Shown = *FData->AssnRulesDataSetView;
  const QString Text =
      Miner.RulesMined()
          ? RunStatusText(Counts(), SupportCountOf(Miner.TranCount(), Miner.MinSupport()),
                          Miner.Rules()->Count(), Shown.Search().Active() ? Shown.RecordCount() : -1)
          : QString();
  for (QLabel* Status : FResults.lblStatus) Status->setText(Text);
}

void TfrmWizard::StartMining() {
  // A Cancel confirmed during earlier work (an import) does not turn this run into an
  // interrupted one.
  Interrupted = false;
  EnsurePurchaseData();
  FData->SetRuleDataSetsActive(false);
  FData->SetMinerRanges(PercentValue(FRanges.mkeSupportMin->displayText()),
                        PercentValue(FRanges.mkeSupportMax->displayText()),
                        PercentValue(FRanges.mkeConfidenceMin->displayText()),
                        PercentValue(FRanges.mkeConfidenceMax->displayText()));
  FData->SetMaxRules(FRanges.edtMaxRules->text().toInt());
  RunInOneProcess([this] {
    FData->MineRules();
    if (!Interrupted) FData->SetRuleDataSetsActive(true);
  });
}
