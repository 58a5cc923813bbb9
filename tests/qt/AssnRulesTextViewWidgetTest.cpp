// The rule text widget: the document it shows, the mapping of the view's offsets (CR LF two
// characters) to document positions, the reserved-word font really applied, and the layout of a
// long text.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "AssnRulesTextViewWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "MinedRun.h"
#include "WidgetPicture.h"

namespace {

QTextCharFormat FormatAt(QTextDocument* Document, int Position) {
  QTextCursor C(Document);
  C.setPosition(Position);
  C.setPosition(Position + 1, QTextCursor::KeepAnchor);
  return C.charFormat();
}

bool BoldAt(QTextDocument* Document, int Position) { return FormatAt(Document, Position).font().bold(); }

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

class AssnRulesTextViewWidgetTest : public QObject {
  Q_OBJECT
private slots:
  void StartsReadOnlyWithoutWrapAndWithBothScrollBars() {
    TAssnRulesTextViewWidget W;
    QVERIFY(W.isReadOnly());
    QCOMPARE(W.lineWrapMode(), QTextEdit::NoWrap);
    QCOMPARE(W.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(W.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(W.View().FontReservedWord().IsBold());
    QVERIFY(W.toPlainText().isEmpty());
  }

  void CrLfIsOneDocumentPositionAndRangesLandOnTheirWords() {
    TAssnRulesTextViewWidget W;
    // Offsets: "ab" 0-1, CR LF 2-3, "Если" 4-7, blank 8, "x" 9, CR LF 10-11, "То" 12-13.
    W.SetText("ab\r\nЕсли x\r\nТо");
    QCOMPARE(W.toPlainText(), QString::fromUtf8("ab\nЕсли x\nТо"));
    QCOMPARE(W.document()->blockCount(), 3);
    QCOMPARE(W.DocumentPosition(4), 3);
    QCOMPARE(W.DocumentPosition(12), 10);
    TFont Bold;
    Bold.Name = "MS Sans Serif";
    Bold.Height = 11;
    Bold.Style = fsBold;
    Bold.Color = 0x800000;
    W.BeginUpdate();
    W.SetSelection(4, 4);
    W.SetSelectionFont(Bold);
    W.SetSelection(12, 2);
    W.SetSelectionFont(Bold);
    W.EndUpdate();
    QTextDocument* D = W.document();
    const QString Text = W.toPlainText();
    for (int p = 0; p < Text.size(); ++p) {
      if (Text[p] == u'\n') continue;  // a paragraph break has no character format of its own
      const bool Expected = (p >= 3 && p < 7) || (p >= 10 && p < 12);
      QVERIFY2(BoldAt(D, p) == Expected, qPrintable(QString("position %1 '%2'").arg(p).arg(Text[p])));
    }
    QCOMPARE(FormatAt(D, 3).font().pixelSize(), 11);
    QCOMPARE(FormatAt(D, 3).foreground().color(), QColor(0x80, 0, 0));
    // The selection stays on the last range.
    QCOMPARE(W.textCursor().selectionStart(), 10);
    QCOMPARE(W.textCursor().selectionEnd(), 12);
  }

  void CharactersOutsideTheBasicPlaneAreOneOffsetButTwoPositions() {
    TAssnRulesTextViewWidget W;
    W.SetText("\xF0\x9F\x8D\x9E И");  // a bread emoji, a blank and И
    QCOMPARE(W.DocumentPosition(2), 3);
    TFont Bold;
    Bold.Style = fsBold;
    W.SetSelection(2, 1);
    W.SetSelectionFont(Bold);
    QVERIFY(BoldAt(W.document(), 3));
    QVERIFY(!BoldAt(W.document(), 2));
  }

  void RangesBeyondTheTextAreCutAtItsEnd() {
    TAssnRulesTextViewWidget W;
    W.SetText("abc");
    TFont Bold;
    Bold.Style = fsBold;
    W.SetSelection(2, 50);
    W.SetSelectionFont(Bold);
    QVERIFY(BoldAt(W.document(), 2));
    W.SetSelection(80, 5);
    W.SetSelectionFont(Bold);
    QVERIFY(!BoldAt(W.document(), 0));
    W.SetText("");
    W.SetSelection(0, 4);
    W.SetSelectionFont(Bold);
    QVERIFY(W.toPlainText().isEmpty());
  }

  void WizardViewShowsExactlyTheReservedWordsInBold() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesTextViewWidget> W(CreateWizardRuleText(Mined.Miner));
    W->resize(420, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    SaveWidgetPicture(*W, "text-wizard");
    QTextDocument* D = W->document();
    QCOMPARE(D->blockCount(), 9 * 6 + 1);
    int BoldWords = 0;
    for (QTextBlock B = D->begin(); B.isValid(); B = B.next()) {
      const QString Line = B.text();
      // The words at the line starts and every " И " of an antecedent.
      std::vector<std::pair<int, int>> Expected;
      if (Line.startsWith(QString::fromUtf8("Если "))) Expected.push_back({0, 4});
      if (Line.startsWith(QString::fromUtf8("То "))) Expected.push_back({0, 2});
      for (int At = Line.indexOf(QString::fromUtf8(" И ")); At >= 0;
           At = Line.indexOf(QString::fromUtf8(" И "), At + 1))
        Expected.push_back({At + 1, 1});
      for (int i = 0; i < Line.size(); ++i) {
        bool Inside = false;
        for (auto [From, Length] : Expected) Inside = Inside || (i >= From && i < From + Length);
        QVERIFY2(BoldAt(D, B.position() + i) == Inside, qPrintable(Line + QString(" at %1").arg(i)));
      }
      BoldWords += static_cast<int>(Expected.size());
    }
    QCOMPARE(BoldWords, 21);
    // The selection is on the last range, the view shows the first rule.
    QCOMPARE(W->textCursor().selectedText(), QString::fromUtf8("То"));
    QCOMPARE(W->verticalScrollBar()->value(), 0);
    QCOMPARE(FormatAt(D, D->findBlockByNumber(1).position()).font().pixelSize(), 11);
  }

  void PaintRulesOffOrAnEmptyMinerLeavesNoBold() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesTextViewWidget> W(CreateWizardRuleText(nullptr));
    W->View().SetPaintRules(false);
    W->View().SetAssnRules(Mined.Miner);
    QVERIFY(!W->toPlainText().isEmpty());
    for (int p = 0; p + 1 < W->document()->characterCount(); ++p) QVERIFY(!BoldAt(W->document(), p));
    // Colouring again after plain text: the next rebuild colours.
    W->View().SetPaintRules(true);
    W->View().RefreshRules();
    QVERIFY(BoldAt(W->document(), W->document()->findBlockByNumber(1).position()));
    // Mining again with no rule empties the text.
    Mined.Miner->SetMinConfidence(99);
    Mined.Miner->MineRules();
    QVERIFY(W->toPlainText().isEmpty());
  }

  // A long rule text is laid out whole and at once.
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

QTEST_MAIN(AssnRulesTextViewWidgetTest)
#include "AssnRulesTextViewWidgetTest.moc"
