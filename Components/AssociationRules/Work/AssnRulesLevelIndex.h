// The sets of one level (L items each, in lexicographic order) by their groups: the runs of sets
// with the same first L - 1 items. A group is found by a hash of those items that is a sum over
// them, so that the group of a set without one of its items is one subtraction away: the prune
// step finds, for a set A and each position q, the group whose sets are A without its item q and
// one more item, and walks their last items along the candidates of A.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "QD_MemoryManager.h"

class TLevelIndex {
public:
  static std::uint64_t ItemHash(int Item) {
    std::uint64_t X = static_cast<std::uint64_t>(static_cast<std::uint32_t>(Item)) + 0x9E3779B97F4A7C15ull;
    X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
    X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
    return X ^ (X >> 31);
  }
  static std::uint64_t SetHash(const int* Items, int K) {
    std::uint64_t H = 0;
    for (int I = 0; I < K; ++I) H += ItemHash(Items[I]);
    return H;
  }

  // Indexes Count sets of L items; set I is Items(I) (L strictly increasing articles, the sets in
  // lexicographic order), and the pointers must stay valid while the index is used.
  template <class F>
  void Build(int Count, int L, F&& Items) {
    FL = L;
    FLast.resize(static_cast<std::size_t>(Count));
    FEnd.resize(static_cast<std::size_t>(Count));
    FGroups.clear();
    for (int I = Count - 1; I >= 0; --I) {
      const int* S = Items(I);
      FLast[static_cast<std::size_t>(I)] = S[L - 1];
      const bool Same = I + 1 < Count && SamePrefix(S, Items(I + 1));
      FEnd[static_cast<std::size_t>(I)] = Same ? FEnd[static_cast<std::size_t>(I) + 1] : I + 1;
      if (I == 0 || !SamePrefix(Items(I - 1), S)) FGroups.push_back({S, SetHash(S, L - 1), I, End(I)});
    }
    std::size_t Size = 16;
    while (Size < FGroups.size() * 2) Size *= 2;
    FSlots.assign(Size, -1);
    for (std::size_t G = 0; G < FGroups.size(); ++G) {
      std::size_t P = Slot(FGroups[G].Hash);
      while (FSlots[P] >= 0) P = (P + 1) & (Size - 1);
      FSlots[P] = static_cast<int>(G);
    }
  }
  // The end of the group of set I, and its last item.
  int End(int I) const { return FEnd[static_cast<std::size_t>(I)]; }
  int Last(int I) const { return FLast[static_cast<std::size_t>(I)]; }
  // The sets [first, second) whose first L - 1 items are A[0..L-1] (hash AHash) without its item
  // at position Q; an empty range when there are none.
  std::pair<int, int> GroupWithout(const int* A, std::uint64_t AHash, int Q) const {
    const std::uint64_t H = AHash - ItemHash(A[Q]);
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t P = Slot(H);; P = (P + 1) & Mask) {
      const int G = FSlots[P];
      if (G < 0) return {0, 0};
      const TGroup& E = FGroups[static_cast<std::size_t>(G)];
      if (E.Hash == H && SameWithout(E.Items, A, Q)) return {E.Begin, E.End};
    }
  }
  // Whether the index holds C[0..L] (strictly increasing) without its item at position Q < L;
  // AHash is the hash of C[0..L-1].
  bool HoldsWithout(const int* C, std::uint64_t AHash, int Q) const;

private:
  struct TGroup {
    const int* Items;  // of its first set
    std::uint64_t Hash;
    int Begin, End;
  };
  std::size_t Slot(std::uint64_t H) const { return static_cast<std::size_t>(H >> 17) & (FSlots.size() - 1); }
  bool SamePrefix(const int* S, const int* T) const {
    for (int I = 0; I + 1 < FL; ++I)
      if (S[I] != T[I]) return false;
    return true;
  }
  // S[0..L-2] equals A[0..L-1] without position Q.
  bool SameWithout(const int* S, const int* A, int Q) const {
    for (int I = 0, J = 0; I + 1 < FL; ++I, ++J) {
      if (J == Q) ++J;
      if (S[I] != A[J]) return false;
    }
    return true;
  }
  int FL = 0;
  TBudgetVector<int> FLast, FEnd;  // per set
  TBudgetVector<TGroup> FGroups;
  TBudgetVector<int> FSlots;  // open addressing by the groups' hashes: a group, or -1
};
