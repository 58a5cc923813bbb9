// Translation of the views' toolkit-free colours and fonts into Qt's.
#pragma once

#include <QColor>
#include <QFont>

#include "Graphics.h"

QColor ToQColor(TColor Color);
TColor FromQColor(const QColor& Color);
// A Qt font for a font description: the face (with a sans-serif fallback when the face is not
// installed), the height in pixels, the style and the pitch.
QFont ToQFont(const TFont& Font);
