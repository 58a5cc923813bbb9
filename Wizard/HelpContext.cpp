/*
 * Stores a help topic number as a dynamic property and finds it by walking up the parents.
 */
#include "HelpContext.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const HelpContextProperty = "HelpContext";
}

void SetHelpContext(QWidget* Widget, int Context) { Widget->setProperty(HelpContextProperty, Context); }

int HelpContextOf(const QWidget* Widget) {
  for (const QWidget* W = Widget; W; W = W->parentWidget()) {
    const QVariant Context = W->property(HelpContextProperty);
    // Zero or a negative number counts as unset.
    if (Context.isValid() && Context.toInt() > 0) return Context.toInt();
  }
  return 0;
}
