// How soon a stop ends a run in each of its late stages: a second thread raises the stop flag
// Delay into the stage (as the progress window's Cancel or a SIGINT does) and the time from the
// flag to the end of MineRules is the iteration time. MaxGapMs is the longest time between two
// progress reports of the stage: the wizard sees a click on Cancel at a report, so a user waits
// at most MaxGapMs plus the iteration time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "BenchData.h"

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Delay = std::chrono::milliseconds(50);

TDBAssociationRules* Source(const std::string& File) {
  static TComponent Owner;
  static std::map<std::string, TDBAssociationRules*> Loaded;
  auto& S = Loaded[File];
  if (S == nullptr) S = LoadBasketSource(&Owner, File);
  return S;
}

void CancelIn(benchmark::State& State, const std::string& File, double MinSupport, double MinConfidence,
              int MaxRules, const std::string* Stage) {
  TDBAssociationRules* Data = Source(File);
  if (Data == nullptr) {
    State.SkipWithError("no data file");
    return;
  }
  double MaxGap = 0;
  for (auto _ : State) {
    TAssociationRules Miner;
    SetUpMiner(Miner, Data, MinSupport, MinConfidence);
    Miner.SetMaxRules(MaxRules);
    std::atomic<bool> Entered{false};
    TClock::time_point Last;
    Miner.OnProgress = [&](TObject*, int, const std::string& Text) {
      if (Text != *Stage) return;
      const auto Now = TClock::now();
      if (Entered.exchange(true))
        MaxGap = std::max(MaxGap, std::chrono::duration<double, std::milli>(Now - Last).count());
      Last = Now;
    };
    TClock::time_point StopAt;
    std::thread Stopper([&] {
      while (!Entered) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(Delay);
      StopAt = TClock::now();
      Miner.SetStopRequested(true);
    });
    Miner.MineRules();
    const auto End = TClock::now();
    Stopper.join();
    if (Miner.RulesMined()) {
      State.SkipWithError("the stage ended before the stop");
      break;
    }
    State.SetIterationTime(std::chrono::duration<double>(End - StopAt).count());
  }
  State.counters["MaxGapMs"] = MaxGap;
}

}  // namespace

int main(int argc, char** argv) {
  // chess.dat at 70 % / 80 %: 6.7 million rules, a million of them kept by the wizard's default.
  struct TCase {
    const char* Name;
    int MaxRules;
    const std::string* Stage;
  };
  const TCase Cases[] = {
      {"chess70_count", 1000000, &AssociationRulesTexts::sCountSupportProgressName},
      {"chess70_rules", 1000000, &AssociationRulesTexts::sGenerateRulesProgressName},
      {"chess70_tree", 1000000, &AssociationRulesTexts::sBuildRuleTreeProgressName},
      {"chess70_rules_unlimited", 0, &AssociationRulesTexts::sGenerateRulesProgressName},
  };
  for (const TCase& C : Cases)
    benchmark::RegisterBenchmark(
        C.Name, [C](benchmark::State& State) { CancelIn(State, "chess.dat", 70, 80, C.MaxRules, C.Stage); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
