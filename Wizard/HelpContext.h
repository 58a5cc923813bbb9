// Help by context number: every page and some controls carry the number of their help topic.
#pragma once

class QWidget;

void SetHelpContext(QWidget* Widget, int Context);
// The context of Widget, else of its nearest parent that has one; 0 when none has.
int HelpContextOf(const QWidget* Widget);
