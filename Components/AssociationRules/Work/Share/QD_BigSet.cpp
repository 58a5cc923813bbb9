/*
 * Implements a set of integers held in an arena array and a list that owns such sets, and
 * registers the error texts for localization. Both containers separate count from capacity and
 * over-allocate when they grow, so repeated additions seldom reallocate. SubSets joins the two: it
 * walks all choices of K members with one working set and adds a copy of each complete choice to a
 * new list.
 */
#include "QD_BigSet.h"

#include <algorithm>

std::string msgBitsIndexError = "Индекс бита вне диапозона";
std::string msgSubSetPowerIsZerro =
    "Попытка извлечение всех подмножеств с мощностью меньше 0 или больше мощьности самого множества";
std::string msgStringIsNotSet = "Строка не является представлением множества";
std::string msgOutOfRangeError = "Значение индекса %d массива %s выходит за допустимые пределы [%d, %d]";

void LocalizeQD_BigSet(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "QD_BigSet",
                    {{"msgBitsIndexError", &msgBitsIndexError, false},
                     {"msgSubSetPowerIsZerro", &msgSubSetPowerIsZerro, false},
                     {"msgStringIsNotSet", &msgStringIsNotSet, false},
                     {"msgOutOfRangeError", &msgOutOfRangeError, false}});
}

void InitializeQD_BigSet() {
  static bool Done = false;
  // Registers the table once, however often this is called.
  if (Done) return;
  Done = true;
  RegisterTextTable(&LocalizeQD_BigSet);
}

namespace {
// Runs during static initialization; the message strings above are defined earlier in the same
// unit and so already exist.
const bool GInitialized = (InitializeQD_BigSet(), true);

// The spare room is 4 for N = 8, 16 for N = 9 and 25 for N = 100.
int GrowDelta(int N) { return N > 64 ? N / 4 : (N > 8 ? 16 : 4); }
}  // namespace

// ---- TIndexSet ----

TIndexSet::~TIndexSet() { ArenaFree(FItems); }

void TIndexSet::IndexError(int Index) const {
  Assert(false, Format("TIndexSet.Items: index %d outside [0, %d]",
                       {static_cast<long long>(Index), static_cast<long long>(FCount - 1)})
                    .c_str());
  std::abort();  // not reached
}

void TIndexSet::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TIndexSet*>(Source);
  if (S == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  // Matching the source's capacity guarantees room for its items, and may also shrink this set's
  // array.
  SetCapacity(S->FCapacity);
  if (S->FCount > 0) std::memcpy(FItems, S->FItems, static_cast<std::size_t>(S->FCount) * sizeof(int));
  FCount = S->FCount;
}

void TIndexSet::IncludeSet(const TIndexSet* Other) {
  if (Other == this) return;
  for (int I = 0; I < Other->FCount; ++I) Include(Other->FItems[I]);
}

void TIndexSet::ExcludeSet(const TIndexSet* Other) {
  // The loop below would walk an array that shrinks under it, so a set excluded from itself is
  // emptied at once.
  if (Other == this) {
    SetCount(0);
    return;
  }
  for (int I = 0; I < Other->FCount; ++I) Exclude(Other->FItems[I]);
}

// Compares position by position, so the same members in another order would count as different.
bool TIndexSet::Equals(const TIndexSet* Other) const {
  if (FCount != Other->FCount) return false;
  return FCount == 0 ||
         std::memcmp(FItems, Other->FItems, static_cast<std::size_t>(FCount) * sizeof(int)) == 0;
}

bool TIndexSet::SamePrefix(const TIndexSet* Other, int N) const {
  // A set shorter than N never matches, even if all its items agree.
  if (FCount < N || Other->FCount < N) return false;
  for (int I = 0; I < N; ++I)
    if (FItems[I] != Other->FItems[I]) return false;
  return true;
}

namespace {
void Choose(const TIndexSet& Source, TIndexSet& W, TIndexSets& Result, int K, int Start, int Depth) {
  // Leaves enough later members to complete the choice. For items 10, 20, 30 and K = 2, the first
  // level stops at 20 and the second at 30, giving {10, 20}, {10, 30} and {20, 30}.
  const int Last = Source.Count() - K + Depth;
  for (int B = Start + 1; B <= Last; ++B) {
    const int Member = Source.Data()[B];
    W.Include(Member);
    if (Depth + 1 == K)
      Result.Add()->Assign(&W);
    else
      Choose(Source, W, Result, K, B, Depth + 1);
    // Undoes the Include, so W again holds just the members chosen by the outer levels.
    W.Exclude(Member);
  }
}
}  // namespace

std::unique_ptr<TIndexSets> TIndexSet::SubSets(int K) const {
  if (K < 0 || K > FCount) throw EBigSetError(msgSubSetPowerIsZerro);
  auto Result = std::make_unique<TIndexSets>();
  // K = 0 yields an empty list, not a list holding the empty set.
  if (K == 0) return Result;
  if (K == FCount) {
    Result->Add()->Assign(this);
    return Result;
  }
  TIndexSet W;
  Choose(*this, W, *Result, K, -1, 0);
  return Result;
}

void TIndexSet::SetCapacity(int N) {
  Assert(N >= 0, "TIndexSet.SetCapacity: negative capacity");
  if (N == FCapacity) return;
  int* NewItems = nullptr;
  if (N > 0) {
    NewItems = static_cast<int*>(ArenaAlloc(static_cast<std::size_t>(N) * sizeof(int)));
    // Copies whole slots up to the smaller capacity; new slots beyond them are zeroed.
    const int Kept = std::min(N, FCapacity);
    if (Kept > 0) std::memcpy(NewItems, FItems, static_cast<std::size_t>(Kept) * sizeof(int));
    std::memset(NewItems + Kept, 0, static_cast<std::size_t>(N - Kept) * sizeof(int));
  }
  if (FCapacity != 0) ArenaFree(FItems);
  FItems = NewItems;
  FCapacity = N;
  // Shrinking below the count drops the items at the end.
  if (N < FCount) FCount = N;
}

void TIndexSet::Grow(int N) { SetCapacity(N + GrowDelta(N)); }

// ---- TIndexSets ----

TIndexSets::~TIndexSets() {
  // Deletes the sets first; SetCapacity(0) then frees the pointer array.
  Clear();
  SetCapacity(0);
}

void TIndexSets::IndexError(int Index) const {
  Assert(false, Format("TIndexSets.Items: index %d outside [0, %d]",
                       {static_cast<long long>(Index), static_cast<long long>(FCount - 1)})
                    .c_str());
  std::abort();
}

void TIndexSets::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TIndexSets*>(Source);
  if (S == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  Clear();
  // Each set is copied, so the two lists share no sets.
  for (int I = 0; I < S->FCount; ++I) Add()->Assign(S->FSets[I]);
}

TIndexSet* TIndexSets::Add() {
  const int C = FCount;
  SetCount(C + 1);
  FSets[C] = nullptr;
  // If the allocation throws, the slot stays null, which a later delete accepts.
  FSets[C] = new TIndexSet();
  return FSets[C];
}

void TIndexSets::Clear() { SetCount(0); }

void TIndexSets::SetItems(int Index, TIndexSet* Set) {
  // As unsigned, a negative index becomes a huge value, so one comparison checks both bounds.
  if (static_cast<unsigned>(Index) >= static_cast<unsigned>(FCount)) IndexError(Index);
  // Storing the same pointer again must not delete the set. Otherwise the list takes ownership of
  // Set and destroys the former one.
  if (FSets[Index] == Set) return;
  delete FSets[Index];
  FSets[Index] = Set;
}

void TIndexSets::SetCount(int N) {
  Assert(N >= 0, "TIndexSets.SetCount: negative count");
  if (N == FCount) return;
  if (N < FCount) {
    for (int I = N; I < FCount; ++I) {
      delete FSets[I];
      FSets[I] = nullptr;
    }
    FCount = N;
    return;
  }
  // Growing to 9 allocates 25 slots. The added entries are null until a set is stored there.
  if (N > FCapacity) SetCapacity(N + GrowDelta(N));
  for (int I = FCount; I < N; ++I) FSets[I] = nullptr;
  FCount = N;
}

void TIndexSets::SetCapacity(int N) {
  Assert(N >= 0, "TIndexSets.SetCapacity: negative capacity");
  // Deletes the surplus sets while their pointers are still reachable. This call only shrinks, so
  // it never comes back into SetCapacity.
  if (N < FCount) SetCount(N);
  if (N == FCapacity) return;
  TIndexSet** NewSets = nullptr;
  if (N > 0) {
    NewSets = new TIndexSet*[static_cast<std::size_t>(N)]();
    const int Kept = std::min(N, FCapacity);
    // Only pointers move, so the addresses of the sets stay valid.
    if (Kept > 0) std::copy(FSets, FSets + Kept, NewSets);
  }
  delete[] FSets;
  FSets = NewSets;
  FCapacity = N;
}
