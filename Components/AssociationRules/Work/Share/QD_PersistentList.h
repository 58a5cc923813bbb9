// TPersistentList: the abstract base of the big owning lists (transactions, large item sets). The
// list creates its items through the factory CreateItem and owns them; it also owns a
// TBigBlockMemMgr, and every item, everything an item allocates while the list works on it, and the
// sort index are taken from that manager's blocks. Clear therefore releases whole blocks without
// running item destructors: item classes must allocate through the arena (derive from TIndexSet or
// TArenaAllocated) and must not own ordinary heap memory.
//
// Code outside the list that changes an item (for example including an article in a transaction)
// activates the list's manager around that change:
//   { TMemMgrActivation A(List->MemoryManager()); Item->Include(Article); }
// The item storage (the array of item references) uses the ordinary allocator and may only be
// resized while the manager is not active.
//
// Deriving: override CreateItem (return a new empty item of your class), and add typed accessors,
// e.g. TTransaction* Items(int I) const { return static_cast<TTransaction*>(TPersistentList::Items(I)); }
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes.h"
#include "QD_MemoryManager.h"
#include "QD_Types.h"
#include "SysUtils.h"

class EPersistentListErr : public Exception {
public:
  using Exception::Exception;
};

// The comparison of Sort: > 0 when the first item must come before the second.
using TPersistentListCompare = std::function<int(const TPersistent* Item1, const TPersistent* Item2)>;

class TPersistentList : public TPersistent {
public:
  TPersistentList();
  // Clear, then the memory manager is destroyed.
  ~TPersistentList() override;
  TPersistentList(const TPersistentList&) = delete;
  TPersistentList& operator=(const TPersistentList&) = delete;

  std::string ClassName() const override { return "TPersistentList"; }

  // This list becomes a list of copies of Source's items (a TPersistentList), with the same sort
  // index and Sorted flag; any other class raises EConvertError before anything changes.
  void Assign(const TPersistent* Source) override;

  // Raises EPersistentListErr with Msg formatted with Data.
  [[noreturn]] virtual void Error(const std::string& Msg, int Data);
  // A new, empty item of the list's item class; called while the memory manager is active.
  virtual TPersistent* CreateItem() = 0;
  // Makes room for N items: capacity N + N div 4 above 64, N + 16 above 8, N + 4 up to 8.
  virtual void Grow(int N);
  // Removes all items at once: the manager's blocks are released, no item destructor runs, and the
  // item storage is released.
  virtual void Clear();

  // The item at Index, 0 <= Index < Count (not range-tested); null for a position without item.
  TPersistent* Items(int Index) const { return FItems[Index]; }
  // The item at the position the sort index holds at Index; the list must be Sorted.
  TPersistent* SortedItems(int Index) const {
    if (!FSorted) SortedError();
    return FItems[FSortIndex[Index]];
  }
  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  bool Sorted() const { return FSorted; }
  // The sort index (empty when the list is not sorted).
  int SortIndexCount() const { return FSortCount; }
  const int* SortIndex() const { return FSortIndex; }

  // Appends a new item made by CreateItem and returns it.
  TPersistent* Add();
  // Add, then Assign(Source) into the new item.
  TPersistent* AddCopy(const TPersistent* Source);
  // Removes the item at Index and destroys it; later items move one place down.
  void Delete(int Index);
  // Removes the positions without item and shrinks the capacity to the count.
  void Pack();
  // Resizes the item storage to N >= Count references; the manager must not be active.
  void SetCapacity(int N);
  // New positions hold no item; positions at N and above are deleted, last first. Unsorts.
  void SetCount(int N);
  // Computes the sort index with a descending merge sort over Compare; Sorted becomes true. An
  // empty list is left as it was.
  void Sort(const TPersistentListCompare& Compare);
  // Only false is accepted: drops the sort index.
  void SetSorted(bool Value);

  TBigBlockMemMgr* MemoryManager() const { return FMemoryManager.get(); }

protected:
  [[noreturn]] void SortedError() const;
  // Drops the sort index; called while the manager is active.
  void DropSortIndex();

  TPersistent** FItems = nullptr;
  int FCount = 0;
  int FCapacity = 0;
  int* FSortIndex = nullptr;  // arena memory of the list's manager
  int FSortCount = 0;
  bool FSorted = false;
  std::unique_ptr<TBigBlockMemMgr> FMemoryManager;
};
