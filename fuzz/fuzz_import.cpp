// The purchase-file import through mining, on arbitrary bytes: the import either reads records or
// refuses the file with the format message and its reason; the filling and the mining either
// complete with rules that lie inside the thresholds or end in an error of the program, never in
// an internal check. A watchdog stops a run that takes longer than a second (inputs whose item
// sets explode), and the arenas have a budget, so that every input ends quickly.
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

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The miner of the running input and the time it is stopped at, watched by one thread.
std::mutex GWatched;
TAssociationRules* GMiner = nullptr;
std::chrono::steady_clock::time_point GDeadline;

void Watch() {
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

// The input as a file the importer can open: a memory file, reached through /proc.
int InputFile() {
  static const int Fd = [] {
    const int F = ::memfd_create("fuzz_import", 0);
    Check(F >= 0);
    std::thread(Watch).detach();
    SetTotalByteBudget(std::size_t{256} << 20);
    return F;
  }();
  return Fd;
}

bool IsInternal(const Exception& E) { return dynamic_cast<const EAssertionFailed*>(&E) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const int Fd = InputFile();
  Check(::ftruncate(Fd, 0) == 0);
  Check(::pwrite(Fd, Data, Size, 0) == static_cast<ssize_t>(Size));
  const std::string Path = "/proc/self/fd/" + std::to_string(Fd);

  TMemoryTable Table;
  std::string Refusal;
  TImportCallbacks Callbacks;
  Callbacks.ShowMessage = [&](const std::string& M) {
    if (M.rfind(msgInvalidFileFormat, 0) == 0) Refusal = M;
  };
  if (!ImportTextFile(Table, Path, Callbacks, NoImportRecordLimit)) {
    Check(Refusal.rfind(msgInvalidFileFormat + "\r\n", 0) == 0 &&
          Refusal.size() > msgInvalidFileFormat.size() + 2);
    Check(Table.RecordCount() == 0);
    return 0;
  }
  Check(Table.FieldCount() >= 2);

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
    return 0;
  }
  if (!Miner.RulesMined()) return 0;  // stopped by the watchdog
  const int NAIDs = static_cast<int>(Miner.AIDList().size());
  for (int I = 0; I < Miner.Rules()->Count(); ++I) {
    const TRule* R = Miner.Rules()->Rules(I);
    // The support threshold holds as the count it rounds to.
    Check(R->ItemSet->SupportCount >= Miner.MinSupportCount() && R->Support <= 100);
    Check(R->Confidence >= 50 - 1e-9 && R->Confidence <= 100 + 1e-9);
    for (int Item : *R->ItemSet) Check(Item >= 0 && Item < NAIDs);
  }
  return 0;
}
