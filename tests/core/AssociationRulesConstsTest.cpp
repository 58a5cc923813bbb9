/*
 * Checks the sort key, the display order, the filter and the shown order of rules, first on small
 * worked lists and then on seeded random ones. The random tests compare the functions with each
 * other: the display order with a stable sort over the key, and the shown order with the display
 * order passed through the filter. The key and the filter themselves therefore rest on their own
 * tables of cases.
 */
#include <algorithm>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "AssociationRulesConsts.h"

namespace {

// The filter bounds keep their defaults; a test that filters sets them on the result.
TAssnRulesDisplaySettings Sorted(TAssnRulesSortType Type, TAssnRulesSortOrder BySupport,
                                 TAssnRulesSortOrder ByConfidence) {
  TAssnRulesDisplaySettings S;
  S.SortType = Type;
  S.SortBySupport = BySupport;
  S.SortByConfidence = ByConfidence;
  return S;
}

// N rules with measures of few distinct values (many equal keys), and the sort settings of a
// round.
void RandomMeasures(std::mt19937& Random, int N, TVectorFloat& Supports, TVectorFloat& Confidences) {
  // Gives 41 values from 0 to 100. Multiples of 2.5 are exact in binary, so equal measures give
  // exactly equal keys and the ties are real.
  std::uniform_int_distribution<int> Percent(0, 40);
  Supports.clear();
  Confidences.clear();
  for (int i = 0; i < N; ++i) {
    Supports.push_back(Percent(Random) * 2.5);
    Confidences.push_back(Percent(Random) * 2.5);
  }
}
TAssnRulesDisplaySettings RoundSettings(int Round) {
  // The type changes every round, the support order cycles through 3 rounds and the confidence
  // order through 9, so 18 consecutive rounds cover all 2 * 3 * 3 combinations. Round 7 gives type
  // 1, support order 1 and confidence order 2. The casts rely on enumerators numbered from 0
  // without gaps.
  return Sorted(static_cast<TAssnRulesSortType>(Round % 2), static_cast<TAssnRulesSortOrder>(Round % 3),
                static_cast<TAssnRulesSortOrder>((Round / 3) % 3));
}

}  // namespace

TEST(AssnRulesSortKey, WeightedSumOfTheTwoTerms) {
  // The leading measure weighs 100 and the other 1. Ascending order uses 100 minus the value, so
  // the larger key still comes first: support 12.5 gives 100 * 87.5 + 80 = 8830. A measure with
  // soNone adds nothing, and the other keeps its weight.
  struct {
    TAssnRulesSortType Type;
    TAssnRulesSortOrder S, C;
    double Key;
  } Cases[] = {
      {stSupportConfidence, soDesc, soDesc, 100 * 12.5 + 80},
      {stSupportConfidence, soAsc, soDesc, 100 * (100 - 12.5) + 80},
      {stSupportConfidence, soDesc, soAsc, 100 * 12.5 + (100 - 80)},
      {stSupportConfidence, soNone, soDesc, 80},
      {stConfidenceSupport, soDesc, soDesc, 12.5 + 100 * 80},
      {stConfidenceSupport, soDesc, soNone, 12.5},
      {stConfidenceSupport, soNone, soNone, 0},
  };
  for (const auto& C : Cases)
    EXPECT_DOUBLE_EQ(AssnRulesSortKey(12.5, 80, Sorted(C.Type, C.S, C.C)), C.Key)
        << AssnRulesSortTypeName(C.Type) << " " << AssnRulesSortOrderName(C.S) << " "
        << AssnRulesSortOrderName(C.C);
}

TEST(AssnRulesDisplayOrder, DefaultsSortByDescendingHundredTimesSupportPlusConfidence) {
  // Rule 1 has the higher support by half a point, but rule 0's confidence outweighs it.
  const TVectorFloat Supports{10.0, 10.5, 30.0};
  const TVectorFloat Confidences{90.0, 20.0, 50.0};
  const TAssnRulesDisplaySettings Defaults;
  EXPECT_EQ(Defaults.SortType, stSupportConfidence);
  EXPECT_EQ(Defaults.SortBySupport, soDesc);
  EXPECT_EQ(Defaults.SortByConfidence, soDesc);
  // The keys are 1090, 1070 and 3050.
  EXPECT_EQ(AssnRulesDisplayOrder(Supports, Confidences, Defaults), (TVectorInt{2, 0, 1}));
}

TEST(AssnRulesDisplayOrder, EqualKeysComeLatestFirstAndNoSortReversesTheList) {
  const TVectorFloat Supports{20, 40, 20, 20};
  const TVectorFloat Confidences{50, 50, 50, 50};
  // The keys are 2050, 4050, 2050 and 2050: rule 1 leads, and the tied rules follow by falling
  // index.
  EXPECT_EQ(AssnRulesDisplayOrder(Supports, Confidences, TAssnRulesDisplaySettings()),
            (TVectorInt{1, 3, 2, 0}));
  // With both orders off every key is 0, so the tie rule alone decides.
  EXPECT_EQ(AssnRulesDisplayOrder(Supports, Confidences, Sorted(stSupportConfidence, soNone, soNone)),
            (TVectorInt{3, 2, 1, 0}));
  EXPECT_TRUE(AssnRulesDisplayOrder({}, {}, TAssnRulesDisplaySettings()).empty());
}

TEST(AssnRulesDisplayOrder, MatchesAStableReferenceSortOnRandomRules) {
  std::mt19937 Random(20261218);
  for (int Round = 0; Round < 200; ++Round) {
    // Sizes run from 0 to 36, which includes empty and single-rule lists.
    const int N = Round % 37;
    TVectorFloat Supports, Confidences;
    RandomMeasures(Random, N, Supports, Confidences);
    const auto Settings = RoundSettings(Round);
    TVectorInt Expected(static_cast<std::size_t>(N));
    std::iota(Expected.begin(), Expected.end(), 0);
    std::stable_sort(Expected.begin(), Expected.end(), [&](int A, int B) {
      const double KA = AssnRulesSortKey(Supports[A], Confidences[A], Settings);
      const double KB = AssnRulesSortKey(Supports[B], Confidences[B], Settings);
      // Breaking ties by the higher index leaves no two rules equal, so exactly one order is
      // right.
      return KA != KB ? KA > KB : A > B;
    });
    ASSERT_EQ(AssnRulesDisplayOrder(Supports, Confidences, Settings), Expected) << "round " << Round;
  }
}

TEST(AssnRulesFilter, BoundsAreInclusiveAndOnlyExactlyMinusOneSwitchesThemOff) {
  // Apart from the first, each row switches on a single bound, so a failing row points at that
  // bound.
  struct {
    double SupportMin, SupportMax, ConfidenceMin, ConfidenceMax;
    double Support, Confidence;
    bool Passes;
  } Cases[] = {
      {-1, -1, -1, -1, 0, 0, true},    // all off
      {20, -1, -1, -1, 20, 50, true},  // support equal to the minimum
      {20, -1, -1, -1, 19.99, 50, false},
      {-1, 20, -1, -1, 20, 50, true},  // support equal to the maximum
      {-1, 20, -1, -1, 20.01, 50, false},
      {-1, -1, 60, -1, 20, 60, true},
      {-1, -1, 60, -1, 20, 59.9, false},
      {-1, -1, -1, 60, 20, 60, true},
      {-1, -1, -1, 60, 20, 60.1, false},
      {-0.5, -1, -1, -1, 0, 0, true},        // an active minimum below every support
      {-1, -0.5, -1, -1, 0, 0, false},       // an active maximum below every support drops all
      {-1, -1, -1, -1.000001, 0, 0, false},  // almost -1 is active
  };
  for (const auto& C : Cases) {
    TAssnRulesDisplaySettings S;
    S.FilterSupportMin = C.SupportMin;
    S.FilterSupportMax = C.SupportMax;
    S.FilterConfidenceMin = C.ConfidenceMin;
    S.FilterConfidenceMax = C.ConfidenceMax;
    EXPECT_EQ(AssnRulesPassesFilter(C.Support, C.Confidence, S), C.Passes)
        << C.SupportMin << " " << C.SupportMax << " " << C.ConfidenceMin << " " << C.ConfidenceMax << " on "
        << C.Support << "/" << C.Confidence;
  }
}

TEST(AssnRulesShownOrder, DropsFilteredRulesWithoutChangingTheOrder) {
  const TVectorFloat Supports{10, 50, 30, 40};
  const TVectorFloat Confidences{50, 50, 50, 50};
  TAssnRulesDisplaySettings S;
  S.FilterSupportMax = 45;
  // Rule 1 with support 50 is dropped; the rest follow by support 40, 30 and 10.
  EXPECT_EQ(AssnRulesShownOrder(Supports, Confidences, S), (TVectorInt{3, 2, 0}));
  // The maximum of 45 is still set, so no support can satisfy both bounds.
  S.FilterSupportMin = 46;
  EXPECT_TRUE(AssnRulesShownOrder(Supports, Confidences, S).empty());
}

// Sorting only the shown rules gives the whole display order with the filtered rules dropped.
TEST(AssnRulesShownOrder, MatchesTheFilteredDisplayOrderOnRandomRules) {
  std::mt19937 Random(20261219);
  std::uniform_int_distribution<int> Bound(0, 40);
  for (int Round = 0; Round < 200; ++Round) {
    const int N = Round % 41;
    TVectorFloat Supports, Confidences;
    RandomMeasures(Random, N, Supports, Confidences);
    auto Settings = RoundSettings(Round);
    // Bounds move in steps of 1.25, so they often equal a measure exactly and test the inclusive
    // comparison. The minimum lies in 0 to 50 and the maximum in 50 to 100; both are off together
    // every twentieth round.
    Settings.FilterSupportMin = Round % 4 == 0 ? -1 : Bound(Random) * 1.25;
    Settings.FilterConfidenceMax = Round % 5 == 0 ? -1 : 50 + Bound(Random) * 1.25;
    TVectorInt Expected;
    for (int Index : AssnRulesDisplayOrder(Supports, Confidences, Settings))
      if (AssnRulesPassesFilter(Supports[Index], Confidences[Index], Settings)) Expected.push_back(Index);
    ASSERT_EQ(AssnRulesShownOrder(Supports, Confidences, Settings), Expected) << "round " << Round;
  }
}
