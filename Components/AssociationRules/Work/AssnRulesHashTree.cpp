#include "AssnRulesHashTree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AssociationRules.h"

namespace {

// Lexicographic comparison of two k-item arrays.
inline int CompareItems(const int* A, const int* B, int K) {
  for (int I = 0; I < K; ++I)
    if (A[I] != B[I]) return A[I] < B[I] ? -1 : 1;
  return 0;
}

// B[0..NB-1] is contained in A[0..NA-1] (both strictly increasing).
inline bool ContainsItems(const int* A, int NA, const int* B, int NB) {
  if (NB > NA) return false;
  int I = 0;
  for (int J = 0; J < NB; ++J) {
    const int V = B[J];
    while (I < NA && A[I] < V) ++I;
    if (I == NA || A[I] != V) return false;
    ++I;
  }
  return true;
}

}  // namespace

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
  FMemoryManager->FreeAll();
}

void THashTree::Insert(TItemSet* Candidate) {
  Assert(Candidate != nullptr && Candidate->Count() > 0, "THashTree.Insert: a candidate of at least one item");
  TMemMgrActivation Active(FMemoryManager);
  InsertInto(FRoot, Candidate, Candidate->Count());
}

void THashTree::InsertInto(TInteriorNode* Node, TItemSet* Candidate, int K) {
  const int* Items = Candidate->Data();
  for (;;) {
    const int L = Node->Level;
    const int S = SlotOf(Items, K, L);
    switch (Node->SlotKind(S)) {
      case TSlotKind::skEmpty: {
        auto* Leaf = new (Allocate(sizeof(TLeafNode))) TLeafNode();
        Leaf->Candidate = Candidate;
        Node->Put(S, Leaf, TSlotKind::skChain);
        return;
      }
      case TSlotKind::skInterior:
        Node = Node->Child(S);
        continue;
      case TSlotKind::skExact:
        InsertExact(Node, S, Candidate);
        return;
      case TSlotKind::skChain: {
        TLeafNode* Head = Node->Chain(S);
        if (Head->ChainLength < MaxChainLength) {
          auto* Leaf = new (Allocate(sizeof(TLeafNode))) TLeafNode();
          Leaf->Candidate = Candidate;
          Leaf->ChainLength = Head->ChainLength + 1;
          Leaf->Next = Head;
          Node->Put(S, Leaf, TSlotKind::skChain);
          return;
        }
        if (L + 1 > K - 1) {
          // The deepest level: the chain cannot be split; it becomes an exact table that holds
          // its candidates and every later one of this slot in lexicographic order.
          auto* Table = new (Allocate(sizeof(TExactTable))) TExactTable();
          Table->Capacity = 2 * MaxChainLength + 2;
          Table->Items = static_cast<TItemSet**>(Allocate(sizeof(TItemSet*) * Table->Capacity));
          Node->Put(S, Table, TSlotKind::skExact);
          for (TLeafNode* Leaf = Head; Leaf != nullptr;) {
            TLeafNode* Next = Leaf->Next;
            InsertExact(Node, S, Leaf->Candidate);
            Release(Leaf);
            Leaf = Next;
          }
          InsertExact(Node, S, Candidate);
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
    }
  }
}

void THashTree::InsertExact(TInteriorNode* Node, int Slot, TItemSet* Candidate) {
  TExactTable* Table = Node->Exact(Slot);
  const int K = Candidate->Count();
  const int* Items = Candidate->Data();
  // Candidates usually come in lexicographic order: try the end first.
  int Pos = Table->Count;
  if (Pos > 0 && CompareItems(Table->Items[Pos - 1]->Data(), Items, K) > 0) {
    int Lo = 0, Hi = Pos - 1;
    while (Lo < Hi) {
      const int Mid = (Lo + Hi) / 2;
      if (CompareItems(Table->Items[Mid]->Data(), Items, K) > 0)
        Hi = Mid;
      else
        Lo = Mid + 1;
    }
    Pos = Lo;
  }
  if (Table->Count == Table->Capacity) {
    const int NewCapacity = Table->Capacity * 2;
    Table->Items = static_cast<TItemSet**>(
        FMemoryManager->Reallocate(Table->Items, sizeof(TItemSet*) * static_cast<std::size_t>(NewCapacity)));
    Table->Capacity = NewCapacity;
  }
  std::memmove(Table->Items + Pos + 1, Table->Items + Pos, sizeof(TItemSet*) * static_cast<std::size_t>(Table->Count - Pos));
  Table->Items[Pos] = Candidate;
  ++Table->Count;
}

bool THashTree::CountTransaction(const TIndexSet& Transaction, int P, int K) {
  const int M = Transaction.Count();
  if (M == 0 || K <= 0 || P < 0 || P >= M) return true;
  FItems = Transaction.Data();
  FCount = M;
  int Path[2];
  int* PathBuf = K <= 2 ? Path : static_cast<int*>(::operator new(sizeof(int) * static_cast<std::size_t>(K)));
  PathBuf[0] = P;
  const bool Result = CountNode(FRoot, 0, PathBuf, K);
  if (PathBuf != Path) ::operator delete(PathBuf);
  return Result;
}

bool THashTree::CountItems(const int* Items, int M, int K) {
  if (M < K || K <= 0) return true;
  FItems = Items;
  FCount = M;
  int Path[64];
  int* PathBuf = K <= 64 ? Path : static_cast<int*>(::operator new(sizeof(int) * static_cast<std::size_t>(K)));
  bool Result = true;
  // A candidate's first item stands at a position of at most M - K.
  for (int P = 0; P <= M - K; ++P) {
    PathBuf[0] = P;
    Result = CountNode(FRoot, 0, PathBuf, K) && Result;
  }
  if (PathBuf != Path) ::operator delete(PathBuf);
  return Result;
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
    case TSlotKind::skEmpty:
      return true;
    case TSlotKind::skChain: {
      bool None = true;
      const int After = Path[L] + 1;
      for (TLeafNode* Leaf = Node->Chain(S); Leaf != nullptr; Leaf = Leaf->Next) {
        TItemSet* C = Leaf->Candidate;
        const int* CI = C->Data();
        int J = 0;
        while (J <= L && CI[J] == T[Path[J]]) ++J;
        if (J <= L) continue;
        if (ContainsItems(T + After, M - After, CI + L + 1, K - L - 1)) {
          ++C->SupportCount;
          None = false;
        }
      }
      return None;
    }
    case TSlotKind::skExact: {
      // L = K - 1: the whole candidate is the items at the path's positions.
      const TExactTable* Table = Node->Exact(S);
      int Key[64];
      int* KeyBuf = K <= 64 ? Key : static_cast<int*>(::operator new(sizeof(int) * static_cast<std::size_t>(K)));
      for (int J = 0; J < K; ++J) KeyBuf[J] = T[Path[J]];
      int Lo = 0, Hi = Table->Count;
      bool Found = false;
      while (Lo < Hi) {
        const int Mid = (Lo + Hi) / 2;
        const int C = CompareItems(Table->Items[Mid]->Data(), KeyBuf, K);
        if (C == 0) {
          ++Table->Items[Mid]->SupportCount;
          Found = true;
          break;
        }
        if (C < 0)
          Lo = Mid + 1;
        else
          Hi = Mid;
      }
      if (KeyBuf != Key) ::operator delete(KeyBuf);
      return !Found;
    }
    case TSlotKind::skInterior: {
      const TInteriorNode* Child = Node->Child(S);
      bool Result = true;
      const int Last = M - K + L + 1;
      for (int P = Path[L] + 1; P <= Last; ++P) {
        Path[L + 1] = P;
        Result = CountNode(Child, L + 1, Path, K) && Result;
      }
      return Result;
    }
  }
  return true;
}
