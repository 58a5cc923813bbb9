// The percent fields' arithmetic on its own, without a wizard: reading the masked text in
// hundredths and the texts the step buttons set.
#include <QTest>

#include "PercentField.h"

// Checks conversions between a percent's masked text and a whole number of hundredths. Qt Test
// runs each slot that has a _data partner once per row of that partner's table, and QFETCH finds a
// value by its column's name and type, so both must match. Reading yields the integer that
// stepping and formatting take, and the rows share no state.
class TPercentFieldTest : public QObject {
  Q_OBJECT

private slots:
  void ReadsTheMaskedTextInHundredths_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Hundredths");
    QTest::newRow("the initial minimum support") << "000,10" << 10;
    QTest::newRow("a whole hundred") << "100,00" << 10000;
    QTest::newRow("the largest text") << "999,99" << 99999;
    // An unfilled position counts as zero and keeps its place: 0_0,10 reads as 000,10.
    QTest::newRow("an unfilled position in the units") << "0_0,10" << 10;
    QTest::newRow("unfilled fraction positions") << "012,__" << 1200;
    QTest::newRow("nothing filled") << "___,__" << 0;
    // Digits take their place value from the left, so 12 reads as 120,00, not 12.
    QTest::newRow("a short text fills from the left") << "12" << 12000;
    QTest::newRow("a sixth digit is ignored") << "001,234" << 123;
  }
  void ReadsTheMaskedTextInHundredths() {
    QFETCH(QString, Text);
    QFETCH(int, Hundredths);
    QCOMPARE(PercentHundredths(Text), Hundredths);
    // QCOMPARE on doubles allows a tiny relative error, except at zero, where the result must be
    // exactly 0.
    QCOMPARE(PercentValue(Text), Hundredths / 100.0);
  }

  void StepsByTwentyHundredthsWithinTheBounds_data() {
    QTest::addColumn<int>("Hundredths");
    QTest::addColumn<QString>("Up");
    QTest::addColumn<QString>("Down");
    QTest::newRow("zero") << 0 << "000,20"
                          << "000,00";
    QTest::newRow("just above one step") << 21 << "000,41"
                                         << "000,01";
    QTest::newRow("exactly one step") << 20 << "000,40"
                                      << "000,00";
    QTest::newRow("across a unit") << 990 << "010,10"
                                   << "009,70";
    QTest::newRow("one step below the top") << 9980 << "100,00"
                                            << "099,60";
    QTest::newRow("just below that") << 9979 << "099,99"
                                     << "099,59";
    // Up falls to the 100,00 limit, while down just subtracts: 15000 - 20 = 14980.
    QTest::newRow("above the top") << 15000 << "100,00"
                                   << "149,80";
  }
  void StepsByTwentyHundredthsWithinTheBounds() {
    QFETCH(int, Hundredths);
    QFETCH(QString, Up);
    QFETCH(QString, Down);
    QCOMPARE(IncPercent(Hundredths), Up);
    QCOMPARE(DecPercent(Hundredths), Down);
  }

  void FormatsThreeAndTwoDigits() {
    QCOMPARE(FormatPercent(5), QStringLiteral("000,05"));
    QCOMPARE(FormatPercent(12345), QStringLiteral("123,45"));
  }
};

// Starts a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TPercentFieldTest)
#include "PercentFieldTest.moc"
