// Saving and loading mined results through the INI file store, against mining the same data in
// the same run (the baseline). Run with
//   build/bench/bench_storage --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Save: SaveSettings into a new store and the file's text; SaveFile: the same plus the atomic
// UpdateFile (temporary file, fsync, rename); Load: parsing the text and LoadSettings, the rule
// tree included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "QD_IniFile.h"

namespace {

struct TCase {
  std::unique_ptr<TDBAssociationRules> Source;
  std::unique_ptr<TAssociationRules> Miner;
  std::string Text;
  bool Ok = false;
};

// A basket file as a source (records line number, article), mined once; its saved text.
TCase& Prepare(const std::string& Name, double MinSupport, double MinConfidence) {
  static std::map<std::string, TCase> Cache;
  const std::string Key = Name + "/" + std::to_string(MinSupport) + "/" + std::to_string(MinConfidence);
  TCase& C = Cache[Key];
  if (C.Source) return C;
  C.Source = std::make_unique<TDBAssociationRules>();
  auto* Table = new TMemoryTable(C.Source.get());
  Table->AddField("TID", "");
  Table->AddField("AID", "");
  Table->Open();
  std::ifstream In(std::string(SOLVANE_DATA_DIR) + "/" + Name);
  if (!In) return C;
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
  C.Source->SetDataSet(Table);
  C.Source->AddFields();
  C.Source->FillTransactions();
  C.Miner = std::make_unique<TAssociationRules>();
  C.Miner->SetTrainSet(C.Source.get());
  C.Miner->SetMinSupport(MinSupport);
  C.Miner->SetMaxSupport(100);
  C.Miner->SetMinConfidence(MinConfidence);
  C.Miner->SetMaxConfidence(100);
  C.Miner->MineRules();
  TIniFileStore Store;
  C.Miner->SaveSettings(&Store, "", "");
  C.Text = Store.GetText();
  C.Ok = true;
  return C;
}

void Counters(benchmark::State& State, const TCase& C) {
  State.counters["sets"] = C.Miner->LargeItemSets()->Count();
  State.counters["rules"] = C.Miner->Rules()->Count();
  State.counters["bytes"] = static_cast<double>(C.Text.size());
}

void Mine(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TCase& C = Prepare(File, MinSupport, MinConfidence);
  if (!C.Ok) return State.SkipWithError("data file missing");
  for (auto _ : State) {
    TAssociationRules Miner;
    Miner.SetTrainSet(C.Source.get());
    Miner.SetMinSupport(MinSupport);
    Miner.SetMaxSupport(100);
    Miner.SetMinConfidence(MinConfidence);
    Miner.SetMaxConfidence(100);
    Miner.MineRules();
  }
  Counters(State, C);
}

void Save(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TCase& C = Prepare(File, MinSupport, MinConfidence);
  if (!C.Ok) return State.SkipWithError("data file missing");
  for (auto _ : State) {
    TIniFileStore Store;
    C.Miner->SaveSettings(&Store, "", "");
    benchmark::DoNotOptimize(Store.GetText());
  }
  Counters(State, C);
}

void SaveFile(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TCase& C = Prepare(File, MinSupport, MinConfidence);
  if (!C.Ok) return State.SkipWithError("data file missing");
  const std::string Target = "/tmp/solvane-bench-storage-" + std::to_string(::getpid()) + ".ini";
  for (auto _ : State) {
    TIniFileStore Store;
    Store.SetFileName(Target);
    C.Miner->SaveSettings(&Store, "", "");
    Store.UpdateFile();
  }
  ::unlink(Target.c_str());
  Counters(State, C);
}

void Load(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TCase& C = Prepare(File, MinSupport, MinConfidence);
  if (!C.Ok) return State.SkipWithError("data file missing");
  for (auto _ : State) {
    TIniFileStore Store;
    Store.SetText(C.Text);
    TAssociationRules Miner;
    Miner.LoadSettings(&Store, "", "");
    benchmark::DoNotOptimize(Miner.RuleTree()->NodeCount());
  }
  Counters(State, C);
}

}  // namespace

#define STORAGE_CASE(name, file, support, confidence)                                                   \
  BENCHMARK_CAPTURE(Mine, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(Save, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(SaveFile, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Load, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond)

STORAGE_CASE(retail_0_1, "retail.dat", 0.1, 50.0);
STORAGE_CASE(T10I4D100K_0_5, "T10I4D100K.dat", 0.5, 50.0);
STORAGE_CASE(chess_80, "chess.dat", 80.0, 80.0);

BENCHMARK_MAIN();
