// The cross-table widget: the three-line header with its colours, the cell colours and centred
// pictures as they are really drawn, and column widths measured with the real fonts.
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesQtGraphics.h"
#include "AssnRulesWidgetPresets.h"
#include "MinedRun.h"
#include "WidgetPicture.h"

namespace {

QColor PixelAt(const QImage& Image, const QPoint& P) { return Image.pixelColor(P); }

// The row of the article with the given id text, or -1.
int RowOf(TAssnRulesGridView& View, const std::string& Id) {
  // Column 0 holds the article ids, so the search compares its text row by row.
  for (int r = 0; r < View.RowCount(); ++r)
    if (View.CellText(0, r) == Id) return r;
  return -1;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Most of them mine a small set of purchases,
// show the widget, grab it as an image and compare single pixels with the colours expected at the
// places the widget reports.
class AssnRulesGridViewWidgetTest : public QObject {
  Q_OBJECT
private slots:
  void HeaderLinesAreColouredAndCaptionedOneByOne() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesGridViewWidget> W(CreateWizardCrossTable(Mined.Miner));
    W->resize(700, 220);
    W->show();
    // Layout and scroll ranges are settled once the window is shown, so nothing is measured before
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    SaveWidgetPicture(*W, "crosstable-wizard");
    QCOMPARE(W->View().ColumnCount(), 10);
    const QImage Image = W->grab().toImage();
    // The grabbed image counts device pixels while the widget's rectangles are in logical ones. At
    // a ratio of 2 the point (10, 5) is found at (20, 10), so each position is multiplied before
    // it is read.
    const qreal Ratio = Image.devicePixelRatio();
    auto Sample = [&](const QRect& R) {
      // Left of the caption, inside the line's frame.
      return PixelAt(Image, QPoint(int((R.left() + 2) * Ratio), int(R.center().y() * Ratio)));
    };
    const QColor Aqua(0, 255, 255);
    const QColor Platform = W->RulesTable()->horizontalHeader()->palette().color(QPalette::Button);
    // If the platform's button colour were aqua itself, the comparisons below could not tell the
    // header lines apart.
    QVERIFY(Platform != Aqua);
    // Ten columns are the article column and nine rules; these are the first, the middle and the
    // last rule. Their top line has the platform's colour and the two below it are aqua.
    for (int Column : {1, 5, 9}) {
      QCOMPARE(Sample(W->HeaderLineRect(Column, 0)), Platform);
      QCOMPARE(Sample(W->HeaderLineRect(Column, 1)), Aqua);
      QCOMPARE(Sample(W->HeaderLineRect(Column, 2)), Aqua);
    }
    // The article column has no aqua line: all three keep the platform's colour.
    for (int Line = 0; Line < 3; ++Line) QCOMPARE(Sample(W->HeaderLineRect(0, Line)), Platform);
    // The header is three lines high.
    const int LineHeight = W->HeaderLineRect(1, 1).height();
    QVERIFY(LineHeight >= QFontMetrics(W->RulesTable()->horizontalHeader()->font()).height());
    QVERIFY(W->RulesTable()->horizontalHeader()->height() >= 3 * LineHeight);
    // The fixed article column stays when the rule columns scroll.
    W->RulesTable()->horizontalScrollBar()->setValue(W->RulesTable()->horizontalScrollBar()->maximum());
    // Checked with the rule columns scrolled to their end: the article cell still begins at the
    // left edge, because it belongs to a separate table with a single column.
    QCOMPARE(W->CellRect(0, 0).left(), 0);
    QCOMPARE(W->FixedTable()->model()->columnCount(), 1);
  }

  void CellColoursFollowThePaintType() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    TAssnRulesGridViewWidget W;
    W.View().SetPaintType(ptBG);
    W.View().SetAssnRules(Mined.Miner);
    W.resize(700, 220);
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    SaveWidgetPicture(W, "crosstable-colours");
    const QImage Image = W.grab().toImage();
    const qreal Ratio = Image.devicePixelRatio();
    auto Centre = [&](int Column, int Row) {
      const QRect R = W.CellRect(Column, Row);
      return PixelAt(Image, QPoint(int(R.center().x() * Ratio), int(R.center().y() * Ratio)));
    };
    // Column 1 is Z => Y; column 7 is Y, Z => X.
    const int X = RowOf(W.View(), "X"), Y = RowOf(W.View(), "Y"), Z = RowOf(W.View(), "Z");
    // In the column of Z => Y the antecedent Z is blue, the consequent Y red, and X, which is not
    // in the rule, white. Column 7 swaps the part of Y, so a colour tied to the article instead of
    // its side of the rule would fail.
    QCOMPARE(Centre(1, Z), QColor(Qt::blue));
    QCOMPARE(Centre(1, Y), QColor(Qt::red));
    QCOMPARE(Centre(1, X), QColor(Qt::white));
    QCOMPARE(Centre(7, Y), QColor(Qt::blue));
    QCOMPARE(Centre(7, X), QColor(Qt::red));
    // The article column: lime behind the id text.
    const QRect A = W.CellRect(0, X);
    // Taken two pixels inside the right edge, away from the id text, so that the background is
    // read and not a letter.
    QCOMPARE(PixelAt(Image, QPoint(int((A.right() - 2) * Ratio), int(A.center().y() * Ratio))),
             QColor(0, 255, 0));
    // No pictures under ptBG.
    QCOMPARE(W.View().CellImage(1, Z), -1);
  }

  void PicturesAreDrawnCentredOnWhite() {
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    std::unique_ptr<TAssnRulesGridViewWidget> W(CreateWizardCrossTable(Mined.Miner));
    W->resize(700, 220);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    const QImage Image = W->grab().toImage();
    const qreal Ratio = Image.devicePixelRatio();
    const int Y = RowOf(W->View(), "Y"), Z = RowOf(W->View(), "Z"), X = RowOf(W->View(), "X");
    // Dx and Dy count from the corner of a 12 by 12 picture centred in the cell. In a cell 60 wide
    // the picture starts at (60 - 12) / 2 = 24, and Dx = 6 reads its middle at 30.
    auto At = [&](int Column, int Row, int Dx, int Dy) {
      const QRect R = W->CellRect(Column, Row);
      return PixelAt(Image, QPoint(int((R.left() + (R.width() - 12) / 2 + Dx) * Ratio),
                                   int((R.top() + (R.height() - 12) / 2 + Dy) * Ratio)));
    };
    // The antecedent disc and the consequent diamond, centred: their middle is coloured, the
    // cell's corner stays white.
    QCOMPARE(At(1, Z, 6, 6), QColor(0, 0, 255));
    QCOMPARE(At(1, Y, 6, 6), QColor(255, 0, 0));
    // X takes no part in rule 1, so the same spot shows no picture.
    QCOMPARE(At(1, X, 6, 6), QColor(Qt::white));
    const QRect R = W->CellRect(1, Z);
    QCOMPARE(PixelAt(Image, QPoint(int((R.left() + 1) * Ratio), int((R.top() + 1) * Ratio))),
             QColor(Qt::white));
    // The view reports white even for a cell with a picture, so the blue read above comes from the
    // picture and not from the cell's background.
    QCOMPARE(W->View().CellColor(1, Z), clWhite);
  }

  void ColumnWidthsAreMeasuredWithTheRealFonts() {
    TMinedRun Mined({{"a-very-long-article-name", "b"}, {"a-very-long-article-name", "b"}}, 50, 0, 100);
    TAssnRulesGridViewWidget W;
    TFont Big;
    Big.Height = 20;
    W.View().SetFontArticle(Big);
    W.View().SetAssnRules(Mined.Miner);
    // The test measures with the same fonts as the view, so the expected widths hold whatever
    // fonts the machine has.
    const QFontMetrics Article(ToQFont(Big));
    const QFontMetrics Grid(ToQFont(W.View().Font()));
    // The article column fits the wider of the longest article name, in the article font, and the
    // header caption, in the grid font, with 12 pixels added.
    const int Expected = std::max(Article.horizontalAdvance("a-very-long-article-name"),
                                  Grid.horizontalAdvance(QString::fromUtf8("Достоверность (%)"))) +
                         12;
    QCOMPARE(W.View().Columns(0).Width, Expected);
    QCOMPARE(W.FixedTable()->columnWidth(0), Expected);
    const QFontMetrics Values(ToQFont(W.View().FontValues()));
    // A rule column is sized for "100.00", the widest percentage, and not for the values it
    // happens to hold.
    QCOMPARE(W.View().Columns(1).Width, Values.horizontalAdvance("100.00") + 12);
    // The indexes differ by one: column 0 of the rules table is column 1 of the view, whose column
    // 0 is in the fixed table.
    QCOMPARE(W.RulesTable()->columnWidth(0), W.View().Columns(1).Width);
  }

  void TheFixedColumnScrollsItsRowsWithTheRuleColumns() {
    // 40 pairs of articles bought together: 80 rows, 80 rule columns.
    std::vector<std::vector<std::string>> Purchases;
    for (int i = 0; i < 40; ++i)
      for (int k = 0; k < 2; ++k) {
        // Each pair, such as a0 and b0, is bought twice and never with another article. It gives
        // the two rules a0 => b0 and b0 => a0, hence 80 rules from 40 pairs.
        const std::string Number = std::to_string(i);
        Purchases.push_back({std::string("a").append(Number), std::string("b").append(Number)});
      }
    TMinedRun Mined(Purchases, 1, 0, 100);
    std::unique_ptr<TAssnRulesGridViewWidget> W(CreateWizardCrossTable(Mined.Miner));
    W->resize(500, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    QCOMPARE(W->View().RowCount(), 80);
    QScrollBar* Vertical = W->RulesTable()->verticalScrollBar();
    // Without a scroll range both positions below would be 0 and the comparison would prove
    // nothing.
    QVERIFY(Vertical->maximum() > 0);
    QVERIFY(W->RulesTable()->horizontalScrollBar()->maximum() > 0);
    for (int Value : {Vertical->maximum() / 2, Vertical->maximum()}) {
      Vertical->setValue(Value);
      // Lets pending events run, so that both tables have settled before their rows are compared.
      QCoreApplication::processEvents();
      // The two cells lie in different tables, so equal tops show that the fixed one has followed
      // the scroll bar of the other.
      for (int Row : {40, 79}) QCOMPARE(W->CellRect(0, Row).top(), W->CellRect(1, Row).top());
    }
    SaveWidgetPicture(*W, "crosstable-scrolled");
  }

  void AnEmptyViewDrawsNoColumns() {
    TAssnRulesGridViewWidget W;
    W.resize(300, 120);
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    // Before any rules are set there is not even an article column, and the fixed table is hidden.
    QCOMPARE(W.RulesTable()->model()->columnCount(), 0);
    QCOMPARE(W.FixedTable()->isVisible(), false);
    TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
    W.View().SetFilterSupportMin(99);  // drops every rule: only the captioned article column
    W.View().SetAssnRules(Mined.Miner);
    QCOMPARE(W.FixedTable()->isVisible(), true);
    // The article column is back for its caption alone: with no rule left, no article has a row.
    QCOMPARE(W.FixedTable()->model()->rowCount(), 0);
    QCOMPARE(W.RulesTable()->model()->columnCount(), 0);
    SaveWidgetPicture(W, "crosstable-filtered-out");
  }
};

// Supplies main with the application object that widgets need. The moc file is included after the
// class because its code uses the full definition.
QTEST_MAIN(AssnRulesGridViewWidgetTest)
#include "AssnRulesGridViewWidgetTest.moc"
