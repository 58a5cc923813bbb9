/*
 * Turns the counts of a run into Russian text for the summary and the status line. Both go through
 * GroupedCount for the digits and RecordsText for the records, so the same number looks the same
 * in either place. A negative RecordsRead leaves the records out.
 */
#include "RunCounts.h"

#include "AssnRulesItemSets.h"
#include "SysUtils.h"

QString GroupedCount(long long Count) {
  QString Digits = QString::number(Count < 0 ? -Count : Count);
  // Working from the right keeps the positions still to come valid: 1234567 gets a space at 4,
  // then at 1, giving 1 234 567. The no-break space keeps a number on one line, and the sign is
  // added afterwards so that it is not counted as a digit.
  for (qsizetype At = Digits.size() - 3; At > 0; At -= 3) Digits.insert(At, QChar(0x00A0));
  return Count < 0 ? QLatin1Char('-') + Digits : Digits;
}

namespace {

QString RecordsText(const TRunCounts& Counts) {
  QString Text = GroupedCount(Counts.RecordsRead);
  if (Counts.RecordsInFile > Counts.RecordsRead)
    Text += QStringLiteral(" из ") + GroupedCount(Counts.RecordsInFile);
  return Text;
}

}  // namespace

QStringList CountLines(const TRunCounts& Counts) {
  QStringList Lines;
  if (Counts.RecordsRead >= 0) Lines << QStringLiteral("Прочитано записей: ") + RecordsText(Counts);
  Lines << QStringLiteral("Чеков (транзакций): ") + GroupedCount(Counts.Receipts);
  Lines << QStringLiteral("Товаров: ") + GroupedCount(Counts.Articles);
  return Lines;
}

QString SupportCountText(int SupportCount, int Receipts) {
  // Without receipts there is nothing to divide by, so the share is given as 0.
  const QString Percent = Receipts > 0
                              ? QString::fromStdString(FloatToStrF(PercentRatio(SupportCount, Receipts), 3))
                              : QStringLiteral("0");
  return QStringLiteral("%1 из %2 чеков (%3%)")
      .arg(GroupedCount(SupportCount), GroupedCount(Receipts), Percent);
}

// Shown = 0 is still a search, one that found nothing; only a negative value means no search.
QString RunStatusText(const TRunCounts& Counts, int MinSupportCount, int Rules, int Shown) {
  QStringList Parts;
  if (Counts.RecordsRead >= 0) Parts << QStringLiteral("записей: ") + RecordsText(Counts);
  Parts << QStringLiteral("товаров: ") + GroupedCount(Counts.Articles);
  Parts << QStringLiteral("минимальная поддержка: ") + SupportCountText(MinSupportCount, Counts.Receipts);
  if (Shown < 0)
    Parts << QStringLiteral("правил: ") + GroupedCount(Rules);
  else  // while searching what is shown comes first: "из 21 правила", "из 24 518 правил"
    Parts.prepend(QStringLiteral("показано %1 из %2 %3")
                      .arg(GroupedCount(Shown), GroupedCount(Rules),
                           Rules % 10 == 1 && Rules % 100 != 11 ? QStringLiteral("правила")
                                                                : QStringLiteral("правил")));
  QString Text = Parts.join(QStringLiteral("; "));
  // Which part comes first varies, so all are written in lower case and the capital is set here.
  // Articles and support are always added, so Text is not empty.
  Text[0] = Text[0].toUpper();
  return Text;
}
