/*
 * Stacks two arrow buttons without a gap, 12 + 12 pixels high, and passes their clicks on as the
 * widget's own signals. What a step does is left to the receiver.
 */
#include "SpinButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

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
    // A click leaves the keyboard focus where it was.
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setAutoRaise(false);
    Layout->addWidget(Button);
  }
  connect(UpButton, &QToolButton::clicked, this, &TSpinButtons::UpClick);
  connect(DownButton, &QToolButton::clicked, this, &TSpinButtons::DownClick);
  setFixedSize(17, 24);
}
