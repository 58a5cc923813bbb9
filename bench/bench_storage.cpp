// Saving and loading mined results through the INI file store, against mining the same data in
// the same run (the baseline). Run with
//   build/bench/bench_storage --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Save: SaveSettings into a new store and the file's text; SaveFile: the same plus the atomic
// UpdateFile (temporary file, fsync, rename); Load: parsing the text and LoadSettings, the rule
// tree included.
#include <map>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchData.h"
#include "QD_IniFile.h"

namespace {

// One mined setting, shared by the four benchmarks that run on it. Root is handed to the source
// and the miner as their owner, so the two pointers here are plain. Ok turns true only once Text
// is filled, so a benchmark checks it before using Source or Text.
struct TCase {
  TComponent Root;
  TDBAssociationRules* Source = nullptr;
  TAssociationRules* Miner = nullptr;
  std::string Text;
  bool Ok = false;
};

// A basket file as a source (records line number, article), mined once; its saved text.
TCase& Prepare(const std::string& Name, double MinSupport, double MinConfidence) {
  // The library calls a benchmark function several times to settle its iteration count and again
  // for each repetition, so the mining is kept in this cache. References into a std::map stay
  // valid as it grows, which lets callers hold the returned case.
  static std::map<std::string, TCase> Cache;
  // The limits are written with six decimals, giving for example "retail.dat/0.100000/50.000000".
  const std::string Key = Name + "/" + std::to_string(MinSupport) + "/" + std::to_string(MinConfidence);
  TCase& C = Cache[Key];
  // A set Miner marks the setting as already tried. It is assigned before the source is loaded, so
  // a missing file is looked for once and later calls return at once with Ok still false.
  if (C.Miner) return C;
  C.Miner = new TAssociationRules(&C.Root);
  C.Source = LoadBasketSource(&C.Root, Name);
  if (C.Source == nullptr) return C;
  SetUpMiner(*C.Miner, C.Source, MinSupport, MinConfidence);
  C.Miner->MineRules();
  TIniFileStore Store;
  C.Miner->SaveSettings(&Store, "", "");
  C.Text = Store.GetText();
  C.Ok = true;
  return C;
}

// The figures come from the cached case, not from the objects built in the timed loop, so the four
// benchmarks of one setting report the same numbers.
void Counters(benchmark::State& State, const TCase& C) {
  State.counters["sets"] = C.Miner->LargeItemSets()->Count();
  State.counters["rules"] = C.Miner->Rules()->Count();
  State.counters["bytes"] = static_cast<double>(C.Text.size());
}

void Mine(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TCase& C = Prepare(File, MinSupport, MinConfidence);
  if (!C.Ok) return State.SkipWithError("data file missing");
  for (auto _ : State) {
    // A new miner for each pass puts its construction, setup and destruction into the time. The
    // source is the cached one, so reading the basket file stays outside.
    TAssociationRules Miner;
    SetUpMiner(Miner, C.Source, MinSupport, MinConfidence);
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
    // The text is built inside the loop and handed over here, so the compiler cannot drop the work
    // as unused.
    benchmark::DoNotOptimize(Store.GetText());
  }
  Counters(State, C);
}

void SaveFile(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence) {
  TCase& C = Prepare(File, MinSupport, MinConfidence);
  if (!C.Ok) return State.SkipWithError("data file missing");
  // The process id keeps two runs at the same time from writing the same file. All passes share
  // the name, so from the second pass on the update replaces an existing file.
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
    // The text comes from memory, so no disk read is timed.
    Store.SetText(C.Text);
    TAssociationRules Miner;
    Miner.LoadSettings(&Store, "", "");
    benchmark::DoNotOptimize(Miner.RuleTree()->NodeCount());
  }
  Counters(State, C);
}

}  // namespace

// The last line has no semicolon because the use of the macro supplies it. All four captures pass
// the same file and limits, hence the same cache key, and Prepare mines once for them, before the
// timed loop.
#define STORAGE_CASE(name, file, support, confidence)                                                       \
  BENCHMARK_CAPTURE(Mine, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(Save, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(SaveFile, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Load, name, std::string(file), support, confidence)->Unit(benchmark::kMillisecond)

STORAGE_CASE(retail_0_1, "retail.dat", 0.1, 50.0);
STORAGE_CASE(T10I4D100K_0_5, "T10I4D100K.dat", 0.5, 50.0);
STORAGE_CASE(chess_80, "chess.dat", 80.0, 80.0);

BENCHMARK_MAIN();
