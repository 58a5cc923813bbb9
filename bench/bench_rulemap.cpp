// The rule map at 10,000, 100,000 and 1,000,000 rules: building the map's content, one frame of
// a pan (the region shown moved, the picture drawn again), the nearest-rule look-up of a hover,
// and for comparison one frame of the same points in a Qt Charts scatter series.
#include <random>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include "AssnRulesRuleMapWidget.h"

namespace {

std::vector<TRuleMapPoint> Points(int N) {
  std::mt19937 Random(42);
  // Rules crowd at low support, as they do in real data.
  std::exponential_distribution<double> Support(1.5);
  std::uniform_real_distribution<double> Confidence(30, 100), Lift(0.5, 8);
  std::vector<TRuleMapPoint> P(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I)
    P[static_cast<std::size_t>(I)] = {0.1 + Support(Random), Confidence(Random), Lift(Random), I};
  return P;
}

void BM_Build(benchmark::State& State) {
  const std::vector<TRuleMapPoint> P = Points(static_cast<int>(State.range(0)));
  for (auto _ : State) benchmark::DoNotOptimize(TRuleMap(P));
}

// Alternating pans of the zoomed map: every frame draws the points again.
void BM_PanFrame(benchmark::State& State) {
  TAssnRulesRuleMapWidget Widget;
  Widget.resize(760, 560);
  Widget.SetMap(TRuleMap(Points(static_cast<int>(State.range(0)))));
  QImage Frame(Widget.size(), QImage::Format_RGB32);
  Widget.ZoomTo(QRect(100, 50, 500, 400));
  int K = 0;
  for (auto _ : State) {
    Widget.PanBy(QPoint(++K % 2 ? 3 : -3, 0));
    QPainter Painter(&Frame);
    Widget.Render(Painter, Widget.size());
  }
  State.counters["density"] = Widget.Map().DrawsDensity();
}

void BM_Hover(benchmark::State& State) {
  const TRuleMap Map(Points(static_cast<int>(State.range(0))));
  const TRuleMapViewport View = Map.FullView(600, 500);
  std::mt19937 Random(1);
  std::uniform_real_distribution<double> X(0, 600), Y(0, 500);
  for (auto _ : State) benchmark::DoNotOptimize(Map.NearestPoint(View, X(Random), Y(Random), 5));
}

void BM_ChartsFrame(benchmark::State& State) {
  auto* Series = new QScatterSeries;
  Series->setMarkerSize(5);
  Series->setBorderColor(Qt::transparent);
  QList<QPointF> List;
  for (const TRuleMapPoint& P : Points(static_cast<int>(State.range(0))))
    List.append({P.Support, P.Confidence});
  Series->replace(List);
  auto* Chart = new QChart;
  Chart->addSeries(Series);
  Chart->createDefaultAxes();
  Chart->legend()->hide();
  QChartView View(Chart);
  View.resize(760, 560);
  QImage Frame(View.size(), QImage::Format_RGB32);
  auto* Axis = static_cast<QValueAxis*>(Chart->axes(Qt::Horizontal).first());
  int K = 0;
  for (auto _ : State) {
    Axis->setRange(++K % 2 ? 0 : 0.05, 6);
    QPainter Painter(&Frame);
    View.render(&Painter);
  }
}

}  // namespace

BENCHMARK(BM_Build)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrame)->Arg(10000)->Arg(100000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hover)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartsFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
