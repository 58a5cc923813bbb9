/*
 * Finds large item sets by their items through one hash table per level, and arranges rules in a
 * prefix tree of their antecedents. Build puts every rule at the root, and Expand then moves each
 * one down an article at a time until its antecedent is used up. The index only supplies each
 * node's matching item set. Nodes own their child nodes, but merely point to rules and item sets.
 */
#include "AssnRulesRuleTree.h"

#include <algorithm>
#include <memory>

#include "AssnRulesStageProgress.h"
#include "AssociationRules.h"

// ---------------------------------------------------------------------------------------------
// TAssnRulesLevelIndex

TAssnRulesLevelIndex::TAssnRulesLevelIndex(const TAssociationRules& AMiner)
    : Miner(AMiner), Sets(AMiner.LargeItemSets()) {
  FValid = AMiner.PositionsMatchSets();
  if (!FValid) return;
  const int N = Sets->Count();
  const int LevelCount = AMiner.PositionCount();
  Levels.resize(LevelCount);
  for (int K = 0; K < LevelCount; ++K) {
    TLevel& V = Levels[K];
    const int Size = K + 1;  // of the level's sets
    V.First = AMiner.Positions(K);
    // A level ends where the next begins; the last one runs to the end of the sets.
    const int End = K + 1 < LevelCount ? AMiner.Positions(K + 1) : N;
    V.Count = End - V.First;
    V.Keys.reserve(static_cast<std::size_t>(V.Count) * Size);
    for (int I = V.First; I < End; ++I) {
      const int* D = Sets->Items(I)->Data();
      V.Keys.insert(V.Keys.end(), D, D + Size);
    }
    // A power of two lets a mask replace the modulo, and at least twice as many slots as sets
    // keeps empty ones, on which a failing lookup ends. For 5 sets the size goes 4, 8, 16.
    std::size_t SlotCount = 4;
    while (SlotCount < static_cast<std::size_t>(V.Count) * 2) SlotCount *= 2;
    V.Slots.assign(SlotCount, -1);
    for (int I = 0; I < V.Count; ++I) {
      const int* Key = V.Keys.data() + static_cast<std::ptrdiff_t>(I) * Size;
      // Linear probing in list order puts the first of several equal sets earliest on their shared
      // probe path, so a lookup meets that one first.
      std::size_t H = Hash(Key, Size) & (SlotCount - 1);
      while (V.Slots[H] >= 0) H = (H + 1) & (SlotCount - 1);
      V.Slots[H] = I;
    }
  }
}

TItemSet* TAssnRulesLevelIndex::FindInMiner(const int* Items, int K) const {
  return Miner.FindItemSet(Items, K);
}

// ---------------------------------------------------------------------------------------------
// TRuleNode

TRuleNode::~TRuleNode() { Clear(); }

TRule* TRuleNode::Rules(int Index) const {
  if (Index < 0 || Index >= RuleCount()) AssnRulesIndexError(Index, RuleCount() - 1, "Rules");
  return FRules[Index];
}

TRuleNode* TRuleNode::SubNodes(int Index) const {
  if (Index < 0 || Index >= SubNodeCount()) AssnRulesIndexError(Index, SubNodeCount() - 1, "SubNodes");
  return FSubNodes[Index];
}

TRule* TRuleNode::AddRule(TRule* Rule) {
  FRules.push_back(Rule);
  return Rule;
}

void TRuleNode::DeleteRule(int Index) {
  if (Index < 0 || Index >= RuleCount()) AssnRulesIndexError(Index, RuleCount() - 1, "Rules");
  FRules.erase(FRules.begin() + Index);
}

TRuleNode* TRuleNode::AddSubNode() {
  auto* N = new TRuleNode(Owner);
  FSubNodes.push_back(N);
  return N;
}

// Deletes the whole subtree, since each child's destructor clears its own children; the rules
// themselves are not deleted.
void TRuleNode::Clear() {
  FRules.clear();
  for (TRuleNode* N : FSubNodes) delete N;
  FSubNodes.clear();
}

double TRuleNode::Support() const {
  Assert(ItemSet != nullptr && Owner != nullptr, "TRuleNode.Support: a node below the root");
  return PercentRatio(ItemSet->SupportCount, Owner->TranCount());
}

// Copies the nodes deeply, while the copy refers to the same rules, item sets and owner. A node
// assigned to itself must return before Clear, which would destroy the source.
void TRuleNode::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRuleNode*>(Dest);
  if (D == nullptr) {
    TPersistent::AssignTo(Dest);
    return;
  }
  if (D == this) return;
  D->Clear();
  D->Owner = Owner;
  D->Level = Level;
  D->Item = Item;
  D->ItemSet = ItemSet;
  D->FRules = FRules;
  for (const TRuleNode* N : FSubNodes) {
    auto* C = new TRuleNode(Owner);
    D->FSubNodes.push_back(C);
    N->AssignTo(C);
  }
}

// Splits this node's rules by the article at position P of their antecedents, in two passes: the
// first collects and counts the articles, the second moves the rules. Take the prefix {2} with P =
// 1 and the antecedents {2}, {2,5}, {2,3}, {2,5,7}: Next becomes 5, 3 with counts 2, 1; the
// children are made in the order 3, 5; and {2} stays here. The child for 5 then keeps {2,5} and
// passes {2,5,7} on.
bool TRuleNode::Expand(const TAssnRulesLevelIndex* Index, std::vector<int>& ChildOf,
                       TAssnRulesStageProgress* Stage, std::int64_t& Settled) {
  const int P = Level + 1;
  // The articles that follow the prefix, ascending without duplicates, and their rule counts.
  std::vector<int> Next, Counts;
  // The passes over the rules poll the stop as well: at the root they take every rule.
  auto Poll = [&] { return Stage == nullptr || Stage->Step(Settled); };
  for (const TRule* R : FRules) {
    if (!Poll()) return false;
    if (R->Antecedent->Count() <= P) continue;
    const int X = R->Antecedent->Data()[P];
    if (static_cast<std::size_t>(X) >= ChildOf.size()) ChildOf.resize(X + 1, -1);
    // During this pass ChildOf maps an article to its place in Next; once the children exist it
    // maps to the index in FSubNodes instead.
    int& C = ChildOf[X];
    if (C < 0) {
      C = static_cast<int>(Next.size());
      Next.push_back(X);
      Counts.push_back(0);
    }
    ++Counts[C];
  }
  // No antecedent goes on, so all rules stay and the node is a leaf. ChildOf was not touched and
  // needs no reset.
  if (Next.empty()) {
    Settled += RuleCount();
    return Poll();
  }
  // Sorts indexes rather than Next itself, so that Counts still lines up with it.
  std::vector<int> Order(Next.size());
  for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<int>(I);
  std::sort(Order.begin(), Order.end(), [&](int A, int B) { return Next[A] < Next[B]; });
  for (int O : Order) {
    TRuleNode* N = AddSubNode();
    N->Item = Next[O];
    N->Level = P;
    N->FRules.reserve(Counts[O]);
    ChildOf[N->Item] = SubNodeCount() - 1;
  }
  TBudgetVector<TRule*> Stay;
  for (TRule* R : FRules) {
    if (!Poll()) return false;
    if (R->Antecedent->Count() > P)
      FSubNodes[ChildOf[R->Antecedent->Data()[P]]]->FRules.push_back(R);
    else
      Stay.push_back(R);
  }
  FRules.swap(Stay);
  // FRules now holds only the rules that end here, so each rule is counted once over the whole
  // recursion.
  Settled += RuleCount();
  // The children use the same scratch array, so it must be back to -1 before they expand.
  // Resetting only the articles in Next avoids a sweep over the whole array at each node.
  for (int X : Next) ChildOf[X] = -1;
  for (TRuleNode* N : FSubNodes) {
    // Each child was created for at least one rule, so front() exists, and the first P + 1 items
    // of its antecedent are the child's prefix.
    const TItemSet* A = N->FRules.front()->Antecedent;
    N->ItemSet = Index != nullptr ? Index->Find(A->Data(), P + 1) : nullptr;
  }
  for (TRuleNode* N : FSubNodes)
    if (!N->Expand(Index, ChildOf, Stage, Settled)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TRuleTree

TRuleTree::TRuleTree(TAssociationRules* AOwner) : FOwner(AOwner), FRoot(new TRuleNode(AOwner)) {}

TRuleTree::~TRuleTree() { delete FRoot; }

bool TRuleTree::Build(const TRules* Rules, TAssnRulesStageProgress* Stage) {
  FRoot->Clear();
  FRoot->FRules.reserve(Rules->Count());
  for (int I = 0; I < Rules->Count(); ++I) FRoot->AddRule(Rules->Rules(I));
  std::unique_ptr<TAssnRulesLevelIndex> Index;
  // Without an owner there is no index, and the nodes keep a null ItemSet.
  if (FOwner != nullptr) Index = std::make_unique<TAssnRulesLevelIndex>(*FOwner);
  std::vector<int> ChildOf;
  std::int64_t Settled = 0;
  if (FRoot->Expand(Index.get(), ChildOf, Stage, Settled)) return true;
  FRoot->Clear();
  return false;
}

int TRuleTree::NodeCount() const {
  int N = 0;
  // Each node adds its children when it is popped, which leaves the root itself uncounted.
  std::vector<const TRuleNode*> Stack{FRoot};
  while (!Stack.empty()) {
    const TRuleNode* Node = Stack.back();
    Stack.pop_back();
    N += Node->SubNodeCount();
    for (const TRuleNode* C : Node->FSubNodes) Stack.push_back(C);
  }
  return N;
}

void TRuleTree::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRuleTree*>(Dest);
  if (D == nullptr) {
    TPersistent::AssignTo(Dest);
    return;
  }
  D->FRoot->Assign(FRoot);
}
