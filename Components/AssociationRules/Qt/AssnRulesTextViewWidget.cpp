#include "AssnRulesTextViewWidget.h"

#include <QPointer>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextDocument>

#include "AssnRulesQtGraphics.h"
#include "AssociationRules.h"

TAssnRulesTextViewWidget::TAssnRulesTextViewWidget(QWidget* Parent)
    : QTextEdit(Parent), FView(std::make_unique<TAssnRulesTextView>()) {
  setReadOnly(true);
  setLineWrapMode(QTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUndoRedoEnabled(false);
  setFont(ToQFont(FView->Font()));
  FView->SetControl(this);
}

TAssnRulesTextViewWidget::~TAssnRulesTextViewWidget() {
  FView->SetControl(nullptr);
  FView.reset();
}

int TAssnRulesTextViewWidget::DocumentPosition(int Offset) const {
  if (FPositions.empty()) return 0;
  if (Offset <= 0) return 0;
  if (Offset >= static_cast<int>(FPositions.size())) return FPositions.back();
  return FPositions[static_cast<std::size_t>(Offset)];
}

void TAssnRulesTextViewWidget::BeginUpdate() {
  if (FUpdates++ == 0) setUpdatesEnabled(false);
}

void TAssnRulesTextViewWidget::EndUpdate() {
  if (FUpdates == 0 || --FUpdates > 0) return;
  if (FPending != nullptr) {
    // The control may free a document it owned itself; one made here is freed here.
    QPointer<QTextDocument> Old = document();
    setDocument(FPending);
    FPending = nullptr;
    if (!Old.isNull() && Old->parent() == this) delete Old.data();
  }
  if (!FCursor.isNull()) {
    // The selection stays on the last range, but the reader starts at the first rule.
    setTextCursor(FCursor);
    ScrollToTop();
    FTopOnShow = !isVisible();
  }
  setUpdatesEnabled(true);
}

void TAssnRulesTextViewWidget::ScrollToTop() {
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TAssnRulesTextViewWidget::showEvent(QShowEvent* Event) {
  QTextEdit::showEvent(Event);
  if (FTopOnShow) {
    FTopOnShow = false;
    ScrollToTop();
  }
}

QTextDocument* TAssnRulesTextViewWidget::Target() const {
  return FPending != nullptr ? FPending : document();
}

void TAssnRulesTextViewWidget::SetText(const std::string& Text) {
  // The view counts CR LF as two characters and every other character as one; the document
  // holds one paragraph break per line break and counts characters outside the basic plane as
  // two positions.
  QString Plain;
  Plain.reserve(static_cast<qsizetype>(Text.size()));
  FPositions.clear();
  FPositions.reserve(Text.size() + 1);
  const QString Whole = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  int Position = 0;
  for (qsizetype i = 0; i < Whole.size(); ++i) {
    const QChar C = Whole[i];
    if (C == u'\r' && i + 1 < Whole.size() && Whole[i + 1] == u'\n') {
      FPositions.push_back(Position);  // the CR
      FPositions.push_back(Position);  // the LF, the same break
      Plain += u'\n';
      ++Position;
      ++i;
    } else if (C.isHighSurrogate() && i + 1 < Whole.size() && Whole[i + 1].isLowSurrogate()) {
      FPositions.push_back(Position);
      Plain += C;
      Plain += Whole[i + 1];
      Position += 2;
      ++i;
    } else {
      FPositions.push_back(Position);
      Plain += (C == u'\r') ? QChar(u'\n') : C;
      ++Position;
    }
  }
  FPositions.push_back(Position);
  FCursor = QTextCursor();
  if (FUpdates > 0) {
    if (FPending == nullptr) {
      FPending = new QTextDocument(this);
      FPending->setDefaultFont(font());
      FPending->setUndoRedoEnabled(false);
    }
    FPending->setPlainText(Plain);
  } else {
    setPlainText(Plain);
  }
}

void TAssnRulesTextViewWidget::SetSelection(int Start, int Length) {
  QTextDocument* Document = Target();
  const int Last = Document->characterCount() - 1;
  const int From = std::clamp(DocumentPosition(Start), 0, std::max(Last, 0));
  const int To = std::clamp(DocumentPosition(Start + Length), 0, std::max(Last, 0));
  FCursor = QTextCursor(Document);
  FCursor.setPosition(From);
  FCursor.setPosition(To, QTextCursor::KeepAnchor);
  if (FUpdates == 0) setTextCursor(FCursor);
}

void TAssnRulesTextViewWidget::SetSelectionFont(const TFont& Font) {
  if (FCursor.isNull() || !FCursor.hasSelection()) return;
  QTextCharFormat Format;
  Format.setFont(ToQFont(Font), QTextCharFormat::FontPropertiesAll);
  Format.setForeground(ToQColor(Font.Color));
  FCursor.mergeCharFormat(Format);
}
