// TIndexSet: a set of non-negative integer indexes kept as a strictly increasing array of 32-bit
// integers; TIndexSets: an owning list of them. Transactions and item sets are index sets.
//
// Index sets and their element storage are allocated through the arena (QD_MemoryManager.h): from
// the serving TBigBlockMemMgr while one is active, from the ordinary heap otherwise. Capacity
// changes always take a new chunk and release the old one, never resize in place.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "Classes.h"
#include "QD_LangFile.h"
#include "QD_MemoryManager.h"
#include "QD_Utils.h"
#include "SysUtils.h"

// The unit's error.
class EBigSetError : public Exception {
public:
  using Exception::Exception;
};

// The unit's named texts (section "QD_BigSet"), in their order of registration.
extern std::string msgBitsIndexError;
extern std::string msgSubSetPowerIsZerro;
extern std::string msgStringIsNotSet;
extern std::string msgOutOfRangeError;

// The unit's table routine.
void LocalizeQD_BigSet(TLanguageSource* Source, const std::string& Section, const std::string& Prefix);
// Registers the unit's table routine (idempotent; runs when the unit is initialised).
void InitializeQD_BigSet();

class TIndexSets;

class TIndexSet : public TPersistent, public TArenaAllocated {
public:
  using TArenaAllocated::operator new;
  using TArenaAllocated::operator delete;

  TIndexSet() = default;
  ~TIndexSet() override;
  TIndexSet(const TIndexSet&) = delete;
  TIndexSet& operator=(const TIndexSet&) = delete;

  std::string ClassName() const override { return "TIndexSet"; }

  // This set becomes a copy of Source (an index set): same capacity, count and members.
  void Assign(const TPersistent* Source) override;

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  // The member at rank Index; an index outside 0 .. Count - 1 fails a consistency check.
  int Items(int Index) const {
    if (static_cast<unsigned>(Index) >= static_cast<unsigned>(FCount)) IndexError(Index);
    return FItems[Index];
  }
  // The members without range checks, for hot loops: Data()[0] .. Data()[Count() - 1].
  const int* Data() const { return FItems; }
  const int* begin() const { return FItems; }
  const int* end() const { return FItems + FCount; }

  void Include(int Value) {
    int Position;
    if (Search(Value, Position)) return;
    SetCount(FCount + 1);
    int* P = FItems + Position;
    if (FCount - 1 > Position)
      std::memmove(P + 1, P, static_cast<std::size_t>(FCount - 1 - Position) * sizeof(int));
    *P = Value;
  }
  void Exclude(int Value) {
    int Position;
    if (!Search(Value, Position)) return;
    int* P = FItems + Position;
    if (FCount - 1 > Position)
      std::memmove(P, P + 1, static_cast<std::size_t>(FCount - 1 - Position) * sizeof(int));
    SetCount(FCount - 1);
  }
  void SetIncluded(int Value, bool Flag) {
    if (Flag)
      Include(Value);
    else
      Exclude(Value);
  }
  bool Contains(int Value) const {
    int Position;
    return FindSortedInterpolated(FItems, FCount, Value, 0.001, Position);
  }

  // Union into this set / difference from it, member by member in increasing order.
  void IncludeSet(const TIndexSet* Other);
  void ExcludeSet(const TIndexSet* Other);
  // Every member of Other is a member of this set (one merge walk).
  bool ContainsSet(const TIndexSet* Other) const {
    const int N = Other->FCount;
    if (N > FCount) return false;
    const int* A = FItems;
    const int* AEnd = FItems + FCount;
    const int* B = Other->FItems;
    const int* BEnd = B + N;
    for (; B != BEnd; ++B, ++A) {
      while (A != AEnd && *A < *B) ++A;
      if (A == AEnd || *A != *B) return false;
    }
    return true;
  }
  bool Equals(const TIndexSet* Other) const;
  // Both sets have at least N members and their N smallest members are equal rank by rank.
  bool SamePrefix(const TIndexSet* Other, int N) const;
  // A new list, owned by the caller, of every K-member subset in lexicographic order. Raises
  // EBigSetError with msgSubSetPowerIsZerro when K < 0 or K > Count.
  std::unique_ptr<TIndexSets> SubSets(int K) const;

  // Shrinks the capacity to the count (an empty set releases its storage).
  void Pack() { SetCapacity(FCount); }
  // A new zero-filled block of N integers keeping the members that fit; the old block is released.
  void SetCapacity(int N);
  // Count := N, growing first when N passes the capacity. New members are not initialised.
  void SetCount(int N) {
    if (N > FCapacity) Grow(N);
    FCount = N;
  }
  // Makes room for N members: capacity N + N div 4 above 64, N + 16 above 8, N + 4 up to 8.
  virtual void Grow(int N);

protected:
  // Search used by Include and Exclude: linear below 5 members, interpolated from 5 on.
  bool Search(int Value, int& Position) const {
    if (FCount < 5) return FindSortedLinear(FItems, FCount, Value, Position);
    return FindSortedInterpolated(FItems, FCount, Value, 0.001, Position);
  }
  [[noreturn]] void IndexError(int Index) const;

  int* FItems = nullptr;
  int FCount = 0;
  int FCapacity = 0;
};

// An owning list of index sets: removing a set from the list destroys it.
class TIndexSets : public TPersistent {
public:
  TIndexSets() = default;
  ~TIndexSets() override;
  TIndexSets(const TIndexSets&) = delete;
  TIndexSets& operator=(const TIndexSets&) = delete;

  std::string ClassName() const override { return "TIndexSets"; }

  // This list becomes a list of copies of Source's sets.
  void Assign(const TPersistent* Source) override;
  // Appends a new empty set and returns it.
  virtual TIndexSet* Add();
  // Destroys all sets; the storage stays allocated.
  virtual void Clear();

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  // The set at Index; an index outside 0 .. Count - 1 fails a consistency check.
  TIndexSet* Items(int Index) const {
    if (static_cast<unsigned>(Index) >= static_cast<unsigned>(FCount)) IndexError(Index);
    return FSets[Index];
  }
  // Stores Set at Index; the set it replaces is destroyed (the list owns its sets).
  void SetItems(int Index, TIndexSet* Set);

protected:
  void SetCount(int N);
  void SetCapacity(int N);
  [[noreturn]] void IndexError(int Index) const;

  TIndexSet** FSets = nullptr;
  int FCapacity = 0;
  int FCount = 0;
};
