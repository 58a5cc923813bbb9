/*
 * Checks the numeric and index helpers of QD_Utils.h: decimal rounding, descending sort indexes,
 * relative difference and two searches in a sorted int array. The sorts fill an index of positions
 * instead of moving values; the searches return whether the value is present and hand back its
 * position, or its insertion point, through an out argument. Small tables fix the edge cases, then
 * random data are compared with std::sort and std::lower_bound. The generators have constant
 * seeds, so a failing round can be repeated.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "QD_Utils.h"

// Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and negative values mirror
// positive ones. EXPECT_EQ allows no tolerance: the result must be the very double that the
// literal names.
TEST(RoundToDigits, ExtendedProductAndHalvesToEven) {
  struct Case {
    double Value;
    int Digits;
    double Expected;
  };
  const Case Cases[] = {
      {2.675, 2, 2.67},  // the double nearest 2.675 lies below it; a double product would give 2.68
      {0.125, 2, 0.12},  // 12.5 goes to the even 12
      {0.375, 2, 0.38},  // 37.5 goes to the even 38
      {2.5, 0, 2.0},    {3.5, 0, 4.0},           {-2.5, 0, -2.0},       {-0.125, 2, -0.12},
      {1.005, 2, 1.0},  {33.333333, 2, 33.33},   {66.666666, 2, 66.67}, {100.0, 2, 100.0},
      {0.0, 2, 0.0},    {12345.678, 1, 12345.7},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(RoundToDigits(C.Value, C.Digits), C.Expected) << C.Value << " to " << C.Digits;
  const double Integral = RoundToDigits(7.49, 0);
  EXPECT_EQ(Integral, 7.0);
  EXPECT_EQ(Integral, std::trunc(Integral));
}

// Neighbouring doubles near 1e17 are 16 apart, so there are no decimals to round. Scaling by 1000
// would give 1e20, which no 64-bit integer holds. NaN is tested with isnan because it is unequal
// to itself.
TEST(RoundToDigits, ValuesWithoutDecimalsAtTheirMagnitudeComeBackUnchanged) {
  EXPECT_EQ(RoundToDigits(1e300, 2), 1e300);
  EXPECT_EQ(RoundToDigits(-1e17, 3), -1e17);
  EXPECT_TRUE(std::isnan(RoundToDigits(std::numeric_limits<double>::quiet_NaN(), 2)));
  EXPECT_EQ(RoundToDigits(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
}

// The index lists positions, largest value first. For {3, 1, 3, 2} the two 3s come first with the
// later one ahead (2, 0), then the 2 at position 3 and the 1 at position 1.
TEST(SortIndex, FloatsDescendingEqualValuesLaterFirst) {
  TVectorInt Index;
  EXPECT_EQ(SortIndexByFloat({3, 1, 3, 2}, Index), 0);
  EXPECT_EQ(Index, (TVectorInt{2, 0, 3, 1}));
  EXPECT_EQ(SortIndexByFloat({42}, Index), 0);
  EXPECT_EQ(Index, (TVectorInt{0}));
  EXPECT_EQ(SortIndexByFloat({1, 1, 1, 1, 1}, Index), 0);
  EXPECT_EQ(Index, (TVectorInt{4, 3, 2, 1, 0}));
}

// Callers must look at the result: after -1 the index still holds whatever was in it before.
TEST(SortIndex, EmptyInputReturnsMinusOneAndKeepsIndex) {
  TVectorInt Index{7, 8, 9};
  EXPECT_EQ(SortIndexByFloat({}, Index), -1);
  EXPECT_EQ(SortIndexByString({}, Index), -1);
  EXPECT_EQ(Index, (TVectorInt{7, 8, 9}));
}

TEST(SortIndex, StringsByUnsignedBytes) {
  TVectorInt Index;
  const TVectorString Values{"b", "a", "B", "ab"};
  EXPECT_EQ(SortIndexByString(Values, Index), 0);
  EXPECT_EQ(Index, (TVectorInt{0, 3, 1, 2}));
  EXPECT_EQ(Values, (TVectorString{"b", "a", "B", "ab"}));
  // Bytes above 0x7F are greater than ASCII; Cyrillic in UTF-8 starts with 0xD0 / 0xD1.
  EXPECT_EQ(SortIndexByString({"z", "я", "", "z"}, Index), 0);
  // The Cyrillic letter leads, the two equal "z" follow with the later one first (3, 0), and the
  // empty string comes last.
  EXPECT_EQ(Index, (TVectorInt{1, 3, 0, 2}));
}

TEST(SortIndex, NanIsNeverTakenFirstFromTheLeft) {
  // Comparisons with NaN are unordered, so the right head is taken: with (NaN, 1) the 1 comes first.
  TVectorInt Index;
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(SortIndexByFloat({NaN, 1}, Index), 0);
  EXPECT_EQ(Index, (TVectorInt{1, 0}));
}

// Only ten different values fill up to 70 places, so ties are frequent and the order among equals
// is really tested.
TEST(SortIndex, MatchesAStableDescendingReferenceOnSeededData) {
  std::mt19937 Rng(1234);
  for (int Round = 0; Round < 200; ++Round) {
    const int N = 1 + static_cast<int>(Rng() % 70);
    TVectorFloat Values(static_cast<std::size_t>(N));
    for (double& V : Values) V = static_cast<double>(Rng() % 10);
    TVectorInt Index;
    ASSERT_EQ(SortIndexByFloat(Values, Index), 0);
    // Reference: descending by value, ties by descending position.
    TVectorInt Expected(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I) Expected[static_cast<std::size_t>(I)] = I;
    std::sort(Expected.begin(), Expected.end(), [&](int A, int B) {
      if (Values[static_cast<std::size_t>(A)] != Values[static_cast<std::size_t>(B)])
        return Values[static_cast<std::size_t>(A)] > Values[static_cast<std::size_t>(B)];
      // Breaking ties by position makes the order total, so the instability of std::sort cannot
      // change the reference.
      return A > B;
    });
    ASSERT_EQ(Index, Expected) << "round " << Round;
  }
}

// The second argument is the base: 110 against 100 gives 10 / 100 = 0.1, where a base of 110 would
// give about 0.09. A zero base with a different first value gives 1 instead of a division by zero.
TEST(RelativeDifference, Cases) {
  EXPECT_EQ(RelativeDifference(5, 5), 0);
  EXPECT_EQ(RelativeDifference(3, 0), 1);
  EXPECT_EQ(RelativeDifference(0, 4), 1);
  EXPECT_DOUBLE_EQ(RelativeDifference(110, 100), 0.1);
  EXPECT_DOUBLE_EQ(RelativeDifference(90, 100), 0.1);
  EXPECT_DOUBLE_EQ(RelativeDifference(-3, 0), 1);
}

namespace {
struct TSearchCase {
  int Value;
  bool Found;
  // Index of the value or, if absent, of the first greater item; 11 lies past all five items and
  // gives 5, the count.
  int Position;
};

// Both wrappers have one signature, so that the loop over their addresses can deduce a single
// pointer type.
bool Linear(const int* Items, int Count, int Value, int& Position) {
  return FindSortedLinear(Items, Count, Value, Position);
}
bool Interpolated(const int* Items, int Count, int Value, int& Position) {
  return FindSortedInterpolated(Items, Count, Value, 0.001, Position);
}
}  // namespace

TEST(FindSorted, BothSearchesAtBothEndsAndBetween) {
  const int Items[] = {2, 4, 6, 8, 10};
  const TSearchCase Cases[] = {{7, false, 3}, {1, false, 0}, {11, false, 5}, {10, true, 4},
                               {2, true, 0},  {3, false, 1}, {9, false, 4},  {6, true, 2}};
  for (auto* Search : {&Linear, &Interpolated}) {
    for (const TSearchCase& C : Cases) {
      // -1 is no valid answer, so a search that leaves the position unset is caught.
      int Position = -1;
      EXPECT_EQ(Search(Items, 5, C.Value, Position), C.Found) << C.Value;
      EXPECT_EQ(Position, C.Position) << C.Value;
    }
    // With a single item the first and last values are equal, a zero span that an interpolation
    // must not divide by.
    const int One[] = {5};
    int Position = -1;
    EXPECT_TRUE(Search(One, 1, 5, Position));
    EXPECT_EQ(Position, 0);
    EXPECT_FALSE(Search(One, 1, 0, Position));
    EXPECT_EQ(Position, 0);
    EXPECT_FALSE(Search(One, 1, 6, Position));
    EXPECT_EQ(Position, 1);
    const int Zero[] = {0};
    EXPECT_TRUE(Search(Zero, 1, 0, Position));
    EXPECT_EQ(Position, 0);
    Position = -1;
    EXPECT_FALSE(Search(nullptr, 3, 4, Position));
    EXPECT_EQ(Position, 0);
    Position = -1;
    EXPECT_FALSE(Search(Items, 0, 4, Position));
    EXPECT_EQ(Position, 0);
  }
}

TEST(FindSorted, InterpolatedAgreesWithLowerBoundOnSeededData) {
  std::mt19937 Rng(20261218);
  for (int Round = 0; Round < 3000; ++Round) {
    // Dense, sparse and clustered value layouts.
    const int N = 1 + static_cast<int>(Rng() % (Round % 3 == 0 ? 2000 : 60));
    std::set<int> Members;
    // Must be at least N, or the loop below could never collect N distinct values.
    const int Spread = Round % 4 == 0 ? N * 2 : (Round % 4 == 1 ? 1000000 : N * 50);
    while (static_cast<int>(Members.size()) < N) {
      int V = static_cast<int>(Rng() % static_cast<unsigned>(Spread));
      if (Round % 5 == 0 && Rng() % 4 == 0) V = Spread * 100 + V;  // an outlying cluster
      Members.insert(V);
    }
    // A set is sorted and free of duplicates, so each value has exactly one correct position.
    const std::vector<int> Items(Members.begin(), Members.end());
    for (int Probe = 0; Probe < 40; ++Probe) {
      int Value;
      // Even probes take a present item; odd ones range from -1 to one above the largest item, so
      // both outer sides are reached too.
      if (Probe % 2 == 0)
        Value = Items[Rng() % Items.size()];
      else
        Value = static_cast<int>(Rng() % static_cast<unsigned>(Items.back() + 3)) - 1;
      const auto It = std::lower_bound(Items.begin(), Items.end(), Value);
      const int Expected = static_cast<int>(It - Items.begin());
      const bool Present = It != Items.end() && *It == Value;
      int P1 = -1, P2 = -1;
      ASSERT_EQ(FindSortedInterpolated(Items.data(), N, Value, 0.001, P1), Present) << Value;
      ASSERT_EQ(P1, Expected) << Value;
      ASSERT_EQ(FindSortedLinear(Items.data(), N, Value, P2), Present) << Value;
      ASSERT_EQ(P2, Expected) << Value;
    }
  }
}
