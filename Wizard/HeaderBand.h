// The band at the top of every wizard page: the page's title in bold over its description, on
// white or on the window colour, with a sunken rule below.
#pragma once

class QString;
class QWidget;

// The band of Page, 65 pixels high or more where the font needs it for the title and the
// description wrapped at TextWidth.
QWidget* CreateHeaderBand(QWidget* Page, const QString& Title, const QString& Description, bool White,
                          int TextWidth);
