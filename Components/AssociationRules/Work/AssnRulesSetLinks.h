// The large item sets linked by their indexes in LargeItemSets: each set's faces (the set without
// one of its articles) and each set by its prefix and last article. Rule generation finds both
// sides of a split from those of the split it grew from: the antecedent is a face of the grown
// split's antecedent, the consequent that consequent and one article more. Every link is the set
// the level index finds by the items (the first of equal sets), so the results are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "AssnRulesItemSets.h"
#include "AssnRulesRuleTree.h"
#include "QD_MemoryManager.h"

class TAssociationRules;

class TAssnRulesSetLinks {
public:
  static constexpr int None = -1;
  // A face and its support count, which rule generation needs together.
  struct TFace {
    int Set;
    int SupportCount;
  };

  // Of the miner's large sets, whose Positions describe them (Index is valid).
  TAssnRulesSetLinks(const TAssociationRules& Miner, const TAssnRulesLevelIndex& Index);

  TItemSet* Object(int Set) const { return FObjects[static_cast<std::size_t>(Set)]; }
  int SupportCount(int Set) const { return FSupport[static_cast<std::size_t>(Set)]; }
  // The faces of Set, a set of Size >= 2 articles: Size of them, the one at J the set without
  // the article at J, or None when that is not a large set.
  const TFace* Faces(int Set, int Size) const {
    const TLevel& V = FLevels[static_cast<std::size_t>(Size - 1)];
    return V.Faces.data() + static_cast<std::ptrdiff_t>(Set - V.First) * Size;
  }
  // The set of Prefix's articles and then Item (greater than all of them), or None; with Prefix
  // None the single article Item. In levels in lexicographic order a set's one-larger sets with
  // it as prefix lie together, ordered by their last article.
  int Child(int Prefix, int Item) const {
    if (Prefix == None)
      return Item >= 0 && static_cast<std::size_t>(Item) < FSingleOf.size()
                 ? FSingleOf[static_cast<std::size_t>(Item)]
                 : None;
    if (!FOrdered) return ChildByItems(Prefix, Item);
    const TRange R = FChildren[static_cast<std::size_t>(Prefix)];
    if (R.Begin == R.End) return None;
    // A lower bound without branches on the items: the blocks are short, the branches random.
    const int* At = FLast.data() + R.Begin;
    for (int Count = R.End - R.Begin; Count > 1;) {
      const int Half = Count / 2;
      At = At[Half] <= Item ? At + Half : At;
      Count -= Half;
    }
    return *At == Item ? static_cast<int>(At - FLast.data()) : None;
  }
  // Child(Prefix, Item) for Items in ascending order: in ordered levels the children of Prefix
  // are walked once instead of searched for each.
  class TChildWalk {
  public:
    TChildWalk(const TAssnRulesSetLinks& Links, int Prefix) : FLinks(Links), FPrefix(Prefix) {
      if (!Links.FOrdered || Prefix == None) return;
      const TRange R = Links.FChildren[static_cast<std::size_t>(Prefix)];
      FAt = Links.FLast.data() + R.Begin;
      FEnd = Links.FLast.data() + R.End;
    }
    int Next(int Item) {
      if (FAt == nullptr) return FLinks.Child(FPrefix, Item);
      // The first child whose last article is not below Item: the children passed stay behind.
      for (auto Count = FEnd - FAt; Count > 0;) {
        const auto Half = Count / 2;
        if (FAt[Half] < Item) {
          FAt += Half + 1;
          Count -= Half + 1;
        } else {
          Count = Half;
        }
      }
      return FAt != FEnd && *FAt == Item ? static_cast<int>(FAt - FLinks.FLast.data()) : None;
    }

  private:
    const TAssnRulesSetLinks& FLinks;
    int FPrefix;
    const int* FAt = nullptr;  // walking: the children not passed yet, to FEnd
    const int* FEnd = nullptr;
  };

  // The set with the items Items[0..K-1], or None: through the level index.
  int Find(const int* Items, int K) const { return Index.IndexOf(Items, K); }

private:
  struct TLevel {
    int First = 0;
    TBudgetVector<TFace> Faces;  // Count x size
  };
  struct TRange {
    int Begin = 0, End = 0;
  };
  int ChildByItems(int Prefix, int Item) const;

  const TAssnRulesLevelIndex& Index;
  TBudgetVector<TItemSet*> FObjects;
  TBudgetVector<int> FSupport;
  std::vector<TLevel> FLevels;
  TBudgetVector<int> FLast;         // each set's last article
  bool FOrdered = true;             // every level in strictly ascending lexicographic order
  TBudgetVector<int> FSingleOf;     // by article: its single set (the first of equal ones), or None
  TBudgetVector<TRange> FChildren;  // while ordered: each set's one-larger sets with it as prefix
  mutable std::vector<int> FScratch;
};
