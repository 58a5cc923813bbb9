// The counts of a run as step 3 and the status line write them.
#include <QtTest>

#include "AssnRulesItemSets.h"
#include "RunCounts.h"
#include "SysUtils.h"

class RunCountsTest : public QObject {
  Q_OBJECT

private slots:
  void init() { SetDecimalSeparator(','); }

  void CountsAreGroupedByThousands() {
    const QChar Space(0x00A0);
    QCOMPARE(GroupedCount(0), QStringLiteral("0"));
    QCOMPARE(GroupedCount(999), QStringLiteral("999"));
    QCOMPARE(GroupedCount(9835), QStringLiteral("9") + Space + "835");
    QCOMPARE(GroupedCount(1234567), QStringLiteral("1") + Space + "234" + Space + "567");
  }

  // The miner rounds to the nearest receipt: at 1 % of 9 835 receipts rules of 98 receipts
  // (0,996 %) are found, and the text says so.
  void MinimumSupportIsShownAsReceiptsWithItsExactPercent() {
    const int Count = SupportCountOf(9835, 1.0);
    QCOMPARE(Count, 98);
    QCOMPARE(SupportCountText(Count, 9835), QStringLiteral("98 из 9\u00A0835 чеков (0,996%)"));
    QCOMPARE(SupportCountText(2, 5), QStringLiteral("2 из 5 чеков (40,000%)"));
    QCOMPARE(SupportCountText(0, 0), QStringLiteral("0 из 0 чеков (0%)"));
  }

  void RecordsSayOfHowManyOnlyWhenTheLimitCutTheFile() {
    TRunCounts Counts{10000, 43367, 9835, 169};
    QCOMPARE(CountLines(Counts), (QStringList{"Прочитано записей: 10\u00A0000 из 43\u00A0367",
                                              "Чеков (транзакций): 9\u00A0835", "Товаров: 169"}));
    Counts.RecordsInFile = 10000;
    QCOMPARE(CountLines(Counts).first(), QStringLiteral("Прочитано записей: 10\u00A0000"));
    QCOMPARE(
        RunStatusText(Counts, 98, 24518),
        QStringLiteral("Записей: 10\u00A0000; товаров: 169; минимальная поддержка: 98 из 9\u00A0835 чеков "
                       "(0,996%); правил: 24\u00A0518"));
    // The results of a saved analysis: the records are not known.
    QCOMPARE(RunStatusText(TRunCounts{-1, -1, 5, 3}, 2, 6),
             QStringLiteral("Товаров: 3; минимальная поддержка: 2 из 5 чеков (40,000%); правил: 6"));
  }

  void ASearchSaysHowManyRulesAreShownOfHowMany() {
    const TRunCounts Counts{10000, 10000, 9835, 169};
    QCOMPARE(RunStatusText(Counts, 98, 24518, 120),
             QStringLiteral("Показано 120 из 24\u00A0518 правил; записей: 10\u00A0000; товаров: 169; "
                            "минимальная поддержка: 98 из 9\u00A0835 чеков (0,996%)"));
    // After "из" the noun agrees with the count's last digits.
    struct TCase {
      int Rules;
      const char* Word;
    };
    for (const TCase& C : {TCase{1, "правила"}, TCase{21, "правила"}, TCase{11, "правил"},
                           TCase{111, "правил"}, TCase{2, "правил"}, TCase{0, "правил"}})
      QVERIFY2(
          RunStatusText(Counts, 98, C.Rules, 0)
              .startsWith(QStringLiteral("Показано 0 из %1 %2;").arg(C.Rules).arg(QString::fromUtf8(C.Word))),
          qPrintable(QString::number(C.Rules)));
  }
};

QTEST_MAIN(RunCountsTest)
#include "RunCountsTest.moc"
