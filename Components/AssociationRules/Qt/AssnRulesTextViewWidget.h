// The rule text view on screen: a read-only rich-text area without word wrap and with both
// scroll bars, drawing the blocks that TAssnRulesTextView makes and giving their reserved-word
// ranges their font. Only the blocks on screen are made and laid out: they go into a small
// document (the window) that is drawn at their place in the whole text, whose height the view's
// line count gives. The text can be selected with the mouse and copied.
#pragma once

#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QTextDocument>

#include "AssnRulesTextView.h"

// A place in the text: a block and a document position inside the block's text (one position
// per line break).
struct TTextPoint {
  int Block = 0;
  int Position = 0;
  auto operator<=>(const TTextPoint&) const = default;
};

class TAssnRulesTextViewWidget : public QAbstractScrollArea, public TTextViewControl {
  Q_OBJECT
public:
  explicit TAssnRulesTextViewWidget(QWidget* Parent = nullptr);
  ~TAssnRulesTextViewWidget() override;

  // The content logic; set its miner and settings through it.
  TAssnRulesTextView& View() { return *FView; }

  // The whole text as shown (one line break per line), made on request.
  QString PlainText() const;
  // The document of the blocks on screen and the first of them.
  QTextDocument* Window();
  int WindowFirstBlock() const { return FWindowFirst; }
  int WindowBlockCount() const { return FWindowLast - FWindowFirst; }
  // Blocks made since the view was built (each window rebuild makes its blocks once).
  int MadeBlocks() const { return FMadeBlocks; }

  // The selection: from the anchor to the caret; empty when both are the same.
  TTextPoint Anchor() const { return FAnchor; }
  TTextPoint Caret() const { return FCaret; }
  bool HasSelection() const { return FAnchor != FCaret; }
  void SetSelection(TTextPoint Anchor, TTextPoint Caret);
  // Leaves the caret where it is and drops the selection.
  void CollapseSelection() { SetSelection(FCaret, FCaret); }
  void SelectAll();
  QString SelectedText() const;
  // Copies the selection to the clipboard.
  void Copy() const;
  // The caret at the start, scrolled to the first rule.
  void ShowStart();
  // The text point under a point of the viewport.
  TTextPoint PointAt(const QPoint& ViewportPoint);
  // The document position of a character offset of a block's text (which counts CR LF as two).
  static int DocumentPosition(const std::string& BlockText, int Offset);

  // TTextViewControl
  void BlocksChanged() override;

signals:
  void selectionChanged();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  // Copy and Select All, in the words of Qt's own text widgets (so they come translated).
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;

private:
  // Lays out the first block alone: the height of a block with the template's lines and that of
  // a line in the text's font.
  void Measure();
  // The top of a block below the text's top margin, and the block at such a height.
  qreal BlockTop(int Block);
  int BlockAt(qreal Y);
  // Makes the window hold the blocks that the viewport shows.
  void EnsureWindow();
  void BuildWindow(int First, int Last);
  void UpdateScrollBars();
  // The window position of a text point, clamped to the window.
  int WindowPosition(TTextPoint Point) const;
  int BlockLength(int Block) const;

  std::unique_ptr<TAssnRulesTextView> FView;
  std::unique_ptr<QTextDocument> FWindow;
  int FWindowFirst = 0;
  int FWindowLast = 0;
  // Entry i: the window position where block FWindowFirst + i starts; one entry past the end.
  std::vector<int> FBlockStarts;
  bool FMeasured = false;
  qreal FBlockHeight = 0;
  qreal FEndLineHeight = 0;
  // The widest line laid out so far: the text's width as far as it is known.
  qreal FWidth = 0;
  int FMadeBlocks = 0;
  TTextPoint FAnchor;
  TTextPoint FCaret;
  bool FSelecting = false;
};
