/*
 * Keeps an array of item pointers on the ordinary heap, while the items and the sort index live in
 * the blocks of the list's own manager. Methods therefore resize the array first, with the manager
 * inactive, and activate it afterwards to create, copy, delete or sort items. Sorting leaves the
 * items in place and fills an index of positions, which SetCount drops whenever the count changes.
 */
#include "QD_PersistentList.h"

#include <algorithm>
#include <cstring>

#include "QD_Utils.h"

namespace {
// Add on an empty list asks for 1 and gets capacity 1 + 4 = 5; the sixth item then gives 6 + 4 =
// 10, and the eleventh 11 + 16 = 27.
int GrowDelta(int N) { return N > 64 ? N / 4 : (N > 8 ? 16 : 4); }
}  // namespace

TPersistentList::TPersistentList() : FMemoryManager(std::make_unique<TBigBlockMemMgr>()) {}

TPersistentList::~TPersistentList() {
  // Clear, without its check on the manager: a list destroyed inside an activated stretch still
  // releases everything (the manager's destruction then stops it serving).
  FMemoryManager->FreeAll();
  // The array comes from new[], not from the manager's blocks, so FreeAll does not cover it.
  delete[] FItems;
}

void TPersistentList::Error(const std::string& Msg, int Data) {
  throw EPersistentListErr(Format(Msg, {static_cast<long long>(Data)}));
}

void TPersistentList::SortedError() const {
  Assert(false, "TPersistentList.SortedItems: the list is not sorted");
  // Keeps the [[noreturn]] promise should Assert return.
  std::abort();
}

void TPersistentList::Grow(int N) { SetCapacity(N + GrowDelta(N)); }

void TPersistentList::DropSortIndex() {
  ArenaFree(FSortIndex);
  FSortIndex = nullptr;
  FSortCount = 0;
}

void TPersistentList::Clear() {
  FCount = 0;
  FSortIndex = nullptr;  // its memory goes with the blocks
  FSortCount = 0;
  FSorted = false;
  FMemoryManager->FreeAll();
  // Needs the count already at 0, since SetCapacity refuses a capacity below it.
  SetCapacity(0);
}

TPersistent* TPersistentList::Add() {
  // Must precede the activation: growing the array asserts that the manager is inactive. The new
  // position holds null until CreateItem has returned.
  SetCount(FCount + 1);
  TMemMgrActivation Active(FMemoryManager.get());
  TPersistent* Item = CreateItem();
  FItems[FCount - 1] = Item;
  return Item;
}

TPersistent* TPersistentList::AddCopy(const TPersistent* Source) {
  TPersistent* Item = Add();
  // Add's own activation ended on its return, so the copy needs another for what Assign allocates.
  TMemMgrActivation Active(FMemoryManager.get());
  Item->Assign(Source);
  return Item;
}

void TPersistentList::Delete(int Index) {
  TPersistent* Item = FItems[Index];
  // Lowered first, so that FCount - Index is the number of later items: with 5 items and Index 1,
  // 4 - 1 = 3 pointers move.
  --FCount;
  SetSorted(false);
  if (Index < FCount)
    std::memmove(FItems + Index, FItems + Index + 1,
                 static_cast<std::size_t>(FCount - Index) * sizeof(TPersistent*));
  FItems[FCount] = nullptr;
  TMemMgrActivation Active(FMemoryManager.get());
  delete Item;
}

void TPersistentList::Pack() {
  // Runs backwards because Delete shifts the later positions down, and those have been examined
  // already.
  for (int I = FCount - 1; I >= 0; --I)
    if (FItems[I] == nullptr) Delete(I);
  SetCapacity(FCount);
}

void TPersistentList::SetCapacity(int N) {
  if (N == FCapacity) return;
  Assert(!FMemoryManager->Active(), "TPersistentList.SetCapacity: the memory manager is active");
  Assert(N >= FCount, "TPersistentList.SetCapacity: capacity below the count");
  TPersistent** NewItems = nullptr;
  if (N > 0) {
    // Allocated before the old array is released, so a failed allocation leaves the list as it
    // was. The parentheses set the slots beyond the count to null.
    NewItems = new TPersistent*[static_cast<std::size_t>(N)]();
    if (FCount > 0) std::copy(FItems, FItems + FCount, NewItems);
  }
  delete[] FItems;
  FItems = NewItems;
  FCapacity = N;
}

void TPersistentList::SetCount(int N) {
  Assert(N >= 0, "TPersistentList.SetCount: negative count");
  if (N > FCapacity) Grow(N);
  if (N == FCount) return;
  if (N > FCount) {
    std::fill(FItems + FCount, FItems + N, nullptr);
  } else {
    // Each Delete lowers FCount itself; going from the end, nothing has to be moved.
    for (int I = FCount - 1; I >= N; --I) Delete(I);
  }
  {
    TMemMgrActivation Active(FMemoryManager.get());
    DropSortIndex();
  }
  FSorted = false;
  FCount = N;
}

// Items with values 5, 9, 7 and a Compare returning the difference of the first and second give
// the index 1, 2, 0, so SortedItems(0) is FItems[1], the 9. Compare receives null for a position
// without item.
void TPersistentList::Sort(const TPersistentListCompare& Compare) {
  if (FItems == nullptr || FCount == 0) return;
  {
    TMemMgrActivation Active(FMemoryManager.get());
    DropSortIndex();
    const int N = FCount;
    int* Index = static_cast<int*>(ArenaAlloc(static_cast<std::size_t>(N) * sizeof(int)));
    for (int I = 0; I < N; ++I) Index[I] = I;
    FSortIndex = Index;
    FSortCount = N;
    int* Scratch = static_cast<int*>(ArenaAlloc(static_cast<std::size_t>(N) * sizeof(int)));
    TPersistent** Items = FItems;
    try {
      MergeSortIndex(Index, Scratch, N, [&](int L, int R) { return Compare(Items[L], Items[R]) > 0; });
    } catch (...) {
      ArenaFree(Scratch);
      // FSortIndex already points to the half-sorted index, so it is freed here before the
      // exception goes on.
      DropSortIndex();
      FSorted = false;
      throw;
    }
    ArenaFree(Scratch);
  }
  Assert(FSortIndex != nullptr, "TPersistentList.Sort: no sort index");
  FSorted = true;
}

void TPersistentList::SetSorted(bool Value) {
  Assert(!Value, "TPersistentList.SetSorted: a list is sorted only by Sort");
  if (FSorted == Value) return;
  FSorted = Value;
  TMemMgrActivation Active(FMemoryManager.get());
  DropSortIndex();
}

void TPersistentList::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TPersistentList*>(Source);
  if (S == nullptr) {
    AssignError(Source);
  }
  if (S == this) return;
  Clear();
  // Recreates the same positions, including empty ones, before the manager is activated for the
  // copies.
  SetCount(S->FCount);
  TMemMgrActivation Active(FMemoryManager.get());
  for (int I = 0; I < S->FCount; ++I) {
    if (S->FItems[I] == nullptr) continue;  // a position without item stays without item
    TPersistent* Item = CreateItem();
    FItems[I] = Item;
    Item->Assign(S->FItems[I]);
  }
  if (S->FSortCount > 0) {
    FSortIndex = static_cast<int*>(ArenaAlloc(static_cast<std::size_t>(S->FSortCount) * sizeof(int)));
    // The index holds positions, not pointers, so it fits the copies unchanged.
    std::memcpy(FSortIndex, S->FSortIndex, static_cast<std::size_t>(S->FSortCount) * sizeof(int));
    FSortCount = S->FSortCount;
  }
  FSorted = S->FSorted;
}
