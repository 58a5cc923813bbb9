/*
 * Checks an ordered set of ints, a list of such sets and the moves of their storage between the
 * heap and a block memory manager. Sets are filled through Include, and their members, count and
 * capacity are compared with values written out; a seeded run compares them with std::set instead.
 * The last two tests put a manager in force for a scope. There the manager is declared before the
 * set, so the set is destroyed while the manager it may have storage from still exists.
 */
#include <random>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QD_BigSet.h"

namespace {

// The members are copied in the order the set walks them, so a comparison with a written list
// checks the increasing order and not just the contents.
std::vector<int> Members(const TIndexSet& S) { return std::vector<int>(S.begin(), S.end()); }

void Fill(TIndexSet& S, std::initializer_list<int> Values) {
  for (int V : Values) S.Include(V);
}

std::vector<std::vector<int>> AllMembers(const TIndexSets& L) {
  std::vector<std::vector<int>> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(Members(*L.Items(I)));
  return R;
}

}  // namespace

TEST(IndexSet, CapacityGrowsAlongTheSequence) {
  TIndexSet S;
  EXPECT_EQ(S.Capacity(), 0);
  EXPECT_EQ(S.Data(), nullptr);
  // Growth happens when a full set gets one more member, so a step is seen at the old capacity
  // plus one: the 6th member takes 5 to 10, the 11th takes 10 to 27.
  std::vector<std::pair<int, int>> Steps;  // (count at which the capacity changed, new capacity)
  int Last = 0;
  for (int V = 0; V < 100; ++V) {
    S.Include(V);
    if (S.Capacity() != Last) {
      Last = S.Capacity();
      Steps.emplace_back(S.Count(), Last);
    }
  }
  EXPECT_EQ(Steps, (std::vector<std::pair<int, int>>{
                       {1, 5}, {6, 10}, {11, 27}, {28, 44}, {45, 61}, {62, 78}, {79, 98}, {99, 123}}));
}

TEST(IndexSet, IncludeKeepsMembersIncreasingAndUnique) {
  TIndexSet S;
  Fill(S, {5, 1, 3});
  EXPECT_EQ(Members(S), (std::vector<int>{1, 3, 5}));
  S.Include(3);
  EXPECT_EQ(S.Count(), 3);
  S.Exclude(4);
  EXPECT_EQ(Members(S), (std::vector<int>{1, 3, 5}));
  // Below the smallest and above the largest, for a small and for a larger set.
  S.Include(0);
  S.Include(9);
  EXPECT_EQ(Members(S), (std::vector<int>{0, 1, 3, 5, 9}));
  Fill(S, {20, 30, 40});
  S.Include(100);
  EXPECT_EQ(S.Items(S.Count() - 1), 100);
  S.Exclude(0);
  EXPECT_EQ(S.Items(0), 1);
  S.SetIncluded(2, true);
  S.SetIncluded(100, false);
  EXPECT_EQ(Members(S), (std::vector<int>{1, 2, 3, 5, 9, 20, 30, 40}));
  EXPECT_TRUE(S.Contains(9));
  EXPECT_FALSE(S.Contains(10));
  EXPECT_FALSE(TIndexSet().Contains(0));
}

TEST(IndexSet, ItemsOutsideTheRangeFailTheConsistencyCheck) {
  TIndexSet S;
  Fill(S, {4, 8});
  EXPECT_EQ(S.Items(1), 8);
  // The limit is the count, not the capacity: two members already have storage for five, and index
  // 2 is refused all the same.
  EXPECT_THROW(S.Items(2), EAssertionFailed);
  EXPECT_THROW(S.Items(-1), EAssertionFailed);
  EXPECT_THROW(TIndexSet().Items(0), EAssertionFailed);
  TIndexSets L;
  L.Add();
  EXPECT_THROW(L.Items(1), EAssertionFailed);
  EXPECT_THROW(L.Items(-1), EAssertionFailed);
}

TEST(IndexSet, SetOperations) {
  TIndexSet A, B, Empty;
  Fill(A, {1, 2, 3, 5, 8, 13});
  Fill(B, {2, 5, 13});
  EXPECT_TRUE(A.ContainsSet(&B));
  EXPECT_FALSE(B.ContainsSet(&A));
  EXPECT_TRUE(A.ContainsSet(&Empty));
  EXPECT_TRUE(Empty.ContainsSet(&Empty));
  EXPECT_TRUE(Empty.Equals(&Empty));
  EXPECT_TRUE(Empty.SamePrefix(&Empty, 0));
  EXPECT_FALSE(Empty.SamePrefix(&Empty, 1));
  B.Include(4);  // 4 lies between members of A
  EXPECT_FALSE(A.ContainsSet(&B));
  B.Exclude(4);
  B.Include(14);  // beyond A's end
  EXPECT_FALSE(A.ContainsSet(&B));

  TIndexSet C, D;
  Fill(C, {1, 2, 3});
  Fill(D, {1, 2, 4, 7});
  EXPECT_TRUE(C.SamePrefix(&D, 2));
  EXPECT_FALSE(C.SamePrefix(&D, 3));
  EXPECT_FALSE(C.SamePrefix(&D, 4));  // C has only 3 members
  EXPECT_FALSE(C.Equals(&D));
  D.Exclude(7);
  D.Exclude(4);
  D.Include(3);
  EXPECT_TRUE(C.Equals(&D));

  TIndexSet U;
  Fill(U, {1, 9});
  U.IncludeSet(&C);
  EXPECT_EQ(Members(U), (std::vector<int>{1, 2, 3, 9}));
  U.ExcludeSet(&D);
  EXPECT_EQ(Members(U), (std::vector<int>{9}));
  // The argument is the set itself here, so its members must not be lost or doubled while they are
  // being read.
  U.IncludeSet(&U);
  EXPECT_EQ(Members(U), (std::vector<int>{9}));
  U.ExcludeSet(&U);
  EXPECT_EQ(U.Count(), 0);
}

TEST(IndexSet, SubSetsInLexicographicOrder) {
  TIndexSet S;
  Fill(S, {1, 2, 3, 4});
  auto Two = S.SubSets(2);
  EXPECT_EQ(AllMembers(*Two),
            (std::vector<std::vector<int>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  auto Three = S.SubSets(3);
  EXPECT_EQ(AllMembers(*Three), (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}));
  auto One = S.SubSets(1);
  EXPECT_EQ(AllMembers(*One), (std::vector<std::vector<int>>{{1}, {2}, {3}, {4}}));
  // Size 0 gives an empty list, not a list holding the empty set.
  EXPECT_EQ(S.SubSets(0)->Count(), 0);
  auto All = S.SubSets(4);
  ASSERT_EQ(All->Count(), 1);
  EXPECT_EQ(Members(*All->Items(0)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(All->Items(0)->Capacity(), S.Capacity());
  // Each copy has the capacity the work set had.
  EXPECT_EQ(Two->Items(0)->Capacity(), 5);
  EXPECT_EQ(TIndexSet().SubSets(0)->Count(), 0);
}

TEST(IndexSet, SubSetsOutsideZeroToCountRaiseTheNamedText) {
  TIndexSet S;
  Fill(S, {1, 2, 3});
  // These are the first values outside 0 to 3 on both sides.
  for (int K : {-1, 4}) {
    try {
      S.SubSets(K);
      ADD_FAILURE() << "no error for " << K;
    } catch (const EBigSetError& E) {
      EXPECT_EQ(
          E.Message(),
          "Попытка извлечение всех подмножеств с мощностью меньше 0 или больше мощьности самого множества");
    }
  }
  EXPECT_EQ(Members(S), (std::vector<int>{1, 2, 3}));
  // The message is read at the moment of use.
  const std::string Saved = msgSubSetPowerIsZerro;
  msgSubSetPowerIsZerro = "replaced";
  try {
    S.SubSets(5);
    ADD_FAILURE();
  } catch (const EBigSetError& E) {
    EXPECT_EQ(E.Message(), "replaced");
  }
  // The text is a global that the checks above compare with, so it is put back for whatever runs
  // later in the same process.
  msgSubSetPowerIsZerro = Saved;
}

TEST(IndexSet, PackAssignAndCapacity) {
  TIndexSet S;
  S.Include(1);
  S.Exclude(1);
  // Exclude leaves the storage alone; Pack is what cuts it to the count, and for an empty set that
  // means no storage.
  EXPECT_EQ(S.Capacity(), 5);
  S.Pack();
  EXPECT_EQ(S.Capacity(), 0);
  EXPECT_EQ(S.Data(), nullptr);

  TIndexSet Source;
  Source.SetCapacity(10);
  Fill(Source, {7, 3, 5});
  TIndexSet Copy;
  Fill(Copy, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Copy.Assign(&Source);
  // Twelve members had brought Copy to capacity 27; Assign takes over the 10 of Source, even
  // though three members need less.
  EXPECT_EQ(Copy.Capacity(), 10);
  EXPECT_EQ(Copy.Count(), 3);
  EXPECT_EQ(Members(Copy), (std::vector<int>{3, 5, 7}));
  Copy.Include(4);
  EXPECT_EQ(Source.Count(), 3);

  // Shrinking below the count cuts the members; growing keeps them and zero-fills the rest.
  TIndexSet T;
  Fill(T, {1, 2, 3, 4});
  T.SetCapacity(2);
  EXPECT_EQ(Members(T), (std::vector<int>{1, 2}));
  T.SetCapacity(6);
  // SetCount raises the count without asking for values, so the zeros after 2 break the increasing
  // order; keeping it is up to the caller.
  T.SetCount(4);
  EXPECT_EQ(Members(T), (std::vector<int>{1, 2, 0, 0}));
  T.Pack();
  EXPECT_EQ(T.Capacity(), 4);

  struct Other : TPersistent {};
  Other O;
  EXPECT_THROW(Copy.Assign(&O), EConvertError);
}

TEST(IndexSets, AddClearAssignAndIndependence) {
  TIndexSets L;
  EXPECT_EQ(L.Capacity(), 0);
  TIndexSet* First = L.Add();
  EXPECT_EQ(L.Count(), 1);
  EXPECT_EQ(L.Capacity(), 5);
  EXPECT_EQ(First->Count(), 0);
  Fill(*First, {1, 2});
  Fill(*L.Add(), {3});
  Fill(*L.Add(), {4, 5, 6});

  TIndexSets Copy;
  Copy.Add();
  Copy.Assign(&L);
  ASSERT_EQ(Copy.Count(), 3);
  EXPECT_EQ(AllMembers(Copy), (std::vector<std::vector<int>>{{1, 2}, {3}, {4, 5, 6}}));
  // The sets are copied and not shared, so the changes to Copy below leave L as it was.
  for (int I = 0; I < 3; ++I) EXPECT_NE(Copy.Items(I), L.Items(I));
  Copy.Items(0)->Include(9);
  Copy.Items(2)->Exclude(5);
  EXPECT_EQ(AllMembers(L), (std::vector<std::vector<int>>{{1, 2}, {3}, {4, 5, 6}}));

  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  // Clear keeps the room for five entries, and the sixth Add after it makes it ten.
  EXPECT_EQ(L.Capacity(), 5);
  for (int I = 0; I < 6; ++I) L.Add();
  EXPECT_EQ(L.Capacity(), 10);

  auto* Replacement = new TIndexSet();
  Replacement->Include(42);
  Copy.SetItems(1, Replacement);
  EXPECT_EQ(Members(*Copy.Items(1)), (std::vector<int>{42}));
}

TEST(IndexSet, AgreesWithStdSetOnSeededOperations) {
  std::mt19937 Rng(77);
  for (int Round = 0; Round < 60; ++Round) {
    TIndexSet S;
    std::set<int> Ref;
    // 16 values give many duplicates and hits, 100000 few, so both a crowded and a sparse set come
    // up; 400 lies between.
    const unsigned Range = Round % 3 == 0 ? 16u : (Round % 3 == 1 ? 400u : 100000u);
    for (int Step = 0; Step < 600; ++Step) {
      const int V = static_cast<int>(Rng() % Range);
      switch (Rng() % 4) {
        case 0:
        case 1:
          S.Include(V);
          Ref.insert(V);
          break;
        case 2:
          S.Exclude(V);
          Ref.erase(V);
          break;
        default: ASSERT_EQ(S.Contains(V), Ref.count(V) == 1) << V;
      }
      ASSERT_EQ(S.Count(), static_cast<int>(Ref.size()));
      ASSERT_LE(S.Count(), S.Capacity());
    }
    ASSERT_EQ(Members(S), std::vector<int>(Ref.begin(), Ref.end()));
    // ContainsSet and Equals against the reference on a random subset (or not quite).
    TIndexSet Sub;
    std::set<int> RefSub;
    for (int V : Ref)
      if (Rng() % 3 == 0) {
        Sub.Include(V);
        RefSub.insert(V);
      }
    if (Rng() % 2 == 0) {
      // Extra may or may not be in S already, so the expected answer is worked out by
      // std::includes and not assumed. That call needs sorted ranges, which std::set gives.
      const int Extra = static_cast<int>(Rng() % Range);
      Sub.Include(Extra);
      RefSub.insert(Extra);
    }
    const bool Contained = std::includes(Ref.begin(), Ref.end(), RefSub.begin(), RefSub.end());
    ASSERT_EQ(S.ContainsSet(&Sub), Contained);
    ASSERT_EQ(S.Equals(&Sub), Ref == RefSub);
  }
}

TEST(IndexSet, ARefusedBlockLeavesTheSetAsItWas) {
  TBigBlockMemMgr M;
  M.SetByteBudget(static_cast<std::size_t>(M.BlockSize()));
  TMemMgrActivation Active(&M);
  TIndexSet S;
  for (int V = 0; V < 1000; ++V) S.Include(V);
  const int* Before = S.Data();
  const int Capacity = S.Capacity();
  try {
    // 2000000 ints of 4 bytes are 8000000 bytes. The new block must be obtained before the old one
    // is given up, or the checks below would find the members gone.
    S.SetCapacity(2000000);  // 8 MB: a block past the budget
    ADD_FAILURE() << "no error";
  } catch (const EBigBlockMemMgrErr& E) {
    EXPECT_EQ(E.Message(), "Не удается выделить кусок памяти размером " +
                               std::to_string(TBigBlockMemMgr::ChunkSize(8000000)) + " байт");
  }
  EXPECT_EQ(S.Data(), Before);
  EXPECT_EQ(S.Capacity(), Capacity);
  EXPECT_EQ(S.Count(), 1000);
  EXPECT_EQ(S.Items(999), 999);
  EXPECT_TRUE(M.Owns(S.Data()));
}

TEST(IndexSet, StorageMovesBetweenHeapAndArenaAcrossStretches) {
  // Storage obtained on the heap goes back to the heap when the set grows inside a stretch, and
  // arena storage goes back to its manager when the set changes after the stretch.
  TBigBlockMemMgr M;
  TIndexSet S;
  S.Include(1);
  EXPECT_FALSE(M.Owns(S.Data()));
  {
    TMemMgrActivation Active(&M);
    // Five members fit the heap storage, so the move into the manager happens at the 6th.
    for (int V = 2; V <= 6; ++V) S.Include(V);  // grows from capacity 5 to 10
  }
  EXPECT_TRUE(M.Owns(S.Data()));
  EXPECT_EQ(M.Blocks(0).Live, 1);
  // Members 7 to 10 still fit the arena storage, though no manager is in force now; the 11th
  // brings the move to the heap.
  for (int V = 7; V <= 11; ++V) S.Include(V);  // grows again, now on the heap
  EXPECT_FALSE(M.Owns(S.Data()));
  EXPECT_EQ(M.BlockCount(), 0);  // the arena chunk went back and its block with it
  EXPECT_EQ(Members(S), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}
