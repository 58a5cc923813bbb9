#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QtTest>

#include "../core/RuleViewsFixture.h"
#include "AssnRulesTextViewWidget.h"

// A long rule text is laid out whole: every line of the document has its height, not only the
// lines whose reserved words were coloured.
class AssnRulesTextViewLayoutTest : public QObject {
  Q_OBJECT

private slots:
  void everyLineOfALongTextIsLaidOut() {
    std::vector<std::vector<std::string>> Baskets;
    for (int I = 0; I < 40; ++I)
      for (int Copy = 0; Copy < 2; ++Copy) {
        std::string A = "A", B = "B";
        A += std::to_string(I);
        B += std::to_string(I);
        Baskets.push_back({A, B});
      }
    TMinedRun Mined(Baskets, 2, 0);
    QCOMPARE(Mined.Miner->Rules()->Count(), 80);
    std::unique_ptr<TAssnRulesTextViewWidget> Text(TAssnRulesTextViewWidget::CreateForWizard(Mined.Miner));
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
};

QTEST_MAIN(AssnRulesTextViewLayoutTest)
#include "AssnRulesTextViewLayoutTest.moc"
