/*
 * Builds the controls of a seven-step wizard and returns them in plain structs of pointers,
 * leaving their wiring to the caller. BuildFrame comes first, since its empty pages are what the
 * page builders fill; each builder starts with CreatePageLayout, which puts a header band at index
 * 0 of a vertical layout. Later steps rely on that order: the search row goes in at index 1 and
 * the status lines are appended last. One search row serves the result pages and is moved between
 * them by PlaceSearchBar. SetUpRuleGrid runs only after a grid has its model, because titles,
 * sorting and the current row all depend on it.
 */
#include "WizardPages.h"

#include <algorithm>
#include <limits>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "DataFile.h"
#include "Dialogs.h"
#include "HeaderBand.h"
#include "HelpContext.h"
#include "ImageList.h"
#include "SpinButtons.h"

namespace {

// The index is the role number. The radio button ids, the legend pictures and FieldRoleText use
// the same numbering, so a change of order here has to be made in the role pictures too.
const char* const RoleTexts[3] = {"Идентификатор транзакции", "Идентификатор товара", "Не используется"};

// Descriptions are written with CR LF where the line breaks.
QString Lines(const char* Text) {
  // Labels and the width measurement both go through here, so they see the same line breaks. Only
  // the CR LF pair is replaced.
  return QString::fromUtf8(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The breaks in these texts are part of the layout: TextClientSize measures each line and widens
// the window for the longest, so joining two lines makes the whole wizard wider.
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
  // The grid is parent as well as data source: it owns the header, and paintSection asks it for
  // the current row at each paint instead of keeping a copy. A change of the current row must
  // therefore trigger a repaint, which SetUpRuleGrid arranges.
  explicit TIndicatorHeader(QTableView* Grid) : QHeaderView(Qt::Vertical, Grid), FGrid(Grid) {
    // A click on the indicator does not select a row, and sections of selected rows are not
    // emphasized, so the triangle is the only mark in the column.
    setSectionsClickable(false);
    setHighlightSections(false);
  }

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override {
    QStyleOptionHeader Option;
    // The general state of the header is filled in first; the rectangle and the section are
    // specific to this call and have to be set after it.
    initStyleOption(&Option);
    Option.rect = Rect;
    Option.section = LogicalIndex;
    // CE_HeaderSection draws the background and frame but no label, which is what keeps the row
    // numbers out.
    style()->drawControl(QStyle::CE_HeaderSection, &Option, Painter, this);
    // The current row is marked with a small triangle.
    if (FGrid->currentIndex().isValid() && FGrid->currentIndex().row() == LogicalIndex) {
      // The arrow is laid out around the centre of the section. For a section 12 wide and 20 high
      // at the origin the centre is (6, 10), so the base runs from (4, 6) to (4, 14) and the tip
      // is at (8.5, 10).
      const QPointF C = QRectF(Rect).center();
      QPainterPath Arrow;
      Arrow.moveTo(C.x() - 2, C.y() - 4);
      Arrow.lineTo(C.x() + 2.5, C.y());
      Arrow.lineTo(C.x() - 2, C.y() + 4);
      Arrow.closeSubpath();
      // The painter is shared with the sections drawn after this one, so the antialiasing set for
      // the arrow is undone by restore.
      Painter->save();
      Painter->setRenderHint(QPainter::Antialiasing, true);
      Painter->fillPath(Arrow, palette().color(QPalette::WindowText));
      Painter->restore();
    }
  }

private:
  // Not owned; the grid is the parent of this header and outlives it.
  QTableView* FGrid;
};

// The text view and the cross table show every rule (no filter bound), by support and then
// confidence, both descending.
template <class TView>
void ShowAllRulesBySupportAndConfidence(TView& View) {
  // A bound of -1 stands for no limit, whereas 0 would be a real percentage. The template accepts
  // any view with these setters, so both views get identical settings from one place.
  View.SetFilterSupportMin(-1);
  View.SetFilterSupportMax(-1);
  View.SetFilterConfidenceMin(-1);
  View.SetFilterConfidenceMax(-1);
  View.SetSortType(stSupportConfidence);
  View.SetSortBySupport(soDesc);
  View.SetSortByConfidence(soDesc);
}

// The layout of Page with its header band at the top.
QVBoxLayout* CreatePageLayout(QWidget* Page, const QString& Title, const QString& Description, bool White) {
  // Constructing the layout with Page installs it there. A widget holds one layout only, so this
  // runs once per page, and code that later casts Page->layout() to QVBoxLayout depends on this
  // type.
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(
      CreateHeaderBand(Page, Title, Description, White, TextClientSize().width() - 16 - 12 - 8));
  return Layout;
}

// A rule grid: whole rows selected one at a time, read only, with the row indicator.
QTableView* CreateRuleGrid(QWidget* Parent, const char* Name) {
  auto* Grid = new QTableView(Parent);
  Grid->setObjectName(QString::fromLatin1(Name));
  // Together with ExtendedSelection this lets the user pick several whole rows with Shift or Ctrl,
  // which gives the copy command of the grid's menu more than one row to work on.
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setWordWrap(false);
  // Text too long for its column is cut at the edge instead of ending in dots.
  Grid->setTextElideMode(Qt::ElideNone);
  // Must precede the other verticalHeader() calls: they would otherwise configure the default
  // header that this one replaces. The grid takes ownership.
  Grid->setVerticalHeader(new TIndicatorHeader(Grid));  // the row indicator
  // Row height follows the font, for example 16 + 4 = 20, and the fixed resize mode keeps the rows
  // from being resized by the user or fitted to their contents.
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->verticalHeader()->setFixedWidth(12);
  Grid->horizontalHeader()->setHighlightSections(false);
  Grid->setMouseTracking(true);
  SetHelpContext(Grid, 400);
  return Grid;
}

// The search row, first on Page.
void BuildSearchBar(TResultPages& P, QWidget* Page) {
  // Needs a page whose layout already exists. The row is built once and keeps its text and chosen
  // side when PlaceSearchBar moves it, because the same widgets travel along.
  P.pnlSearch = new QWidget(Page);
  P.pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
  SetHelpContext(P.pnlSearch, 320);
  auto* Row = new QHBoxLayout(P.pnlSearch);
  Row->setContentsMargins(8, 4, 8, 0);
  Row->setSpacing(6);
  auto* Label = new QLabel(QStringLiteral("Поиск &товара:"), P.pnlSearch);
  P.edtSearch = new QLineEdit(P.pnlSearch);
  P.edtSearch->setObjectName(QStringLiteral("edtSearch"));
  P.edtSearch->setPlaceholderText(QStringLiteral("часть названия товара"));
  P.edtSearch->setClearButtonEnabled(true);
  P.edtSearch->setToolTip(
      QStringLiteral("Показать только правила, в которые входит товар с таким названием (Ctrl+F)"));
  // The buddy makes the label's mnemonic move the focus to the edit field, since a label cannot
  // take input itself.
  Label->setBuddy(P.edtSearch);
  P.cmbSearchSide = new QComboBox(P.pnlSearch);
  P.cmbSearchSide->setObjectName(QStringLiteral("cmbSearchSide"));
  P.cmbSearchSide->setEditable(false);
  // The position of an entry is its meaning to the reader of the combo box, so entries must stay
  // in TRuleSearchSide order.
  P.cmbSearchSide->addItems({QStringLiteral("в условии или следствии"), QStringLiteral("в условии"),
                             QStringLiteral("в следствии")});
  Row->addWidget(Label);
  Row->addWidget(P.edtSearch, 1);
  Row->addWidget(P.cmbSearchSide);
  // Index 0 is the header band, so 1 puts the row directly below it and pushes the content already
  // there down. The cast holds because CreatePageLayout made the layout.
  static_cast<QVBoxLayout*>(Page->layout())->insertWidget(1, P.pnlSearch);
}

// The grid must have its object name by now, as the action names are derived from it: grdRules
// gives grdRulesCopy and grdRulesExport. The actions are children of the grid and are deleted with
// it.
TRuleGridMenu AddRuleGridMenu(QTableView* Grid) {
  TRuleGridMenu Menu;
  Menu.actCopy = new QAction(QStringLiteral("&Копировать"), Grid);
  Menu.actCopy->setObjectName(Grid->objectName() + QStringLiteral("Copy"));
  Menu.actCopy->setShortcut(QKeySequence::Copy);
  // Ctrl+C reaches the action only while the grid or a child of it has the focus. With a
  // window-wide context the copy actions of the two rule grids would compete for the same key, and
  // with the text fields as well.
  Menu.actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Menu.actExport = new QAction(QStringLiteral("&Экспорт..."), Grid);
  Menu.actExport->setObjectName(Grid->objectName() + QStringLiteral("Export"));
  Grid->addActions({Menu.actCopy, Menu.actExport});
  // With this policy Qt builds the context menu from the actions added to the grid, in the order
  // they were added, so no menu object is needed.
  Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  return Menu;
}

}  // namespace

// Works from the application font, so the font has to be set before the first page is built. The
// result is computed afresh on each call, and CreatePageLayout calls it for every page; a font
// change in between would give pages of different widths.
QSize TextClientSize() {
  const QFontMetrics Metrics(QApplication::font());
  int Needed = 0;
  for (const char* Text : {SupportExplanation, ConfidenceExplanation})
    for (const QString& Line : Lines(Text).split(QLatin1Char('\n')))
      Needed = std::max(Needed, Metrics.horizontalAdvance(Line) + 2 * 16 + 2 * 12 + 8);
  for (const char* Text : {TreeDescription, ColorTableDescription})
    for (const QString& Line : Lines(Text).split(QLatin1Char('\n')))
      Needed = std::max(Needed, Metrics.horizontalAdvance(Line) + 16 + 8 + 12 + 8);
  // Only the width grows with the text; the height is constant.
  return QSize(std::max(551, Needed), 457);
}

// The frame struct has no initial values, so every pointer in it must be assigned here before it
// is returned; the same goes for the structs of the page builders.
TWizardFrame BuildFrame(QWidget* Window) {
  TWizardFrame Frame;
  Frame.PageControl = new QStackedWidget(Window);
  Frame.PageControl->setObjectName(QStringLiteral("PageControl"));
  // Both arrays are indexed by TWizardPage and must be reordered with it. The help contexts do not
  // rise with the index: tshSummary, index 2, has 80 and tshRulesText, index 3, has 40.
  const char* const Names[WizardStepCount] = {"tshFindDB",    "tshRanges",     "tshSummary",   "tshRulesText",
                                              "tshRulesTree", "tshColorTable", "tshRulesTable"};
  const int Contexts[WizardStepCount] = {20, 30, 80, 40, 50, 60, 70};
  // Pages are added in enumeration order, so a TWizardPage value can be used directly as the index
  // of the stack.
  for (int i = 0; i < WizardStepCount; ++i) {
    Frame.Pages[i] = new QWidget(Frame.PageControl);
    Frame.Pages[i]->setObjectName(QString::fromLatin1(Names[i]));
    SetHelpContext(Frame.Pages[i], Contexts[i]);
    Frame.PageControl->addWidget(Frame.Pages[i]);
  }

  Frame.pnlBottom = new QWidget(Window);
  Frame.pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* Rule = new QFrame(Frame.pnlBottom);
  Rule->setObjectName(QStringLiteral("pnlBottomRule"));
  Rule->setFrameShape(QFrame::HLine);
  Rule->setFrameShadow(QFrame::Sunken);
  Frame.btnPrev = new QPushButton(QStringLiteral("< &Назад"), Frame.pnlBottom);
  Frame.btnPrev->setObjectName(QStringLiteral("btnPrev"));
  Frame.btnNext = new QPushButton(QStringLiteral("Д&алее >"), Frame.pnlBottom);
  Frame.btnNext->setObjectName(QStringLiteral("btnNext"));
  Frame.btnExit = new QPushButton(QStringLiteral("&Выход"), Frame.pnlBottom);
  Frame.btnExit->setObjectName(QStringLiteral("btnExit"));
  Frame.btnSave = new QPushButton(QStringLiteral("Со&хранить..."), Frame.pnlBottom);
  Frame.btnSave->setObjectName(QStringLiteral("btnSave"));
  Frame.btnSave->setToolTip(
      QStringLiteral("Сохранить анализ: источник данных, параметры и найденные правила"));
  SetHelpContext(Frame.btnSave, 210);
  Frame.btnExport = new QPushButton(QStringLiteral("&Экспорт..."), Frame.pnlBottom);
  Frame.btnExport->setObjectName(QStringLiteral("btnExport"));
  Frame.btnExport->setToolTip(QStringLiteral("Записать показанные правила в файл CSV, TSV, JSON или HTML"));
  SetHelpContext(Frame.btnExport, 220);
  // In a dialog push buttons are auto-default, and Enter in an input field would press one of
  // them; switching it off keeps Enter from changing the step or leaving the wizard.
  for (QPushButton* Button : {Frame.btnSave, Frame.btnExport, Frame.btnPrev, Frame.btnNext, Frame.btnExit})
    Button->setAutoDefault(false);
  return Frame;
}

TFindDBPage BuildFindDBPage(QWidget* Page, const TPictureList& FieldPictures, TOpenDialog& OpenDialog) {
  TFindDBPage P;
  QVBoxLayout* Layout = CreatePageLayout(
      Page, QStringLiteral("Выбор таблицы транзакций (покупок)"),
      QStringLiteral("Укажите путь к таблице транзакций (покупок), затем задайте тип каждого поля. "
                     "После этого будут автоматически заполнены транзакции."),
      false);
  // Rows of the grid: 0 and 1 the file, 2 the format, 3 the titles above the field list, 4 the
  // list beside the role group, 6 and 7 the preview. Items are added out of visual order, so the
  // row numbers alone decide their place.
  auto* Body = new QGridLayout;
  Body->setContentsMargins(16, 8, 16, 10);
  Body->setHorizontalSpacing(8);
  Body->setVerticalSpacing(4);
  Layout->addLayout(Body, 1);

  auto* FileLabel = new QLabel(QStringLiteral("База данных:"), Page);
  Body->addWidget(FileLabel, 0, 0, 1, 2);
  auto* FileRow = new QHBoxLayout;
  FileRow->setSpacing(4);
  P.ledFileName = new QLineEdit(Page);
  P.ledFileName->setObjectName(QStringLiteral("ledFileName"));
  P.ledFileName->setReadOnly(true);
  SetHelpContext(P.ledFileName, 130);
  FileLabel->setBuddy(P.ledFileName);
  P.btnOpenFile = new QPushButton(QStringLiteral("..."), Page);
  P.btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
  P.btnOpenFile->setFixedWidth(28);
  P.btnOpenFile->setAutoDefault(false);
  P.btnRecentFiles = new QToolButton(Page);
  P.btnRecentFiles->setObjectName(QStringLiteral("btnRecentFiles"));
  P.btnRecentFiles->setText(QStringLiteral("Недавние"));
  P.btnRecentFiles->setToolTip(QStringLiteral("Недавно открытые файлы покупок и анализы"));
  // A click opens the menu at once, so the button has no action of its own to connect.
  P.btnRecentFiles->setPopupMode(QToolButton::InstantPopup);
  // The text and the menu arrow beside it.
  P.btnRecentFiles->setMinimumWidth(
      P.btnRecentFiles->fontMetrics().horizontalAdvance(P.btnRecentFiles->text()) +
      P.btnRecentFiles->iconSize().width() + 12);
  // The menu starts empty. QToolButton does not take ownership of it, so the button is given as
  // its parent to have it deleted.
  P.btnRecentFiles->setMenu(new QMenu(P.btnRecentFiles));
  SetHelpContext(P.btnRecentFiles, 230);
  // Titles and masks alternate, separated by bars, and several masks within one entry are
  // separated by semicolons. A new entry needs both parts, or the following ones shift.
  OpenDialog.Filter =
      QStringLiteral("файлы покупок и корзин|*.txt;*.tsv;*.csv;*.dat|анализы|*.ini|все файлы|*.*");
  OpenDialog.DefaultExt = QStringLiteral(".txt");
  OpenDialog.InitialDir = QStringLiteral("data");
  P.btnOpenDatabase = new QPushButton(QStringLiteral("Из БД..."), Page);
  P.btnOpenDatabase->setObjectName(QStringLiteral("btnOpenDatabase"));
  P.btnOpenDatabase->setAutoDefault(false);
  SetHelpContext(P.btnOpenDatabase, 240);
  FileRow->addWidget(P.ledFileName, 1);
  FileRow->addWidget(P.btnOpenFile);
  FileRow->addWidget(P.btnRecentFiles);
  FileRow->addWidget(P.btnOpenDatabase);
  Body->addLayout(FileRow, 1, 0, 1, 2);

  auto* FormatRow = new QHBoxLayout;
  FormatRow->setSpacing(6);
  auto* FormatLabel = new QLabel(QStringLiteral("&Формат:"), Page);
  P.cmbFormat = new QComboBox(Page);
  P.cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
  // The combo index equals the TImportFormat value, so a selected index can be cast straight back
  // to the format.
  for (int i = 0; i < ImportFormatCount; ++i)
    P.cmbFormat->addItem(ImportFormatText(static_cast<TImportFormat>(i)));
  SetHelpContext(P.cmbFormat, 160);
  FormatLabel->setBuddy(P.cmbFormat);
  P.cbxAllRecords = new QCheckBox(QStringLiteral("Загружать все &записи"), Page);
  P.cbxAllRecords->setObjectName(QStringLiteral("cbxAllRecords"));
  P.cbxAllRecords->setToolTip(
      QStringLiteral("Без флажка загружаются первые %1 записей файла").arg(DefaultImportRecordLimit));
  SetHelpContext(P.cbxAllRecords, 180);
  FormatRow->addWidget(FormatLabel);
  FormatRow->addWidget(P.cmbFormat);
  FormatRow->addStretch(1);
  FormatRow->addWidget(P.cbxAllRecords);
  P.cbxAllRecords->setMinimumWidth(P.cbxAllRecords->sizeHint().width() + 4);
  Body->addLayout(FormatRow, 2, 0, 1, 2);

  P.lvuFields = new QTreeWidget(Page);
  P.lvuFields->setObjectName(QStringLiteral("lvuFields"));
  // A tree widget serves as a flat list here: one column, no header, no branch marks and nothing
  // to expand.
  P.lvuFields->setColumnCount(1);
  P.lvuFields->setHeaderHidden(true);
  P.lvuFields->setRootIsDecorated(false);
  P.lvuFields->setItemsExpandable(false);
  P.lvuFields->setSelectionMode(QAbstractItemView::SingleSelection);
  P.lvuFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  P.lvuFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  P.lvuFields->setIconSize(QSize(FieldPictures.Width, FieldPictures.Height));
  // The view measures one row and uses its height for all, so items must not differ in height.
  P.lvuFields->setUniformRowHeights(true);
  SetHelpContext(P.lvuFields, 140);
  Body->addWidget(P.lvuFields, 4, 0);

  P.rgpFieldType = new QGroupBox(QStringLiteral("Тип поля"), Page);
  P.rgpFieldType->setObjectName(QStringLiteral("rgpFieldType"));
  SetHelpContext(P.rgpFieldType, 150);
  auto* GroupLayout = new QVBoxLayout(P.rgpFieldType);
  // The group makes the three buttons exclusive and maps them to role numbers; it has no visible
  // part, unlike the group box around them.
  P.rgpFieldTypeButtons = new QButtonGroup(Page);
  P.rgpFieldTypeButtons->setExclusive(true);
  for (int i = 0; i < 3; ++i) {
    P.rgpFieldTypeOptions[i] = new QRadioButton(QString::fromUtf8(RoleTexts[i]), P.rgpFieldType);
    P.rgpFieldTypeOptions[i]->setObjectName(QStringLiteral("rgpFieldType%1").arg(i));
    // The explicit id makes checkedId() return the role number; without it Qt would hand out
    // negative ids of its own.
    P.rgpFieldTypeButtons->addButton(P.rgpFieldTypeOptions[i], i);
    GroupLayout->addWidget(P.rgpFieldTypeOptions[i]);
  }
  GroupLayout->addStretch(1);
  Body->addWidget(P.rgpFieldType, 4, 1, Qt::AlignTop);

  // The legend: each role picture with its meaning.
  P.pnlLegend = new QWidget(Page);
  P.pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
  auto* Legend = new QHBoxLayout(P.pnlLegend);
  Legend->setContentsMargins(0, 0, 0, 0);
  Legend->setSpacing(4);
  // FieldPictures must hold at least three pictures in role order, since the same i picks the
  // picture and its text.
  for (int i = 0; i < 3; ++i) {
    auto* Picture = new QLabel(P.pnlLegend);
    Picture->setPixmap(FieldPictures.Pictures[static_cast<std::size_t>(i)]);
    auto* Meaning = new QLabel(FieldRoleText(i).toLower(), P.pnlLegend);
    Meaning->setObjectName(QStringLiteral("lblLegend%1").arg(i));
    Legend->addWidget(Picture);
    Legend->addWidget(Meaning);
    // The gap separates one picture and text from the next pair, so none follows the last.
    if (i < 2) Legend->addSpacing(10);
  }
  SetHelpContext(P.pnlLegend, 140);
  // Above the list: its title, and the legend to the right.
  auto* FieldsRow = new QHBoxLayout;
  FieldsRow->addWidget(new QLabel(QStringLiteral("Поля:"), Page));
  FieldsRow->addStretch(1);
  FieldsRow->addWidget(P.pnlLegend);
  Body->addLayout(FieldsRow, 3, 0, 1, 2);

  P.lblPreview = new QLabel(QStringLiteral("Первые записи файла:"), Page);
  P.lblPreview->setObjectName(QStringLiteral("lblPreview"));
  Body->addWidget(P.lblPreview, 6, 0, 1, 2);
  P.grdPreview = new QTableWidget(Page);
  P.grdPreview->setObjectName(QStringLiteral("grdPreview"));
  P.grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  P.grdPreview->setSelectionMode(QAbstractItemView::NoSelection);
  P.grdPreview->setFocusPolicy(Qt::NoFocus);
  P.grdPreview->setWordWrap(false);
  P.grdPreview->verticalHeader()->setDefaultSectionSize(P.grdPreview->fontMetrics().height() + 4);
  P.grdPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  P.grdPreview->horizontalHeader()->setStretchLastSection(true);
  SetHelpContext(P.grdPreview, 190);
  Body->addWidget(P.grdPreview, 7, 0, 1, 2);
  // Column 0 takes the spare width and the role group in column 1 keeps its natural one. The
  // maximum height below is read from the group's size hint, which is right only once all its
  // radio buttons are in the layout.
  Body->setColumnStretch(0, 1);
  // The field list is as high as the role group; the preview takes the rest.
  P.lvuFields->setMaximumHeight(P.rgpFieldType->sizeHint().height());
  Body->setRowStretch(7, 1);
  return P;
}

// Role indexes the table directly and has to be 0, 1 or 2.
QString FieldRoleText(int Role) { return QString::fromUtf8(RoleTexts[Role]); }

TRangesPage BuildRangesPage(QWidget* Page) {
  TRangesPage P;
  QVBoxLayout* Layout = CreatePageLayout(
      Page, QStringLiteral("Ввод даных для расчета правил"),
      QStringLiteral("Введите необходимые числовые характеристики для поиска правил."), true);
  auto* Body = new QVBoxLayout;
  Body->setContentsMargins(16, 10, 16, 10);
  Body->setSpacing(10);
  Layout->addLayout(Body, 1);

  // Creates one percent field and its step buttons as siblings under Parent. The field is returned
  // and the buttons come back through Spin, a reference to the caller's pointer.
  auto MakeField = [](QWidget* Parent, const char* Name, const char* Initial, TSpinButtons*& Spin,
                      const char* SpinName) {
    auto* Field = new QLineEdit(Parent);
    Field->setObjectName(QString::fromLatin1(Name));
    // Three digit positions, a fixed comma, two digit positions; unfilled positions show "_".
    Field->setInputMask(QStringLiteral("000,00;_"));
    // The mask is already set, so the text is fitted to it. Initial values are written with
    // leading zeros to put each digit in its position: "070,00" is 70 percent and "000,10" a tenth
    // of a percent.
    Field->setText(QString::fromLatin1(Initial));
    // The mask shows six characters; the width allows for seven digits and a margin, in the
    // current font.
    Field->setFixedWidth(Field->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    Spin = new TSpinButtons(Parent);
    Spin->setObjectName(QString::fromLatin1(SpinName));
    return Field;
  };
  // Builds one group with a minimum and a maximum and stores the four controls through the
  // reference parameters straight into P. Support and confidence share it, so they differ only in
  // texts, names and starting values.
  auto MakeFrame = [&](const char* Title, const char* Explanation, QLineEdit*& Min, TSpinButtons*& SpinMin,
                       const char* MinName, const char* MinInitial, const char* SpinMinName, QLineEdit*& Max,
                       TSpinButtons*& SpinMax, const char* MaxName, const char* MaxInitial,
                       const char* SpinMaxName) {
    auto* Frame = new QGroupBox(QString::fromUtf8(Title), Page);
    auto* FrameLayout = new QVBoxLayout(Frame);
    FrameLayout->setSpacing(8);
    auto* Text = new QLabel(Lines(Explanation), Frame);
    // Without wrapping the label keeps the breaks of the text, and its longest line sets the width
    // the page needs, which TextClientSize has counted in.
    Text->setWordWrap(false);
    FrameLayout->addWidget(Text);
    auto* Row = new QHBoxLayout;
    Row->setSpacing(4);
    // The fields have to exist before the labels below, which take them as buddies.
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
  MakeFrame("Поддержка", SupportExplanation, P.mkeSupportMin, P.spbSupportMin, "mkeSupportMin", "000,10",
            "spbSupportMin", P.mkeSupportMax, P.spbSupportMax, "mkeSupportMax", "100,00", "spbSupportMax");
  MakeFrame("Достоверность", ConfidenceExplanation, P.mkeConfidenceMin, P.spbConfidenceMin,
            "mkeConfidenceMin", "070,00", "spbConfidenceMin", P.mkeConfidenceMax, P.spbConfidenceMax,
            "mkeConfidenceMax", "098,00", "spbConfidenceMax");
  // The rule limit: a count of up to ten digits, 0 for none.
  auto* LimitRow = new QHBoxLayout;
  LimitRow->setSpacing(4);
  LimitRow->setContentsMargins(10, 0, 0, 0);
  auto* LimitLabel = new QLabel(QStringLiteral("Максимальное количество правил:"), Page);
  P.edtMaxRules = new QLineEdit(Page);
  P.edtMaxRules->setObjectName(QStringLiteral("edtMaxRules"));
  // The validator stops typing beyond 2147483647, the largest int. An empty field counts as
  // unfinished input rather than as an error, so whoever reads the text can still meet an empty
  // string.
  P.edtMaxRules->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), P.edtMaxRules));
  P.edtMaxRules->setText(QStringLiteral("1000000"));
  P.edtMaxRules->setFixedWidth(P.edtMaxRules->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) +
                               12);
  LimitLabel->setBuddy(P.edtMaxRules);
  LimitRow->addWidget(LimitLabel);
  LimitRow->addWidget(P.edtMaxRules);
  LimitRow->addSpacing(8);
  LimitRow->addWidget(new QLabel(QStringLiteral("(0 - без ограничения)"), Page));
  LimitRow->addStretch(1);
  Body->addLayout(LimitRow);
  P.cbxColorize = new QCheckBox(QStringLiteral("Раскрашивать текст правил"), Page);
  P.cbxColorize->setObjectName(QStringLiteral("cbxColorize"));
  P.cbxColorize->setChecked(true);
  SetHelpContext(P.cbxColorize, 170);
  Body->addWidget(P.cbxColorize);
  Body->addStretch(1);
  return P;
}

QPlainTextEdit* BuildSummaryPage(QWidget* Page) {
  QVBoxLayout* Layout =
      CreatePageLayout(Page, QStringLiteral("Параметры поиска"),
                       QStringLiteral("Перед началом извлечения правил проверьте все параметры."), true);
  auto* Summary = new QPlainTextEdit(Page);
  Summary->setObjectName(QStringLiteral("memSummary"));
  Summary->setReadOnly(true);
  Summary->setLineWrapMode(QPlainTextEdit::NoWrap);
  Summary->setFrameShape(QFrame::NoFrame);
  // The text area is painted in the window colour and has no frame, so it looks like part of the
  // page; being a read-only edit, it still allows its text to be selected and copied.
  QPalette Palette = Summary->palette();
  Palette.setColor(QPalette::Base, Palette.color(QPalette::Window));
  Summary->setPalette(Palette);
  // A tab is eight spaces wide in the current font: with a space of 4 pixels the stops are 32
  // pixels apart.
  Summary->setTabStopDistance(Summary->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
  Layout->addWidget(Summary, 1);
  return Summary;
}

// Pages is taken as a reference to an array of exactly WizardStepCount pointers, so passing a
// shorter array does not compile. The four pages must still be without a layout.
TResultPages BuildResultPages(QWidget* const (&Pages)[WizardStepCount], const TPictureList& TreePictures,
                              const TPictureList& GridPictures) {
  TResultPages P;
  // Adds what the result pages have in common: the white header band and the conversion of line
  // breaks in the description.
  auto PageLayout = [&Pages](int Index, const char* Title, const char* Description) {
    return CreatePageLayout(Pages[Index], QString::fromUtf8(Title), Lines(Description), true);
  };

  // Step 4: the rule text.
  {
    QVBoxLayout* Layout =
        PageLayout(tshRulesText, "Ассоциативные правила в текстовом виде",
                   "Здесь представлены ассоциативные правила в виде форматированного текста.");
    P.AssnRulesTextView = CreateWizardRuleText(nullptr, Pages[tshRulesText]);
    P.AssnRulesTextView->setObjectName(QStringLiteral("AssnRulesTextView"));
    ShowAllRulesBySupportAndConfidence(P.AssnRulesTextView->View());
    Layout->addWidget(P.AssnRulesTextView, 1);
  }
  // Step 5: the rule tree and the rules of the selected node.
  {
    QVBoxLayout* Layout = PageLayout(tshRulesTree, "Дерево ассоциативных правил", TreeDescription);
    QWidget* Page = Pages[tshRulesTree];
    auto* Options = new QHBoxLayout;
    Options->setContentsMargins(8, 4, 8, 4);
    P.cbxShowPercent = new QCheckBox(QStringLiteral("Показывать процент"), Page);
    P.cbxShowPercent->setObjectName(QStringLiteral("cbxShowPercent"));
    P.cbxShowPercent->setChecked(true);
    auto* ColorLabel = new QLabel(QStringLiteral("Тип раскраски:"), Page);
    P.cmbColorType = new QComboBox(Page);
    P.cmbColorType->setObjectName(QStringLiteral("cmbColorType"));
    P.cmbColorType->setEditable(false);
    P.cmbColorType->addItems({QStringLiteral("Стандартно"), QStringLiteral("По Поддержке Условия"),
                              QStringLiteral("По Поддержке Правил"),
                              QStringLiteral("По Достоверности Правил")});
    // Colouring by the support of the condition is the initial choice; the index refers to the
    // list just above and has to follow if entries are inserted before it.
    P.cmbColorType->setCurrentIndex(1);
    ColorLabel->setBuddy(P.cmbColorType);
    Options->addWidget(P.cbxShowPercent);
    Options->addSpacing(24);
    Options->addWidget(ColorLabel);
    Options->addSpacing(6);
    Options->addWidget(P.cmbColorType);
    Options->addStretch(1);
    Layout->addLayout(Options);
    P.AssnRulesTreeView = CreateWizardRuleTree(nullptr, Page);
    P.AssnRulesTreeView->setObjectName(QStringLiteral("AssnRulesTreeView"));
    // 185 high at the designed size; the window gives it half of what it grows by.
    P.AssnRulesTreeView->setFixedHeight(185);
    // Created without a parent, so Qt does not delete it. The tree view keeps being handed this
    // pointer, and the struct passes it on to the caller, who has to release it.
    P.iltTreeImages = new TImageList;
    P.iltTreeImages->SetWidth(TreePictures.Width);
    P.iltTreeImages->SetHeight(TreePictures.Height);
    for (const QPixmap& Picture : TreePictures.Pictures)
      P.iltTreeImages->AddMasked(TAssnRulesTreeWidget::BitmapFromImage(Picture.toImage(), clWhite), clWhite);
    // The list is complete before the view receives it, with its pictures in the order of
    // TreePictures.
    P.AssnRulesTreeView->View()->SetStandartImageList(P.iltTreeImages);
    Layout->addWidget(P.AssnRulesTreeView);
    P.grdRuleNodes = CreateRuleGrid(Page, "grdRuleNodes");
    P.RuleNodesMenu = AddRuleGridMenu(P.grdRuleNodes);
    // The tree has a fixed height, so this stretch gives the grid all the remaining room.
    Layout->addWidget(P.grdRuleNodes, 1);
  }
  // Step 6: the cross table.
  {
    QVBoxLayout* Layout = PageLayout(tshColorTable, "Перекрестная таблица", ColorTableDescription);
    P.AssnRulesGridView = CreateWizardCrossTable(nullptr, Pages[tshColorTable]);
    P.AssnRulesGridView->setObjectName(QStringLiteral("AssnRulesGridView"));
    ShowAllRulesBySupportAndConfidence(P.AssnRulesGridView->View());
    // The wizard's own pictures in place of the standard ones.
    P.AssnRulesGridView->SetPictures(
        QList<QPixmap>(GridPictures.Pictures.begin(), GridPictures.Pictures.end()));
    Layout->addWidget(P.AssnRulesGridView, 1);
  }
  // Step 7: the table of all rules.
  {
    QVBoxLayout* Layout = PageLayout(tshRulesTable, "Таблица правил",
                                     "Здесь ассоциативные правила представлены  в табличном виде.");
    P.grdRules = CreateRuleGrid(Pages[tshRulesTable], "grdRules");
    P.RulesMenu = AddRuleGridMenu(P.grdRules);
    Layout->addWidget(P.grdRules, 1);
  }
  // Has to come after the block for step 4, whose layout it uses. The text view is already in it,
  // and the insertion at index 1 puts the row between the header band and the view.
  BuildSearchBar(P, Pages[tshRulesText]);
  // Runs last so that each status line lands below everything else on its page. The loop counts on
  // the four result pages being consecutive in TWizardPage.
  for (int Page = tshRulesText; Page <= tshRulesTable; ++Page) {
    QLabel* Status = new QLabel(Pages[Page]);
    Status->setObjectName(QStringLiteral("lblStatus%1").arg(Page + 1));
    Status->setContentsMargins(8, 2, 8, 2);
    // The text is shown literally; with automatic detection, a text that looks like markup would
    // be rendered as such.
    Status->setTextFormat(Qt::PlainText);
    Status->setWordWrap(true);
    static_cast<QVBoxLayout*>(Pages[Page]->layout())->addWidget(Status);
    // Names count steps from 1 and the array counts result pages from 0: tshColorTable is 5, so
    // its label is lblStatus6 and is stored at index 2.
    P.lblStatus[Page - tshRulesText] = Status;
  }
  return P;
}

// Page must be one laid out by CreatePageLayout. Calling it again for the page that already has
// the row does nothing, so it can be called on every page change.
void PlaceSearchBar(const TResultPages& Results, QWidget* Page) {
  if (Results.pnlSearch->parentWidget() == Page) return;
  // The row leaves its old layout before it joins the new one, as a widget may belong to one
  // layout at a time.
  if (QLayout* Old = Results.pnlSearch->parentWidget()->layout()) Old->removeWidget(Results.pnlSearch);
  // Inserting into the layout also makes Page the parent of the row, and that parent is what the
  // test at the top compares on the next call.
  static_cast<QVBoxLayout*>(Page->layout())->insertWidget(1, Results.pnlSearch);
  Results.pnlSearch->show();  // a widget given a new parent is hidden
}

// Call it after setModel: the titles go to the model, and setModel gives the grid a new selection
// model, so connections made to an earlier one would not follow the rows shown. Each call adds its
// connections again, so once per model is enough.
void SetUpRuleGrid(QTableView* Grid, const int (&Widths)[RuleGridColumns]) {
  // Titles from the fields' labels except support and confidence, which are shortened.
  if (auto* Model = qobject_cast<TAssnRulesRecordModel*>(Grid->model())) {
    // Set before the widths are worked out below, since the size hints measure these titles. With
    // a model of another class the cast gives null and its own titles stay.
    Model->SetColumnTitle(2, QStringLiteral("Под-ка"));
    Model->SetColumnTitle(3, QStringLiteral("Дост-ть"));
  }
  // A header click sorts; no arrow at first, so the rules start in the miner's order.
  QHeaderView* Header = Grid->horizontalHeader();
  // The order matters: setSortingEnabled sorts at once by the column the header currently
  // indicates. Column -1 means none, so the rows are not rearranged. Enabling also turns the arrow
  // on, which makes the size hints below include room for it: a designed width of 60 with a hint
  // of 74 becomes 74, while 120 stays.
  Header->setSortIndicator(-1, Qt::AscendingOrder);
  Grid->setSortingEnabled(true);
  // Wider than designed where the title and the sort arrow beside it need it.
  for (int i = 0; i < RuleGridColumns; ++i)
    Grid->setColumnWidth(i, std::max(Widths[i], Header->sectionSizeHint(i)));
  // Null while the grid has no model, in which case there is nothing to follow.
  if (QItemSelectionModel* Selection = Grid->selectionModel()) {
    // The viewport is the surface the header paints on. It is repainted whole because two sections
    // change at once: the old current row loses its triangle and the new one gains it.
    QWidget* Indicator = Grid->verticalHeader()->viewport();
    QObject::connect(Selection, &QItemSelectionModel::currentChanged, Indicator,
                     [Indicator] { Indicator->update(); });
    // As in a data grid, the first record is the current one after every refill.
    QAbstractItemModel* Model = Grid->model();
    // Acts only if there are rows and none is current, so rows added later do not move the user's
    // position. NoUpdate makes row 0 current without selecting it, so the selection stays empty
    // until the user makes one.
    auto First = [Model, Selection] {
      if (Model->rowCount() > 0 && !Selection->currentIndex().isValid())
        Selection->setCurrentIndex(Model->index(0, 0), QItemSelectionModel::NoUpdate);
    };
    // The selection model connected to the reset earlier, when the model was set, so it has
    // dropped its old current index by the time First runs. Passing Selection as context ends the
    // connection when that object is destroyed, which protects the pointer First has captured.
    QObject::connect(Model, &QAbstractItemModel::modelReset, Selection, First);
    // Covers models that are filled by inserting rows, for which no reset is signalled.
    QObject::connect(Model, &QAbstractItemModel::rowsInserted, Selection, First);
  }
}
