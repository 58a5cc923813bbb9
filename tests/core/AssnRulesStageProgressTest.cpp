// A sort that steps a stage: the same order as the plain sort, a percent below 100 until the
// stage ends, and a stop that ends it between two comparisons.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesStageProgress.h"

namespace {

struct TStageLog {
  std::vector<int> Percents;
  int Steps = 0;
  int StopAfter = -1;  // the comparisons after which the stage stops; -1: never
  TAssnRulesStageProgress Stage(std::int64_t Total) {
    return TAssnRulesStageProgress([this](int Percent, const std::string&) { Percents.push_back(Percent); },
                                   [this] { return StopAfter >= 0 && ++Steps > StopAfter; }, "stage", Total);
  }
};

std::vector<int> RandomKeys(std::mt19937& Random, int Count) {
  std::uniform_int_distribution<int> Key(0, Count / 4 + 1);  // many ties
  std::vector<int> Keys(static_cast<std::size_t>(Count));
  for (int& K : Keys) K = Key(Random);
  return Keys;
}

}  // namespace

TEST(SortInStage, OrdersAsThePlainSortOnRandomData) {
  std::mt19937 Random(20261219);
  for (int Count : {0, 1, 2, 300, 5000, 70000}) {
    const std::vector<int> Keys = RandomKeys(Random, Count);
    auto Less = [](int A, int B) { return A < B; };
    auto Stable = [](auto First, auto Last, auto L) { std::stable_sort(First, Last, L); };
    std::vector<int> Expected = Keys;
    std::stable_sort(Expected.begin(), Expected.end(), Less);
    TStageLog Log;
    const std::int64_t Done = 7;
    TAssnRulesStageProgress Stage = Log.Stage(Done + SortSteps(Keys.size()));
    std::vector<int> Sorted = Keys;
    ASSERT_TRUE(SortInStage(Stage, Done, Sorted.begin(), Sorted.end(), Less, Stable)) << Count;
    EXPECT_EQ(Sorted, Expected) << Count;
    EXPECT_FALSE(Stage.Stopped());
    // The sort alone never says 100 %: its stage does when it ends.
    EXPECT_LT(*std::max_element(Log.Percents.begin(), Log.Percents.end()), 100) << Count;
    Stage.Finish();
    EXPECT_EQ(Log.Percents.back(), 100);
  }
}

TEST(SortInStage, AStopEndsTheSortWithTheElementsKept) {
  std::mt19937 Random(7);
  const std::vector<int> Keys = RandomKeys(Random, 20000);
  for (int StopAfter : {0, 1, 1000, 100000}) {
    TStageLog Log;
    Log.StopAfter = StopAfter;
    TAssnRulesStageProgress Stage = Log.Stage(SortSteps(Keys.size()));
    std::vector<int> Sorted = Keys;
    EXPECT_FALSE(SortInStage(Stage, 0, Sorted.begin(), Sorted.end(), std::less<int>(),
                             [](auto First, auto Last, auto L) { std::sort(First, Last, L); }))
        << StopAfter;
    EXPECT_TRUE(Stage.Stopped());
    std::vector<int> A = Sorted, B = Keys;
    std::sort(A.begin(), A.end());
    std::sort(B.begin(), B.end());
    EXPECT_EQ(A, B) << StopAfter;
  }
}
