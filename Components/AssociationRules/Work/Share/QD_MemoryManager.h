// TBigBlockMemMgr: an arena allocator for masses of small objects (list items, their element
// storage, hash-tree nodes). It carves allocations back to back from large blocks of zero-filled
// operating-system memory, without per-allocation headers, and gives memory back only block by
// block: a block counts its live allocations and is unmapped when the count reaches zero, and
// FreeAll drops every block at once without destroying the objects in them.
//
// The arena API (explicit; nothing hooks the global operator new):
//
//   * ServingMemMgr() names the manager that serves arena allocations: the most recently activated
//     manager that is still active, or null. Activate() on a count of 0 makes a manager serving;
//     the deactivation to 0 hands serving back to the manager that served before it (if it is still
//     active), else to the ordinary heap. Not thread-safe: the library runs on one thread.
//   * ArenaAlloc(Size) takes Size bytes from the serving manager, or from the ordinary heap
//     (::operator new) when none serves. Chunks are 8-byte aligned (sizes are rounded up to 8).
//   * ArenaFree(P) gives P back to whoever owns it, found by address: the manager whose block
//     holds P (even when that manager no longer serves, or another one serves), else the heap.
//     Null is ignored. An address inside a block that was never handed out raises EInvalidPointer.
//   * TArenaAllocated: a base (or a model) with class-level operator new/delete over ArenaAlloc and
//     ArenaFree. TIndexSet derives from it, so index sets, transactions, item sets and their
//     element storage live in the serving arena; hash-tree nodes derive from it as well.
//   * TArenaAllocator<T>: a standard allocator over ArenaAlloc/ArenaFree for containers.
//   * TMemMgrActivation: a scope guard, Activate() in the constructor and Deactivate() in the
//     destructor. Use it (not bare Activate/Deactivate) around every change of arena objects, so
//     that an exception on the way never leaves a manager serving. The manager itself never changes
//     its activation count when it raises an error; the guard balances it.
//
// Rules for owners: objects in an arena must not own ordinary heap memory (FreeAll runs no
// destructors), and everything allocated for them must be allocated while their manager serves.
//
// Errors: a refused block (the operating system's, or one that would pass the manager's byte
// budget, by default three quarters of the physical memory) raises EBigBlockMemMgrErr with
// "Не удается выделить кусок памяти размером %d байт" and the length.
//
// In sanitizer builds each chunk is followed by a poisoned gap of RedZone bytes, and every byte of
// a block that has not been handed out (gaps, the padding that rounds a chunk up to 8 bytes, the
// free end) is poisoned for AddressSanitizer, so an overflow from one chunk into the next is
// reported instead of silently overwriting a neighbour. ChunkSize gives the bytes a request takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

// Sanitizer builds: the CMake option SOLVANE_SANITIZE, or AddressSanitizer found directly (GCC
// defines __SANITIZE_ADDRESS__, Clang answers __has_feature).
#if defined(SOLVANE_SANITIZE) || defined(__SANITIZE_ADDRESS__)
#define SOLVANE_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLVANE_ARENA_POISON 1
#endif
#endif
#ifndef SOLVANE_ARENA_POISON
#define SOLVANE_ARENA_POISON 0
#endif
#if SOLVANE_ARENA_POISON
#include <sanitizer/asan_interface.h>
#endif

// The manager's errors.
class EBigBlockMemMgrErr : public Exception {
public:
  using Exception::Exception;
};

// The message of a refused block, formatted with the requested length.
extern const char* const msgCannotAllocateBlock;  // "Не удается выделить кусок памяти размером %d байт"
// The message of a block the operating system refuses to take back.
extern const char* const msgCannotReleaseBlock;

// One block of operating-system memory.
struct TBigBlockRecord {
  char* Base = nullptr;      // start of the block
  char* Last = nullptr;      // start of the most recent allocation made in the block
  std::size_t Size = 0;      // length of the block in bytes
  int Live = 0;              // allocations in the block not yet released
  std::size_t LastSize = 0;  // length of the most recent allocation in bytes (its ChunkSize)
};

class TBigBlockMemMgr : public TObject {
public:
  static constexpr int DefaultBlockSize = 4194240;  // 4 MiB - 64
  static constexpr std::size_t Alignment = 8;
#if SOLVANE_ARENA_POISON
  static constexpr std::size_t RedZone = 16;
#else
  static constexpr std::size_t RedZone = 0;
#endif

  TBigBlockMemMgr();
  // Deactivates completely, then FreeAll.
  ~TBigBlockMemMgr() override;
  TBigBlockMemMgr(const TBigBlockMemMgr&) = delete;
  TBigBlockMemMgr& operator=(const TBigBlockMemMgr&) = delete;

  std::string ClassName() const override { return "TBigBlockMemMgr"; }

  // Activation count + 1; from 0 to 1 the manager becomes the serving manager.
  void Activate();
  // Activation count - 1 (never below 0); at 0 the manager stops serving.
  void Deactivate();
  bool Active() const { return FActivationCount > 0; }
  int ActivationCount() const { return FActivationCount; }

  // Returns every block to the operating system, last first, and releases the block table. The
  // activation count is not changed. Objects in the blocks are not destroyed.
  void FreeAll();

  // Size > 0 fresh bytes (zero-filled unless an in-place shrink handed them out before): a pointer bump in
  // the current block, or a new block.
  void* Allocate(std::size_t Size) {
    Assert(Size > 0, "TBigBlockMemMgr.Allocate: size must be greater than 0");
    const std::size_t Rounded = ChunkSize(Size);
    if (FCurrent >= 0) {
      TBigBlockRecord& B = FBlocks[FCurrent];
      char* Next = B.Last + B.LastSize;
      if (static_cast<std::size_t>(B.Base + B.Size - Next) >= Rounded) {
        B.Last = Next;
        B.LastSize = Rounded;
        ++B.Live;
#if SOLVANE_ARENA_POISON
        ASAN_UNPOISON_MEMORY_REGION(Next, Size);
#endif
        return Next;
      }
    }
    return NewBlock(Size);
  }
  // Releases P from its block: 0 when released (the block is unmapped when its last allocation is
  // gone), non-zero when P lies in none of this manager's blocks.
  int Free(void* P);
  // Resizes P: in place when P is its block's most recent allocation and the rest of the block
  // holds NewSize; otherwise a new chunk gets the old contents and P is released. Null when P lies
  // in none of this manager's blocks.
  void* Reallocate(void* P, std::size_t NewSize);

  // True when P lies inside one of this manager's blocks (handed out or not).
  bool Owns(const void* P) const;

  int BlockSize() const { return FBlockSize; }
  int BlockCount() const { return FBlockCount; }
  int TableCapacity() const { return FTableCapacity; }
  // The block record at I (0 <= I < BlockCount), in the order the blocks were obtained.
  const TBigBlockRecord& Blocks(int I) const;
  // Index of the block that serves the next allocation (always the last record), or -1.
  int CurrentBlock() const { return FCurrent; }
  // Bytes of operating-system memory this manager holds.
  std::size_t BytesHeld() const { return FBytesHeld; }

  // The most bytes this manager may hold in blocks; a block that would pass it is refused.
  std::size_t ByteBudget() const { return FByteBudget; }
  void SetByteBudget(std::size_t Bytes) { FByteBudget = Bytes; }

  static std::size_t RoundSize(std::size_t Size) { return (Size + (Alignment - 1)) & ~(Alignment - 1); }
  // The bytes a request of Size takes in a block: rounded up to 8, plus the red zone.
  static std::size_t ChunkSize(std::size_t Size) { return RoundSize(Size) + RedZone; }

protected:
  // Enlarges the block table: by C div 4 above 64 records, by 16 above 8, else by 4.
  virtual void GrowTable();

private:
  void* NewBlock(std::size_t Size);
  void ReleaseBlock(int I);
  int FindBlock(const void* P) const;
  void ReleaseAt(int I, void* P);
  [[noreturn]] void RaiseError(const char* Template, long long Value);

  int FBlockSize = DefaultBlockSize;
  int FTableCapacity = 0;
  int FBlockCount = 0;
  int FActivationCount = 0;
  TBigBlockRecord* FBlocks = nullptr;  // ordinary heap memory (std::realloc)
  int FCurrent = -1;
  std::size_t FBytesHeld = 0;
  std::size_t FByteBudget;
};

// The process-wide default byte budget of new managers: three quarters of the physical memory
// unless set.
std::size_t DefaultByteBudget();
void SetDefaultByteBudget(std::size_t Bytes);
// The most bytes all managers together may hold in blocks, so that many arenas cannot pass a
// limit that each one keeps: the default budget unless set. A block that would pass it is refused
// like one past the manager's own budget.
std::size_t TotalByteBudget();
void SetTotalByteBudget(std::size_t Bytes);
std::size_t TotalBytesHeld();

// The heap side of the same budget: what grows with the data or the rules outside the arenas (rule
// objects and lists, tree nodes, level indexes, table columns) charges its bytes here, so that the
// blocks and the charged bytes together stay within TotalByteBudget. A charge that would pass it
// raises EBigBlockMemMgrErr with msgCannotAllocateBlock and the length, and charges nothing.
void ChargeBudget(std::size_t Bytes);
void ReleaseBudget(std::size_t Bytes);
std::size_t BudgetBytesCharged();

// The bytes the heap takes for a request of Size: its header and its 16-byte granule.
constexpr std::size_t HeapChunkSize(std::size_t Size) { return (Size + 8 + 15) & ~std::size_t{15}; }

// Heap memory charged to the budget, the budget's error before the allocation.
inline void* BudgetAlloc(std::size_t Size) {
  ChargeBudget(HeapChunkSize(Size));
  try {
    return ::operator new(Size);
  } catch (...) {
    ReleaseBudget(HeapChunkSize(Size));
    throw;
  }
}
inline void BudgetFree(void* P, std::size_t Size) noexcept {
  if (P == nullptr) return;
  ::operator delete(P);
  ReleaseBudget(HeapChunkSize(Size));
}

// Class-level allocation charged to the budget: derive from it.
struct TBudgetAllocated {
  static void* operator new(std::size_t Size) { return BudgetAlloc(Size); }
  static void operator delete(void* P, std::size_t Size) noexcept { BudgetFree(P, Size); }
};

// A standard allocator whose storage is charged to the budget, for containers that grow with the
// data or the rules.
template <class T>
struct TBudgetAllocator {
  using value_type = T;
  TBudgetAllocator() noexcept = default;
  template <class U>
  TBudgetAllocator(const TBudgetAllocator<U>&) noexcept {}
  T* allocate(std::size_t N) { return static_cast<T*>(BudgetAlloc(N * sizeof(T))); }
  void deallocate(T* P, std::size_t N) noexcept { BudgetFree(P, N * sizeof(T)); }
  template <class U>
  bool operator==(const TBudgetAllocator<U>&) const noexcept {
    return true;
  }
};
template <class T>
using TBudgetVector = std::vector<T, TBudgetAllocator<T>>;

// A charge of a size that is known only as a whole (a container whose type is shared with code
// outside the budget): Set replaces what it held, and it releases it when destroyed.
class TBudgetCharge {
public:
  TBudgetCharge() = default;
  explicit TBudgetCharge(std::size_t Bytes) { Set(Bytes); }
  TBudgetCharge(const TBudgetCharge&) = delete;
  TBudgetCharge& operator=(const TBudgetCharge&) = delete;
  ~TBudgetCharge() { ReleaseBudget(FBytes); }
  void Set(std::size_t Bytes) {
    ReleaseBudget(FBytes);
    FBytes = 0;
    ChargeBudget(Bytes);
    FBytes = Bytes;
  }

private:
  std::size_t FBytes = 0;
};

namespace QDMemoryManagerDetail {
extern TBigBlockMemMgr* GServing;
extern int GLiveBlocks;  // blocks held by all managers together
void FreeOwned(void* P);
}  // namespace QDMemoryManagerDetail

inline TBigBlockMemMgr* ServingMemMgr() { return QDMemoryManagerDetail::GServing; }

inline void* ArenaAlloc(std::size_t Size) {
  if (TBigBlockMemMgr* M = QDMemoryManagerDetail::GServing) return M->Allocate(Size);
  return ::operator new(Size);
}

inline void ArenaFree(void* P) {
  if (P == nullptr) return;
  if (QDMemoryManagerDetail::GLiveBlocks == 0) {
    ::operator delete(P);
    return;
  }
  QDMemoryManagerDetail::FreeOwned(P);
}

// Class-level allocation through the arena: derive from it (or copy the two operators).
struct TArenaAllocated {
  static void* operator new(std::size_t Size) { return ArenaAlloc(Size); }
  static void operator delete(void* P) { ArenaFree(P); }
};

template <class T>
struct TArenaAllocator {
  using value_type = T;
  TArenaAllocator() noexcept = default;
  template <class U>
  TArenaAllocator(const TArenaAllocator<U>&) noexcept {}
  T* allocate(std::size_t N) { return static_cast<T*>(ArenaAlloc(N * sizeof(T))); }
  void deallocate(T* P, std::size_t) noexcept { ArenaFree(P); }
  template <class U>
  bool operator==(const TArenaAllocator<U>&) const noexcept {
    return true;
  }
};

// Activate() now, Deactivate() at the end of the scope (also when an exception leaves it).
class TMemMgrActivation {
public:
  explicit TMemMgrActivation(TBigBlockMemMgr* Manager) : FManager(Manager) {
    if (FManager != nullptr) FManager->Activate();
  }
  ~TMemMgrActivation() {
    if (FManager != nullptr) FManager->Deactivate();
  }
  TMemMgrActivation(const TMemMgrActivation&) = delete;
  TMemMgrActivation& operator=(const TMemMgrActivation&) = delete;

private:
  TBigBlockMemMgr* FManager;
};
