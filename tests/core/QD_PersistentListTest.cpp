/*
 * Checks TPersistentList through a small subclass whose items are integer sets. Items and the
 * storage they grow come from the list's own block manager, so the tests activate that manager
 * around changes to a set and leave it inactive around calls to the list. Results are read back
 * from the list and from the manager's block counters. The destructor counter is static and shared
 * between tests, so a test sets it to 0 before relying on it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "QD_BigSet.h"
#include "QD_PersistentList.h"

namespace {

// Items that count their destructor runs.
struct TCountedSet : TIndexSet {
  static inline int Destroyed = 0;
  // Tells the two ways of removing items apart: Delete runs this once per item, Clear does not run
  // it at all.
  ~TCountedSet() override { ++Destroyed; }
};

struct TSetList : TPersistentList {
  // Plain new is enough here: the ownership test finds the created item inside the list's manager.
  TPersistent* CreateItem() override { return new TCountedSet(); }
  // The cast is unchecked and relies on CreateItem making nothing but index sets. An empty
  // position yields nullptr.
  TIndexSet* Set(int I) const { return static_cast<TIndexSet*>(Items(I)); }
  TIndexSet* AddSet(std::initializer_list<int> Values) {
    auto* S = static_cast<TIndexSet*>(Add());
    // Activated only after Add(), because the list refuses to change its capacity while its
    // manager is active. The guard makes the storage grown by Include come from the list's manager
    // and not from the heap.
    TMemMgrActivation Active(MemoryManager());
    for (int V : Values) S->Include(V);
    return S;
  }
};

std::vector<int> SortIndexOf(const TPersistentList& L) {
  return std::vector<int>(L.SortIndex(), L.SortIndex() + L.SortIndexCount());
}

std::vector<int> Members(const TPersistent* P) {
  const auto* S = static_cast<const TIndexSet*>(P);
  return std::vector<int>(S->begin(), S->end());
}

// The sign is the reverse of the usual one: positive means A is smaller, and Sort puts A first.
// For sizes 1 and 3 the result is 3 - 1 = 2, so the smaller set leads.
int BySizeAscending(const TPersistent* A, const TPersistent* B) {
  return static_cast<const TIndexSet*>(B)->Count() - static_cast<const TIndexSet*>(A)->Count();
}

}  // namespace

TEST(PersistentList, CapacityAndEmptyPositions) {
  TSetList L;
  EXPECT_EQ(L.Capacity(), 0);
  L.Add();
  EXPECT_EQ(L.Count(), 1);
  EXPECT_EQ(L.Capacity(), 5);
  // Room for 5 came with the first item. These five bring the count to 6, one more than fits, and
  // the capacity goes to 10.
  for (int I = 0; I < 5; ++I) L.Add();
  EXPECT_EQ(L.Capacity(), 10);

  TSetList E;
  // Raising the count creates no items, only positions that hold nullptr.
  E.SetCount(3);
  EXPECT_EQ(E.Count(), 3);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(E.Items(I), nullptr);
  E.Pack();
  EXPECT_EQ(E.Count(), 0);
  EXPECT_EQ(E.Capacity(), 0);

  // Pack keeps the items in their order and drops only the empty positions.
  TSetList P;
  P.AddSet({1});
  // Leaves positions 1 and 2 empty, so the next set is stored at 3 and Pack has to move it down to
  // 1.
  P.SetCount(3);
  P.AddSet({2});
  P.Pack();
  ASSERT_EQ(P.Count(), 2);
  EXPECT_EQ(P.Capacity(), 2);
  EXPECT_EQ(Members(P.Items(0)), std::vector<int>{1});
  EXPECT_EQ(Members(P.Items(1)), std::vector<int>{2});
}

TEST(PersistentList, ItemsAndTheirStorageComeFromTheListsManager) {
  TSetList L;
  TIndexSet* S = L.AddSet({1, 2, 3});
  EXPECT_TRUE(L.MemoryManager()->Owns(S));
  EXPECT_TRUE(L.MemoryManager()->Owns(S->Data()));
  EXPECT_FALSE(L.MemoryManager()->Active());
  EXPECT_EQ(ServingMemMgr(), nullptr);
  // With no manager serving, a set outside the list takes its storage from elsewhere.
  TIndexSet Outside;
  Outside.Include(1);
  EXPECT_FALSE(L.MemoryManager()->Owns(Outside.Data()));
}

TEST(PersistentList, SortWithComparisonAndUnsorting) {
  TSetList L;
  L.Sort(BySizeAscending);
  EXPECT_FALSE(L.Sorted());  // empty: nothing happens
  L.AddSet({1, 2, 3});
  L.AddSet({4});
  L.AddSet({5, 6});
  L.AddSet({7});
  L.Sort(BySizeAscending);
  EXPECT_TRUE(L.Sorted());
  // The stored sizes are 3, 1, 2, 1. Positions 3 and 1 tie at one element, then comes 2 with two
  // elements and 0 with three.
  EXPECT_EQ(SortIndexOf(L), (std::vector<int>{3, 1, 2, 0}));  // equal sizes latest-stored first
  EXPECT_TRUE(L.MemoryManager()->Owns(L.SortIndex()));
  EXPECT_EQ(Members(L.SortedItems(0)), std::vector<int>{7});
  EXPECT_EQ(Members(L.SortedItems(3)), (std::vector<int>{1, 2, 3}));

  // When each pair compares equal, the tie rule alone decides and the index is the storage order
  // reversed.
  L.Sort([](const TPersistent*, const TPersistent*) { return 0; });
  EXPECT_EQ(SortIndexOf(L), (std::vector<int>{3, 2, 1, 0}));

  // Adding an item discards the sort index, since it would not cover the new position. Delete does
  // the same further down.
  L.Add();
  EXPECT_FALSE(L.Sorted());
  EXPECT_EQ(L.SortIndexCount(), 0);
  try {
    L.SortedItems(0);
    ADD_FAILURE() << "no error";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(),
              "Internal consistency check failed: TPersistentList.SortedItems: the list is not sorted");
  }
  L.Sort([](const TPersistent*, const TPersistent*) { return 0; });
  EXPECT_NE(L.SortedItems(0), nullptr);
  L.Delete(0);
  EXPECT_FALSE(L.Sorted());
  L.Sort([](const TPersistent*, const TPersistent*) { return 0; });
  L.SetSorted(false);
  EXPECT_FALSE(L.Sorted());
  EXPECT_EQ(L.SortIndexCount(), 0);
  // The flag can be cleared by hand but not set, as an index comes from Sort.
  EXPECT_THROW(L.SetSorted(true), EAssertionFailed);
}

TEST(PersistentList, AssignCopiesItemsSortIndexAndFlag) {
  TSetList Source;
  Source.AddSet({1, 2});
  Source.AddSet({3});
  Source.AddSet({4, 5, 6});
  Source.Sort(BySizeAscending);
  TSetList Copy;
  Copy.AddSet({9});
  Copy.Assign(&Source);
  ASSERT_EQ(Copy.Count(), 3);
  EXPECT_TRUE(Copy.Sorted());
  EXPECT_EQ(SortIndexOf(Copy), SortIndexOf(Source));
  // The index holds positions, not addresses, so equal numbers are right for both lists while the
  // arrays themselves must be separate.
  EXPECT_NE(Copy.SortIndex(), Source.SortIndex());
  EXPECT_TRUE(Copy.MemoryManager()->Owns(Copy.SortIndex()));
  for (int I = 0; I < 3; ++I) {
    EXPECT_NE(Copy.Items(I), Source.Items(I));
    EXPECT_EQ(Members(Copy.Items(I)), Members(Source.Items(I)));
    EXPECT_TRUE(Copy.MemoryManager()->Owns(Copy.Items(I)));
  }
  {
    // Changing the copies shows that no element storage is shared: the source sets must keep their
    // members.
    TMemMgrActivation Active(Copy.MemoryManager());
    Copy.Set(0)->Include(7);
    Copy.Set(2)->Exclude(5);
  }
  EXPECT_EQ(Members(Source.Items(0)), (std::vector<int>{1, 2}));
  EXPECT_EQ(Members(Source.Items(2)), (std::vector<int>{4, 5, 6}));

  TSetList Unsorted;
  Unsorted.AddSet({1});
  Copy.Assign(&Unsorted);
  EXPECT_FALSE(Copy.Sorted());
  EXPECT_EQ(Copy.Count(), 1);
}

TEST(PersistentList, AssignFromAnotherClassChangesNothing) {
  TSetList L;
  L.AddSet({1, 2});
  L.Sort(BySizeAscending);
  TIndexSet NotAList;
  EXPECT_THROW(L.Assign(&NotAList), EConvertError);
  EXPECT_EQ(L.Count(), 1);
  EXPECT_TRUE(L.Sorted());
  EXPECT_EQ(Members(L.Items(0)), (std::vector<int>{1, 2}));
  // An error inside an activated stretch leaves the manager inactive.
  TSetList Other;
  // A list cannot be copied into a set item, so the error arises while the manager is activated
  // and the activation has to be undone on the way out.
  EXPECT_THROW(L.AddCopy(&Other), EConvertError);
  EXPECT_FALSE(L.MemoryManager()->Active());
  EXPECT_EQ(ServingMemMgr(), nullptr);
  EXPECT_EQ(Members(L.AddCopy(L.Items(0))), (std::vector<int>{1, 2}));
}

TEST(PersistentList, ClearReleasesWholeBlocksWithoutDestructors) {
  TSetList L;
  // 2000 sets of about 2400 bytes come to some 4.8 million bytes, more than one block of 4194240.
  for (int I = 0; I < 2000; ++I) {
    auto* S = static_cast<TIndexSet*>(L.Add());
    TMemMgrActivation Active(L.MemoryManager());
    for (int V = 0; V < 600; ++V) S->Include(V * 3);  // about 2.4 KB of members, several blocks
  }
  L.Sort(BySizeAscending);
  EXPECT_GT(L.MemoryManager()->BlockCount(), 1);
  TCountedSet::Destroyed = 0;
  // Blocks go back whole and destructors are skipped, so an item must not own anything that only
  // its destructor would release.
  L.Clear();
  EXPECT_EQ(TCountedSet::Destroyed, 0);
  EXPECT_EQ(L.MemoryManager()->BlockCount(), 0);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Capacity(), 0);
  EXPECT_FALSE(L.Sorted());
  L.AddSet({1});
  EXPECT_EQ(L.Count(), 1);
}

TEST(PersistentList, DeleteReturnsTheItemsMemoryToItsBlock) {
  TSetList L;
  L.AddSet({1, 2, 3});
  L.AddSet({4});
  L.AddSet({5});
  const TBigBlockMemMgr& M = *L.MemoryManager();
  ASSERT_EQ(M.BlockCount(), 1);
  const int Live = M.Blocks(0).Live;  // items, their storage and freed old storage counted off
  TCountedSet::Destroyed = 0;
  L.Delete(1);
  EXPECT_EQ(TCountedSet::Destroyed, 1);
  EXPECT_EQ(M.Blocks(0).Live, Live - 2);  // the item and its element block
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(Members(L.Items(1)), std::vector<int>{5});
  // Position 1 now holds {5}, moved down by the first deletion. With this and the next call the
  // destructor count reaches 3.
  L.Delete(1);
  L.Delete(0);
  EXPECT_EQ(TCountedSet::Destroyed, 3);
  EXPECT_EQ(M.BlockCount(), 0);  // the block went back with its last allocation
}

TEST(PersistentList, ConsistencyChecksAndError) {
  TSetList L;
  L.Add();
  {
    TMemMgrActivation Active(L.MemoryManager());
    try {
      L.SetCapacity(50);
      ADD_FAILURE() << "no error";
    } catch (const EAssertionFailed& E) {
      EXPECT_EQ(
          E.Message(),
          "Internal consistency check failed: TPersistentList.SetCapacity: the memory manager is active");
    }
  }
  // The check comes before any change, so the capacity is still the 5 set by the first Add.
  EXPECT_EQ(L.Capacity(), 5);
  try {
    L.Error("Ошибка списка %d", 7);
    ADD_FAILURE() << "no error";
  } catch (const EPersistentListErr& E) {
    EXPECT_EQ(E.Message(), "Ошибка списка 7");
  }
  L.SetCount(0);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.MemoryManager()->BlockCount(), 0);
}
