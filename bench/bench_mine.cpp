// Mining benchmarks on the basket files of the data folder: one transaction per line, articles
// separated by blanks. The files are read once into a transaction source through the in-memory
// table; each iteration is one MineRules (the rules included). Run with
//   build/bench/bench_mine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"

namespace {

struct TLoaded {
  std::unique_ptr<TDBAssociationRules> Source;
  bool Ok = false;
};

// A basket file as a source: records (line number, article) in a two-column table.
TLoaded& Load(const std::string& Name) {
  static std::map<std::string, TLoaded> Cache;
  TLoaded& L = Cache[Name];
  if (L.Source) return L;
  L.Source = std::make_unique<TDBAssociationRules>();
  auto* Table = new TMemoryTable(L.Source.get());
  Table->AddField("TID", "");
  Table->AddField("AID", "");
  Table->Open();
  std::ifstream In(std::string(SOLVANE_DATA_DIR) + "/" + Name);
  if (!In) return L;
  std::string Line, Item;
  int Row = 0;
  while (std::getline(In, Line)) {
    std::istringstream Items(Line);
    const std::string TID = std::to_string(Row++);
    while (Items >> Item) {
      Table->Append();
      Table->Fields(0)->SetAsString(TID);
      Table->Fields(1)->SetAsString(Item);
      Table->Post();
    }
  }
  L.Source->SetDataSet(Table);
  L.Source->AddFields();
  L.Source->FillTransactions();
  L.Ok = true;
  return L;
}

void Mine(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TLoaded& L = Load(File);
  if (!L.Ok) {
    State.SkipWithError("data file missing");
    return;
  }
  int Sets = 0, Rules = 0;
  for (auto _ : State) {
    TAssociationRules Miner;
    Miner.SetTrainSet(L.Source.get());
    Miner.SetMinSupport(MinSupport);
    Miner.SetMaxSupport(100);
    Miner.SetMinConfidence(MinConfidence);
    Miner.SetMaxConfidence(100);
    Miner.MineRules();
    Sets = Miner.LargeItemSets()->Count();
    Rules = Miner.Rules()->Count();
  }
  State.counters["sets"] = Sets;
  State.counters["rules"] = Rules;
}

// The baseline: one pass over every transaction counting its articles (what the miner's first
// pass does), so that a mining time reads as a number of such passes.
void Scan(benchmark::State& State, const std::string& File) {
  TLoaded& L = Load(File);
  if (!L.Ok) {
    State.SkipWithError("data file missing");
    return;
  }
  TTransactions* T = L.Source->Transactions();
  std::vector<int> Counter(static_cast<std::size_t>(L.Source->ArticleIDs()->Count()));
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
BENCHMARK_CAPTURE(Mine, T10I4D100K_1, std::string("T10I4D100K.dat"), 1.0, 50.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, T10I4D100K_0_1, std::string("T10I4D100K.dat"), 0.1, 50.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mine, chess_80, std::string("chess.dat"), 80.0, 80.0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
