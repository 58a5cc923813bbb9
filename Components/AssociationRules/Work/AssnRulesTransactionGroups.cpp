/*
 * Finds equal item lists by linear probing in a table of group indexes, whose power-of-two size
 * lets a mask wrap the probe.
 */
#include "AssnRulesTransactionGroups.h"

#include <algorithm>

void TTransactionGroups::Clear() {
  FGroups.clear();
  FSlots.clear();
}

std::uint64_t TTransactionGroups::HashOf(const int* Items, int M) {
  std::uint64_t H = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(M);
  for (int J = 0; J < M; ++J) H = (H ^ static_cast<std::uint32_t>(Items[J])) * 0xBF58476D1CE4E5B9ull;
  return H ^ (H >> 29);
}

void TTransactionGroups::Grow() {
  const std::size_t Size = std::max<std::size_t>(16, FSlots.size() * 2);
  FSlots.assign(Size, -1);
  for (std::size_t G = 0; G < FGroups.size(); ++G) {
    // Groups are distinct, so their stored hashes place them again without comparing items.
    std::size_t H = FGroups[G].Hash & (Size - 1);
    while (FSlots[H] >= 0) H = (H + 1) & (Size - 1);
    FSlots[H] = static_cast<int>(G);
  }
}

int TTransactionGroups::Add(const int* Items, int M) {
  // Growing before the probe keeps half the slots free, so the probe ends at a -1: with 8 groups
  // in 16 slots, the next call doubles to 32, even for a duplicate.
  if ((FGroups.size() + 1) * 2 > FSlots.size()) Grow();
  const std::uint64_t Hash = HashOf(Items, M);
  const std::size_t Mask = FSlots.size() - 1;
  std::size_t H = Hash & Mask;
  for (; FSlots[H] >= 0; H = (H + 1) & Mask) {
    TGroup& G = FGroups[static_cast<std::size_t>(FSlots[H])];
    // The size test also keeps std::equal from reading past a shorter stored list.
    if (G.Hash == Hash && G.Size == M && std::equal(Items, Items + M, G.Items)) {
      ++G.Weight;
      return FSlots[H];
    }
  }
  FSlots[H] = static_cast<int>(FGroups.size());
  FGroups.push_back({Items, M, 1, Hash});
  return FSlots[H];
}
