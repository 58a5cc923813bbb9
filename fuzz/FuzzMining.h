// What the import targets share: the input as a file the importers can open, a watchdog that stops
// mining after a second (inputs whose item sets explode), an arena budget, and the mining of an
// imported table with the checks on its rules.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "QD_MemoryManager.h"
#include "TextFileImport.h"

namespace fuzzmining {

inline void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The miner of the running input and the time it is stopped at, watched by one thread.
inline std::mutex GWatched;
inline TAssociationRules* GMiner = nullptr;
inline std::chrono::steady_clock::time_point GDeadline;

inline void Watch() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> Lock(GWatched);
    if (GMiner != nullptr && std::chrono::steady_clock::now() > GDeadline) GMiner->SetStopRequested(true);
  }
}

struct TWatched {
  explicit TWatched(TAssociationRules& Miner) {
    std::lock_guard<std::mutex> Lock(GWatched);
    GMiner = &Miner;
    GDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  }
  ~TWatched() {
    std::lock_guard<std::mutex> Lock(GWatched);
    GMiner = nullptr;
  }
};

// Data as a file the importers can open: a memory file, reached through /proc. The first call
// also starts the watchdog and sets the arena budget.
inline std::string InputFile(const std::uint8_t* Data, std::size_t Size) {
  static const int Fd = [] {
    const int F = ::memfd_create("fuzz_input", 0);
    Check(F >= 0);
    std::thread(Watch).detach();
    SetTotalByteBudget(std::size_t{256} << 20);
    return F;
  }();
  Check(::ftruncate(Fd, 0) == 0);
  Check(::pwrite(Fd, Data, Size, 0) == static_cast<ssize_t>(Size));
  return "/proc/self/fd/" + std::to_string(Fd);
}

// Callbacks that keep the format message of a refused file in Refusal.
inline TImportCallbacks RefusalCallbacks(std::string& Refusal) {
  TImportCallbacks Callbacks;
  Callbacks.ShowMessage = [&Refusal](const std::string& M) {
    if (M.rfind(msgInvalidFileFormat, 0) == 0) Refusal = M;
  };
  return Callbacks;
}

// A refused file: the format message with its reason, and no records.
inline void CheckRefusal(const std::string& Refusal, const TMemoryTable& Table) {
  Check(Refusal.rfind(msgInvalidFileFormat + "\r\n", 0) == 0 &&
        Refusal.size() > msgInvalidFileFormat.size() + 2);
  Check(Table.RecordCount() == 0);
}

inline bool IsInternal(const Exception& E) { return dynamic_cast<const EAssertionFailed*>(&E) != nullptr; }

// Fills and mines Table at 20 % support and 50 % confidence: either an error of the program,
// a stop by the watchdog, or rules that lie inside the thresholds.
inline void MineAndCheck(TMemoryTable& Table) {
  TDBAssociationRules Source;
  TAssociationRules Miner;
  Source.SetDataSet(&Table);
  Miner.SetTrainSet(&Source);
  Miner.SetMinSupport(20);
  Miner.SetMaxSupport(100);
  Miner.SetMinConfidence(50);
  Miner.SetMaxConfidence(100);
  try {
    Source.AddFields();
    Source.FillTransactions();
    TWatched Watched(Miner);
    Miner.MineRules();
  } catch (const Exception& E) {
    Check(!IsInternal(E) && !E.Message().empty());
    return;
  }
  if (!Miner.RulesMined()) return;  // stopped by the watchdog
  const int NAIDs = static_cast<int>(Miner.AIDList().size());
  for (int I = 0; I < Miner.Rules()->Count(); ++I) {
    const TRule* R = Miner.Rules()->Rules(I);
    // The support threshold holds as the count it rounds to.
    Check(R->ItemSet->SupportCount >= Miner.MinSupportCount() && R->Support <= 100);
    Check(R->Confidence >= 50 - 1e-9 && R->Confidence <= 100 + 1e-9);
    for (int Item : *R->ItemSet) Check(Item >= 0 && Item < NAIDs);
  }
}

}  // namespace fuzzmining
