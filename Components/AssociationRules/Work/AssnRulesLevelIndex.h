// The sets of one level (K items each) by a hash of their items that is a sum over the items, so
// that the hash of a candidate without one of its items is one subtraction: the prune step looks
// up each one-item-smaller subset of a candidate in constant time.
#pragma once

#include <cstdint>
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

  // Indexes Count sets of K items; set I is Items(I) (K strictly increasing articles), and the
  // pointers must stay valid while the index is used.
  template <class F>
  void Build(int Count, int K, F&& Items) {
    FK = K;
    std::size_t Size = 16;
    while (Size < static_cast<std::size_t>(Count) * 2) Size *= 2;
    FSlots.assign(Size, {nullptr, 0});
    for (int I = 0; I < Count; ++I) {
      const int* S = Items(I);
      const std::uint64_t H = SetHash(S, K);
      std::size_t P = Slot(H);
      while (FSlots[P].Items != nullptr) P = (P + 1) & (Size - 1);
      FSlots[P] = {S, H};
    }
  }
  // Whether the index holds C[0..K] (K + 1 strictly increasing articles, hash CHash) without
  // its item at position Q.
  bool HoldsWithout(const int* C, std::uint64_t CHash, int Q) const {
    const std::uint64_t H = CHash - ItemHash(C[Q]);
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t P = Slot(H);; P = (P + 1) & Mask) {
      const TEntry& E = FSlots[P];
      if (E.Items == nullptr) return false;
      if (E.Hash == H && SameWithout(E.Items, C, Q)) return true;
    }
  }

private:
  struct TEntry {
    const int* Items;
    std::uint64_t Hash;
  };
  std::size_t Slot(std::uint64_t H) const { return static_cast<std::size_t>(H >> 17) & (FSlots.size() - 1); }
  bool SameWithout(const int* S, const int* C, int Q) const {
    for (int I = 0, J = 0; I < FK; ++I, ++J) {
      if (J == Q) ++J;
      if (S[I] != C[J]) return false;
    }
    return true;
  }
  int FK = 0;
  TBudgetVector<TEntry> FSlots;
};
