// The candidate hash tree of the miner: candidates of one size are spread over interior nodes of
// 256 slots by one item each, chains of at most 15 leaves, and a chain that is full is split into
// an interior node one level deeper. At the deepest level that can exist for k-sets (Level k-1)
// a chain could not be split; there every slot holds an exact table instead: its candidates of
// any number, sorted by their items, found by the items of the transaction that led there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QD_MemoryManager.h"

class TIndexSet;
class TItemSet;

// One candidate of a slot's chain; the chain is headed by its newest leaf. In the tree a leaf
// is followed by a copy of its candidate's items, so that walking a chain reads no candidate.
class TLeafNode {
public:
  TItemSet* Candidate = nullptr;  // not owned
  TLeafNode* Next = nullptr;      // the next (older) leaf
  int ChainLength = 1;            // leaves from this one to the end of the chain
  const int* Items() const { return reinterpret_cast<const int*>(this + 1); }
};

class TInteriorNode;

// The candidates of one deepest-level slot, in ascending lexicographic order of their items.
// Entry i is Stride() ints at Data + i * Stride(): the K items, a count of transactions not yet
// added to the candidate, and the candidate's address.
struct TExactTable {
  int Count = 0;
  int Capacity = 0;
  int K = 0;
  int* Data = nullptr;
  int Stride() const { return K + 3; }
  const int* Entry(int I) const { return Data + static_cast<std::ptrdiff_t>(I) * Stride(); }
  int* Entry(int I) { return Data + static_cast<std::ptrdiff_t>(I) * Stride(); }
  TItemSet* Candidate(int I) const;
};

// What a slot of an interior node holds.
enum class TSlotKind { skEmpty, skChain, skInterior, skExact };

class TInteriorNode {
public:
  explicit TInteriorNode(int ALevel) : Level(ALevel) {}
  int Level;

  TSlotKind SlotKind(int Slot) const { return static_cast<TSlotKind>(Slots[Slot] & 3u); }
  TLeafNode* Chain(int Slot) const { return Ptr<TLeafNode>(Slot, TSlotKind::skChain); }
  TInteriorNode* Child(int Slot) const { return Ptr<TInteriorNode>(Slot, TSlotKind::skInterior); }
  TExactTable* Exact(int Slot) const { return Ptr<TExactTable>(Slot, TSlotKind::skExact); }
  // Number of candidates of a chain or exact table in Slot (0 for other slots).
  int SlotCandidateCount(int Slot) const;

private:
  friend class THashTree;
  template <class T>
  T* Ptr(int Slot, TSlotKind Kind) const {
    return SlotKind(Slot) == Kind ? reinterpret_cast<T*>(Slots[Slot] & ~std::uintptr_t(3)) : nullptr;
  }
  void Put(int Slot, const void* P, TSlotKind Kind) {
    Slots[Slot] = reinterpret_cast<std::uintptr_t>(P) | static_cast<std::uintptr_t>(Kind);
  }
  std::uintptr_t Slots[256] = {};
};

class THashTree {
public:
  static constexpr int SlotCount = 256;
  static constexpr int MaxChainLength = 15;

  THashTree();
  ~THashTree();
  THashTree(const THashTree&) = delete;
  THashTree& operator=(const THashTree&) = delete;

  // Adds one candidate; all candidates of one tree have the same size.
  void Insert(TItemSet* Candidate);
  // Counts the transaction for the candidates reached from Root through the slot of position P
  // (K = size of the candidates). Every candidate the transaction contains is counted exactly
  // once over the calls for P = 0..m-1. Returns true when no candidate was counted.
  bool CountTransaction(const TIndexSet& Transaction, int P, int K);
  // The same over a plain strictly increasing array of M items (the miner's fast path): counts
  // every candidate contained in the items once and returns true when none was. Counts of the
  // deepest level gather in the exact tables until FlushCounts adds them to the candidates.
  bool CountItems(const int* Items, int M, int K);
  void FlushCounts();
  // Empties every slot of Root and releases all blocks of the tree's memory manager at once.
  void Clear();

  TInteriorNode* Root() const { return FRoot; }
  TBigBlockMemMgr* MemoryManager() const { return FMemoryManager; }

  // The slot of position P of the set Items[0..M-1].
  static int SlotOf(const int* Items, int M, int P) {
    return static_cast<int>(static_cast<unsigned>(Items[P % M]) & 255u);
  }

private:
  void InsertInto(TInteriorNode* Node, TItemSet* Candidate, int K);
  void InsertExact(TInteriorNode* Node, int Slot, TItemSet* Candidate);
  bool CountNode(const TInteriorNode* Node, int L, int* Path, int K);
  bool CountExact(TExactTable* Table, const int* Path, int K);
  TExactTable* NewTable(int K);
  void* Allocate(std::size_t Size);
  void Release(void* P);

  TBigBlockMemMgr* FMemoryManager;
  TInteriorNode* FRoot;
  // The transaction being counted.
  const int* FItems = nullptr;
  int FCount = 0;
  bool FDeferCounts = false;
  // Membership of the transaction being counted: FMark[item] == FSerial.
  std::vector<unsigned> FMark;
  unsigned FSerial = 0;
  std::vector<int> FKey;  // the key of an exact lookup of more than 64 items
  void MarkTransaction(const int* Items, int M);
  // Makes Items[0..M-1] the transaction being counted for candidates of size K.
  void BeginCount(const int* Items, int M, int K, bool DeferCounts);
  std::vector<TExactTable*> FTables;  // every exact table, for FlushCounts
};
