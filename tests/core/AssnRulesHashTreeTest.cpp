// The candidate hash tree: chains, splits, the deepest level and counting each contained
// candidate once per transaction.
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesHashTree.h"
#include "AssociationRules.h"

namespace {

// Candidates owned by the test (the tree never owns them).
struct Candidates {
  // Each set lives in its own heap object, so a pointer handed to the tree stays valid while this
  // vector grows. Sets keeps the order of the Add calls, which the tests rely on when they look up
  // a candidate by index. Declare a Candidates before its tree, so that it is destroyed after it.
  std::vector<std::unique_ptr<TItemSet>> Sets;
  TItemSet* Add(std::initializer_list<int> Items) { return Add(std::vector<int>(Items)); }
  TItemSet* Add(const std::vector<int>& Items) {
    auto S = std::make_unique<TItemSet>();
    for (int X : Items) S->Include(X);
    Sets.push_back(std::move(S));
    return Sets.back().get();
  }
};

std::unique_ptr<TIndexSet> MakeSet(const std::vector<int>& Items) {
  auto S = std::make_unique<TIndexSet>();
  for (int X : Items) S->Include(X);
  return S;
}

// Counts T through every position as the miner's driver does; returns the AND of the results.
bool CountAll(THashTree& Tree, const TIndexSet& T, int K) {
  bool D = true;
  // The call stands to the left of && so that it runs for every position; with D first, one false
  // result would skip the remaining positions and lose their counts. An empty T makes no call and
  // returns true.
  for (int J = 0; J < T.Count(); ++J) D = Tree.CountTransaction(T, J, K) && D;
  return D;
}

// Follows the Next links instead of reading the stored ChainLength, so a test can check one
// against the other.
int ChainLength(const TLeafNode* Head) {
  int N = 0;
  for (; Head != nullptr; Head = Head->Next) ++N;
  return N;
}

}  // namespace

TEST(HashTree, FifteenCandidatesKeepAChainTheSixteenthSplitsIt) {
  Candidates C;
  THashTree Tree;
  // All fifteen begin with 0 and so share slot 0 of the root; only the middle item tells them
  // apart.
  for (int X = 1; X <= 15; ++X) Tree.Insert(C.Add({0, X, 300}));
  ASSERT_EQ(Tree.Root()->SlotKind(0), TSlotKind::skChain);
  EXPECT_EQ(Tree.Root()->Chain(0)->ChainLength, 15);
  EXPECT_EQ(ChainLength(Tree.Root()->Chain(0)), 15);
  // The head is the newest leaf.
  EXPECT_EQ(Tree.Root()->Chain(0)->Candidate, C.Sets.back().get());

  Tree.Insert(C.Add({0, 16, 300}));
  ASSERT_EQ(Tree.Root()->SlotKind(0), TSlotKind::skInterior);
  const TInteriorNode* M = Tree.Root()->Child(0);
  EXPECT_EQ(M->Level, 1);
  int Total = 0;
  // Summing over all 256 slots shows that the split neither dropped a candidate nor filed one
  // twice.
  for (int S = 0; S < 256; ++S) Total += M->SlotCandidateCount(S);
  EXPECT_EQ(Total, 16);
  // The level-1 node divides by the second item, so the values 1 to 16 land in sixteen different
  // slots with one leaf each.
  for (int X = 1; X <= 16; ++X) {
    ASSERT_EQ(M->SlotKind(X), TSlotKind::skChain) << X;
    EXPECT_EQ(M->Chain(X)->ChainLength, 1);
    EXPECT_EQ(M->Chain(X)->Candidate->Items(1), X);
  }
}

TEST(HashTree, DeepestLevelSlotsAreExactTables) {
  // For 2-sets the level-1 node is the deepest: its slots hold exact tables.
  Candidates C;
  THashTree Tree;
  for (int X = 1; X <= 16; ++X) Tree.Insert(C.Add({0, X}));
  ASSERT_EQ(Tree.Root()->SlotKind(0), TSlotKind::skInterior);
  const TInteriorNode* M = Tree.Root()->Child(0);
  for (int X = 1; X <= 16; ++X) {
    ASSERT_EQ(M->SlotKind(X), TSlotKind::skExact) << X;
    EXPECT_EQ(M->SlotCandidateCount(X), 1);
    EXPECT_EQ(M->Exact(X)->Candidate(0)->Items(1), X);
  }
  // Deferred counts reach the candidates when flushed.
  const int Items[] = {0, 3, 9};
  // {0, 3, 9} contains the candidates {0, 3} and {0, 9}, at indexes 2 and 8, so the result is
  // false: something was found.
  EXPECT_FALSE(Tree.CountItems(Items, 3, 2));
  EXPECT_EQ(C.Sets[2]->SupportCount, 0);
  Tree.FlushCounts();
  EXPECT_EQ(C.Sets[2]->SupportCount, 1);
  EXPECT_EQ(C.Sets[8]->SupportCount, 1);
  EXPECT_EQ(C.Sets[0]->SupportCount, 0);
  // A second flush must add nothing, so flushing also has to use up the pending counts.
  Tree.FlushCounts();
  EXPECT_EQ(C.Sets[2]->SupportCount, 1);
}

TEST(HashTree, DeepestLevelHoldsAndCountsMoreThanFifteenCandidates) {
  // 2-sets whose items agree modulo 256 position by position: root slot 0, then slot 1 of the
  // level-1 node, which cannot be split for 2-sets.
  Candidates C;
  THashTree Tree;
  std::vector<TItemSet*> All;
  for (int A = 0; A < 6; ++A)
    for (int B = A; B < 6; ++B) All.push_back(C.Add({A * 256, B * 256 + 1}));
  // Insert in a scrambled order: the exact table keeps its own order.
  std::vector<TItemSet*> Order = All;
  // The fixed seed makes the order repeatable; the expectations below hold for any order.
  std::mt19937 Rng(7);
  std::shuffle(Order.begin(), Order.end(), Rng);
  for (TItemSet* S : Order) Tree.Insert(S);
  ASSERT_EQ(Tree.Root()->SlotKind(0), TSlotKind::skInterior);
  const TInteriorNode* M = Tree.Root()->Child(0);
  ASSERT_EQ(M->SlotKind(1), TSlotKind::skExact);
  // B starts at A, which keeps the second item above the first and gives 6 + 5 + 4 + 3 + 2 + 1 =
  // 21 pairs.
  EXPECT_EQ(M->SlotCandidateCount(1), 21);

  // Seven pairs are contained: 0 with 1, 257, 513 and 1025, and 256 with 257, 513 and 1025. 1280
  // finds no partner because 1281 is absent.
  auto T = MakeSet({0, 1, 256, 257, 513, 1025, 1280});
  EXPECT_FALSE(CountAll(Tree, *T, 2));
  for (TItemSet* S : All) {
    const bool Contained = T->ContainsSet(S);
    EXPECT_EQ(S->SupportCount, Contained ? 1 : 0) << S->Items(0) << "," << S->Items(1);
  }
}

TEST(HashTree, CandidatesUnderTwoSplitLevelsAreCountedOnce) {
  Candidates C;
  THashTree Tree;
  TItemSet* C125 = nullptr;
  TItemSet* C129 = nullptr;
  // Sixteen triples share both 1 and 2, so splitting slot 1 of the root puts them all into slot 2
  // of the new node, which has to split as well.
  for (int X = 3; X <= 18; ++X) {
    TItemSet* S = C.Add({1, 2, X});
    if (X == 5) C125 = S;
    if (X == 9) C129 = S;
    Tree.Insert(S);
  }
  ASSERT_EQ(Tree.Root()->SlotKind(1), TSlotKind::skInterior);
  const TInteriorNode* L1 = Tree.Root()->Child(1);
  ASSERT_EQ(L1->SlotKind(2), TSlotKind::skInterior);
  EXPECT_EQ(L1->Child(2)->Level, 2);

  auto T = MakeSet({1, 2, 5, 9});
  EXPECT_FALSE(CountAll(Tree, *T, 3));
  EXPECT_EQ(C125->SupportCount, 1);
  EXPECT_EQ(C129->SupportCount, 1);
  // The other fourteen candidates lie under the same two nodes, so any count here would mean one
  // was taken without its last item matching.
  int Others = 0;
  for (auto& S : C.Sets)
    if (S.get() != C125 && S.get() != C129) Others += S->SupportCount;
  EXPECT_EQ(Others, 0);
}

TEST(HashTree, ItemsSharingASlotCountACandidateOnce) {
  // 3 and 259 fall into the same slot of the root.
  Candidates C;
  THashTree Tree;
  TItemSet* S = C.Add({3, 7});
  Tree.Insert(S);
  ASSERT_EQ(Tree.Root()->SlotKind(3), TSlotKind::skChain);
  // 259 = 256 + 3, so positions 0 and 2 both lead to the chain holding {3, 7}.
  auto T = MakeSet({3, 7, 259});
  EXPECT_FALSE(CountAll(Tree, *T, 2));
  EXPECT_EQ(S->SupportCount, 1);

  // The same with the slot split into an interior node.
  Candidates D;
  THashTree Split;
  TItemSet* Target = D.Add({3, 7});
  Split.Insert(Target);
  // Sixteen more pairs beginning with 3 bring the slot to 17 candidates, past the 15 a chain
  // keeps.
  for (int X = 8; X < 24; ++X) Split.Insert(D.Add({3, X}));
  ASSERT_EQ(Split.Root()->SlotKind(3), TSlotKind::skInterior);
  // 263 shares slot 7 with 7, so (3, 7), (3, 263) and (259, 263) all lead to the target's slot,
  // yet it may count only once.
  auto T2 = MakeSet({3, 7, 259, 263});
  EXPECT_FALSE(CountAll(Split, *T2, 2));
  EXPECT_EQ(Target->SupportCount, 1);
}

TEST(HashTree, TransactionSmallerThanTheCandidatesCountsNothing) {
  Candidates C;
  THashTree Tree;
  TItemSet* S = C.Add({1, 2, 3});
  Tree.Insert(S);
  auto T = MakeSet({1, 2});
  for (int J = 0; J < T->Count(); ++J) EXPECT_TRUE(Tree.CountTransaction(*T, J, 3));
  EXPECT_EQ(S->SupportCount, 0);
}

TEST(HashTree, ClearEmptiesRootAndReleasesEveryBlock) {
  Candidates C;
  THashTree Tree;
  // Each A from 0 to 59 has at least 60 partners, so all sixty root slots in use outgrow a chain
  // and the tree needs many nodes.
  for (int A = 0; A < 60; ++A)
    for (int B = A + 1; B < 120; ++B) Tree.Insert(C.Add({A, B}));
  EXPECT_GT(Tree.MemoryManager()->BlockCount(), 0);
  Tree.Clear();
  for (int S = 0; S < 256; ++S) EXPECT_EQ(Tree.Root()->SlotKind(S), TSlotKind::skEmpty);
  EXPECT_EQ(Tree.Root()->Level, 0);
  EXPECT_EQ(Tree.MemoryManager()->BlockCount(), 0);
  // The tree is usable again.
  TItemSet* S = C.Add({1, 2});
  Tree.Insert(S);
  auto T = MakeSet({1, 2});
  EXPECT_FALSE(CountAll(Tree, *T, 2));
  EXPECT_EQ(S->SupportCount, 1);
}

TEST(HashTree, CountsMatchBruteForceOnRandomCandidates) {
  for (int Seed = 1; Seed <= 12; ++Seed) {
    std::mt19937 Rng(static_cast<unsigned>(Seed));
    const int K = 2 + Seed % 3;
    // Multiples of 32 (plus 0 or 1): eight values share every slot that is used.
    auto Item = [&Rng, Seed] {
      // As 8 * 32 = 256, the 120 multiples reach just eight slots, 15 values in each; the optional
      // 1 of even seeds opens eight more.
      return static_cast<int>(Rng() % 120) * 32 + (Seed % 2 == 0 ? static_cast<int>(Rng() % 2) : 0);
    };
    std::set<std::vector<int>> Unique;
    while (Unique.size() < 3000) {
      std::set<int> S;
      while (static_cast<int>(S.size()) < K) S.insert(Item());
      Unique.insert(std::vector<int>(S.begin(), S.end()));
    }
    Candidates C;
    THashTree Tree;
    for (const auto& V : Unique) Tree.Insert(C.Add(V));
    std::vector<int> Expected(C.Sets.size(), 0);
    for (int TI = 0; TI < 300; ++TI) {
      std::set<int> Items;
      // M may be 0, which also covers the empty transaction: nothing is contained and CountAll
      // returns true.
      const int M = static_cast<int>(Rng() % 30);
      for (int I = 0; I < M; ++I) Items.insert(Item());
      auto T = MakeSet(std::vector<int>(Items.begin(), Items.end()));
      bool Any = false;
      for (std::size_t I = 0; I < C.Sets.size(); ++I)
        if (T->ContainsSet(C.Sets[I].get())) {
          ++Expected[I];
          Any = true;
        }
      EXPECT_EQ(CountAll(Tree, *T, K), !Any) << "seed " << Seed << " transaction " << TI;
    }
    for (std::size_t I = 0; I < C.Sets.size(); ++I)
      ASSERT_EQ(C.Sets[I]->SupportCount, Expected[I]) << "seed " << Seed << " candidate " << I;
  }
}

TEST(HashTree, FastCountingMatchesBruteForce) {
  // The miner's path: plain item arrays and counts deferred until FlushCounts; some seeds insert
  // every pair of the pool, so that the deepest-level tables grow long.
  for (int Seed = 1; Seed <= 9; ++Seed) {
    std::mt19937 Rng(static_cast<unsigned>(100 + Seed));
    const int K = 2 + Seed % 3;
    // True for seeds 3 and 9; seed 6 draws random pairs instead.
    const bool Pairs = K == 2 && Seed % 2 == 1;
    std::vector<int> Pool;
    for (int I = 0; I < 40; ++I)
      Pool.push_back(static_cast<int>(Rng() % 12) * 256 + static_cast<int>(Rng() % 6));
    // std::unique removes only neighbouring duplicates, so the sort comes first; it also makes
    // every {Pool[I], Pool[J]} below ascending.
    std::sort(Pool.begin(), Pool.end());
    Pool.erase(std::unique(Pool.begin(), Pool.end()), Pool.end());
    std::set<std::vector<int>> Unique;
    if (Pairs) {
      for (std::size_t I = 0; I < Pool.size(); ++I)
        for (std::size_t J = I + 1; J < Pool.size(); ++J) Unique.insert({Pool[I], Pool[J]});
    } else {
      // The limit on draws ends the loop when the pool cannot supply 600 sets: 34 distinct items,
      // for example, form only 561 pairs.
      for (int Draw = 0; Draw < 2000 && Unique.size() < 600; ++Draw) {
        std::set<int> S;
        while (static_cast<int>(S.size()) < K) S.insert(Pool[Rng() % Pool.size()]);
        Unique.insert(std::vector<int>(S.begin(), S.end()));
      }
    }
    Candidates C;
    THashTree Tree;
    for (const auto& V : Unique) Tree.Insert(C.Add(V));
    std::vector<int> Expected(C.Sets.size(), 0);
    for (int TI = 0; TI < 400; ++TI) {
      std::set<int> Items;
      const int M = static_cast<int>(Rng() % 25);
      for (int I = 0; I < M; ++I) Items.insert(Pool[Rng() % Pool.size()]);
      // Copying from a std::set yields ascending items without repeats.
      const std::vector<int> T(Items.begin(), Items.end());
      auto Set = MakeSet(T);
      bool Any = false;
      for (std::size_t I = 0; I < C.Sets.size(); ++I)
        if (Set->ContainsSet(C.Sets[I].get())) {
          ++Expected[I];
          Any = true;
        }
      EXPECT_EQ(Tree.CountItems(T.data(), static_cast<int>(T.size()), K), !Any)
          << "seed " << Seed << " transaction " << TI;
    }
    // One flush after all 400 transactions must deliver the accumulated totals; the comparison
    // below depends on it.
    Tree.FlushCounts();
    for (std::size_t I = 0; I < C.Sets.size(); ++I)
      ASSERT_EQ(C.Sets[I]->SupportCount, Expected[I]) << "seed " << Seed << " candidate " << I;
  }
}

TEST(ItemSet, AssignFromPlainIndexSetKeepsCountAndPruned) {
  TItemSet S;
  S.Include(4);
  S.SupportCount = 7;
  S.Pruned = true;
  auto Plain = MakeSet({1, 2});
  // A plain index set carries neither a support count nor a pruned mark, so only the items are
  // replaced: {4} becomes {1, 2}.
  S.Assign(Plain.get());
  EXPECT_EQ(S.Count(), 2);
  EXPECT_EQ(S.Items(1), 2);
  EXPECT_EQ(S.SupportCount, 7);
  EXPECT_TRUE(S.Pruned);

  TItemSet Other;
  Other.Include(9);
  Other.SupportCount = 3;
  // From another TItemSet the count and the mark are copied too, so 7 becomes 3 and Pruned is
  // reset.
  S.Assign(&Other);
  EXPECT_EQ(S.Count(), 1);
  EXPECT_EQ(S.SupportCount, 3);
  EXPECT_FALSE(S.Pruned);
}
