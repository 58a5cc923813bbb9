// The arithmetic of the percent fields of step 2: texts of the mask "ddd,dd" (unfilled digit
// positions shown as "_") and their values in exact hundredths of a percent.
#pragma once

#include <QString>

// The value of Text in hundredths; an unfilled digit position counts as 0.
int PercentHundredths(const QString& Text);
// The value of Text in percent.
inline double PercentValue(const QString& Text) { return PercentHundredths(Text) / 100.0; }
// Hundredths as the field shows them: "007,05".
QString FormatPercent(int Hundredths);
// The text the up and down step buttons set: 0.2 more, at most "100,00"; 0.2 less, at least
// "000,00".
QString IncPercent(int Hundredths);
QString DecPercent(int Hundredths);
