// Rebuilds of the rule tree view and refills of the two rule datasets on rules mined once from a
// basket file of the data folder, each against a baseline measured in the same run: the rule
// texts alone (what a table refill cannot avoid) and the miner's own rule tree build. Run with
//   build/bench/bench_tree_tables --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "AssnRulesDataSetView.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeView.h"
#include "BenchData.h"

namespace {

struct TMined {
  TComponent Root;
  TAssociationRules* Miner = nullptr;
  bool Ok = false;
};

// Mines a basket file once per setting.
TMined& Mined(const std::string& Name, double MinSupport, double MinConfidence) {
  static std::map<std::string, std::unique_ptr<TMined>> Cache;
  auto& Slot = Cache[Name + "/" + std::to_string(MinSupport) + "/" + std::to_string(MinConfidence)];
  if (Slot) return *Slot;
  Slot = std::make_unique<TMined>();
  TDBAssociationRules* Source = LoadBasketSource(&Slot->Root, Name);
  if (Source == nullptr) return *Slot;
  Slot->Miner = new TAssociationRules(&Slot->Root);
  SetUpMiner(*Slot->Miner, Source, MinSupport, MinConfidence);
  Slot->Miner->MineRules();
  Slot->Ok = true;
  return *Slot;
}

TAssociationRules* MinerOrSkip(benchmark::State& State, const std::string& File, double Support,
                               double Confidence) {
  TMined& M = Mined(File, Support, Confidence);
  if (!M.Ok) State.SkipWithError("data file missing");
  return M.Ok ? M.Miner : nullptr;
}

// Baseline of the table refill: the texts of every rule.
void RuleTexts(benchmark::State& State, const std::string& File, double Support, double Confidence) {
  TAssociationRules* Miner = MinerOrSkip(State, File, Support, Confidence);
  if (Miner == nullptr) return;
  for (auto _ : State) {
    std::size_t Length = 0;
    for (int I = 0; I < Miner->Rules()->Count(); ++I) {
      TRule* Rule = Miner->Rules()->Rules(I);
      Length += Rule->AntecedentText().size() + Rule->ConsequentText().size();
    }
    benchmark::DoNotOptimize(Length);
  }
  State.counters["rules"] = Miner->Rules()->Count();
}

void RuleTableRefill(benchmark::State& State, const std::string& File, double Support, double Confidence) {
  TAssociationRules* Miner = MinerOrSkip(State, File, Support, Confidence);
  if (Miner == nullptr) return;
  TAssnRulesDataSetView Table;
  Table.SetReadOnly(true);
  Table.SetActive(true);
  Table.SetAutoRefresh(false);
  Table.SetAssnRules(Miner);
  for (auto _ : State) Table.RefreshRules();
  State.counters["records"] = Table.RecordCount();
  Table.SetAssnRules(nullptr);
}

// Baseline of the tree rebuild: the miner's own rule tree build.
void RuleTreeBuild(benchmark::State& State, const std::string& File, double Support, double Confidence) {
  TAssociationRules* Miner = MinerOrSkip(State, File, Support, Confidence);
  if (Miner == nullptr) return;
  for (auto _ : State) Miner->BuildRuleTree();
  State.counters["nodes"] = Miner->RuleTree()->NodeCount();
}

// A rebuild of the tree view: captions, a bar picture per node, expansion, the tree links told.
void TreeViewRebuild(benchmark::State& State, const std::string& File, double Support, double Confidence) {
  TAssociationRules* Miner = MinerOrSkip(State, File, Support, Confidence);
  if (Miner == nullptr) return;
  TAssnRulesTreeView Tree;
  TAssnRulesTreeNodeDataSet Nodes;
  Nodes.Open();
  Nodes.SetAssnRulesTreeView(&Tree);
  Tree.SetAutoRefresh(false);
  Tree.SetAssnRules(Miner);
  for (auto _ : State) Tree.RefreshRules();
  State.counters["nodes"] = static_cast<double>(Tree.AllNodes().size());
  Tree.SetAssnRules(nullptr);
}

}  // namespace

#define VIEW_BENCH(Name, File, Support, Confidence)                                                          \
  BENCHMARK_CAPTURE(RuleTexts, Name, std::string(File), Support, Confidence)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(RuleTableRefill, Name, std::string(File), Support, Confidence)                           \
      ->Unit(benchmark::kMillisecond);                                                                       \
  BENCHMARK_CAPTURE(RuleTreeBuild, Name, std::string(File), Support, Confidence)                             \
      ->Unit(benchmark::kMillisecond);                                                                       \
  BENCHMARK_CAPTURE(TreeViewRebuild, Name, std::string(File), Support, Confidence)                           \
      ->Unit(benchmark::kMillisecond)

VIEW_BENCH(retail_0_1, "retail.dat", 0.1, 50.0);
VIEW_BENCH(T10I4D100K_0_5, "T10I4D100K.dat", 0.5, 50.0);

BENCHMARK_MAIN();
