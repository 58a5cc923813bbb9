// The rule text view on screen: a read-only rich-text edit without word wrap and with both
// scroll bars, drawing the document that TAssnRulesTextView builds and giving its reserved-word
// ranges their font.
#pragma once

#include <memory>
#include <vector>

#include <QTextCursor>
#include <QTextEdit>

#include "AssnRulesTextView.h"

class TAssnRulesTextViewWidget : public QTextEdit, public TRichEditControl {
  Q_OBJECT
public:
  explicit TAssnRulesTextViewWidget(QWidget* Parent = nullptr);
  ~TAssnRulesTextViewWidget() override;

  // The content logic; set its miner and settings through it.
  TAssnRulesTextView& View() { return *FView; }

  // The document position of a character offset of the view's text (which counts CR LF as two).
  int DocumentPosition(int Offset) const;

  // TRichEditControl
  void BeginUpdate() override;
  void EndUpdate() override;
  void SetText(const std::string& Text) override;
  void SetSelection(int Start, int Length) override;
  void SetSelectionFont(const TFont& Font) override;

protected:
  // The first showing of a text edit scrolls to its cursor; this view starts at the top.
  void showEvent(QShowEvent* Event) override;

private:
  void ScrollToTop();
  // The document being written: during a bulk update a detached one (no layout runs while its
  // ranges are coloured), shown when the update ends; otherwise the widget's own.
  QTextDocument* Target() const;

  std::unique_ptr<TAssnRulesTextView> FView;
  QTextDocument* FPending = nullptr;
  // Entry k: the document position of character offset k; one entry past the end.
  std::vector<int> FPositions;
  QTextCursor FCursor;
  int FUpdates = 0;
  bool FTopOnShow = false;
};
