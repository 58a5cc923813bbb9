// Mining benchmarks on the basket files of the data folder: one transaction per line, articles
// separated by blanks. The files are read once into a transaction source through the in-memory
// table; each iteration is one MineRules (the rules included). Run with
//   build/bench/bench_mine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchData.h"

namespace {

// A basket file as a source, read once; nullptr when it is missing.
TDBAssociationRules* Source(const std::string& Name) {
  static TComponent Root;
  static std::map<std::string, TDBAssociationRules*> Cache;
  auto [It, New] = Cache.try_emplace(Name, nullptr);
  if (New) It->second = LoadBasketSource(&Root, Name);
  return It->second;
}

void Mine(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TDBAssociationRules* S = Source(File);
  if (S == nullptr) {
    State.SkipWithError("data file missing");
    return;
  }
  int Sets = 0, Rules = 0;
  for (auto _ : State) {
    TAssociationRules Miner;
    SetUpMiner(Miner, S, MinSupport, MinConfidence);
    Miner.MineRules();
    Sets = Miner.LargeItemSets()->Count();
    Rules = Miner.Rules()->Count();
  }
  State.counters["sets"] = Sets;
  State.counters["rules"] = Rules;
}

// Rule generation as the command line streams it: each rule handed to OnRule, none kept; with
// MakeRules false the large sets alone, which the streamed time less this one leaves to the rules.
void MineStreamed(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence,
                  bool MakeRules) {
  TDBAssociationRules* S = Source(File);
  if (S == nullptr) {
    State.SkipWithError("data file missing");
    return;
  }
  std::int64_t Rules = 0;
  for (auto _ : State) {
    TAssociationRules Miner;
    SetUpMiner(Miner, S, MinSupport, MinConfidence);
    Miner.SetMaxConfidence(98);  // the command line's default
    Miner.SetMakeRules(MakeRules);
    Rules = 0;
    Miner.OnRule = [&](const TMadeRule& Rule) {
      benchmark::DoNotOptimize(Rule.Confidence);
      ++Rules;
    };
    Miner.MineRules();
  }
  State.counters["rules"] = static_cast<double>(Rules);
}

// The baseline: one pass over every transaction counting its articles (what the miner's first
// pass does), so that a mining time reads as a number of such passes.
void Scan(benchmark::State& State, const std::string& File) {
  TDBAssociationRules* S = Source(File);
  if (S == nullptr) {
    State.SkipWithError("data file missing");
    return;
  }
  TTransactions* T = S->Transactions();
  std::vector<int> Counter(static_cast<std::size_t>(S->ArticleIDs()->Count()));
  for (auto _ : State) {
    std::fill(Counter.begin(), Counter.end(), 0);
    for (int I = 0; I < T->Count(); ++I)
      for (int X : *T->Items(I)) ++Counter[static_cast<std::size_t>(X)];
    benchmark::DoNotOptimize(Counter.data());
  }
}

}  // namespace

BENCHMARK_CAPTURE(Scan, retail, std::string("retail.dat"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, T10I4D100K, std::string("T10I4D100K.dat"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, retail_1, std::string("retail.dat"), 1.0, 50.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, retail_0_5, std::string("retail.dat"), 0.5, 50.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, retail_0_1, std::string("retail.dat"), 0.1, 50.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, T10I4D100K_1, std::string("T10I4D100K.dat"), 1.0, 50.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, T10I4D100K_0_1, std::string("T10I4D100K.dat"), 0.1, 50.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, chess_80, std::string("chess.dat"), 80.0, 80.0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(MineStreamed, chess_70_sets, std::string("chess.dat"), 70.0, 80.0, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MineStreamed, chess_70_rules, std::string("chess.dat"), 70.0, 80.0, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MineStreamed, mushroom_20_sets, std::string("mushroom.dat"), 20.0, 80.0, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MineStreamed, mushroom_20_rules, std::string("mushroom.dat"), 20.0, 80.0, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
