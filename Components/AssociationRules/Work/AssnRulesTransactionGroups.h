// Identical transactions of one level: each distinct list of articles is a group, so that it is
// counted once with the number of its transactions as the weight.
#pragma once

#include <cstdint>
#include <vector>

#include "QD_MemoryManager.h"

class TTransactionGroups {
public:
  void Clear();
  // Adds the transaction Items[0..M-1] and returns its group (numbered from 0 in the order the
  // groups appear). The items are not copied: they must stay in place while the groups are used.
  int Add(const int* Items, int M);
  // Adds one more transaction to Group.
  void AddTo(int Group) { ++FGroups[static_cast<std::size_t>(Group)].Weight; }
  int Count() const { return static_cast<int>(FGroups.size()); }
  int Weight(int Group) const { return FGroups[static_cast<std::size_t>(Group)].Weight; }
  // The hash of the list of articles Items[0..M-1].
  static std::uint64_t HashOf(const int* Items, int M);

private:
  struct TGroup {
    const int* Items;
    int Size;
    int Weight;
    std::uint64_t Hash;
  };
  void Grow();
  TBudgetVector<TGroup> FGroups;
  TBudgetVector<int> FSlots;  // open addressing by hash: a group, or -1
};
