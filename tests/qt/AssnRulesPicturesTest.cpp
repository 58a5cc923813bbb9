// The rule map and the article frequency chart as drawn: the colour of each point from the lift
// scale and the legend's ends, the selection mark, the density view of a crowded map, a click and
// the rubber band, the saved files; bars in order, in their colours, and the minimum-support line.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AssnRulesArticleChartWidget.h"
#include "AssnRulesRuleMapWidget.h"

namespace {

QColor Expected(TMapColor C) { return QColor(C.R, C.G, C.B); }

QImage Picture(QWidget& Widget) { return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Three rules far apart: lift 1 (low end), 2 and 3 (high end).
TRuleMap ThreeRules() { return TRuleMap({{2, 40, 3, 7}, {5, 70, 1, 8}, {8, 95, 2, 9}}); }

}  // namespace

class AssnRulesPicturesTest : public QObject {
  Q_OBJECT

private slots:
  void PointsTakeTheirLiftColourAndTheLegendSpansTheScale() {
    TAssnRulesRuleMapWidget Map;
    Map.resize(500, 400);
    Map.SetMap(ThreeRules());
    const QImage Image = Picture(Map);
    for (int Rule : {7, 8, 9}) {
      const TRuleMapPoint& P = Map.Map().Points()[static_cast<std::size_t>(Map.Map().PointOfRule(Rule))];
      QCOMPARE(Image.pixelColor(Map.RulePosition(Rule)), Expected(Map.Map().ColorOf(P.Lift)));
    }
    QCOMPARE(Image.pixelColor(Map.RulePosition(8)), Expected(PaletteColor(0)));
    QCOMPARE(Image.pixelColor(Map.RulePosition(7)), Expected(PaletteColor(1)));
    // The legend bar right of the plot: the scale's low end at the bottom, its high end on top.
    const QRect Plot = Map.PlotRect();
    const QRect Legend = Map.LegendBarRect(Plot);
    auto Near = [](QColor A, QColor B) {
      return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) <
             24;
    };
    QVERIFY(Near(Image.pixelColor(Legend.center().x(), Legend.bottom() - 1), Expected(PaletteColor(0))));
    QVERIFY(Near(Image.pixelColor(Legend.center().x(), Legend.top() + 1), Expected(PaletteColor(1))));
    // Empty plot stays the background.
    QCOMPARE(Image.pixelColor(Plot.left() + 3, Plot.top() + 3), Map.palette().color(QPalette::Base));
  }

  void SelectionIsMarkedAroundThePoint() {
    TAssnRulesRuleMapWidget Map;
    Map.resize(500, 400);
    Map.SetMap(ThreeRules());
    const QPoint At = Map.RulePosition(9);
    const QImage Before = Picture(Map);
    Map.SetSelectedRule(9);
    QCOMPARE(Map.SelectedRule(), 9);
    const QImage After = Picture(Map);
    // The ring 7 pixels out, the point itself unchanged.
    QCOMPARE(After.pixelColor(At), Before.pixelColor(At));
    const QColor Ring = After.pixelColor(At + QPoint(7, 0));
    QVERIFY2(Ring.red() > 150 && Ring.green() < 90, qPrintable(Ring.name()));
    Map.SetSelectedRule(42);  // not on the map
    QCOMPARE(Map.SelectedRule(), -1);
  }

  void CrowdedMapDrawsTheDensity() {
    std::vector<TRuleMapPoint> Points;
    for (int I = 0; I <= TRuleMap::DensityThreshold; ++I) Points.push_back({I % 2 ? 1.0 : 9.0, 50, 1, I});
    Points.push_back({9, 90, 5, TRuleMap::DensityThreshold + 1});
    TAssnRulesRuleMapWidget Map;
    Map.resize(500, 400);
    Map.SetMap(TRuleMap(std::move(Points)));
    QVERIFY(Map.Map().DrawsDensity());
    const QImage Image = Picture(Map);
    const TDensityGrid Grid = Map.Map().Density(Map.Viewport(), 4);
    // The two crowded places are the densest cells, the lone rule the lightest colour of 1.
    QCOMPARE(Image.pixelColor(Map.RulePosition(0)), Expected(Grid.ColorOf(Grid.MaxCount)));
    QCOMPARE(Image.pixelColor(Map.RulePosition(TRuleMap::DensityThreshold + 1)), Expected(Grid.ColorOf(1)));
  }

  void ClickPicksRubberBandZoomsDoubleClickResets() {
    TAssnRulesRuleMapWidget Map;
    Map.resize(500, 400);
    Map.SetMap(ThreeRules());
    Map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Map));
    QSignalSpy Clicked(&Map, &TAssnRulesRuleMapWidget::RuleClicked);
    QTest::mouseClick(&Map, Qt::LeftButton, {}, Map.RulePosition(8) + QPoint(2, 1));
    QCOMPARE(Clicked.count(), 1);
    QCOMPARE(Clicked.at(0).at(0).toInt(), 8);
    QCOMPARE(Map.SelectedRule(), 8);
    QTest::mouseClick(&Map, Qt::LeftButton, {}, Map.PlotRect().topLeft() + QPoint(5, 5));
    QCOMPARE(Clicked.count(), 1);

    // A band around rule 8 alone.
    const QPoint Centre = Map.RulePosition(8);
    QTest::mousePress(&Map, Qt::LeftButton, {}, Centre - QPoint(30, 30));
    QMouseEvent Move(QEvent::MouseMove, QPointF(Centre + QPoint(30, 30)),
                     Map.mapToGlobal(QPointF(Centre + QPoint(30, 30))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&Map, &Move);
    QTest::mouseRelease(&Map, Qt::LeftButton, {}, Centre + QPoint(30, 30));
    QVERIFY(Map.Zoomed());
    QVERIFY(Map.Viewport().Contains(5, 70));
    QVERIFY(!Map.Viewport().Contains(2, 40));
    // Centred within the pixel of the band's edges, magnified about six times.
    QVERIFY((Map.RulePosition(8) - Map.PlotRect().center()).manhattanLength() <= 12);
    QCOMPARE(Clicked.count(), 1);
    QTest::mouseDClick(&Map, Qt::LeftButton, {}, Map.PlotRect().center());
    QVERIFY(!Map.Zoomed());
    QVERIFY(Map.Viewport().Contains(2, 40));
  }

  void SavesPngAndSvg() {
    QTemporaryDir Dir;
    TAssnRulesRuleMapWidget Map;
    Map.resize(480, 360);
    Map.SetMap(ThreeRules());
    QVERIFY(Map.SavePicture(Dir.filePath("map.png")));
    QCOMPARE(QImage(Dir.filePath("map.png")).size(), QSize(480, 360));
    QVERIFY(Map.SavePicture(Dir.filePath("map.svg")));
    QFile Svg(Dir.filePath("map.svg"));
    QVERIFY(Svg.open(QIODevice::ReadOnly));
    const QByteArray Text = Svg.readAll();
    QVERIFY(Text.contains("<svg"));
    QVERIFY(Text.contains(Expected(PaletteColor(1)).name().toLatin1()));
    QVERIFY(!Map.SavePicture(Dir.filePath("missing/map.png")));
  }

  void BarsInOrderWithTheirColoursAndTheMinimumLine() {
    const TArticleFrequencies Frequencies({"a", "b", "c", "d"}, {10, 40, 25, 2}, 100);
    TAssnRulesArticleChartWidget Chart;
    Chart.resize(500, 300);
    Chart.SetChart(MakeFrequencyChart(Frequencies, false, 5.0));
    const QImage Image = Picture(Chart);
    const char* const Order = "bcad";
    for (int I = 0; I < 4; ++I) {
      QCOMPARE(Chart.Chart().Bars[static_cast<std::size_t>(I)].Article, std::string(1, Order[I]));
      const QRect Bar = Chart.BarRect(I, Chart.size());
      QCOMPARE(Bar.width(), Chart.Chart().BarLength(I, Chart.AxisRect(Chart.size()).width()));
      if (I > 0) QVERIFY(Bar.width() < Chart.BarRect(I - 1, Chart.size()).width());
      QCOMPARE(Image.pixelColor(Bar.left() + 1, Bar.center().y()),
               TAssnRulesArticleChartWidget::BarColor(I < 3));
    }
    // The dashed line at 5 % crosses the gap between two bars.
    const QRect Axis = Chart.AxisRect(Chart.size());
    const int X = Axis.left() + *Chart.Chart().MinSupportX(Axis.width());
    bool Red = false;
    for (int Y = Axis.top(); Y < Axis.bottom(); ++Y) {
      const QColor C = Image.pixelColor(X, Y);
      Red = Red || (C.red() > 180 && C.green() < 60);
    }
    QVERIFY(Red);
  }
};

QTEST_MAIN(AssnRulesPicturesTest)
#include "AssnRulesPicturesTest.moc"
