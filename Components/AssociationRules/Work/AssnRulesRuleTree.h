// The rule tree: the miner's rules grouped by the prefixes of their antecedents, and the per-level
// index of the large item sets through which the tree and the rule generation find a set by its
// items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AssnRulesItemSets.h"
#include "Classes.h"
#include "QD_MemoryManager.h"

class TAssociationRules;
class TAssnRulesStageProgress;

// The large item sets of each level as one array of items with a hash table over it, for the
// many lookups of rule generation and of the rule tree (a probe or two instead of a binary
// search through the item set objects). Of equal sets it finds the first, as the search does.
// Usable while Positions describe the sets; otherwise Find falls back to FindItemSet.
class TAssnRulesLevelIndex {
public:
  explicit TAssnRulesLevelIndex(const TAssociationRules& AMiner);

  // The large set with the items Items[0..K-1], or none.
  TItemSet* Find(const int* Items, int K) const {
    if (!FValid) return FindInMiner(Items, K);
    const int I = IndexOf(Items, K);
    return I < 0 ? nullptr : Sets->Items(I);
  }
  // Whether IndexOf may be used: Positions describe the sets.
  bool Valid() const { return FValid; }
  // Index in the large sets of the set Find gives, or -1; only while Valid.
  int IndexOf(const int* Items, int K) const {
    if (K <= 0 || K > static_cast<int>(Levels.size())) return -1;
    const TLevel& V = Levels[K - 1];
    if (V.Count == 0) return -1;
    const std::size_t Mask = V.Slots.size() - 1;
    for (std::size_t H = Hash(Items, K) & Mask;; H = (H + 1) & Mask) {
      const int I = V.Slots[H];
      if (I < 0) return -1;
      if (CompareItems(V.Keys.data() + static_cast<std::ptrdiff_t>(I) * K, Items, K) == 0) return V.First + I;
    }
  }

private:
  struct TLevel {
    int First = 0, Count = 0;
    TBudgetVector<int> Keys;   // the sets' items, Count x (level + 1)
    TBudgetVector<int> Slots;  // open addressing by Hash: index into the level, -1 when empty
  };
  static std::size_t Hash(const int* Items, int K) {
    std::uint64_t H = 0x9E3779B97F4A7C15ull;
    for (int J = 0; J < K; ++J) H = (H ^ static_cast<std::uint32_t>(Items[J])) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(H ^ (H >> 31));
  }
  TItemSet* FindInMiner(const int* Items, int K) const;

  const TAssociationRules& Miner;
  const TItemSets* Sets;
  bool FValid = false;
  std::vector<TLevel> Levels;
};

// ---------------------------------------------------------------------------------------------
// A node of the rule tree: an antecedent prefix, the rules whose antecedent is exactly that
// prefix, and children for the articles that can come next.
class TRuleNode : public TPersistent, public TBudgetAllocated {
public:
  explicit TRuleNode(TAssociationRules* AOwner) : Owner(AOwner) {}
  ~TRuleNode() override;
  TRuleNode(const TRuleNode&) = delete;
  TRuleNode& operator=(const TRuleNode&) = delete;

  TAssociationRules* Owner;
  int Level = -1;               // -1 for the root
  int Item = -1;                // last article of the prefix; -1 for the root
  TItemSet* ItemSet = nullptr;  // the large set equal to the prefix; none for the root

  TRule* Rules(int Index) const;  // msgIndexError naming "Rules"
  int RuleCount() const { return static_cast<int>(FRules.size()); }
  TRuleNode* SubNodes(int Index) const;  // msgIndexError naming "SubNodes"
  int SubNodeCount() const { return static_cast<int>(FSubNodes.size()); }
  TRule* AddRule(TRule* Rule);
  void DeleteRule(int Index);
  TRuleNode* AddSubNode();
  virtual void Clear();
  // Percent of transactions containing the prefix (not for the root).
  double Support() const;
  std::string ClassName() const override { return "TRuleNode"; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  friend class TRuleTree;
  // ChildOf: scratch, -1 for every article on entry and on a completed return. Settled counts the
  // rules that have found their node, for Stage; false when the stage was stopped (the tree is
  // then only fit to be cleared).
  bool Expand(const TAssnRulesLevelIndex* Index, std::vector<int>& ChildOf, TAssnRulesStageProgress* Stage,
              std::int64_t& Settled);
  TBudgetVector<TRuleNode*> FSubNodes;
  TBudgetVector<TRule*> FRules;
};

class TRuleTree : public TPersistent {
public:
  explicit TRuleTree(TAssociationRules* AOwner);
  ~TRuleTree() override;
  TRuleTree(const TRuleTree&) = delete;
  TRuleTree& operator=(const TRuleTree&) = delete;

  TAssociationRules* Owner() const { return FOwner; }
  TRuleNode* Root() const { return FRoot; }
  // Rebuilds the tree from a rule list, reporting to Stage when given; false when it stopped the
  // build, which leaves the tree empty.
  bool Build(const TRules* Rules, TAssnRulesStageProgress* Stage = nullptr);
  // Number of nodes below the root.
  int NodeCount() const;
  std::string ClassName() const override { return "TRuleTree"; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  TAssociationRules* FOwner;
  TRuleNode* FRoot;
};
