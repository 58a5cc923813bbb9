/*
 * Hands out memory by moving a pointer through large mmap blocks and counts the live chunks of
 * each block, unmapping it when the count falls to zero. Process-wide state ties the managers
 * together: an address-sorted list of blocks lets a release find its owner, a stack of active
 * managers decides which one serves, and two byte totals hold blocks and heap charges to one
 * shared limit. Activation affects only where new chunks come from; releases go by address. Apart
 * from the atomic charge counter, this state is unsynchronised.
 */
#include "QD_MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#if SOLVANE_ARENA_POISON
#include <sanitizer/lsan_interface.h>
#endif

const char* const msgCannotAllocateBlock = "Не удается выделить кусок памяти размером %d байт";
const char* const msgCannotReleaseBlock = "Не удается вернуть системе кусок памяти по адресу %x";

namespace QDMemoryManagerDetail {

TBigBlockMemMgr* GServing = nullptr;
int GLiveBlocks = 0;

namespace {

// Every block of every manager, sorted by address, so that a release finds its owner.
struct TBlockOwner {
  char* Base;
  char* End;
  TBigBlockMemMgr* Manager;
};

std::vector<TBlockOwner>& Owners() {
  static auto* List = new std::vector<TBlockOwner>();  // never destroyed: managers may outlive statics
  return *List;
}

// The active managers in the order of their activation; the last one serves.
std::vector<TBigBlockMemMgr*>& ActiveStack() {
  static auto* List = new std::vector<TBigBlockMemMgr*>();
  return *List;
}

std::size_t GDefaultBudget = 0;
std::size_t GTotalBudget = 0;          // 0: not set, the default budget applies
std::size_t GTotalHeld = 0;            // bytes held in blocks by all managers together
std::atomic<std::size_t> GCharged{0};  // heap bytes charged to the budget outside the blocks

}  // namespace

void RegisterBlock(char* Base, std::size_t Size, TBigBlockMemMgr* Manager) {
  auto& L = Owners();
  // Inserting at the first base not below the new one keeps the list sorted, which the binary
  // searches of UnregisterBlock and OwnerOf rely on.
  auto It =
      std::lower_bound(L.begin(), L.end(), Base, [](const TBlockOwner& O, char* B) { return O.Base < B; });
  L.insert(It, TBlockOwner{Base, Base + Size, Manager});
  ++GLiveBlocks;
}

void UnregisterBlock(char* Base) {
  auto& L = Owners();
  auto It =
      std::lower_bound(L.begin(), L.end(), Base, [](const TBlockOwner& O, char* B) { return O.Base < B; });
  if (It != L.end() && It->Base == Base) {
    L.erase(It);
    --GLiveBlocks;
  }
}

// Finds the last block that starts at or below P, then checks its end. With blocks 1000-2000 and
// 5000-6000, address 3000 steps back to the first block, fails the end test and counts as heap
// memory.
TBigBlockMemMgr* OwnerOf(const void* P) {
  const char* C = static_cast<const char*>(P);
  auto& L = Owners();
  auto It =
      std::upper_bound(L.begin(), L.end(), C, [](const char* A, const TBlockOwner& O) { return A < O.Base; });
  if (It == L.begin()) return nullptr;
  --It;
  return C < It->End ? It->Manager : nullptr;
}

void FreeOwned(void* P) {
  TBigBlockMemMgr* M = OwnerOf(P);
  if (M == nullptr) {
    ::operator delete(P);
    return;
  }
  if (M->Free(P) != 0) throw EInvalidPointer("Invalid pointer operation");
}

void PushActive(TBigBlockMemMgr* M) {
  ActiveStack().push_back(M);
  GServing = M;
}

void PopActive(TBigBlockMemMgr* M) {
  auto& S = ActiveStack();
  // Removes M wherever it stands, so managers may stop out of order: with A then B active, ending
  // A leaves B serving.
  S.erase(std::remove(S.begin(), S.end(), M), S.end());
  GServing = S.empty() ? nullptr : S.back();
}

std::size_t& DefaultBudget() {
  // Zero means not computed yet, so setting the default budget to zero brings back the computed
  // value on the next read.
  if (GDefaultBudget == 0) {
    const long Pages = sysconf(_SC_PHYS_PAGES);
    const long PageSize = sysconf(_SC_PAGE_SIZE);
    // Dividing the page count first keeps the product small at the cost of a few pages: 1003 pages
    // give 250 * 3 = 750. When sysconf gives no answer, the budget is the largest size_t.
    if (Pages > 0 && PageSize > 0)
      GDefaultBudget = static_cast<std::size_t>(Pages) / 4 * 3 * static_cast<std::size_t>(PageSize);
    else
      GDefaultBudget = static_cast<std::size_t>(-1);
  }
  return GDefaultBudget;
}

}  // namespace QDMemoryManagerDetail

using namespace QDMemoryManagerDetail;

std::size_t DefaultByteBudget() { return QDMemoryManagerDetail::DefaultBudget(); }
void SetDefaultByteBudget(std::size_t Bytes) { QDMemoryManagerDetail::DefaultBudget() = Bytes; }
std::size_t TotalByteBudget() { return GTotalBudget != 0 ? GTotalBudget : DefaultByteBudget(); }
void SetTotalByteBudget(std::size_t Bytes) { GTotalBudget = Bytes; }
std::size_t TotalBytesHeld() { return GTotalHeld; }
std::size_t BudgetBytesCharged() { return GCharged.load(std::memory_order_relaxed); }

void ChargeBudget(std::size_t Bytes) {
  const std::size_t Total = TotalByteBudget();
  // Adds first and checks afterwards, so that concurrent charges see each other's bytes; a refused
  // charge is taken back. Testing Bytes > Total first keeps Total - Bytes from wrapping around.
  const std::size_t Before = GCharged.fetch_add(Bytes, std::memory_order_relaxed);
  if (Bytes > Total || GTotalHeld + Before > Total - Bytes) {
    GCharged.fetch_sub(Bytes, std::memory_order_relaxed);
    throw EBigBlockMemMgrErr(Format(msgCannotAllocateBlock, {static_cast<long long>(Bytes)}));
  }
}

void ReleaseBudget(std::size_t Bytes) { GCharged.fetch_sub(Bytes, std::memory_order_relaxed); }

// The budget is copied here, so a later SetDefaultByteBudget leaves existing managers as they are.
TBigBlockMemMgr::TBigBlockMemMgr() : FByteBudget(DefaultByteBudget()) {}

TBigBlockMemMgr::~TBigBlockMemMgr() {
  if (FActivationCount > 0) {
    // Nested activations are dropped in one go, since the stack holds a manager once whatever its
    // count.
    FActivationCount = 0;
    PopActive(this);
  }
  FreeAll();
}

void TBigBlockMemMgr::Activate() {
  if (FActivationCount++ == 0) PushActive(this);
}

void TBigBlockMemMgr::Deactivate() {
  if (FActivationCount <= 0) {
    FActivationCount = 0;
    return;
  }
  if (--FActivationCount == 0) PopActive(this);
}

void TBigBlockMemMgr::FreeAll() {
  while (FBlockCount > 0) ReleaseBlock(FBlockCount - 1);
  std::free(FBlocks);
  FBlocks = nullptr;
  FTableCapacity = 0;
  FCurrent = -1;
}

const TBigBlockRecord& TBigBlockMemMgr::Blocks(int I) const {
  Assert(I >= 0 && I < FBlockCount, "TBigBlockMemMgr.Blocks: index out of range");
  return FBlocks[I];
}

// Accepts addresses only up to the start of the block's last chunk, unlike Owns, which covers the
// whole block; a pointer into the unused tail is thus refused.
int TBigBlockMemMgr::FindBlock(const void* P) const {
  const char* C = static_cast<const char*>(P);
  for (int I = 0; I < FBlockCount; ++I)
    if (FBlocks[I].Base <= C && C <= FBlocks[I].Last) return I;
  return -1;
}

bool TBigBlockMemMgr::Owns(const void* P) const {
  const char* C = static_cast<const char*>(P);
  for (int I = 0; I < FBlockCount; ++I)
    if (FBlocks[I].Base <= C && C < FBlocks[I].Base + FBlocks[I].Size) return true;
  return false;
}

// Only the count changes: a freed chunk is not reused while its block lives, because Allocate
// continues after the last chunk.
void TBigBlockMemMgr::ReleaseAt(int I, void* P) {
  (void)P;
  if (--FBlocks[I].Live <= 0) ReleaseBlock(I);
}

int TBigBlockMemMgr::Free(void* P) {
  Assert(P != nullptr, "TBigBlockMemMgr.Free: null address");
  const int I = FindBlock(P);
  if (I < 0) return 1;
  ReleaseAt(I, P);
  return 0;
}

void* TBigBlockMemMgr::Reallocate(void* P, std::size_t NewSize) {
  Assert(P != nullptr, "TBigBlockMemMgr.Reallocate: null address");
  Assert(NewSize > 0, "TBigBlockMemMgr.Reallocate: size must be greater than 0");
  const int I = FindBlock(P);
  if (I < 0) return nullptr;
  const std::size_t Rounded = ChunkSize(NewSize);
  {
    TBigBlockRecord& B = FBlocks[I];
    // Room runs from the start of the last chunk to the block's end, so it includes that chunk
    // itself. With no red zone and 40 bytes of room, a NewSize of 33 rounds to 40 and stays, while
    // 41 rounds to 48 and moves.
    const std::size_t Room = static_cast<std::size_t>(B.Base + B.Size - B.Last);
    if (P == B.Last && Room >= Rounded) {
#if SOLVANE_ARENA_POISON
      ASAN_POISON_MEMORY_REGION(B.Last, B.LastSize);
      ASAN_UNPOISON_MEMORY_REGION(B.Last, NewSize);
#endif
      B.LastSize = Rounded;
      return P;
    }
  }
  void* Q = Allocate(NewSize);  // may move the block table: find P's record again by its index
  TBigBlockRecord& B = FBlocks[I];
  // The old length is not looked up: NewSize bytes are copied, cut at the block's end, so after
  // growth the new tail may hold bytes of neighbouring chunks.
  std::size_t N = std::min(NewSize, static_cast<std::size_t>(B.Base + B.Size - static_cast<char*>(P)));
#if SOLVANE_ARENA_POISON
  // The old chunk ends where its poisoned padding or the never handed-out space begins.
  if (void* Poisoned = __asan_region_is_poisoned(P, N))
    N = static_cast<std::size_t>(static_cast<char*>(Poisoned) - static_cast<char*>(P));
#endif
  std::memcpy(Q, P, N);
  // Must follow the copy, as it may unmap the block that holds P.
  ReleaseAt(I, P);
  return Q;
}

void TBigBlockMemMgr::GrowTable() {
  const int C = FTableCapacity;
  // From empty, the capacity goes 4, 8, 12, 28, 44, 60, 76, 95.
  const int Delta = C > 64 ? C / 4 : (C > 8 ? 16 : 4);
  const int NewCapacity = C + Delta;
  const std::size_t Bytes = static_cast<std::size_t>(NewCapacity) * sizeof(TBigBlockRecord);
  auto* Table = static_cast<TBigBlockRecord*>(std::realloc(FBlocks, Bytes));
  if (Table == nullptr) RaiseError(msgCannotAllocateBlock, static_cast<long long>(Bytes));
  FBlocks = Table;
  FTableCapacity = NewCapacity;
}

void* TBigBlockMemMgr::NewBlock(std::size_t Size) {
  // Growing the table before mapping means that a failure here leaves no mapped block without a
  // record.
  if (FBlockCount == FTableCapacity) GrowTable();
  const std::size_t Rounded = ChunkSize(Size);
  const std::size_t Length = std::max(Rounded, static_cast<std::size_t>(FBlockSize));
  const std::size_t Total = TotalByteBudget();
  // Each limit is compared with Length first, so that the subtractions cannot wrap around.
  if (Length > FByteBudget || FBytesHeld > FByteBudget - Length || Length > Total ||
      GTotalHeld + GCharged.load(std::memory_order_relaxed) > Total - Length)
    RaiseError(msgCannotAllocateBlock, static_cast<long long>(Length));
  void* Mem = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mem == MAP_FAILED) RaiseError(msgCannotAllocateBlock, static_cast<long long>(Length));
  char* Base = static_cast<char*>(Mem);
#if SOLVANE_ARENA_POISON
  ASAN_POISON_MEMORY_REGION(Base, Length);
  ASAN_UNPOISON_MEMORY_REGION(Base, Size);
  __lsan_register_root_region(Base, Length);  // heap memory referenced from arena objects is not leaked
#endif
  TBigBlockRecord& B = FBlocks[FBlockCount];
  B.Base = Base;
  B.Last = Base;
  B.Size = Length;
  B.LastSize = Rounded;
  B.Live = 1;
  FCurrent = FBlockCount;
  ++FBlockCount;
  FBytesHeld += Length;
  GTotalHeld += Length;
  RegisterBlock(Base, Length, this);
  return Base;
}

void TBigBlockMemMgr::ReleaseBlock(int I) {
  TBigBlockRecord& B = FBlocks[I];
  char* Base = B.Base;
  const std::size_t Size = B.Size;
#if SOLVANE_ARENA_POISON
  ASAN_UNPOISON_MEMORY_REGION(Base, Size);  // the address range may be mapped again by anyone
#endif
#if SOLVANE_ARENA_POISON
  __lsan_unregister_root_region(Base, Size);
#endif
  // Records and totals change only after munmap succeeds; on failure the block is still listed and
  // counted.
  if (munmap(Base, Size) != 0) {
#if SOLVANE_ARENA_POISON
    ASAN_POISON_MEMORY_REGION(Base, Size);
    __lsan_register_root_region(Base, Size);
#endif
    RaiseError(msgCannotReleaseBlock, static_cast<long long>(reinterpret_cast<std::uintptr_t>(Base)));
  }
  UnregisterBlock(Base);
  FBytesHeld -= Size;
  GTotalHeld -= Size;
  --FBlockCount;
  if (I < FBlockCount)
    std::memmove(FBlocks + I, FBlocks + I + 1,
                 static_cast<std::size_t>(FBlockCount - I) * sizeof(TBigBlockRecord));
  FBlocks[FBlockCount] = TBigBlockRecord{};
  // The newest remaining block takes over, and allocation goes on in its free end.
  FCurrent = FBlockCount - 1;
}

void TBigBlockMemMgr::RaiseError(const char* Template, long long Value) {
  FCurrent = FBlockCount - 1;
  throw EBigBlockMemMgrErr(Format(Template, {Value}));
}
