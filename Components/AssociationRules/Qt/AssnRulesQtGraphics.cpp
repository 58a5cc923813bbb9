/*
 * Converts colours channel by channel in both directions, and fonts attribute by attribute from
 * TFont to QFont only.
 */
#include "AssnRulesQtGraphics.h"

#include <QString>

QColor ToQColor(TColor Color) { return QColor(ColorRed(Color), ColorGreen(Color), ColorBlue(Color)); }

TColor FromQColor(const QColor& Color) { return ColorFromRGB(Color.red(), Color.green(), Color.blue()); }

QFont ToQFont(const TFont& Font) {
  QFont F(QString::fromStdString(Font.Name));
  F.setStyleHint(Font.Pitch == TFontPitch::fpFixed ? QFont::TypeWriter : QFont::SansSerif);
  F.setFixedPitch(Font.Pitch == TFontPitch::fpFixed);
  // Qt needs a pixel size above zero, so a Height of zero or less becomes 11, while 14 stays 14.
  F.setPixelSize(Font.Height > 0 ? Font.Height : 11);
  F.setBold((Font.Style & fsBold) != 0);
  F.setItalic((Font.Style & fsItalic) != 0);
  F.setUnderline((Font.Style & fsUnderline) != 0);
  F.setStrikeOut((Font.Style & fsStrikeOut) != 0);
  return F;
}
