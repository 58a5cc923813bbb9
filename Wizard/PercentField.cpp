/*
 * Converts percent texts to whole hundredths and back.
 */
#include "PercentField.h"

int PercentHundredths(const QString& Text) {
  // The six positions "ddd,dd"; an unfilled digit position counts as 0.
  int Value = 0;
  int Digits = 0;
  for (QChar C : Text) {
    // The comma is skipped, not used as a position: "007,05" gives 705, but "12" is padded to
    // 12000.
    if (C == QLatin1Char(',')) continue;
    if (Digits == 5) break;
    Value = Value * 10 + (C.isDigit() ? C.digitValue() : 0);
    ++Digits;
  }
  for (; Digits < 5; ++Digits) Value *= 10;
  return Value;
}

QString FormatPercent(int Hundredths) {
  return QString::asprintf("%03d,%02d", Hundredths / 100, Hundredths % 100);
}

QString IncPercent(int Hundredths) {
  // From 9990 a step would give 10010, so it stops at the top.
  if (Hundredths + 20 >= 10000) return QStringLiteral("100,00");
  return FormatPercent(Hundredths + 20);
}

QString DecPercent(int Hundredths) {
  if (Hundredths - 20 > 0) return FormatPercent(Hundredths - 20);
  return QStringLiteral("000,00");
}
