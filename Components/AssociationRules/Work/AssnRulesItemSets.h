// The miner's item sets (index sets of articles with a support count) and the rules made from the
// large ones, with the small helpers of items, counts and percents that the miner's units share.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "QD_BigSet.h"
#include "QD_MemoryManager.h"
#include "QD_PersistentList.h"

class TAssociationRules;

// Raises msgIndexError for Index outside 0..High of the list or array Name.
[[noreturn]] void AssnRulesIndexError(int Index, int High, const char* Name);

// Lexicographic comparison of two item arrays of the same length.
inline int CompareItems(const int* A, const int* B, int K) {
  for (int I = 0; I < K; ++I)
    if (A[I] != B[I]) return A[I] < B[I] ? -1 : 1;
  return 0;
}

// A percent of two counts, formed in extended precision and stored as a double.
inline double PercentRatio(int Part, int Whole) {
  return static_cast<double>(static_cast<long double>(Part) / static_cast<long double>(Whole) * 100.0L);
}

// Count x Percent / 100 in extended precision, to the nearest integer, halves to even.
inline int SupportCountOf(int Count, double Percent) {
  const long double V = static_cast<long double>(Count) * static_cast<long double>(Percent) / 100.0L;
  return static_cast<int>(std::nearbyintl(V));
}

// ---------------------------------------------------------------------------------------------
// An index set of article indexes with a support count.
class TItemSet : public TIndexSet {
public:
  int SupportCount = 0;  // transactions that contain the set
  bool Pruned = false;   // has a one-item-smaller subset that is not large
  // Its index in the miner's LargeItemSets, set when rules are made of them (-1 before): a rule
  // kept under a limit names its sets by it when handed over. Not copied by Assign.
  int ListIndex = -1;

  // From another item set: items, SupportCount and Pruned; from a plain index set: items only.
  void Assign(const TPersistent* Source) override;
  std::string ClassName() const override { return "TItemSet"; }
  // Makes the set exactly Items[0..K-1] (strictly increasing) with capacity K.
  void SetItems(const int* Items, int K);
};

// The owning list of item sets; every allocation for its items is made in its memory manager.
class TItemSets : public TPersistentList {
public:
  TItemSet* Add() { return static_cast<TItemSet*>(TPersistentList::Add()); }
  TItemSet* AddCopy(const TItemSet* Source) {
    return static_cast<TItemSet*>(TPersistentList::AddCopy(Source));
  }
  TItemSet* Items(int Index) const { return static_cast<TItemSet*>(TPersistentList::Items(Index)); }
  // The base list's Pack, then Pack of every item set, with the list's manager active.
  void Pack();
  std::string ClassName() const override { return "TItemSets"; }

protected:
  TPersistent* CreateItem() override;
};

// ---------------------------------------------------------------------------------------------
// One rule Antecedent => Consequent made from the large set ItemSet. Rules grow with the data, so
// they draw on the memory budget.
class TRule : public TPersistent, public TBudgetAllocated {
public:
  TAssociationRules* Owner = nullptr;
  TItemSet* ItemSet = nullptr;  // not owned: objects of the miner's LargeItemSets
  TItemSet* Antecedent = nullptr;
  TItemSet* Consequent = nullptr;
  double Confidence = 0;  // percent
  double Support = 0;     // percent

  std::string AntecedentText() const;
  std::string ConsequentText() const;
  std::string ClassName() const override { return "TRule"; }

protected:
  void AssignTo(TPersistent* Dest) const override;
};

// A rule as rule generation hands it to a writer: its sets by their indexes in the miner's
// LargeItemSets with their support counts, and the large set's articles with those of the
// consequent marked, so that the writer forms its line without reading a set object.
struct TMadeRule {
  int ItemSet = -1, Antecedent = -1, Consequent = -1;
  int Count = 0, AntecedentCount = 0, ConsequentCount = 0;
  const int* Items = nullptr;  // the large set's articles, ItemCount (at most 64) of them
  int ItemCount = 0;
  std::uint64_t ConsequentMask = 0;    // bit J: Items[J] is in the consequent
  double Support = 0, Confidence = 0;  // percent
};

// An event that hands over one rule.
using TRuleEvent = std::function<void(const TMadeRule& Rule)>;

// The rule list; owns its rules.
class TRules : public TPersistent {
public:
  TRules() = default;
  ~TRules() override;
  TRules(const TRules&) = delete;
  TRules& operator=(const TRules&) = delete;

  virtual TRule* Add();
  virtual void Clear();
  // With range check: msgIndexError naming "Rules".
  TRule* Rules(int Index) const;
  TRule* operator[](int Index) const { return Rules(Index); }
  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  void SetCount(int NewCount);
  void SetCapacity(int NewCapacity);
  std::string ClassName() const override { return "TRules"; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  TBudgetVector<TRule*> FItems;  // FCapacity entries, the first FCount in use
  int FCount = 0;
  int FCapacity = 0;
  // The rules are made in place in blocks from the budget, growing to MaxBlockRules each, since
  // lists of millions of rules are common; the place of a removed rule comes back when the list
  // is cleared.
  struct TBlock {
    void* Memory;
    int Size, Used;
  };
  static constexpr int FirstBlockRules = 16, MaxBlockRules = 4096;
  std::vector<TBlock> FBlocks;
  TRule* MakeRule();
  void FreeBlocks();
};
