/*
 * Shows one TAssnRulesGridView as two tables side by side, column 0 in the fixed one and the
 * remaining columns in the scrolling one. Each table has its own model over the same view, which
 * only shifts column numbers, while the header and the delegate reach the view through that model
 * and paint what it answers. The widget registers itself as the view's control: StructureChanged
 * resets both models and then sizes the tables, Repaint only redraws them. The vertical scroll
 * bars are linked both ways, which keeps the rows of the two tables level.
 */
#include "AssnRulesGridViewWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "AssnRulesQtGraphics.h"
#include "AssociationRules.h"

// ---------------------------------------------------------------------------------------------

TAssnRulesGridModel::TAssnRulesGridModel(TAssnRulesGridView& View, bool Fixed, QObject* Parent)
    : QAbstractTableModel(Parent), FView(View), FFixed(Fixed) {}

// The model stores no cells, so there is nothing to change between the two calls; they make the
// attached table drop its state and ask for counts and cells anew.
void TAssnRulesGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

int TAssnRulesGridModel::rowCount(const QModelIndex& Parent) const {
  // A table has no child rows, so a valid parent has none; the same holds for the columns.
  return Parent.isValid() ? 0 : FView.RowCount();
}

int TAssnRulesGridModel::columnCount(const QModelIndex& Parent) const {
  if (Parent.isValid()) return 0;
  const int All = FView.ColumnCount();
  // Five view columns are split into 1 and 4, and an empty view gives 0 and 0 instead of -1.
  return FFixed ? std::min(All, 1) : std::max(All - 1, 0);
}

QVariant TAssnRulesGridModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return QVariant();
  const int Column = ViewColumn(Index.column());
  // TAssnRulesGridDelegate paints straight from the view, so these roles serve other readers of
  // the model; UserRole carries the picture number.
  switch (Role) {
    case Qt::DisplayRole: return QString::fromStdString(FView.CellText(Column, Index.row()));
    case Qt::BackgroundRole: return ToQColor(FView.CellColor(Column, Index.row()));
    case Qt::UserRole: return FView.CellImage(Column, Index.row());
    default: return QVariant();
  }
}

QVariant TAssnRulesGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return QVariant();
  const int Column = ViewColumn(Section);
  if (Column < 0 || Column >= FView.ColumnCount()) return QVariant();
  QStringList Lines;
  const TGridViewColumn Sections = FView.Columns(Column);
  for (const TGridHeaderSection& S : Sections.Header) Lines << QString::fromStdString(S.Caption);
  // One caption per header line. TAssnRulesGridHeader draws the captions one by one in
  // paintSection and does not use this joined text for that.
  return Lines.join(u'\n');
}

// ---------------------------------------------------------------------------------------------

TAssnRulesGridHeader::TAssnRulesGridHeader(QWidget* Parent) : QHeaderView(Qt::Horizontal, Parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setStretchLastSection(false);
}

int TAssnRulesGridHeader::LineHeight() const { return fontMetrics().height() + 4; }

QSize TAssnRulesGridHeader::sizeHint() const {
  QSize Size = QHeaderView::sizeHint();
  // Only the height is replaced: the three lines need it whatever font-dependent height the base
  // class finds for a section.
  Size.setHeight(AssnRulesGVHeaderLines * LineHeight());
  return Size;
}

QRect TAssnRulesGridHeader::LineRect(const QRect& Rect, int Line) {
  const int H = Rect.height() / AssnRulesGVHeaderLines;
  const int Top = Rect.top() + Line * H;
  // The last line takes the remainder of the division, so that no strip stays unpainted: a header
  // 62 high gives lines of 20, 20 and 22.
  const int Height = Line == AssnRulesGVHeaderLines - 1 ? Rect.bottom() - Top + 1 : H;
  return QRect(Rect.left(), Top, Rect.width(), Height);
}

void TAssnRulesGridHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const {
  // The header works only over a TAssnRulesGridModel, whose ViewColumn turns the section number
  // into the view's column. With no model or another one it paints nothing.
  const auto* Model = qobject_cast<const TAssnRulesGridModel*>(model());
  if (Model == nullptr || !Rect.isValid()) return;
  const TAssnRulesGridView& View = Model->View();
  const int Column = Model->ViewColumn(LogicalIndex);
  if (Column < 0 || Column >= View.ColumnCount()) return;
  const TColor Platform = FromQColor(palette().color(QPalette::Button));
  const TGridViewColumn Sections = View.Columns(Column);
  Painter->save();
  Painter->setFont(font());
  for (int Line = 0; Line < AssnRulesGVHeaderLines; ++Line) {
    const TGridHeaderSection& Section = Sections.Header[static_cast<std::size_t>(Line)];
    const QRect R = LineRect(Rect, Line);
    Painter->fillRect(R, ToQColor(View.HeaderSectionColor(Column, Line, Platform)));
    // Light edges at the top and left and dark ones at the bottom and right make each line look
    // like a raised button of its own.
    Painter->setPen(palette().color(QPalette::Light));
    Painter->drawLine(R.topLeft(), R.topRight());
    Painter->drawLine(R.topLeft(), R.bottomLeft());
    Painter->setPen(palette().color(QPalette::Dark));
    Painter->drawLine(R.bottomLeft(), R.bottomRight());
    Painter->drawLine(R.topRight(), R.bottomRight());
    Qt::Alignment Align = Qt::AlignVCenter;
    switch (Section.Alignment) {
      case taRightJustify: Align |= Qt::AlignRight; break;
      case taCenter: Align |= Qt::AlignHCenter; break;
      default: Align |= Qt::AlignLeft; break;
    }
    Painter->setPen(palette().color(QPalette::ButtonText));
    Painter->drawText(R.adjusted(3, 0, -3, 0), static_cast<int>(Align),
                      QString::fromStdString(Section.Caption));
  }
  Painter->restore();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Draws a cell as the view says: its background, the article text, the picture at its offset.
class TAssnRulesGridDelegate : public QStyledItemDelegate {
public:
  TAssnRulesGridDelegate(const TAssnRulesGridViewWidget* Widget, QObject* Parent)
      : QStyledItemDelegate(Parent), FWidget(Widget) {}

  // The base class is not called, so no selection, focus or hover look is drawn, only what the
  // view says.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const auto* Model = qobject_cast<const TAssnRulesGridModel*>(Index.model());
    if (Model == nullptr) return;
    const TAssnRulesGridView& View = Model->View();
    const int Column = Model->ViewColumn(Index.column());
    const int Row = Index.row();
    const QRect& R = Option.rect;
    Painter->save();
    Painter->fillRect(R, ToQColor(View.CellColor(Column, Row)));
    const std::string Text = View.CellText(Column, Row);
    if (!Text.empty()) {
      Painter->setFont(Option.font);
      Painter->setPen(Option.palette.color(QPalette::Text));
      Painter->drawText(R.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        QString::fromStdString(Text));
    }
    const int Image = View.CellImage(Column, Row);
    // Read from the widget at each paint, so that pictures replaced by SetPictures are seen
    // without a new delegate.
    const QList<QPixmap>& Pictures = FWidget->Pictures();
    // A negative number or one past the end of the list leaves the cell without a picture.
    if (Image >= 0 && Image < Pictures.size()) {
      const QPixmap& P = Pictures[Image];
      // The default place is 2 pixels from the left and centred in height: a picture 12 high in a
      // row of 24 starts at 6. The view gets it with the cell size and answers with the offset to
      // use.
      const TAssnRulesGridView::TOffset Standard{2, (R.height() - P.height()) / 2};
      const TAssnRulesGridView::TOffset Offset =
          View.ImageOffset(Column, Row, R.width(), R.height(), Standard);
      Painter->drawPixmap(R.topLeft() + QPoint(Offset.X, Offset.Y), P);
    }
    Painter->restore();
  }

private:
  const TAssnRulesGridViewWidget* FWidget;
};

QTableView* MakeTable(QWidget* Parent, QAbstractItemModel* Model, const TAssnRulesGridViewWidget* Widget) {
  auto* Table = new QTableView(Parent);
  Table->setHorizontalHeader(new TAssnRulesGridHeader(Table));
  Table->setModel(Model);
  // setItemDelegate does not take ownership; the delegate goes with the table because the table is
  // its parent.
  Table->setItemDelegate(new TAssnRulesGridDelegate(Widget, Table));
  Table->verticalHeader()->hide();
  Table->setSelectionMode(QAbstractItemView::NoSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling by pixels makes a scroll bar value a pixel offset in both tables, so the value of
  // one can be passed to the other.
  Table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  Table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  Table->setShowGrid(true);
  return Table;
}

}  // namespace

TAssnRulesGridViewWidget::TAssnRulesGridViewWidget(QWidget* Parent)
    : QWidget(Parent), FView(std::make_unique<TAssnRulesGridView>()) {
  // Set before the tables are made; StructureChanged later takes the row height from this font.
  setFont(ToQFont(FView->Font()));
  // Both models keep a reference to *FView, so the view has to exist before them and outlive them.
  FFixedModel = new TAssnRulesGridModel(*FView, true, this);
  FRulesModel = new TAssnRulesGridModel(*FView, false, this);
  FFixedTable = MakeTable(this, FFixedModel, this);
  FRulesTable = MakeTable(this, FRulesModel, this);
  FFixedTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The hidden scroll bar still holds the table's position, and the connections below move it.
  FFixedTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFixedTable->setFrameShape(QFrame::NoFrame);
  FRulesTable->setFrameShape(QFrame::NoFrame);
  // Below the fixed column, a blank as high as the rule columns' horizontal scroll bar, so that
  // both parts scroll their rows alike.
  auto* Fixed = new QWidget(this);
  Fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* FixedLayout = new QVBoxLayout(Fixed);
  FixedLayout->setContentsMargins(0, 0, 0, 0);
  FixedLayout->setSpacing(0);
  FixedLayout->addWidget(FFixedTable, 1);
  auto* Blank = new QWidget(Fixed);
  Blank->setFixedHeight(0);
  FixedLayout->addWidget(Blank);
  QScrollBar* Horizontal = FRulesTable->horizontalScrollBar();
  connect(Horizontal, &QScrollBar::rangeChanged, Blank, [Blank, Horizontal](int Min, int Max) {
    // The bar has something to scroll only when Max is above Min; otherwise the blank shrinks to
    // nothing and the fixed table gets the full height.
    Blank->setFixedHeight(Max > Min ? Horizontal->sizeHint().height() : 0);
  });
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(Fixed);
  Layout->addWidget(FRulesTable, 1);
  // Linked in both directions, so that a wheel turn over either table moves both. This does not
  // run in circles, because setValue emits nothing when the value is unchanged.
  connect(FRulesTable->verticalScrollBar(), &QScrollBar::valueChanged, FFixedTable->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(FFixedTable->verticalScrollBar(), &QScrollBar::valueChanged, FRulesTable->verticalScrollBar(),
          &QScrollBar::setValue);
  // Comes last because the calls the view can make on its control use the tables and models
  // created above.
  FView->SetControl(this);
}

TAssnRulesGridViewWidget::~TAssnRulesGridViewWidget() {
  // Detached first, so that the view no longer holds a control whose tables are being deleted. The
  // deletes below cannot be left to QWidget: it removes its children only after the members, FView
  // among them, are gone, and the models would then refer to a dead view.
  FView->SetControl(nullptr);
  // The tables ask the models, and the models the view, until they are gone: they go first.
  delete FRulesTable;
  delete FFixedTable;
  delete FRulesModel;
  delete FFixedModel;
  FView.reset();
}

QList<QPixmap> TAssnRulesGridViewWidget::StandardPictures() {
  QList<QPixmap> Pictures;
  for (int Kind = 0; Kind < 2; ++Kind) {
    QPixmap P(12, 12);
    // A new pixmap has undefined contents; the transparent fill lets the cell's colour show around
    // the shape.
    P.fill(Qt::transparent);
    QPainter Painter(&P);
    Painter.setRenderHint(QPainter::Antialiasing);
    if (Kind == 0) {
      // Antecedent: a blue disc.
      Painter.setPen(QPen(QColor(0, 0, 128), 1));
      Painter.setBrush(QColor(0, 0, 255));
      Painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    } else {
      // Consequent: a red diamond.
      QPainterPath Path;
      Path.moveTo(6, 0.5);
      Path.lineTo(11.5, 6);
      Path.lineTo(6, 11.5);
      Path.lineTo(0.5, 6);
      Path.closeSubpath();
      Painter.setPen(QPen(QColor(128, 0, 0), 1));
      Painter.setBrush(QColor(255, 0, 0));
      Painter.drawPath(Path);
    }
    // Painting has to end before the pixmap is copied into the list.
    Painter.end();
    Pictures << P;
  }
  return Pictures;
}

void TAssnRulesGridViewWidget::SetPictures(const QList<QPixmap>& Pictures) {
  FPictures = Pictures;
  if (FPictures.isEmpty()) {
    FView->SetImages(nullptr);
  } else {
    // The first picture's size stands for the whole list, so the pictures should be equally large;
    // the two standard ones give 12, 12 and 2. The view gets the address of a member, which stays
    // valid as long as this widget.
    FImages = {FPictures[0].width(), FPictures[0].height(), static_cast<int>(FPictures.size())};
    FView->SetImages(&FImages);
  }
}

int TAssnRulesGridViewWidget::TextWidth(const TFont& Font, const std::string& Text) {
  return QFontMetrics(ToQFont(Font)).horizontalAdvance(QString::fromStdString(Text));
}

void TAssnRulesGridViewWidget::StructureChanged() {
  // Both models are reset before any sizes are set, because the sections being sized below must
  // already match the view's new column count.
  FFixedModel->Reset();
  FRulesModel->Reset();
  // One height for both tables; different heights would put the article names beside the wrong
  // rule cells.
  const int RowHeight = QFontMetrics(font()).height() + 6;
  for (QTableView* Table : {FFixedTable, FRulesTable}) {
    // Lowers the minimum first, so that neither the style's limit nor one from an earlier
    // structure stops the sizes set next.
    Table->verticalHeader()->setMinimumSectionSize(1);
    Table->verticalHeader()->setDefaultSectionSize(RowHeight);
    Table->horizontalHeader()->setMinimumSectionSize(1);
  }
  const int Columns = FView->ColumnCount();
  FFixedTable->setVisible(Columns > 0);
  if (Columns > 0) {
    FFixedTable->setColumnWidth(0, FView->Columns(0).Width);
    FFixedTable->horizontalHeader()->setMinimumSectionSize(FView->Columns(0).MinWidth);
    // The table is held at the column's width plus one pixel, so a column of 100 gives a table of
    // 101 and the rule columns get the rest.
    FFixedTable->setFixedWidth(FView->Columns(0).Width + 1);
  }
  // The rule columns share one width: the header's default size, not one size per section.
  if (Columns > 1) {
    // Minimum and default are equal, so a rule column can be dragged wider but not narrower than
    // the shared width.
    FRulesTable->horizontalHeader()->setMinimumSectionSize(FView->RuleColumnWidth());
    FRulesTable->horizontalHeader()->setDefaultSectionSize(FView->RuleColumnWidth());
  }
  // Place the parts at once, so that a picture taken right after a rebuild shows the new table.
  if (QLayout* L = FFixedTable->parentWidget()->layout()) L->activate();
  if (QLayout* L = layout()) L->activate();
}

void TAssnRulesGridViewWidget::Repaint() {
  for (QTableView* Table : {FFixedTable, FRulesTable}) {
    // Cells and header sections are painted on viewports of their own, so each viewport is updated
    // rather than the table. Nothing is reset, and the scroll position stays.
    Table->viewport()->update();
    Table->horizontalHeader()->viewport()->update();
  }
}

QRect TAssnRulesGridViewWidget::CellRect(int Column, int Row) const {
  QTableView* Table = TableOf(Column);
  // Column 3 of the view is column 2 of the rules table. visualRect answers in viewport
  // coordinates, which follow the scrolling, hence the mapping to this widget.
  const QRect R = Table->visualRect(Table->model()->index(Row, ModelColumn(Column)));
  return QRect(Table->viewport()->mapTo(this, R.topLeft()), R.size());
}

QRect TAssnRulesGridViewWidget::HeaderLineRect(int Column, int Line) const {
  QHeaderView* Header = TableOf(Column)->horizontalHeader();
  const int Section = ModelColumn(Column);
  const QRect Whole(Header->sectionViewportPosition(Section), 0, Header->sectionSize(Section),
                    Header->height());
  // Uses the same division as paintSection, so the result matches the line as drawn, including the
  // higher last one.
  const QRect R = TAssnRulesGridHeader::LineRect(Whole, Line);
  return QRect(Header->viewport()->mapTo(this, R.topLeft()), R.size());
}
