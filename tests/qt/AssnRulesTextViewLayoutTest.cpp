#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include "AssnRulesTextViewWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "MinedRun.h"

namespace {

// 40 pairs of articles bought together twice each: 80 rules.
std::vector<std::vector<std::string>> PairBaskets() {
  std::vector<std::vector<std::string>> Baskets;
  for (int I = 0; I < 40; ++I)
    for (int Copy = 0; Copy < 2; ++Copy) {
      std::string A = "A", B = "B";
      A += std::to_string(I);
      B += std::to_string(I);
      Baskets.push_back({A, B});
    }
  return Baskets;
}

}  // namespace

// A long rule text is laid out whole and at once.
class AssnRulesTextViewLayoutTest : public QObject {
  Q_OBJECT

private slots:
  // Every line of the document has its height, not only the lines whose reserved words were
  // coloured.
  void everyLineOfALongTextIsLaidOut() {
    TMinedRun Mined(PairBaskets(), 2, 0);
    QCOMPARE(Mined.Miner->Rules()->Count(), 80);
    std::unique_ptr<TAssnRulesTextViewWidget> Text(CreateWizardRuleText(Mined.Miner));
    Text->resize(640, 480);
    Text->show();
    QVERIFY(QTest::qWaitForWindowExposed(Text.get()));
    QTextDocument* Document = Text->document();
    QCOMPARE(Document->blockCount(), 80 * 6 + 1);
    int Unlaid = 0;
    for (QTextBlock B = Document->begin(); B.isValid(); B = B.next())
      if (Document->documentLayout()->blockBoundingRect(B).height() <= 0) ++Unlaid;
    QCOMPARE(Unlaid, 0);
  }

  // The 240 reserved words of a rebuild reach the document's layout together with the new text
  // (a handful of changes in all), not one change per word, which made the text of a few
  // thousand rules take minutes.
  void aRebuildChangesTheLayoutOnce() {
    TMinedRun Mined(PairBaskets(), 2, 0);
    std::unique_ptr<TAssnRulesTextViewWidget> Text(CreateWizardRuleText(Mined.Miner));
    QSignalSpy Changes(Text->document(), &QTextDocument::contentsChange);
    Text->View().RefreshRules();
    QVERIFY(Text->View().Text().size() > 0);
    QVERIFY2(Changes.count() < 20, qPrintable(QString::number(Changes.count())));
  }
};

QTEST_MAIN(AssnRulesTextViewLayoutTest)
#include "AssnRulesTextViewLayoutTest.moc"
