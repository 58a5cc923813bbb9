/*
 * Shows a text made of blocks while laying out just those near the viewport, in a QTextDocument
 * called the window. Measure lays out the first block once, and BlockTop computes the place of any
 * other block from that height and its line number, which gives the scroll range without laying
 * out the rest. EnsureWindow rebuilds the window when scrolling leaves it, and has to run before
 * the window is painted or hit-tested. The selection is kept as block and position pairs, so it
 * outlives the window, and WindowPosition and PointAt convert between the two. BlocksChanged
 * discards all of this state when the text changes.
 */
#include "AssnRulesTextViewWidget.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include "AssnRulesQtGraphics.h"

namespace {

// The blocks' texts in the window's form: every CR LF (or lone CR) one line break.
QString PlainBlockText(const std::string& Text) {
  QString Plain = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  // Pairs go first: replacing lone CRs before them would turn one CR LF into two line breaks.
  Plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Plain.replace(u'\r', u'\n');
  return Plain;
}

// The margin of a document, on every side.
qreal Margin(const QTextDocument& Document) { return Document.documentMargin(); }

}  // namespace

TAssnRulesTextViewWidget::TAssnRulesTextViewWidget(QWidget* Parent)
    : QAbstractScrollArea(Parent), FView(std::make_unique<TAssnRulesTextView>()) {
  // With bars that are always shown, a change of their ranges cannot change the viewport's size.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFont(ToQFont(FView->Font()));
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
  FView->SetControl(this);
}

TAssnRulesTextViewWidget::~TAssnRulesTextViewWidget() {
  // The widget is taken away from the view before the view is destroyed, while the widget itself
  // still exists.
  FView->SetControl(nullptr);
  FView.reset();
}

// Turns an offset in the view's text into a position in the document. In "a", CR, LF, "b" the
// offset 3 becomes 2, the place of "b" after one break. An offset past the end stops at the end,
// and zero or less gives 0.
int TAssnRulesTextViewWidget::DocumentPosition(const std::string& BlockText, int Offset) {
  // The view counts CR LF as two characters and every other character as one; the document has
  // one position per line break and two for a character outside the basic plane.
  const QString Whole = QString::fromUtf8(BlockText.data(), static_cast<qsizetype>(BlockText.size()));
  int Position = 0;
  for (qsizetype i = 0; i < Whole.size() && Offset > 0; ++i, --Offset) {
    if (Whole[i] == u'\r' && i + 1 < Whole.size() && Whole[i + 1] == u'\n') {
      if (--Offset == 0) break;  // an offset between CR and LF is the break itself
      ++i;
      ++Position;
    } else if (Whole[i].isHighSurrogate() && i + 1 < Whole.size() && Whole[i + 1].isLowSurrogate()) {
      ++i;
      Position += 2;
    } else {
      ++Position;
    }
  }
  return Position;
}

QString TAssnRulesTextViewWidget::PlainText() const { return PlainBlockText(FView->Text()); }

// Forgets everything derived from the old text: the window, the measured heights, the widest line
// and the selection, whose block numbers may no longer fit. UpdateScrollBars then measures the new
// text. The signal is sent even if nothing was selected.
void TAssnRulesTextViewWidget::BlocksChanged() {
  FWindow.reset();
  FWindowFirst = FWindowLast = 0;
  FBlockStarts.clear();
  FMeasured = false;
  FWidth = 0;
  FAnchor = FCaret = TTextPoint();
  FSelecting = false;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
  emit selectionChanged();
}

// Lays out the blocks from First up to but not including Last and makes them the window. The text
// is joined first and formatted afterwards, since setPlainText replaces the whole content; the
// fonts that TPlaced points to must stay alive until then.
void TAssnRulesTextViewWidget::BuildWindow(int First, int Last) {
  if (!FWindow) {
    FWindow = std::make_unique<QTextDocument>();
    FWindow->setUndoRedoEnabled(false);
  }
  // As a read-only text edit without wrapping sets up its document.
  FWindow->setDefaultFont(font());
  QTextOption Option = FWindow->defaultTextOption();
  Option.setWrapMode(QTextOption::NoWrap);
  FWindow->setDefaultTextOption(Option);
  FWindow->setPageSize(QSizeF(0, -1));
  FBlockStarts.clear();
  QString Plain;
  struct TPlaced {
    int From, To;
    const TFont* Font;
  };
  std::vector<TPlaced> Ranges;
  for (int Block = First; Block < Last; ++Block) {
    const std::string Text = FView->BlockText(Block);
    const int Start = static_cast<int>(Plain.size());
    FBlockStarts.push_back(Start);
    for (const TTextRange& R : FView->BlockRanges(Block))
      Ranges.push_back({Start + DocumentPosition(Text, R.Start),
                        Start + DocumentPosition(Text, R.Start + R.Length), R.Font});
    Plain += PlainBlockText(Text);
  }
  // One more entry than there are blocks marks the end of the last, so the end of a block can be
  // read as the start of the next.
  FBlockStarts.push_back(static_cast<int>(Plain.size()));
  FMadeBlocks += Last - First;
  FWindow->setPlainText(Plain);
  // The character count includes the document's closing paragraph mark, so the last position a
  // cursor can take is one less.
  const int End = std::max(FWindow->characterCount() - 1, 0);
  QTextCursor Cursor(FWindow.get());
  for (const TPlaced& R : Ranges) {
    // A range without a font keeps the document's default; an empty one has nothing to format.
    if (R.Font == nullptr || R.From >= R.To) continue;
    Cursor.setPosition(std::min(R.From, End));
    Cursor.setPosition(std::min(R.To, End), QTextCursor::KeepAnchor);
    QTextCharFormat Format;
    Format.setFont(ToQFont(*R.Font), QTextCharFormat::FontPropertiesAll);
    Format.setForeground(ToQColor(R.Font->Color));
    Cursor.mergeCharFormat(Format);
  }
  FWindowFirst = First;
  FWindowLast = Last;
  // The width only grows until BlocksChanged resets it: it is the widest window laid out so far,
  // which keeps the horizontal range from shrinking while scrolling.
  FWidth = std::max(FWidth, FWindow->documentLayout()->documentSize().width());
}

// Finds the height of a block with exactly the template's lines, and that of an empty line. It
// runs once per text and leaves the first block as the window, so FWindow exists after it.
void TAssnRulesTextViewWidget::Measure() {
  if (FMeasured) return;
  FMeasured = true;
  // A window of the first block (or of none) holds its lines and the empty line after them.
  BuildWindow(0, std::min(FView->BlockCount(), 1));
  const QRectF End = FWindow->documentLayout()->blockBoundingRect(FWindow->lastBlock());
  FEndLineHeight = End.height();
  const int Extra =
      FView->BlockCount() > 0 ? FView->BlockLineCount(0) - static_cast<int>(FView->Template().size()) : 0;
  // The empty last line starts where the first block ends. If it is at 116 with a margin of 4, and
  // the block has 2 extra lines of 16, the plain height is 116 - 4 - 32 = 80.
  FBlockHeight = End.top() - Margin(*FWindow) - Extra * FEndLineHeight;
}

// The distance from the start of the text to a block, without the document's margin. A block
// number equal to the block count is allowed and gives the end of the text; UpdateScrollBars uses
// that.
qreal TAssnRulesTextViewWidget::BlockTop(int Block) {
  Measure();
  // Lines beyond the template's (from separators on several lines) are taken in the text's font.
  const long long Extra = FView->BlockFirstLine(Block) -
                          static_cast<long long>(Block) * static_cast<long long>(FView->Template().size());
  // With a block height of 80, extra lines of 16 and 2 of them before block 1, that block starts
  // at 112.
  return Block * FBlockHeight + static_cast<qreal>(Extra) * FEndLineHeight;
}

// A binary search for the last block that starts at or above Y. A Y above the text gives the first
// block and one below it the last; with no blocks the result is 0.
int TAssnRulesTextViewWidget::BlockAt(qreal Y) {
  int Low = 0, High = FView->BlockCount() - 1;
  while (Low < High) {
    // Rounded up, as Low = Middle must make progress: for 3 and 4 it gives 4, where rounding down
    // would give 3 and repeat forever.
    const int Middle = Low + (High - Low + 1) / 2;
    if (BlockTop(Middle) <= Y)
      Low = Middle;
    else
      High = Middle - 1;
  }
  return std::max(Low, 0);
}

void TAssnRulesTextViewWidget::EnsureWindow() {
  // Has to come first, because the margin below is read from the window that Measure creates.
  Measure();
  if (FView->BlockCount() == 0) return;
  // The blocks from the top of the viewport to its bottom, below the text's top margin.
  const qreal Top = verticalScrollBar()->value() - Margin(*FWindow);
  const int First = BlockAt(Top), Last = BlockAt(Top + viewport()->height()) + 1;
  // A window that already covers the visible blocks is kept, so small scrolls cost no new layout.
  if (First >= FWindowFirst && Last <= FWindowLast) return;
  const qreal Width = FWidth;
  BuildWindow(First, Last);
  // Newly laid out blocks may be wider than those seen before, and then the horizontal range has
  // to grow.
  if (FWidth > Width) UpdateScrollBars();
}

QTextDocument* TAssnRulesTextViewWidget::Window() {
  EnsureWindow();
  return FWindow.get();
}

// The vertical range comes from computed heights of the whole text, the horizontal one from the
// widest window so far. A height of 1000 in a viewport of 300 gives 0 to 700; a text that fits
// gives an empty range. Heights are rounded up so that the last fraction of a pixel can be
// reached.
void TAssnRulesTextViewWidget::UpdateScrollBars() {
  // The whole text, with the empty line that its last line break opens.
  const qreal Height = BlockTop(FView->BlockCount()) + FEndLineHeight + 2 * Margin(*FWindow);
  const QSize Viewport = viewport()->size();
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(Height)) - Viewport.height()));
  verticalScrollBar()->setPageStep(Viewport.height());
  horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(FWidth)) - Viewport.width()));
  horizontalScrollBar()->setPageStep(Viewport.width());
}

void TAssnRulesTextViewWidget::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
}

void TAssnRulesTextViewWidget::scrollContentsBy(int, int) { viewport()->update(); }

// Maps a point to the window, cutting points outside it to its ends, so a selection that runs
// beyond the window is highlighted up to the edge. With blocks 10 to 12 starting at 0, 50 and 100
// and ending at 150, block 11 position 20 gives 70, block 8 gives 0 and block 15 gives 150.
int TAssnRulesTextViewWidget::WindowPosition(TTextPoint Point) const {
  if (FBlockStarts.empty() || Point.Block < FWindowFirst) return 0;
  if (Point.Block >= FWindowLast) return FBlockStarts.back();
  const int Start = FBlockStarts[static_cast<std::size_t>(Point.Block - FWindowFirst)];
  const int Next = FBlockStarts[static_cast<std::size_t>(Point.Block - FWindowFirst + 1)];
  return std::clamp(Start + Point.Position, Start, Next);
}

void TAssnRulesTextViewWidget::paintEvent(QPaintEvent* Event) {
  EnsureWindow();
  QPainter Painter(viewport());
  // The window is drawn where its first block lies in the whole text, less the scroll. PointAt
  // applies the reverse shift, so the two must change together.
  const QPointF Offset(-horizontalScrollBar()->value(),
                       BlockTop(FWindowFirst) - verticalScrollBar()->value());
  Painter.translate(Offset);
  QAbstractTextDocumentLayout::PaintContext Context;
  // The layout works in document coordinates, so the exposed rectangle is moved back by the
  // offset.
  Context.clip = QRectF(Event->rect()).translated(-Offset);
  Painter.setClipRect(Context.clip, Qt::IntersectClip);
  Context.palette = palette();
  if (HasSelection()) {
    QAbstractTextDocumentLayout::Selection Selection;
    Selection.cursor = QTextCursor(FWindow.get());
    // The anchor may lie after the caret, so the two are sorted before they are mapped.
    Selection.cursor.setPosition(WindowPosition(std::min(FAnchor, FCaret)));
    Selection.cursor.setPosition(WindowPosition(std::max(FAnchor, FCaret)), QTextCursor::KeepAnchor);
    const QPalette::ColorGroup Group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    Selection.format.setBackground(Context.palette.brush(Group, QPalette::Highlight));
    Selection.format.setForeground(Context.palette.brush(Group, QPalette::HighlightedText));
    Context.selections.append(Selection);
  }
  FWindow->documentLayout()->draw(&Painter, Context);
}

// Finds the text point nearest to a viewport position. The fuzzy hit test gives the closest
// character even beside the text, and a miss is taken as position 0.
TTextPoint TAssnRulesTextViewWidget::PointAt(const QPoint& ViewportPoint) {
  EnsureWindow();
  if (FView->BlockCount() == 0) return {};
  const QPointF InWindow(ViewportPoint.x() + horizontalScrollBar()->value(),
                         ViewportPoint.y() + verticalScrollBar()->value() - BlockTop(FWindowFirst));
  const int Position = std::max(FWindow->documentLayout()->hitTest(InWindow, Qt::FuzzyHit), 0);
  // The closing entry is left out of the search, so the window's very end belongs to its last
  // block. With starts 0 and 50 and the end 100, position 50 is the start of the second block and
  // 100 is its position 50.
  const auto Next = std::upper_bound(FBlockStarts.begin(), FBlockStarts.end() - 1, Position);
  const int Index = static_cast<int>(Next - FBlockStarts.begin()) - 1;
  return {FWindowFirst + Index, Position - FBlockStarts[static_cast<std::size_t>(Index)]};
}

// The one place where the mouse, SelectAll and ShowStart change the selection; an unchanged pair
// neither repaints nor signals. Anchor and caret may come in either order.
void TAssnRulesTextViewWidget::SetSelection(TTextPoint Anchor, TTextPoint Caret) {
  if (Anchor == FAnchor && Caret == FCaret) return;
  FAnchor = Anchor;
  FCaret = Caret;
  viewport()->update();
  emit selectionChanged();
}

// Counted in the text with line breaks already simplified, the same units as a point's position.
int TAssnRulesTextViewWidget::BlockLength(int Block) const {
  return static_cast<int>(PlainBlockText(FView->BlockText(Block)).size());
}

void TAssnRulesTextViewWidget::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu Menu(this);
  QAction* CopyAction =
      Menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this, [this] { Copy(); });
  CopyAction->setShortcut(QKeySequence::Copy);
  CopyAction->setEnabled(HasSelection());
  Menu.addSeparator();
  QAction* SelectAllAction = Menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                            this, [this] { SelectAll(); });
  SelectAllAction->setShortcut(QKeySequence::SelectAll);
  Menu.exec(Event->globalPos());
}

void TAssnRulesTextViewWidget::SelectAll() {
  const int Last = FView->BlockCount() - 1;
  if (Last < 0) return;
  SetSelection({0, 0}, {Last, BlockLength(Last)});
}

// Reads the blocks from the view, not from the window, so text scrolled out of sight is included.
// From block 1 position 3 to block 3 position 2 it takes block 1 from 3 on, all of block 2 and the
// first 2 characters of block 3.
QString TAssnRulesTextViewWidget::SelectedText() const {
  const TTextPoint From = std::min(FAnchor, FCaret), To = std::max(FAnchor, FCaret);
  QString Text;
  for (int Block = From.Block; Block <= To.Block && Block < FView->BlockCount(); ++Block) {
    const QString Plain = PlainBlockText(FView->BlockText(Block));
    const int Start = Block == From.Block ? From.Position : 0;
    const int End = Block == To.Block ? To.Position : static_cast<int>(Plain.size());
    Text += Plain.mid(Start, std::max(End - Start, 0));
  }
  return Text;
}

void TAssnRulesTextViewWidget::Copy() const {
  // With nothing selected the clipboard keeps what it had.
  if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void TAssnRulesTextViewWidget::ShowStart() {
  SetSelection({}, {});
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TAssnRulesTextViewWidget::keyPressEvent(QKeyEvent* Event) {
  QScrollBar* Vertical = verticalScrollBar();
  // This compares the pressed keys with the platform's standard shortcut through Qt's operator,
  // not a pointer.
  if (Event == QKeySequence::Copy) {
    Copy();
  } else if (Event == QKeySequence::SelectAll) {
    SelectAll();
  } else if (Event->key() == Qt::Key_Home && (Event->modifiers() & ~Qt::ControlModifier) == Qt::NoModifier) {
    Vertical->triggerAction(QAbstractSlider::SliderToMinimum);
  } else if (Event->key() == Qt::Key_End && (Event->modifiers() & ~Qt::ControlModifier) == Qt::NoModifier) {
    Vertical->triggerAction(QAbstractSlider::SliderToMaximum);
  } else {
    // Page Up and Down, the arrows: the scroll bars' steps.
    QAbstractScrollArea::keyPressEvent(Event);
    return;
  }
  Event->accept();
}

void TAssnRulesTextViewWidget::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  const TTextPoint Point = PointAt(Event->position().toPoint());
  // Shift keeps the old anchor and extends the selection; a plain click puts both ends on the same
  // point, which clears it.
  SetSelection((Event->modifiers() & Qt::ShiftModifier) ? FAnchor : Point, Point);
  FSelecting = true;
}

void TAssnRulesTextViewWidget::mouseMoveEvent(QMouseEvent* Event) {
  // A move counts only after a left press in this widget and while that button is still down.
  if (!FSelecting || !(Event->buttons() & Qt::LeftButton)) return;
  SetSelection(FAnchor, PointAt(Event->position().toPoint()));
}

void TAssnRulesTextViewWidget::mouseReleaseEvent(QMouseEvent* Event) {
  if (FSelecting && Event->button() == Qt::LeftButton) {
    // The release sets the final caret before the drag ends, as the pointer may have moved since
    // the last move event.
    SetSelection(FAnchor, PointAt(Event->position().toPoint()));
    FSelecting = false;
  }
}
