/*
 * Turns confidence limits into limits on the antecedent's count, and looks up a consequent by its
 * position mask.
 */
#include "AssnRulesSplits.h"

#include <algorithm>
#include <climits>

// With Part 30, a minimum of 60 and a maximum of 75, MaxWhole is 50 and MinWhole is 40.
TConfidenceBounds::TConfidenceBounds(int Part, double MinConfidence, double MaxConfidence) {
  constexpr std::int64_t Top = INT_MAX;
  // The last count not below the minimum: the guess Part x 100 / minimum is within a unit or two.
  auto AtLeastMin = [&](std::int64_t W) {
    return !(PercentRatio(Part, static_cast<int>(W)) < MinConfidence);
  };
  // Settling both ends first means that a minimum of 0 never reaches the division, and that the
  // correcting loops below must stop between 1 and Top.
  if (AtLeastMin(Top)) {
    MaxWhole = Top;
  } else if (!AtLeastMin(1)) {
    MaxWhole = 0;
  } else {
    const long double Guess =
        static_cast<long double>(Part) * 100.0L / static_cast<long double>(MinConfidence);
    std::int64_t W = std::clamp(static_cast<std::int64_t>(Guess), std::int64_t(1), Top - 1);
    while (!AtLeastMin(W)) --W;
    while (AtLeastMin(W + 1)) ++W;
    MaxWhole = W;
  }
  // The first count not above the maximum.
  auto AtMostMax = [&](std::int64_t W) { return !(PercentRatio(Part, static_cast<int>(W)) > MaxConfidence); };
  if (AtMostMax(1)) {
    MinWhole = 1;
  } else if (!AtMostMax(Top)) {
    MinWhole = Top + 1;
  } else {
    const long double Guess =
        static_cast<long double>(Part) * 100.0L / static_cast<long double>(MaxConfidence);
    std::int64_t W = std::clamp(static_cast<std::int64_t>(Guess), std::int64_t(2), Top);
    while (!AtMostMax(W)) ++W;
    while (AtMostMax(W - 1)) --W;
    MinWhole = W;
  }
}

int TRuleSplits::SetOf(const TAssnRulesSetLinks& Links, const int* Items, std::uint64_t Mask, int C) {
  FItems.clear();
  // Clearing the lowest set bit each time yields the items in ascending position: mask 1101 in
  // binary takes positions 0, 2 and 3.
  for (std::uint64_t M = Mask; M != 0; M &= M - 1) FItems.push_back(Items[std::countr_zero(M)]);
  return Links.Find(FItems.data(), C);
}
