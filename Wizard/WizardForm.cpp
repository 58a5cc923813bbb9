#include "WizardForm.h"

#include <algorithm>
#include <exception>

#include <QAbstractItemView>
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
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "GrdLineHinter.h"
#include "ImageList.h"
#include "ProgressForm.h"
#include "SysUtils.h"

TfrmWizard* frmWizard = nullptr;

namespace {

const char* const HelpContextProperty = "HelpContext";

const char* const RoleTexts[3] = {"Идентификатор транзакции", "Идентификатор товара", "Не используется"};

void SetHelpContext(QWidget* Widget, int Context) { Widget->setProperty(HelpContextProperty, Context); }

// Descriptions are written with CR LF where the line breaks.
QString Lines(const char* Text) {
  return QString::fromUtf8(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

const char* const SupportExplanation =
    "Поддержка правила характеризует то, на сколько часто покупают товары, входящее в \r\nправило совместно.";
const char* const ConfidenceExplanation =
    "Достоверность правила характеризует то, на сколько часто покупают товары, \r\nвходящее в следствие, "
    "если "
    "заказ содержит товары, вошедшие во всё правило.";
const char* const TreeDescription =
    "Здесь ассоциативные правила представлены в виде дерева. Ветви дерева соответствуют \r\nтоварам, "
    "входящим в "
    "условие. В таблице внизу отображается следствие.";
const char* const ColorTableDescription =
    "По горизонтали расположены правила, отсортированные по поддержке и достоверности. \r\nПо вертикали - "
    "товары, "
    "входящие в правила.";

// The row indicator of a data grid: a narrow column without row numbers.
class TIndicatorHeader : public QHeaderView {
public:
  explicit TIndicatorHeader(QTableView* Grid) : QHeaderView(Qt::Vertical, Grid), FGrid(Grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
  }

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override {
    QStyleOptionHeader Option;
    initStyleOption(&Option);
    Option.rect = Rect;
    Option.section = LogicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &Option, Painter, this);
    // The current row is marked with a small triangle.
    if (FGrid->currentIndex().isValid() && FGrid->currentIndex().row() == LogicalIndex) {
      const QPointF C = QRectF(Rect).center();
      QPainterPath Arrow;
      Arrow.moveTo(C.x() - 2, C.y() - 4);
      Arrow.lineTo(C.x() + 2.5, C.y());
      Arrow.lineTo(C.x() - 2, C.y() + 4);
      Arrow.closeSubpath();
      Painter->save();
      Painter->setRenderHint(QPainter::Antialiasing, true);
      Painter->fillPath(Arrow, palette().color(QPalette::WindowText));
      Painter->restore();
    }
  }

private:
  QTableView* FGrid;
};

// The text view and the cross table show every rule (no filter bound), by support and then
// confidence, both descending.
template <class TView>
void ShowAllRulesBySupportAndConfidence(TView& View) {
  View.SetFilterSupportMin(-1);
  View.SetFilterSupportMax(-1);
  View.SetFilterConfidenceMin(-1);
  View.SetFilterConfidenceMax(-1);
  View.SetSortType(stSupportConfidence);
  View.SetSortBySupport(soDesc);
  View.SetSortByConfidence(soDesc);
}

}  // namespace

TSpinButtons::TSpinButtons(QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  UpButton = new QToolButton(this);
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton(this);
  DownButton->setArrowType(Qt::DownArrow);
  for (QToolButton* Button : {UpButton, DownButton}) {
    Button->setFixedSize(17, 12);
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setAutoRaise(false);
    Layout->addWidget(Button);
  }
  connect(UpButton, &QToolButton::clicked, this, &TSpinButtons::UpClick);
  connect(DownButton, &QToolButton::clicked, this, &TSpinButtons::DownClick);
  setFixedSize(17, 24);
}

TWorkGuard::~TWorkGuard() {
  if (--FWizard->FWorkDepth == 0) FWizard->WorkEnded();
}

// 551 x 457 where the font allows; wider where a line that must not wrap needs more room.
static QSize TextClientSize() {
  const QFontMetrics Metrics(QApplication::font());
  int Needed = 0;
  for (const char* Text : {SupportExplanation, ConfidenceExplanation})
    for (const QString& Line : Lines(Text).split(QLatin1Char('\n')))
      Needed = std::max(Needed, Metrics.horizontalAdvance(Line) + 2 * 16 + 2 * 12 + 8);
  for (const char* Text : {TreeDescription, ColorTableDescription})
    for (const QString& Line : Lines(Text).split(QLatin1Char('\n')))
      Needed = std::max(Needed, Metrics.horizontalAdvance(Line) + 16 + 8 + 12 + 8);
  return QSize(std::max(551, Needed), 457);
}

TfrmWizard::TfrmWizard(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  GridHinter = new TDBGridHinter(this);
  setObjectName(QStringLiteral("frmWizard"));
  // A fixed dialog-like window: system menu, context help, close; no minimise or maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
  setAcceptDrops(true);
  CreatePictures();
  CreateFrame();
  CreateFindDBPage();
  CreateRangesPage();
  CreateSummaryPage();
  CreateResultPages();
  // Every page's controls at their smallest sensible size must fit.
  FClientSize = TextClientSize();
  for (QWidget* Page : Pages) FClientSize = FClientSize.expandedTo(Page->minimumSizeHint() + QSize(0, 48));
  setFixedSize(FClientSize);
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
    ShowHelpFor(Focus && isAncestorOf(Focus) ? Focus : Pages[ActivePage()]);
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
  AssnRulesTextView->removeEventFilter(this);
  delete AssnRulesTreeView;
  AssnRulesTreeView = nullptr;
  delete iltTreeImages;
  tmrShowHint->stop();
  GridHinter->Grid = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pictures

void TfrmWizard::CreatePictures() {
  auto Make = [](int W, int H, auto Paint) {
    QPixmap Picture(W, H);
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing, true);
    Paint(P);
    return Picture;
  };
  // Field roles, 22 x 14: a key for the transaction column, a parcel for the article column,
  // a dashed empty frame for a column not used.
  iltField.Width = 22;
  iltField.Height = 14;
  iltField.Pictures.push_back(Make(22, 14, [](QPainter& P) {
    P.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
    P.setBrush(QColor(0xF0, 0xC0, 0x20));
    P.drawEllipse(QRectF(1.5, 2.5, 9, 9));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(4.5, 5.5, 3, 3));
    P.setBrush(QColor(0xF0, 0xC0, 0x20));
    P.drawRect(QRectF(10.5, 5.5, 10, 3));
    P.drawRect(QRectF(16.5, 8.5, 2, 3));
    P.drawRect(QRectF(19.5, 8.5, 1.5, 2));
  }));
  iltField.Pictures.push_back(Make(22, 14, [](QPainter& P) {
    P.setPen(QPen(QColor(0x10, 0x50, 0x10), 1));
    P.setBrush(QColor(0x40, 0xB0, 0x40));
    P.drawRect(QRectF(4.5, 2.5, 13, 10));
    P.drawLine(QPointF(4.5, 6.5), QPointF(17.5, 6.5));
    P.setPen(QPen(Qt::white, 2));
    P.drawLine(QPointF(11, 3), QPointF(11, 12));
  }));
  iltField.Pictures.push_back(Make(22, 14, [](QPainter& P) {
    P.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(4.5, 2.5, 13, 10));
    P.setPen(QPen(QColor(0xB0, 0x30, 0x30), 1.5));
    P.drawLine(QPointF(7, 5), QPointF(15, 10));
    P.drawLine(QPointF(15, 5), QPointF(7, 10));
  }));
  // Tree pictures, 16 x 16: 0 a node with children (an open folder), 1 a leaf (a page).
  iltTree.Width = 16;
  iltTree.Height = 16;
  iltTree.Pictures.push_back(Make(16, 16, [](QPainter& P) {
    P.setPen(QColor(0x90, 0x70, 0x10));
    P.setBrush(QColor(0xF5, 0xD0, 0x60));
    P.drawRect(QRectF(1.5, 4.5, 13, 9));
    P.drawRect(QRectF(1.5, 2.5, 5, 2));
  }));
  iltTree.Pictures.push_back(Make(16, 16, [](QPainter& P) {
    P.setPen(QColor(0x50, 0x50, 0x50));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(3.5, 1.5, 9, 13));
    P.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 5.5));
    P.drawLine(QPointF(5.5, 8.5), QPointF(10.5, 8.5));
    P.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 11.5));
  }));
  // Cross-table pictures, 12 x 12: 0 an antecedent cell (a blue disc), 1 a consequent cell (a
  // red arrow head).
  iltGrid.Width = 12;
  iltGrid.Height = 12;
  iltGrid.Pictures.push_back(Make(12, 12, [](QPainter& P) {
    P.setPen(QColor(0x00, 0x00, 0x80));
    P.setBrush(QColor(0x30, 0x60, 0xE0));
    P.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  }));
  iltGrid.Pictures.push_back(Make(12, 12, [](QPainter& P) {
    QPainterPath Arrow;
    Arrow.moveTo(2, 1.5);
    Arrow.lineTo(10.5, 6);
    Arrow.lineTo(2, 10.5);
    Arrow.closeSubpath();
    P.setPen(QColor(0x80, 0x00, 0x00));
    P.setBrush(QColor(0xE0, 0x20, 0x20));
    P.drawPath(Arrow);
  }));
}

// ---------------------------------------------------------------------------------------------
// Frame

QWidget* TfrmWizard::CreateHeaderBand(QWidget* Page, const QString& Title, const QString& Description,
                                      bool White) {
  auto* Band = new QWidget(Page);
  Band->setObjectName(Page->objectName() + QStringLiteral("Band"));
  Band->setFixedHeight(65);
  if (White) {
    QPalette Palette = Band->palette();
    Palette.setColor(QPalette::Window, Qt::white);
    Palette.setColor(QPalette::WindowText, Qt::black);
    Band->setPalette(Palette);
    Band->setAutoFillBackground(true);
  }
  auto* Outer = new QVBoxLayout(Band);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->setSpacing(0);
  auto* Layout = new QVBoxLayout;
  Layout->setContentsMargins(16, 7, 12, 2);
  Layout->setSpacing(2);
  Outer->addLayout(Layout, 1);
  auto* TitleLabel = new QLabel(Title, Band);
  TitleLabel->setObjectName(Page->objectName() + QStringLiteral("Title"));
  QFont Bold = TitleLabel->font();
  Bold.setBold(true);
  TitleLabel->setFont(Bold);
  auto* DescriptionLabel = new QLabel(Description, Band);
  DescriptionLabel->setObjectName(Page->objectName() + QStringLiteral("Description"));
  DescriptionLabel->setWordWrap(true);
  DescriptionLabel->setContentsMargins(8, 0, 0, 0);
  DescriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Layout->addWidget(TitleLabel);
  Layout->addWidget(DescriptionLabel, 1);
  auto* Rule = new QFrame(Band);
  Rule->setFrameShape(QFrame::HLine);
  Rule->setFrameShadow(QFrame::Sunken);
  Outer->addWidget(Rule);
  // 65 pixels high, more where the font needs it for the title and the description's lines.
  const int TextWidth = TextClientSize().width() - 16 - 12 - 8;
  const int Need =
      7 + TitleLabel->sizeHint().height() + 2 + DescriptionLabel->heightForWidth(TextWidth) + 2 + 2 + 4;
  Band->setFixedHeight(std::max(65, Need));
  return Band;
}

void TfrmWizard::CreateFrame() {
  PageControl = new QStackedWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  const char* const Names[StepCount] = {"tshFindDB",    "tshRanges",     "tshSummary",   "tshRulesText",
                                        "tshRulesTree", "tshColorTable", "tshRulesTable"};
  const int Contexts[StepCount] = {20, 30, 80, 40, 50, 60, 70};
  for (int i = 0; i < StepCount; ++i) {
    Pages[i] = new QWidget(PageControl);
    Pages[i]->setObjectName(QString::fromLatin1(Names[i]));
    SetHelpContext(Pages[i], Contexts[i]);
    PageControl->addWidget(Pages[i]);
  }

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* Rule = new QFrame(pnlBottom);
  Rule->setObjectName(QStringLiteral("pnlBottomRule"));
  Rule->setFrameShape(QFrame::HLine);
  Rule->setFrameShadow(QFrame::Sunken);
  btnPrev = new QPushButton(QStringLiteral("< &Назад"), pnlBottom);
  btnPrev->setObjectName(QStringLiteral("btnPrev"));
  btnNext = new QPushButton(QStringLiteral("Д&алее >"), pnlBottom);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnExit = new QPushButton(QStringLiteral("&Выход"), pnlBottom);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  for (QPushButton* Button : {btnPrev, btnNext, btnExit}) Button->setAutoDefault(false);
  connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

// Exit is the window's cancel button: Esc presses it when the control that has the focus leaves
// the key unused (a key that closes a drop-down list or a menu never reaches the window).
void TfrmWizard::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (btnExit->isEnabled()) btnExit->animateClick();
    Event->accept();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TfrmWizard::PlaceFrame() {
  const QSize Size = ClientSize();
  pnlBottom->setGeometry(0, Size.height() - 48, Size.width(), 48);
  pnlBottom->findChild<QFrame*>(QStringLiteral("pnlBottomRule"))->setGeometry(0, 0, Size.width(), 2);
  int ButtonWidth = 88;
  for (QPushButton* Button : {btnPrev, btnNext, btnExit})
    ButtonWidth = std::max(ButtonWidth,
                           Button->fontMetrics().horizontalAdvance(QString(Button->text()).remove('&')) + 24);
  const int ButtonHeight = std::max(28, btnNext->sizeHint().height()), Top = (48 - ButtonHeight) / 2 + 1;
  btnExit->setGeometry(Size.width() - 12 - ButtonWidth, Top, ButtonWidth, ButtonHeight);
  btnNext->setGeometry(btnExit->x() - 16 - ButtonWidth, Top, ButtonWidth, ButtonHeight);
  btnPrev->setGeometry(btnNext->x() - 4 - ButtonWidth, Top, ButtonWidth, ButtonHeight);
}

void TfrmWizard::HideTabs() {
  // The pages have no tab row: the page stack covers the window above the button bar.
  const QSize Size = ClientSize();
  PageControl->setGeometry(0, 0, Size.width(), Size.height() - 48);
}

QVBoxLayout* TfrmWizard::CreatePageLayout(int Index, const QString& Title, const QString& Description,
                                          bool White) {
  QWidget* Page = Pages[Index];
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(CreateHeaderBand(Page, Title, Description, White));
  return Layout;
}

void TfrmWizard::CreateFindDBPage() {
  QWidget* Page = Pages[tshFindDB];
  QVBoxLayout* Layout = CreatePageLayout(
      tshFindDB, QStringLiteral("Выбор таблицы транзакций (покупок)"),
      QStringLiteral("Укажите путь к таблице транзакций (покупок), затем задайте тип каждого поля. "
                     "После этого будут автоматически заполнены транзакции."),
      false);
  auto* Body = new QGridLayout;
  Body->setContentsMargins(16, 8, 16, 10);
  Body->setHorizontalSpacing(8);
  Body->setVerticalSpacing(4);
  Layout->addLayout(Body, 1);

  auto* FileLabel = new QLabel(QStringLiteral("База данных:"), Page);
  Body->addWidget(FileLabel, 0, 0, 1, 2);
  auto* FileRow = new QHBoxLayout;
  FileRow->setSpacing(4);
  ledFileName = new QLineEdit(Page);
  ledFileName->setObjectName(QStringLiteral("ledFileName"));
  ledFileName->setReadOnly(true);
  SetHelpContext(ledFileName, 130);
  FileLabel->setBuddy(ledFileName);
  btnOpenFile = new QPushButton(QStringLiteral("..."), Page);
  btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
  btnOpenFile->setFixedWidth(28);
  btnOpenFile->setAutoDefault(false);
  OpenDialog.Filter = QStringLiteral("текстовые файлы|*.txt|все файлы|*.*");
  OpenDialog.DefaultExt = QStringLiteral(".txt");
  OpenDialog.InitialDir = QStringLiteral("data");
  FileRow->addWidget(ledFileName, 1);
  FileRow->addWidget(btnOpenFile);
  Body->addLayout(FileRow, 1, 0, 1, 2);
  Body->addItem(new QSpacerItem(0, 6), 2, 0);

  Body->addWidget(new QLabel(QStringLiteral("Поля:"), Page), 3, 0);
  lvuFields = new QTreeWidget(Page);
  lvuFields->setObjectName(QStringLiteral("lvuFields"));
  lvuFields->setColumnCount(1);
  lvuFields->setHeaderHidden(true);
  lvuFields->setRootIsDecorated(false);
  lvuFields->setItemsExpandable(false);
  lvuFields->setSelectionMode(QAbstractItemView::SingleSelection);
  lvuFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvuFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvuFields->setIconSize(QSize(iltField.Width, iltField.Height));
  lvuFields->setUniformRowHeights(true);
  SetHelpContext(lvuFields, 140);
  Body->addWidget(lvuFields, 4, 0);

  rgpFieldType = new QGroupBox(QStringLiteral("Тип поля"), Page);
  rgpFieldType->setObjectName(QStringLiteral("rgpFieldType"));
  SetHelpContext(rgpFieldType, 150);
  auto* GroupLayout = new QVBoxLayout(rgpFieldType);
  rgpFieldTypeButtons = new QButtonGroup(this);
  rgpFieldTypeButtons->setExclusive(true);
  for (int i = 0; i < 3; ++i) {
    rgpFieldTypeOptions[i] = new QRadioButton(QString::fromUtf8(RoleTexts[i]), rgpFieldType);
    rgpFieldTypeOptions[i]->setObjectName(QStringLiteral("rgpFieldType%1").arg(i));
    rgpFieldTypeButtons->addButton(rgpFieldTypeOptions[i], i);
    GroupLayout->addWidget(rgpFieldTypeOptions[i]);
  }
  GroupLayout->addStretch(1);
  Body->addWidget(rgpFieldType, 4, 1, Qt::AlignTop);
  Body->setColumnStretch(0, 1);

  connect(btnOpenFile, &QPushButton::clicked, this, [this] { btnOpenFileClick(); });
  connect(ledFileName, &QLineEdit::textChanged, this, [this] { tshFindDBShow(); });
  // A click anywhere in the list, on a line or below the last one.
  lvuFields->viewport()->installEventFilter(this);
  connect(lvuFields, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (lvuFields->hasFocus()) lvuFieldsClick();
  });
  connect(rgpFieldTypeButtons, &QButtonGroup::idClicked, this, [this](int Id) { rgpFieldTypeClick(Id); });
}

void TfrmWizard::CreateRangesPage() {
  QWidget* Page = Pages[tshRanges];
  QVBoxLayout* Layout = CreatePageLayout(
      tshRanges, QStringLiteral("Ввод даных для расчета правил"),
      QStringLiteral("Введите необходимые числовые характеристики для поиска правил."), true);
  auto* Body = new QVBoxLayout;
  Body->setContentsMargins(16, 10, 16, 10);
  Body->setSpacing(10);
  Layout->addLayout(Body, 1);

  auto MakeField = [&](QWidget* Parent, const char* Name, const char* Initial, TSpinButtons*& Spin,
                       const char* SpinName) {
    auto* Field = new QLineEdit(Parent);
    Field->setObjectName(QString::fromLatin1(Name));
    // Three digit positions, a fixed comma, two digit positions; unfilled positions show "_".
    Field->setInputMask(QStringLiteral("000,00;_"));
    Field->setText(QString::fromLatin1(Initial));
    Field->setFixedWidth(Field->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    Spin = new TSpinButtons(Parent);
    Spin->setObjectName(QString::fromLatin1(SpinName));
    connect(Field, &QLineEdit::textChanged, this, [this] { mkeSupportMinChange(); });
    return Field;
  };
  auto MakeFrame = [&](const char* Title, const char* Explanation, QLineEdit*& Min, TSpinButtons*& SpinMin,
                       const char* MinName, const char* MinInitial, const char* SpinMinName, QLineEdit*& Max,
                       TSpinButtons*& SpinMax, const char* MaxName, const char* MaxInitial,
                       const char* SpinMaxName) {
    auto* Frame = new QGroupBox(QString::fromUtf8(Title), Page);
    auto* FrameLayout = new QVBoxLayout(Frame);
    FrameLayout->setSpacing(8);
    auto* Text = new QLabel(Lines(Explanation), Frame);
    Text->setWordWrap(false);
    FrameLayout->addWidget(Text);
    auto* Row = new QHBoxLayout;
    Row->setSpacing(4);
    Min = MakeField(Frame, MinName, MinInitial, SpinMin, SpinMinName);
    Max = MakeField(Frame, MaxName, MaxInitial, SpinMax, SpinMaxName);
    auto* MinLabel = new QLabel(QStringLiteral("Минимальная (%):"), Frame);
    MinLabel->setBuddy(Min);
    auto* MaxLabel = new QLabel(QStringLiteral("Максимальная (%):"), Frame);
    MaxLabel->setBuddy(Max);
    Row->addWidget(MinLabel);
    Row->addWidget(Min);
    Row->addWidget(SpinMin);
    Row->addSpacing(40);
    Row->addWidget(MaxLabel);
    Row->addWidget(Max);
    Row->addWidget(SpinMax);
    Row->addStretch(1);
    FrameLayout->addLayout(Row);
    Body->addWidget(Frame);
  };
  MakeFrame("Поддержка", SupportExplanation, mkeSupportMin, spbSupportMin, "mkeSupportMin", "000,10",
            "spbSupportMin", mkeSupportMax, spbSupportMax, "mkeSupportMax", "100,00", "spbSupportMax");
  MakeFrame("Достоверность", ConfidenceExplanation, mkeConfidenceMin, spbConfidenceMin, "mkeConfidenceMin",
            "070,00", "spbConfidenceMin", mkeConfidenceMax, spbConfidenceMax, "mkeConfidenceMax", "098,00",
            "spbConfidenceMax");
  struct TStepHandlers {
    TSpinButtons* Spin;
    void (TfrmWizard::*Up)();
    void (TfrmWizard::*Down)();
  };
  for (const TStepHandlers& H :
       {TStepHandlers{spbSupportMin, &TfrmWizard::spbSupportMinUpClick, &TfrmWizard::spbSupportMinDownClick},
        TStepHandlers{spbSupportMax, &TfrmWizard::spbSupportMaxUpClick, &TfrmWizard::spbSupportMaxDownClick},
        TStepHandlers{spbConfidenceMin, &TfrmWizard::spbConfidenceMinUpClick,
                      &TfrmWizard::spbConfidenceMinDownClick},
        TStepHandlers{spbConfidenceMax, &TfrmWizard::spbConfidenceMaxUpClick,
                      &TfrmWizard::spbConfidenceMaxDownClick}}) {
    connect(H.Spin, &TSpinButtons::UpClick, this, H.Up);
    connect(H.Spin, &TSpinButtons::DownClick, this, H.Down);
  }
  cbxColorize = new QCheckBox(QStringLiteral("Раскрашивать текст правил"), Page);
  cbxColorize->setObjectName(QStringLiteral("cbxColorize"));
  cbxColorize->setChecked(true);
  SetHelpContext(cbxColorize, 170);
  connect(cbxColorize, &QCheckBox::clicked, this, [this] { cbxColorizeClick(); });
  Body->addWidget(cbxColorize);
  Body->addStretch(1);
}

void TfrmWizard::CreateSummaryPage() {
  QWidget* Page = Pages[tshSummary];
  QVBoxLayout* Layout =
      CreatePageLayout(tshSummary, QStringLiteral("Параметры поиска"),
                       QStringLiteral("Перед началом извлечения правил проверьте все параметры."), true);
  memSummary = new QPlainTextEdit(Page);
  memSummary->setObjectName(QStringLiteral("memSummary"));
  memSummary->setReadOnly(true);
  memSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
  memSummary->setFrameShape(QFrame::NoFrame);
  QPalette Palette = memSummary->palette();
  Palette.setColor(QPalette::Base, Palette.color(QPalette::Window));
  memSummary->setPalette(Palette);
  memSummary->setTabStopDistance(memSummary->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
  Layout->addWidget(memSummary, 1);
}

void TfrmWizard::CreateResultPages() {
  auto PageLayout = [this](int Index, const char* Title, const char* Description) {
    return CreatePageLayout(Index, QString::fromUtf8(Title), Lines(Description), true);
  };
  auto MakeGrid = [this](QWidget* Parent, const char* Name) {
    auto* Grid = new QTableView(Parent);
    Grid->setObjectName(QString::fromLatin1(Name));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setWordWrap(false);
    Grid->setTextElideMode(Qt::ElideNone);
    Grid->setVerticalHeader(new TIndicatorHeader(Grid));  // the row indicator
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setFixedWidth(12);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->setMouseTracking(true);
    return Grid;
  };

  // Step 4: the rule text.
  {
    QVBoxLayout* Layout =
        PageLayout(tshRulesText, "Ассоциативные правила в текстовом виде",
                   "Здесь представлены ассоциативные правила в виде форматированного текста.");
    // The miner is attached once the data module exists (ConnectViews).
    AssnRulesTextView = CreateWizardRuleText(nullptr, Pages[tshRulesText]);
    AssnRulesTextView->setObjectName(QStringLiteral("AssnRulesTextView"));
    ShowAllRulesBySupportAndConfidence(AssnRulesTextView->View());
    AssnRulesTextView->installEventFilter(this);
    Layout->addWidget(AssnRulesTextView, 1);
  }
  // Step 5: the rule tree and the rules of the selected node.
  {
    QVBoxLayout* Layout = PageLayout(tshRulesTree, "Дерево ассоциативных правил", TreeDescription);
    QWidget* Page = Pages[tshRulesTree];
    auto* Options = new QHBoxLayout;
    Options->setContentsMargins(8, 4, 8, 4);
    cbxShowPercent = new QCheckBox(QStringLiteral("Показывать процент"), Page);
    cbxShowPercent->setObjectName(QStringLiteral("cbxShowPercent"));
    cbxShowPercent->setChecked(true);
    auto* ColorLabel = new QLabel(QStringLiteral("Тип раскраски:"), Page);
    cmbColorType = new QComboBox(Page);
    cmbColorType->setObjectName(QStringLiteral("cmbColorType"));
    cmbColorType->setEditable(false);
    cmbColorType->addItems({QStringLiteral("Стандартно"), QStringLiteral("По Поддержке Условия"),
                            QStringLiteral("По Поддержке Правил"),
                            QStringLiteral("По Достоверности Правил")});
    cmbColorType->setCurrentIndex(1);
    cmbColorType->installEventFilter(this);
    ColorLabel->setBuddy(cmbColorType);
    Options->addWidget(cbxShowPercent);
    Options->addSpacing(24);
    Options->addWidget(ColorLabel);
    Options->addSpacing(6);
    Options->addWidget(cmbColorType);
    Options->addStretch(1);
    Layout->addLayout(Options);
    AssnRulesTreeView = CreateWizardRuleTree(nullptr, Page);
    AssnRulesTreeView->setObjectName(QStringLiteral("AssnRulesTreeView"));
    AssnRulesTreeView->setFixedHeight(185);
    iltTreeImages = new TImageList;
    iltTreeImages->SetWidth(iltTree.Width);
    iltTreeImages->SetHeight(iltTree.Height);
    for (const QPixmap& Picture : iltTree.Pictures)
      iltTreeImages->AddMasked(TAssnRulesTreeWidget::BitmapFromImage(Picture.toImage(), clWhite), clWhite);
    AssnRulesTreeView->View()->SetStandartImageList(iltTreeImages);
    Layout->addWidget(AssnRulesTreeView);
    grdRuleNodes = MakeGrid(Page, "grdRuleNodes");
    Layout->addWidget(grdRuleNodes, 1);
    connect(cbxShowPercent, &QCheckBox::clicked, this, [this] { cbxShowPercentClick(); });
    connect(cmbColorType, &QComboBox::activated, this, [this](int Index) { cmbColorTypeChange(Index); });
  }
  // Step 6: the cross table.
  {
    QVBoxLayout* Layout = PageLayout(tshColorTable, "Перекрестная таблица", ColorTableDescription);
    AssnRulesGridView = CreateWizardCrossTable(nullptr, Pages[tshColorTable]);
    AssnRulesGridView->setObjectName(QStringLiteral("AssnRulesGridView"));
    ShowAllRulesBySupportAndConfidence(AssnRulesGridView->View());
    // The wizard's own pictures in place of the standard ones.
    AssnRulesGridView->SetPictures(QList<QPixmap>(iltGrid.Pictures.begin(), iltGrid.Pictures.end()));
    Layout->addWidget(AssnRulesGridView, 1);
  }
  // Step 7: the table of all rules.
  {
    QVBoxLayout* Layout = PageLayout(tshRulesTable, "Таблица правил",
                                     "Здесь ассоциативные правила представлены  в табличном виде.");
    grdRules = MakeGrid(Pages[tshRulesTable], "grdRules");
    Layout->addWidget(grdRules, 1);
  }
}

void TfrmWizard::SetUpGrids() {
  // Titles from the fields' labels except the two numbers; widths as designed.
  struct TColumns {
    QTableView* Grid;
    int Widths[4];
  };
  for (const TColumns& C :
       {TColumns{grdRuleNodes, {200, 187, 53, 54}}, TColumns{grdRules, {197, 190, 51, 58}}}) {
    if (auto* Model = qobject_cast<TAssnRulesRecordModel*>(C.Grid->model())) {
      Model->SetColumnTitle(2, QStringLiteral("Под-ка"));
      Model->SetColumnTitle(3, QStringLiteral("Дост-ть"));
    }
    // The designed widths, wider where a title needs more room at the platform's font.
    const QFontMetrics Metrics(C.Grid->horizontalHeader()->font());
    for (int i = 0; i < 4; ++i) {
      const QString Title =
          C.Grid->model() ? C.Grid->model()->headerData(i, Qt::Horizontal).toString() : QString();
      C.Grid->setColumnWidth(i, std::max(C.Widths[i], Metrics.horizontalAdvance(Title) + 8));
    }
    if (QItemSelectionModel* Selection = C.Grid->selectionModel()) {
      QWidget* Indicator = C.Grid->verticalHeader()->viewport();
      connect(Selection, &QItemSelectionModel::currentChanged, Indicator,
              [Indicator] { Indicator->update(); });
      // As in a data grid, the first record is the current one after every refill.
      QAbstractItemModel* Model = C.Grid->model();
      auto First = [Model, Selection] {
        if (Model->rowCount() > 0 && !Selection->currentIndex().isValid())
          Selection->setCurrentIndex(Model->index(0, 0), QItemSelectionModel::NoUpdate);
      };
      connect(Model, &QAbstractItemModel::modelReset, Selection, First);
      connect(Model, &QAbstractItemModel::rowsInserted, Selection, First);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Creation, navigation, caption

void TfrmWizard::FormCreate() {
  HelpFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Solvane.hlp"));
  HideTabs();
  FActivePage = tshFindDB;
  PageControl->setCurrentIndex(tshFindDB);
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
  QWidget* Page = Pages[ActivePage()];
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
  PageControl->setCurrentIndex(Index);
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
  btnNext->setEnabled(false);
  btnPrev->setEnabled(false);
  btnExit->setEnabled(false);
  setEnabled(false);
  Canceled = false;
  if (frmProgress) {
    // Above the wizard, centred on the screen.
    frmProgress->winId();
    if (windowHandle() && frmProgress->windowHandle())
      frmProgress->windowHandle()->setTransientParent(windowHandle());
    if (QScreen* Screen = screen()) {
      const QRect Area = Screen->availableGeometry();
      frmProgress->move(Area.center() - QPoint(frmProgress->width() / 2, frmProgress->height() / 2));
    }
    frmProgress->show();
  }
}

void TfrmWizard::EndProcess() {
  if (frmProgress) frmProgress->hide();
  btnNext->setEnabled(true);
  btnPrev->setEnabled(ActivePage() != tshFindDB);
  btnExit->setEnabled(true);
  setEnabled(true);
  // The input returns to the wizard when the progress window goes.
  if (isVisible()) activateWindow();
}

void TfrmWizard::closeEvent(QCloseEvent* Event) {
  if (WorkRunning()) {
    // The running work still uses what closing would destroy: ask it to stop and close once it
    // has returned.
    FCloseRequested = true;
    Canceled = true;
    Interrupted = true;
    if (DM) DM->RequestMinerStop();
    if (frmProgress) frmProgress->hide();
    Event->ignore();
    return;
  }
  tmrShowHint->stop();
  GridHinter->HideCellHint();
  if (frmProgress) frmProgress->hide();
  Event->accept();
}

void TfrmWizard::WorkEnded() {
  if (FCloseRequested) {
    FCloseRequested = false;
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Help

int TfrmWizard::HelpContextOf(const QWidget* Widget) {
  for (const QWidget* W = Widget; W; W = W->parentWidget()) {
    const QVariant Context = W->property(HelpContextProperty);
    if (Context.isValid() && Context.toInt() > 0) return Context.toInt();
  }
  return 0;
}

void TfrmWizard::ShowHelpFor(const QWidget* Widget) {
  int Context = HelpContextOf(Widget);
  if (Context == 0) Context = HelpContextOf(Pages[ActivePage()]);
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
  if (Watched == cmbColorType &&
      (Type == QEvent::KeyPress || Type == QEvent::ShortcutOverride || Type == QEvent::KeyRelease))
    return cmbColorTypeKeyDown(static_cast<QKeyEvent*>(Event));
  if (Watched == cmbColorType && Type == QEvent::Wheel) return true;
  if (Watched == AssnRulesTextView && Type == QEvent::FocusIn) AssnRulesTextViewEnter();
  if (Watched == AssnRulesTextView && Type == QEvent::FocusOut) AssnRulesTextViewExit();
  // A click in the field list, on a line or below the last one.
  if (Watched == lvuFields->viewport() && Type == QEvent::MouseButtonRelease) {
    QTimer::singleShot(0, this, [this] { lvuFieldsClick(); });
  }
  return QWidget::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop: a purchase file dropped on step 1 opens as if chosen in the file dialog.

void TfrmWizard::dragEnterEvent(QDragEnterEvent* Event) {
  const QMimeData* Mime = Event->mimeData();
  if (ActivePage() == tshFindDB && !WorkRunning() && isEnabled() && Mime->hasUrls() &&
      Mime->urls().size() == 1 && Mime->urls().first().isLocalFile() &&
      QFileInfo(Mime->urls().first().toLocalFile()).isFile())
    Event->acceptProposedAction();
}

void TfrmWizard::dropEvent(QDropEvent* Event) {
  const QMimeData* Mime = Event->mimeData();
  if (ActivePage() != tshFindDB || WorkRunning() || !Mime->hasUrls() || Mime->urls().size() != 1) return;
  const QString FileName = Mime->urls().first().toLocalFile();
  Event->acceptProposedAction();
  // The import runs after the drop has been answered.
  QTimer::singleShot(0, this, [this, FileName] { OpenFile(FileName); });
}

// ---------------------------------------------------------------------------------------------
// Step 1: data source

void TfrmWizard::tshFindDBShow() {
  btnNext->setEnabled(!ledFileName->text().trimmed().isEmpty());
  btnPrev->setEnabled(false);
}

void TfrmWizard::btnOpenFileClick() {
  if (WorkRunning()) return;
  const std::optional<QString> Name = OpenDialog.Execute();
  if (!Name) return;
  OpenFile(*Name);
}

void TfrmWizard::OpenFile(const QString& FileName) {
  if (WorkRunning() || ActivePage() != tshFindDB || FileName.isEmpty()) return;
  TWorkGuard Guard(this);
  const QString Name = QFileInfo(FileName).absoluteFilePath();
  if (Name == ledFileName->text()) return;  // the same file again: not even a reload
  try {
    DataChanged = true;
    ledFileName->setText(Name);
    DM->EmptyRuleDataSets();
    if (!DM->ImportTextFile(ledFileName->text())) {
      ledFileName->clear();
      lvuFields->clear();
      return;
    }
    DM->ClearResults();
    std::exception_ptr Error;
    try {
      DM->RebindAndAddFields();
    } catch (...) {
      Error = std::current_exception();
    }
    // The list shows the descriptors the source holds now, also when choosing the default roles
    // failed, so that every line stands for the column of its position.
    lvuFields->clear();
    for (int i = 0; i < DM->FieldCount(); ++i) {
      auto* Item = new QTreeWidgetItem(lvuFields, QStringList(DM->FieldCaption(i)));
      Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    if (lvuFields->topLevelItemCount() > 0) UpdateFieldImages();
    if (Error) std::rethrow_exception(Error);
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TfrmWizard::UpdateFieldImages() {
  const int Count = lvuFields->topLevelItemCount();
  for (int i = 0; i < Count && i < DM->FieldCount(); ++i) {
    QTreeWidgetItem* Item = lvuFields->topLevelItem(i);
    const int Role = DM->FieldRole(i);
    Item->setData(0, Qt::UserRole, Role);
    Item->setIcon(0, QIcon(iltField.Pictures[static_cast<size_t>(Role)]));
  }
  lvuFields->viewport()->update();
}

void TfrmWizard::lvuFieldsClick() {
  QTreeWidgetItem* Item = lvuFields->selectedItems().isEmpty() ? nullptr : lvuFields->selectedItems().first();
  if (Item) {
    const int Index = lvuFields->indexOfTopLevelItem(Item);
    if (Index >= 0 && Index < DM->FieldCount()) rgpFieldTypeOptions[DM->FieldRole(Index)]->setChecked(true);
  }
  UpdateFieldImages();
}

void TfrmWizard::rgpFieldTypeClick(int Option) {
  QTreeWidgetItem* Item = lvuFields->selectedItems().isEmpty() ? nullptr : lvuFields->selectedItems().first();
  if (Item) {
    const int Index = lvuFields->indexOfTopLevelItem(Item);
    try {
      DM->SetFieldRole(Index, Option);
    } catch (...) {
      // The column keeps its role; the group keeps the option clicked until the next click.
      ReportError(std::current_exception());
      return;
    }
    DataChanged = true;
  }
  lvuFieldsClick();
}

void TfrmWizard::tshFindDBHide() {
  if (!FNextCommand) return;
  if (DataChanged) {
    try {
      BuildTransactions();
    } catch (...) {
      PendingPage = tshFindDB;
      btnPrev->setEnabled(true);
      throw;
    }
  }
  btnPrev->setEnabled(true);
}

void TfrmWizard::BuildTransactions() {
  frmProgress->btnCancel->hide();  // transaction building cannot be cancelled
  try {
    DM->FillTransactions();
  } catch (...) {
    EndProcess();
    frmProgress->btnCancel->show();
    throw;
  }
  EndProcess();
  frmProgress->btnCancel->show();
}

// ---------------------------------------------------------------------------------------------
// Steps 2 and 3: ranges and summary

void TfrmWizard::mkeSupportMinChange() { ParamsChanged = true; }

int TfrmWizard::PercentHundredths(const QString& Text) {
  // The six positions "ddd,dd"; an unfilled digit position counts as 0.
  int Value = 0;
  int Digits = 0;
  for (QChar C : Text) {
    if (C == QLatin1Char(',')) continue;
    if (Digits == 5) break;
    Value = Value * 10 + (C.isDigit() ? C.digitValue() : 0);
    ++Digits;
  }
  for (; Digits < 5; ++Digits) Value *= 10;
  return Value;
}

QString TfrmWizard::FormatPercent(int Hundredths) {
  return QString::asprintf("%03d,%02d", Hundredths / 100, Hundredths % 100);
}

QString TfrmWizard::IncPercent(int Hundredths) {
  if (Hundredths + 20 >= 10000) return QStringLiteral("100,00");
  return FormatPercent(Hundredths + 20);
}

QString TfrmWizard::DecPercent(int Hundredths) {
  if (Hundredths - 20 > 0) return FormatPercent(Hundredths - 20);
  return QStringLiteral("000,00");
}

void TfrmWizard::spbSupportMinUpClick() { StepPercent(mkeSupportMin, true); }
void TfrmWizard::spbSupportMinDownClick() { StepPercent(mkeSupportMin, false); }
void TfrmWizard::spbSupportMaxUpClick() { StepPercent(mkeSupportMax, true); }
void TfrmWizard::spbSupportMaxDownClick() { StepPercent(mkeSupportMax, false); }
void TfrmWizard::spbConfidenceMinUpClick() { StepPercent(mkeConfidenceMin, true); }
void TfrmWizard::spbConfidenceMinDownClick() { StepPercent(mkeConfidenceMin, false); }
void TfrmWizard::spbConfidenceMaxUpClick() { StepPercent(mkeConfidenceMax, true); }
void TfrmWizard::spbConfidenceMaxDownClick() { StepPercent(mkeConfidenceMax, false); }

// The up button sets its field to IncPercent of the value, the down button to DecPercent; the
// change marks the parameters as changed through the field's change event.
void TfrmWizard::StepPercent(QLineEdit* Field, bool Up) {
  const int Value = PercentHundredths(Field->displayText());
  Field->setText(Up ? IncPercent(Value) : DecPercent(Value));
}

void TfrmWizard::cbxColorizeClick() {
  ParamsChanged = true;
  SetPaintRules(cbxColorize->isChecked());
}

void TfrmWizard::SetPaintRules(bool Paint) { AssnRulesTextView->View().SetPaintRules(Paint); }

void TfrmWizard::tshSummaryShow() {
  if (DataChanged || ParamsChanged) BuildSummary();
}

void TfrmWizard::BuildSummary() {
  QStringList Text;
  Text << QStringLiteral("Параметы:") << QString();
  Text << QStringLiteral("Источник данных: ") + ledFileName->text() << QString();
  Text << QStringLiteral("Поля:");
  for (int i = 0; i < lvuFields->topLevelItemCount(); ++i) {
    const int Role = i < DM->FieldCount() ? DM->FieldRole(i) : 2;
    Text << QStringLiteral("\t") + lvuFields->topLevelItem(i)->text(0) + QStringLiteral(" - ") +
                rgpFieldTypeOptions[Role]->text();
  }
  Text << QStringLiteral("Параметры расчета правил:");
  Text << QStringLiteral("\tМинимальная поддержка = ") + mkeSupportMin->displayText() + QStringLiteral("%");
  Text << QStringLiteral("\tМаксимальная поддержка = ") + mkeSupportMax->displayText() + QStringLiteral("%");
  Text << QStringLiteral("\tМинимальная достоверность = ") + mkeConfidenceMin->displayText() +
              QStringLiteral("%");
  Text << QStringLiteral("\tМаксимальная достоверность = ") + mkeConfidenceMax->displayText() +
              QStringLiteral("%");
  memSummary->setPlainText(Text.join(QLatin1Char('\n')));
}

void TfrmWizard::tshSummaryHide() {
  if (!FNextCommand || !(DataChanged || ParamsChanged)) return;
  std::exception_ptr Error;
  bool Completed = false;
  try {
    StartMining();
    Completed = true;
  } catch (...) {
    Error = std::current_exception();
  }
  EndProcess();
  if (Interrupted) {
    ParamsChanged = true;
    Interrupted = false;
    PendingPage = tshRanges;
  } else if (Completed && DM->RuleCount() > 0) {
    ParamsChanged = false;
    DataChanged = false;
  } else if (DM->RuleCount() == 0) {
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

void TfrmWizard::StartMining() {
  // A Cancel confirmed during earlier work (an import) does not turn this run into an
  // interrupted one.
  Interrupted = false;
  DM->SetRuleDataSetsActive(false);
  DM->SetMinerRanges(PercentValue(mkeSupportMin->displayText()), PercentValue(mkeSupportMax->displayText()),
                     PercentValue(mkeConfidenceMin->displayText()),
                     PercentValue(mkeConfidenceMax->displayText()));
  DM->MineRules();
  DM->SetRuleDataSetsActive(true);
}

// ---------------------------------------------------------------------------------------------
// Steps 4 to 7: results

void TfrmWizard::AssnRulesTextViewBeforeRefresh() {
  frmProgress->btnCancel->hide();
  BeginProcess();
}

void TfrmWizard::AssnRulesTextViewAfterRefresh() {
  EndProcess();
  frmProgress->btnCancel->show();
}

void TfrmWizard::AssnRulesTextViewProgress(TObject* Sender, int APercentValue,
                                           const std::string& AProgressText) {
  DM->DBAssociationRulesProgress(Sender, APercentValue, AProgressText);
}

// While the rule text has the focus every selection collapses to the caret.
void TfrmWizard::AssnRulesTextViewEnter() {
  disconnect(FTextSelectionConnection);
  FTextSelectionConnection = connect(AssnRulesTextView, &QTextEdit::selectionChanged, this,
                                     [this] { AssnRulesTextViewSelectionChange(); });
}

void TfrmWizard::AssnRulesTextViewExit() { disconnect(FTextSelectionConnection); }

void TfrmWizard::AssnRulesTextViewSelectionChange() {
  QTextCursor Cursor = AssnRulesTextView->textCursor();
  if (!Cursor.hasSelection()) return;
  Cursor.clearSelection();
  AssnRulesTextView->setTextCursor(Cursor);
}

void TfrmWizard::cbxShowPercentClick() {
  if (WorkRunning()) return;
  TWorkGuard Guard(this);
  try {
    AssnRulesTreeView->View()->SetShowPercent(cbxShowPercent->isChecked());
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TfrmWizard::cmbColorTypeChange(int Index) {
  if (WorkRunning() || Index < 0 || Index > 3) return;
  TWorkGuard Guard(this);
  try {
    AssnRulesTreeView->View()->SetPaintType(static_cast<TAssnRulesPaintType>(Index));
  } catch (...) {
    ReportError(std::current_exception());
  }
}

bool TfrmWizard::cmbColorTypeKeyDown(QKeyEvent* Key) {
  const int Code = Key->key();
  if (Code == Qt::Key_Tab || Code == Qt::Key_Backtab || Code == Qt::Key_F1) return false;
  Key->accept();
  return true;
}

void TfrmWizard::ConnectViews() {
  auto Before = [this](TObject*) { AssnRulesTextViewBeforeRefresh(); };
  auto After = [this](TObject*) { AssnRulesTextViewAfterRefresh(); };
  auto Progress = [this](TObject* Sender, int Percent, const std::string& Text) {
    AssnRulesTextViewProgress(Sender, Percent, Text);
  };
  TAssnRulesTextView& Text = AssnRulesTextView->View();
  Text.SetAssnRules(DM->AssociationRules);
  Text.OnBeforeRefresh = Before;
  Text.OnAfterRefresh = [this](TObject*) {
    // The rebuilt text is shown from its first rule, without the selection the colouring left.
    QTextCursor Cursor = AssnRulesTextView->textCursor();
    Cursor.movePosition(QTextCursor::Start);
    AssnRulesTextView->setTextCursor(Cursor);
    AssnRulesTextView->ensureCursorVisible();
    AssnRulesTextViewAfterRefresh();
  };
  Text.OnProgress = Progress;
  TAssnRulesGridView& Grid = AssnRulesGridView->View();
  Grid.SetAssnRules(DM->AssociationRules);
  Grid.OnBeforeRefresh = Before;
  Grid.OnAfterRefresh = After;
  Grid.OnProgress = Progress;
  TAssnRulesTreeView* Tree = AssnRulesTreeView->View();
  Tree->SetAssnRules(DM->AssociationRules);
  // Bound after the first (empty) build, which needs no bracket.
  Tree->OnBeforeRefresh = Before;
  Tree->OnAfterRefresh = After;
  Tree->OnProgress = Progress;
}

void TfrmWizard::AttachGridHints(QTableView* Grid) {
  GridHinter->Grid = Grid;
  tmrShowHint->start();
}

void TfrmWizard::DetachGridHints() {
  tmrShowHint->stop();
  GridHinter->HideCellHint();
  GridHinter->Grid = nullptr;
}

void TfrmWizard::tshRulesTreeShow() { AttachGridHints(grdRuleNodes); }

void TfrmWizard::tshRulesTreeHide() { DetachGridHints(); }

void TfrmWizard::tshRulesTableShow() {
  btnNext->setEnabled(false);  // the last step
  AttachGridHints(grdRules);
}

void TfrmWizard::tshRulesTableHide() {
  btnNext->setEnabled(true);
  DetachGridHints();
}

void TfrmWizard::tmrShowHintTimer() {
  const QPoint Pos = QCursor::pos();
  if (Pos == LastMousePos) {
    GridHinter->ShowCellHint();
    return;
  }
  LastMousePos = Pos;
  GridHinter->HideCellHint();
}
