#include "AssnRulesSplits.h"

namespace {
inline std::size_t SlotOf(std::uint64_t Mask) {
  return static_cast<std::size_t>((Mask * 0x9E3779B97F4A7C15ull) >> 17);
}
}  // namespace

void TRuleSplits::HashLevel(const TBudgetVector<std::uint64_t>& Level) {
  std::size_t Size = 16;
  while (Size < Level.size() * 2) Size *= 2;
  FSlots.assign(Size, 0);
  for (const std::uint64_t Mask : Level) {
    std::size_t H = SlotOf(Mask) & (Size - 1);
    while (FSlots[H] != 0) H = (H + 1) & (Size - 1);
    FSlots[H] = Mask;
  }
}

bool TRuleSplits::Passed(std::uint64_t Consequent) const {
  const std::size_t Mask = FSlots.size() - 1;
  for (std::size_t H = SlotOf(Consequent) & Mask;; H = (H + 1) & Mask) {
    if (FSlots[H] == Consequent) return true;
    if (FSlots[H] == 0) return false;
  }
}
