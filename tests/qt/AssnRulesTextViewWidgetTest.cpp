// The rule text widget: the mapping of the view's offsets (CR LF two characters) to document
// positions, the reserved-word font really applied to the blocks on screen, selection and copy;
// drawing and scrolling as one read-only text edit holding the whole document does; a huge text
// of which only the blocks on screen are made.
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include "AssnRulesQtGraphics.h"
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

void Drag(QWidget* Viewport, QPoint From, QPoint To) {
  QTest::mousePress(Viewport, Qt::LeftButton, {}, From);
  QMouseEvent Move(QEvent::MouseMove, To, Viewport->mapToGlobal(To), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(Viewport, &Move);
  QTest::mouseRelease(Viewport, Qt::LeftButton, {}, To);
}

// Groups of Size articles ("A0", "B0", ...) bought together twice each: 40 pairs give 80 rules,
// 15 triples 180 rules.
std::vector<std::vector<std::string>> GroupBaskets(int Groups, int Size) {
  std::vector<std::vector<std::string>> Baskets;
  for (int I = 0; I < Groups; ++I)
    for (int Copy = 0; Copy < 2; ++Copy) {
      std::vector<std::string> Basket;
      for (int K = 0; K < Size; ++K) {
        std::string Id(1, static_cast<char>('A' + K));
        Id += std::to_string(I);
        Basket.push_back(Id);
      }
      Baskets.push_back(Basket);
    }
  return Baskets;
}
std::vector<std::vector<std::string>> PairBaskets() { return GroupBaskets(40, 2); }

// The reference: the whole document in a read-only text edit, the reserved words in their font.
std::unique_ptr<QTextEdit> WholeDocument(TAssnRulesTextViewWidget& Widget) {
  auto Edit = std::make_unique<QTextEdit>();
  Edit->setReadOnly(true);
  Edit->setLineWrapMode(QTextEdit::NoWrap);
  Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Edit->setFont(Widget.font());
  // Filled apart and then shown, so that it is laid out whole, not partly now and partly later.
  auto* Document = new QTextDocument(Edit.get());
  Document->setDefaultFont(Widget.font());
  Document->setPlainText(Widget.PlainText());
  const std::string Text = Widget.View().Text();
  for (const TTextRange& R : Widget.View().Ranges()) {
    QTextCursor Cursor(Document);
    Cursor.setPosition(TAssnRulesTextViewWidget::DocumentPosition(Text, R.Start));
    Cursor.setPosition(TAssnRulesTextViewWidget::DocumentPosition(Text, R.Start + R.Length),
                       QTextCursor::KeepAnchor);
    QTextCharFormat Format;
    Format.setFont(ToQFont(*R.Font), QTextCharFormat::FontPropertiesAll);
    Format.setForeground(ToQColor(R.Font->Color));
    Cursor.mergeCharFormat(Format);
  }
  Edit->resize(Widget.size());
  Edit->setDocument(Document);
  Edit->show();
  return Edit;
}

// The scroll bars of the widget and of the reference: the same place and page, and the ranges
// of the whole document laid out (a text edit sets its own range only when its layout changes).
void CheckSameScrollBars(QAbstractScrollArea& Widget, QTextEdit& Reference, const char* Where) {
  const QSizeF Whole = Reference.document()->documentLayout()->documentSize();
  const QSize Viewport = Widget.viewport()->size();
  QVERIFY2(Widget.verticalScrollBar()->value() == Reference.verticalScrollBar()->value(), Where);
  QVERIFY2(Widget.verticalScrollBar()->pageStep() == Reference.verticalScrollBar()->pageStep(), Where);
  QVERIFY2(Widget.verticalScrollBar()->maximum() == std::max(0, qCeil(Whole.height()) - Viewport.height()),
           Where);
  QVERIFY2(Widget.horizontalScrollBar()->maximum() == std::max(0, qCeil(Whole.width()) - Viewport.width()),
           Where);
}

}  // namespace

class AssnRulesTextViewWidgetTest : public QObject {
  Q_OBJECT
private slots:
  void StartsEmptyWithBothScrollBars() {
    TAssnRulesTextViewWidget W;
    QCOMPARE(W.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(W.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(W.View().FontReservedWord().IsBold());
    QVERIFY(W.PlainText().isEmpty());
    QCOMPARE(W.Window()->toPlainText(), QString());
    QCOMPARE(W.verticalScrollBar()->maximum(), 0);
  }

  void DocumentPositionsCountCrLfOnceAndWideCharactersTwice_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Offset");
    QTest::addColumn<int>("Position");
    // Offsets: "ab" 0-1, CR LF 2-3, "Если" 4-7, blank 8, "x" 9, CR LF 10-11, "То" 12-13.
    const QString Lines = QString::fromUtf8("ab\r\nЕсли x\r\nТо");
    QTest::newRow("start") << Lines << 0 << 0;
    QTest::newRow("before CR") << Lines << 2 << 2;
    QTest::newRow("between CR and LF") << Lines << 3 << 2;
    QTest::newRow("after CR LF") << Lines << 4 << 3;
    QTest::newRow("second line") << Lines << 12 << 10;
    QTest::newRow("past the end") << Lines << 50 << 12;
    // A bread emoji, a blank and И: the emoji is one offset but two positions.
    const QString Emoji = QString::fromUtf8("\xF0\x9F\x8D\x9E И");
    QTest::newRow("after emoji") << Emoji << 1 << 2;
    QTest::newRow("И after emoji") << Emoji << 2 << 3;
  }
  void DocumentPositionsCountCrLfOnceAndWideCharactersTwice() {
    QFETCH(QString, Text);
    QFETCH(int, Offset);
    QFETCH(int, Position);
    QCOMPARE(TAssnRulesTextViewWidget::DocumentPosition(Text.toStdString(), Offset), Position);
  }

  void WizardViewShowsExactlyTheReservedWordsInBold() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesTextViewWidget> W(CreateWizardRuleText(Mined.Miner));
    W->resize(420, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    SaveWidgetPicture(*W, "text-wizard");
    QCOMPARE(W->PlainText().count(u'\n'), 9 * 6);
    QTextDocument* D = W->Window();
    QCOMPARE(W->WindowFirstBlock(), 0);
    QVERIFY(W->WindowBlockCount() >= 3 && W->WindowBlockCount() < 9);
    QVERIFY(W->PlainText().startsWith(D->toPlainText()));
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
    QCOMPARE(BoldWords, 2 * W->WindowBlockCount());  // the first six rules have one article a side
    QCOMPARE(FormatAt(D, D->findBlockByNumber(1).position()).font().pixelSize(), 11);
    QVERIFY(!W->HasSelection());
    QCOMPARE(W->verticalScrollBar()->value(), 0);
  }

  void PaintRulesOffOrAnEmptyMinerLeavesNoBold() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesTextViewWidget> W(CreateWizardRuleText(nullptr));
    W->View().SetPaintRules(false);
    W->View().SetAssnRules(Mined.Miner);
    QTextDocument* D = W->Window();
    QVERIFY(!D->toPlainText().isEmpty());
    for (int p = 0; p + 1 < D->characterCount(); ++p) QVERIFY(!BoldAt(D, p));
    // Colouring again after plain text: the next rebuild colours.
    W->View().SetPaintRules(true);
    W->View().RefreshRules();
    D = W->Window();
    QVERIFY(BoldAt(D, D->findBlockByNumber(1).position()));
    // Mining again with no rule empties the text.
    Mined.Miner->SetMinConfidence(99);
    Mined.Miner->MineRules();
    QVERIFY(W->PlainText().isEmpty());
    QCOMPARE(W->Window()->toPlainText(), QString());
  }

  void DraggingSelectsTheTextUnderTheMouseAndCopiesIt() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesTextViewWidget> W(CreateWizardRuleText(Mined.Miner));
    W->resize(420, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    QSignalSpy Changes(W.get(), &TAssnRulesTextViewWidget::selectionChanged);
    // From the start of the first line to the end of the second block's "Если" line.
    const QFontMetrics Metrics(W->font());
    const int Line = Metrics.height();
    Drag(W->viewport(), QPoint(1, 5), QPoint(400, 4 + 7 * Line + Line / 2));
    QVERIFY(Changes.count() > 0);
    QCOMPARE(W->Anchor(), (TTextPoint{0, 0}));
    QCOMPARE(W->Caret().Block, 1);
    const QString Selected = W->SelectedText();
    QVERIFY2(Selected.startsWith(QString::fromUtf8("  Правило № 1\nЕсли ")), qPrintable(Selected));
    QVERIFY2(Selected.endsWith(QString::fromUtf8("  Правило № 2\nЕсли Y")), qPrintable(Selected));
    QTest::keyClick(W.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), Selected);
    // Shift and a click extend from the anchor; a plain click collapses to the caret.
    QTest::mouseClick(W->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 4 + Line / 2));
    QCOMPARE(W->SelectedText(), QString::fromUtf8(""));
    QTest::keyClick(W.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(W->SelectedText(), W->PlainText());
    W->CollapseSelection();
    QVERIFY(!W->HasSelection());
  }

  // The context menu offers Copy (only with a selection) and Select All, as a text edit does.
  void theContextMenuCopiesAndSelectsAll() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesTextViewWidget> W(CreateWizardRuleText(Mined.Miner));
    W->resize(420, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    const auto Choose = [&](int Action, bool* CopyEnabled) {
      QTimer::singleShot(0, [=] {
        auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!Menu) return;
        QList<QAction*> Actions;
        for (QAction* A : Menu->actions())
          if (!A->isSeparator()) Actions.push_back(A);
        *CopyEnabled = Actions.size() == 2 && Actions[0]->isEnabled();
        if (Actions.size() == 2) Actions[Action]->trigger();
        Menu->close();
      });
      QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5),
                              W->viewport()->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(W->viewport(), &Event);
    };
    bool CopyEnabled = true;
    Choose(1, &CopyEnabled);
    QVERIFY(!CopyEnabled);
    QCOMPARE(W->SelectedText(), W->PlainText());
    QGuiApplication::clipboard()->clear();
    Choose(0, &CopyEnabled);
    QVERIFY(CopyEnabled);
    QCOMPARE(QGuiApplication::clipboard()->text(), W->PlainText());
  }

  // At the top, at odd offsets inside blocks and lines, and at the end, the widget's picture is
  // the reference's.
  // Also with the separator on two lines, where blocks have six to eight lines.
  void everyScrollPositionDrawsAsTheWholeDocument_data() {
    QTest::addColumn<int>("Size");
    QTest::addColumn<QStringList>("Separator");
    QTest::addColumn<int>("Rules");
    QTest::newRow("pairs") << 2 << QStringList{" [AND] "} << 80;
    QTest::newRow("triples, separator on two lines") << 3 << QStringList{" [AND]", "   "} << 180;
  }
  void everyScrollPositionDrawsAsTheWholeDocument() {
    QFETCH(int, Size);
    QFETCH(QStringList, Separator);
    QFETCH(int, Rules);
    TMinedRun Mined(GroupBaskets(Size == 2 ? 40 : 15, Size), 2, 0);
    QCOMPARE(Mined.Miner->Rules()->Count(), Rules);
    std::unique_ptr<TAssnRulesTextViewWidget> Text(CreateWizardRuleText(Mined.Miner));
    std::vector<std::string> And;
    for (const QString& Line : Separator) And.push_back(Line.toStdString());
    Text->View().SetAndTempl(And);
    Text->resize(640, 480);
    Text->show();
    QVERIFY(QTest::qWaitForWindowExposed(Text.get()));
    std::unique_ptr<QTextEdit> Whole = WholeDocument(*Text);
    QVERIFY(QTest::qWaitForWindowExposed(Whole.get()));
    CheckSameScrollBars(*Text, *Whole, "at the top");
    const int Max = Text->verticalScrollBar()->maximum();
    QVERIFY(Max > 5000);
    for (int Value : {0, 1, 37, 500, 1234, Max / 2, Max - 7, Max}) {
      Text->verticalScrollBar()->setValue(Value);
      Whole->verticalScrollBar()->setValue(Value);
      QVERIFY2(Text->viewport()->grab().toImage() == Whole->viewport()->grab().toImage(),
               qPrintable(QString("at %1").arg(Value)));
    }
  }

  // Page Up and Down, the arrows, Home and End and the wheel move as in the reference.
  void keysAndTheWheelScrollAsTheWholeDocument() {
    TMinedRun Mined(PairBaskets(), 2, 0);
    std::unique_ptr<TAssnRulesTextViewWidget> Text(CreateWizardRuleText(Mined.Miner));
    Text->resize(640, 480);
    Text->show();
    std::unique_ptr<QTextEdit> Whole = WholeDocument(*Text);
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys{
        {Qt::Key_PageDown, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Down, {}}, {Qt::Key_Up, {}},
        {Qt::Key_Up, {}},       {Qt::Key_PageUp, {}},   {Qt::Key_Down, {}}, {Qt::Key_Up, {}},
        {Qt::Key_Home, {}},     {Qt::Key_Down, {}}};
    for (auto [Key, Modifiers] : Keys) {
      QTest::keyClick(Text.get(), Key, Modifiers);
      QTest::keyClick(Whole.get(), Key, Modifiers);
      CheckSameScrollBars(*Text, *Whole, qPrintable(QKeySequence(Key | Modifiers).toString()));
    }
    for (int Delta : {-120, -120, -240, 120}) {
      for (QAbstractScrollArea* Area : std::initializer_list<QAbstractScrollArea*>{Text.get(), Whole.get()}) {
        const QPointF At(20, 20);
        QWheelEvent Wheel(At, Area->viewport()->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Area->viewport(), &Wheel);
      }
      CheckSameScrollBars(*Text, *Whole, "wheel");
    }
    // End and Home, also with Control, go to the ends.
    QTest::keyClick(Text.get(), Qt::Key_End);
    QCOMPARE(Text->verticalScrollBar()->value(), Text->verticalScrollBar()->maximum());
    QTest::keyClick(Text.get(), Qt::Key_Home);
    QCOMPARE(Text->verticalScrollBar()->value(), 0);
    QTest::keyClick(Text.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Text->verticalScrollBar()->value(), Text->verticalScrollBar()->maximum());
    QTest::keyClick(Text.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Text->verticalScrollBar()->value(), 0);
  }

  // Twelve articles always bought together: 523,250 rules, of which only those on screen are
  // made, at the top and at the end.
  void aHugeTextMakesOnlyTheBlocksOnScreen() {
    const std::vector<std::string> All{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    TMinedRun Mined({All, All}, 50, 0);
    QCOMPARE(Mined.Miner->Rules()->Count(), 523250);
    std::unique_ptr<TAssnRulesTextViewWidget> Text(CreateWizardRuleText(Mined.Miner));
    Text->resize(640, 480);
    Text->show();
    QVERIFY(QTest::qWaitForWindowExposed(Text.get()));
    Text->grab();
    QCOMPARE(Text->View().BlockCount(), 523250);
    QVERIFY2(Text->MadeBlocks() < 20, qPrintable(QString::number(Text->MadeBlocks())));
    QTest::keyClick(Text.get(), Qt::Key_End);
    Text->grab();
    QVERIFY2(Text->MadeBlocks() < 40, qPrintable(QString::number(Text->MadeBlocks())));
    QCOMPARE(Text->WindowFirstBlock() + Text->WindowBlockCount(), 523250);
    QVERIFY(Text->Window()->toPlainText().contains(QStringLiteral("Правило № 523250\n")));
  }
};

QTEST_MAIN(AssnRulesTextViewWidgetTest)
#include "AssnRulesTextViewWidgetTest.moc"
