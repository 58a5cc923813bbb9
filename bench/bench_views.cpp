// Rebuild benchmarks of the rule text view (a rebuild and then every block's text and ranges,
// as copying the whole text makes them) and the cross table (content logic, no widget) on the
// Russian bakery purchases, with the baselines of the same run: writing every rule's
// condition and result with the miner's own ItemSetText (text view), and computing the display
// order alone (cross table). Run with
//   build/bench/bench_views --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "AssnRulesGridView.h"
#include "AssnRulesTextView.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "TextFileImport.h"

namespace {

// The objects one benchmark setting needs. Source points to Table and Miner points to Source, so
// the declaration order matters: members are destroyed in reverse, and each object goes before the
// one it refers to.
struct TMined {
  std::unique_ptr<TMemoryTable> Table;
  std::unique_ptr<TDBAssociationRules> Source;
  std::unique_ptr<TAssociationRules> Miner;
  bool Ok = false;
};

// The bakery purchases (receipt column 2, article column 3) mined with all confidences.
TMined& Mined(double MinSupport) {
  // The key is the exact double. That works because the captures below pass the same literals, 0.1
  // or 0.05, so benchmarks with equal support share one mined result.
  static std::map<double, TMined> Cache;
  TMined& M = Cache[MinSupport];
  // Miner is created before the import is tried, so a set pointer means this support was already
  // handled, whether it succeeded or not. A failed import is not repeated and Ok stays false.
  if (M.Miner) return M;
  M.Table = std::make_unique<TMemoryTable>();
  M.Source = std::make_unique<TDBAssociationRules>();
  M.Miner = std::make_unique<TAssociationRules>();
  if (!ImportTextFile(*M.Table, std::string(SOLVANE_DATA_DIR) + "/bakery-ru.txt", {}, NoImportRecordLimit))
    return M;
  M.Source->SetDataSet(M.Table.get());
  M.Source->AddFields();
  // Items 2 and 3 are used below, and counting starts at 0, so at least four fields are needed.
  if (M.Source->Fields()->Count() < 4) return M;
  // Every field is first taken out of use, so that only the two roles given next remain, whatever
  // AddFields chose.
  for (int i = 0; i < M.Source->Fields()->Count(); ++i)
    M.Source->Fields()->Items(i)->SetFieldTypeDirect(dftNotUsed);
  M.Source->Fields()->Items(2)->SetFieldTypeDirect(dftTID);
  M.Source->Fields()->Items(3)->SetFieldTypeDirect(dftAID);
  // The field roles must be in place before the transactions are filled, and the miner receives
  // the source only afterwards.
  M.Source->FillTransactions();
  M.Miner->SetTrainSet(M.Source.get());
  M.Miner->SetMinSupport(MinSupport);
  M.Miner->SetMaxSupport(100);
  // With confidence open from 0 to 100 percent, the support limit alone decides how many rules
  // there are. A MinSupport of 0.05 is 0.05 percent, or one in 2000.
  M.Miner->SetMinConfidence(0);
  M.Miner->SetMaxConfidence(100);
  M.Miner->MineRules();
  // A run without rules counts as a failure too, since the views would have nothing to build; the
  // skip message names both causes.
  M.Ok = M.Miner->Rules()->Count() > 0;
  return M;
}

// The string starts empty in every pass, so its growth is part of the time, as are the two texts
// made for each rule.
void BaselineRuleTexts(benchmark::State& State, double MinSupport) {
  TMined& M = Mined(MinSupport);
  if (!M.Ok) return State.SkipWithError("bakery-ru.txt missing or no rules");
  const TRules& Rules = *M.Miner->Rules();
  for (auto _ : State) {
    std::string All;
    for (int i = 0; i < Rules.Count(); ++i)
      All += Rules.Rules(i)->AntecedentText() + Rules.Rules(i)->ConsequentText();
    benchmark::DoNotOptimize(All);
  }
  State.counters["rules"] = Rules.Count();
}

// PaintRules is the only difference between the plain and the coloured capture at 0.1, so their
// gap is the cost of colouring.
void TextViewRebuild(benchmark::State& State, double MinSupport, bool PaintRules) {
  TMined& M = Mined(MinSupport);
  if (!M.Ok) return State.SkipWithError("bakery-ru.txt missing or no rules");
  TAssnRulesTextView View;
  View.SetPaintRules(PaintRules);
  // Automatic refresh is switched off before the miner is attached, leaving the rebuild to the
  // explicit call in the loop.
  View.SetAutoRefresh(false);
  View.SetAssnRules(M.Miner.get());
  for (auto _ : State) {
    View.RefreshRules();
    // Reading the text and the ranges belongs to the measured work, not just to keeping the result
    // alive.
    benchmark::DoNotOptimize(View.Text());
    benchmark::DoNotOptimize(View.Ranges());
  }
  State.counters["rules"] = M.Miner->Rules()->Count();
  // The loop has run at least once by now, so the view holds a complete text to measure.
  State.counters["chars"] = static_cast<double>(View.Text().size());
}

// Collecting the two figures is timed along with the ordering. Both vectors are filled in the same
// pass, so position i in each belongs to rule i.
void BaselineDisplayOrder(benchmark::State& State, double MinSupport) {
  TMined& M = Mined(MinSupport);
  if (!M.Ok) return State.SkipWithError("bakery-ru.txt missing or no rules");
  const TRules& Rules = *M.Miner->Rules();
  for (auto _ : State) {
    TVectorFloat Supports, Confidences;
    for (int i = 0; i < Rules.Count(); ++i) {
      Supports.push_back(Rules.Rules(i)->Support);
      Confidences.push_back(Rules.Rules(i)->Confidence);
    }
    benchmark::DoNotOptimize(AssnRulesShownOrder(Supports, Confidences, TAssnRulesDisplaySettings()));
  }
}

void GridViewRebuild(benchmark::State& State, double MinSupport) {
  TMined& M = Mined(MinSupport);
  if (!M.Ok) return State.SkipWithError("bakery-ru.txt missing or no rules");
  TAssnRulesGridView View;
  View.SetAutoRefresh(false);
  View.SetAssnRules(M.Miner.get());
  for (auto _ : State) {
    View.RefreshRules();
    // Only the column count is read; the rebuild itself is what the loop measures.
    benchmark::DoNotOptimize(View.ColumnCount());
  }
  State.counters["columns"] = View.ColumnCount();
  State.counters["rows"] = View.RowCount();
}

}  // namespace

BENCHMARK_CAPTURE(BaselineRuleTexts, bakery_0_1, 0.1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextViewRebuild, bakery_0_1_plain, 0.1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextViewRebuild, bakery_0_1_coloured, 0.1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BaselineRuleTexts, bakery_0_05, 0.05)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextViewRebuild, bakery_0_05_coloured, 0.05, true)->Unit(benchmark::kMillisecond);
// Uses the same support as the grid capture that follows, so both work on one cached set of rules
// and their times can be compared directly.
BENCHMARK_CAPTURE(BaselineDisplayOrder, bakery_0_05, 0.05)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridViewRebuild, bakery_0_05, 0.05)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
