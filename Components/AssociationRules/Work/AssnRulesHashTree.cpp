#include "AssnRulesHashTree.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "AssnRulesItemSets.h"

TItemSet* TExactTable::Candidate(int I) const {
  TItemSet* C;
  std::memcpy(&C, Entry(I) + K + 1, sizeof C);
  return C;
}

int TInteriorNode::SlotCandidateCount(int Slot) const {
  switch (SlotKind(Slot)) {
    case TSlotKind::skChain: return Chain(Slot)->ChainLength;
    case TSlotKind::skExact: return Exact(Slot)->Count;
    default: return 0;
  }
}

THashTree::THashTree() {
  FMemoryManager = new TBigBlockMemMgr();
  FRoot = new (::operator new(sizeof(TInteriorNode))) TInteriorNode(0);
}

THashTree::~THashTree() {
  Clear();
  FRoot->~TInteriorNode();
  ::operator delete(FRoot);
  delete FMemoryManager;
}

void* THashTree::Allocate(std::size_t Size) { return FMemoryManager->Allocate(Size); }

void THashTree::Release(void* P) {
  if (P != nullptr) FMemoryManager->Free(P);
}

void THashTree::Clear() {
  std::memset(FRoot->Slots, 0, sizeof FRoot->Slots);
  FTables.clear();
  FMemoryManager->FreeAll();
}

void THashTree::Insert(TItemSet* Candidate) {
  if (!(Candidate != nullptr && Candidate->Count() > 0))
    Assert(false, "THashTree.Insert: a candidate of at least one item");
  TMemMgrActivation Active(FMemoryManager);
  InsertInto(FRoot, Candidate, Candidate->Count());
}

TExactTable* THashTree::NewTable(int K) {
  auto* Table = new (Allocate(sizeof(TExactTable))) TExactTable();
  Table->K = K;
  Table->Capacity = 4;
  Table->Data =
      static_cast<int*>(Allocate(sizeof(int) * static_cast<std::size_t>(Table->Capacity * Table->Stride())));
  FTables.push_back(Table);
  return Table;
}

void THashTree::MarkTransaction(const int* Items, int M) {
  if (++FSerial == 0) {
    std::fill(FMark.begin(), FMark.end(), 0u);
    FSerial = 1;
  }
  for (int J = 0; J < M; ++J)
    if (static_cast<std::size_t>(Items[J]) < FMark.size())
      FMark[static_cast<std::size_t>(Items[J])] = FSerial;
}

void THashTree::InsertInto(TInteriorNode* Node, TItemSet* Candidate, int K) {
  const int* Items = Candidate->Data();
  if (static_cast<std::size_t>(Items[K - 1]) >= FMark.size())
    FMark.resize(static_cast<std::size_t>(Items[K - 1]) + 1, 0u);
  for (;;) {
    const int L = Node->Level;
    const int S = SlotOf(Items, K, L);
    if (L == K - 1) {
      // The deepest level: no chain here could ever be split.
      if (Node->SlotKind(S) == TSlotKind::skEmpty) Node->Put(S, NewTable(K), TSlotKind::skExact);
      InsertExact(Node, S, Candidate);
      return;
    }
    switch (Node->SlotKind(S)) {
      case TSlotKind::skEmpty:
      case TSlotKind::skChain: {
        TLeafNode* Head = Node->Chain(S);
        if (Head == nullptr || Head->ChainLength < MaxChainLength) {
          auto* Leaf =
              new (Allocate(sizeof(TLeafNode) + sizeof(int) * static_cast<std::size_t>(K))) TLeafNode();
          Leaf->Candidate = Candidate;
          if (Head != nullptr) {
            Leaf->ChainLength = Head->ChainLength + 1;
            Leaf->Next = Head;
          }
          std::memcpy(reinterpret_cast<int*>(Leaf + 1), Items, sizeof(int) * static_cast<std::size_t>(K));
          Node->Put(S, Leaf, TSlotKind::skChain);
          return;
        }
        // Split: a new interior node one level deeper takes the chain, newest first, then c.
        auto* M = new (Allocate(sizeof(TInteriorNode))) TInteriorNode(L + 1);
        for (TLeafNode* Leaf = Head; Leaf != nullptr; Leaf = Leaf->Next) InsertInto(M, Leaf->Candidate, K);
        for (TLeafNode* Leaf = Head; Leaf != nullptr;) {
          TLeafNode* Next = Leaf->Next;
          Release(Leaf);
          Leaf = Next;
        }
        Node->Put(S, M, TSlotKind::skInterior);
        Node = M;
        continue;
      }
      case TSlotKind::skInterior: Node = Node->Child(S); continue;
      case TSlotKind::skExact: InsertExact(Node, S, Candidate); return;
    }
  }
}

void THashTree::InsertExact(TInteriorNode* Node, int Slot, TItemSet* Candidate) {
  TExactTable* Table = Node->Exact(Slot);
  const int K = Table->K;
  const int Stride = Table->Stride();
  const int* Items = Candidate->Data();
  // Candidates usually come in lexicographic order: try the end first.
  int Pos = Table->Count;
  if (Pos > 0 && CompareItems(Table->Entry(Pos - 1), Items, K) > 0) {
    int Lo = 0, Hi = Pos - 1;
    while (Lo < Hi) {
      const int Mid = (Lo + Hi) / 2;
      if (CompareItems(Table->Entry(Mid), Items, K) > 0)
        Hi = Mid;
      else
        Lo = Mid + 1;
    }
    Pos = Lo;
  }
  if (Table->Count == Table->Capacity) {
    const int NewCapacity = Table->Capacity * 2;
    Table->Data = static_cast<int*>(FMemoryManager->Reallocate(
        Table->Data, sizeof(int) * static_cast<std::size_t>(NewCapacity) * static_cast<std::size_t>(Stride)));
    Table->Capacity = NewCapacity;
  }
  int* At = Table->Entry(Pos);
  std::memmove(At + Stride, At, sizeof(int) * static_cast<std::size_t>((Table->Count - Pos) * Stride));
  std::memcpy(At, Items, sizeof(int) * static_cast<std::size_t>(K));
  At[K] = 0;
  std::memcpy(At + K + 1, &Candidate, sizeof Candidate);
  ++Table->Count;
}

void THashTree::FlushCounts() {
  for (TExactTable* Table : FTables)
    for (int I = 0; I < Table->Count; ++I) {
      int* E = Table->Entry(I);
      if (E[Table->K] != 0) {
        Table->Candidate(I)->SupportCount += E[Table->K];
        E[Table->K] = 0;
      }
    }
}

namespace {
// A path buffer of K positions: on the stack for the usual sizes.
struct TPathBuffer {
  explicit TPathBuffer(int K) : P(K <= 64 ? Fixed : new int[static_cast<std::size_t>(K)]) {}
  ~TPathBuffer() {
    if (P != Fixed) delete[] P;
  }
  TPathBuffer(const TPathBuffer&) = delete;
  TPathBuffer& operator=(const TPathBuffer&) = delete;
  int Fixed[64];
  int* P;
};
}  // namespace

void THashTree::BeginCount(const int* Items, int M, int K, bool DeferCounts) {
  FItems = Items;
  FCount = M;
  FDeferCounts = DeferCounts;
  MarkTransaction(Items, M);
  if (K > 64 && FKey.size() < static_cast<std::size_t>(K)) FKey.resize(static_cast<std::size_t>(K));
}

bool THashTree::CountTransaction(const TIndexSet& Transaction, int P, int K) {
  const int M = Transaction.Count();
  if (M == 0 || K <= 0 || P < 0 || P >= M) return true;
  BeginCount(Transaction.Data(), M, K, false);
  TPathBuffer Path(K);
  Path.P[0] = P;
  return CountNode(FRoot, 0, Path.P, K);
}

bool THashTree::CountItems(const int* Items, int M, int K) {
  if (M < K || K <= 0) return true;
  BeginCount(Items, M, K, true);
  TPathBuffer Path(K);
  bool Result = true;
  // A candidate's first item stands at a position of at most M - K.
  for (int P = 0; P <= M - K; ++P) {
    Path.P[0] = P;
    Result = CountNode(FRoot, 0, Path.P, K) && Result;
  }
  return Result;
}

// The candidate made of the items at Path[0..K-1], looked up in a deepest-level table.
inline bool THashTree::CountExact(TExactTable* Table, const int* Path, int K) {
  const int* T = FItems;
  int KeyBuf[64];
  int* Key = K <= 64 ? KeyBuf : FKey.data();
  for (int J = 0; J < K; ++J) Key[J] = T[Path[J]];
  const int Stride = Table->Stride();
  int Lo = 0, Hi = Table->Count;
  while (Lo < Hi) {
    const int Mid = (Lo + Hi) >> 1;
    int* E = Table->Data + static_cast<std::ptrdiff_t>(Mid) * Stride;
    const int C = CompareItems(E, Key, K);
    if (C == 0) {
      if (FDeferCounts)
        ++E[K];
      else
        ++Table->Candidate(Mid)->SupportCount;
      return false;
    }
    if (C < 0)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  return true;
}

// Path[0..L] are the positions of the transaction's items that led to Node and to its slot. A
// candidate is counted only where it is reached with its own items at those positions, so each
// contained candidate is counted exactly once per transaction even when two items of the
// transaction share a slot (they differ by a multiple of 256).
bool THashTree::CountNode(const TInteriorNode* Node, int L, int* Path, int K) {
  const int* T = FItems;
  const int M = FCount;
  const int S = static_cast<int>(static_cast<unsigned>(T[Path[L]]) & 255u);
  switch (Node->SlotKind(S)) {
    case TSlotKind::skEmpty: return true;
    case TSlotKind::skChain: {
      // The candidate's first L + 1 items must be those at the path's positions; its later
      // items, all greater, must be in the transaction (and so stand after Path[L]).
      bool None = true;
      const unsigned* Mark = FMark.data();
      const unsigned Serial = FSerial;
      for (TLeafNode* Leaf = Node->Chain(S); Leaf != nullptr; Leaf = Leaf->Next) {
        const int* CI = Leaf->Items();
        int J = 0;
        while (J <= L && CI[J] == T[Path[J]]) ++J;
        if (J <= L) continue;
        while (J < K && Mark[CI[J]] == Serial) ++J;
        if (J == K) {
          ++Leaf->Candidate->SupportCount;
          None = false;
        }
      }
      return None;
    }
    case TSlotKind::skExact:
      // L = K - 1: the candidate sought is the items at the path's positions.
      return CountExact(Node->Exact(S), Path, K);
    case TSlotKind::skInterior: {
      const TInteriorNode* Child = Node->Child(S);
      bool Result = true;
      const int Last = M - K + L + 1;
      if (L + 1 == K - 1) {
        // The child is the deepest level: every slot there is empty or an exact table.
        for (int P = Path[L] + 1; P <= Last; ++P) {
          const int CS = static_cast<int>(static_cast<unsigned>(T[P]) & 255u);
          if (Child->SlotKind(CS) != TSlotKind::skExact) continue;
          Path[L + 1] = P;
          Result = CountExact(Child->Exact(CS), Path, K) && Result;
        }
        return Result;
      }
      for (int P = Path[L] + 1; P <= Last; ++P) {
        // An empty slot counts nothing: no need to go there.
        if (Child->Slots[static_cast<unsigned>(T[P]) & 255u] == 0) continue;
        Path[L + 1] = P;
        Result = CountNode(Child, L + 1, Path, K) && Result;
      }
      return Result;
    }
  }
  return true;
}
