// The splits of one large set with consequents grown level by level, against trying every split
// in the miner's order, on seeded random supports.
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesSplits.h"

namespace {

using TSet = std::vector<int>;

struct TSplitX {
  TSet A, C;
  double Confidence;
  bool operator==(const TSplitX&) const = default;
};

double Pct(int Part, int Whole) {
  return static_cast<double>(static_cast<long double>(Part) / static_cast<long double>(Whole) * 100.0L);
}

}  // namespace

TEST(RuleSplits, GrownConsequentsGiveEverySplitWithinTheBoundsInOrder) {
  for (unsigned Seed = 1; Seed <= 150; ++Seed) {
    std::mt19937 Rng(Seed);
    const int N = 2 + static_cast<int>(Rng() % 9);
    // Articles spaced apart, transactions dense, one holding them all so that the set is large.
    TSet Items;
    for (int J = 0; J < N; ++J) Items.push_back(3 * J + static_cast<int>(Rng() % 3));
    std::vector<TSet> Transactions{Items};
    for (int T = 0, Count = 5 + static_cast<int>(Rng() % 40); T < Count; ++T) {
      TSet X;
      for (int A : Items)
        if (Rng() % 100 < 75) X.push_back(A);
      Transactions.push_back(X);
    }
    std::map<TSet, std::unique_ptr<TItemSet>> Sets;
    for (unsigned Mask = 1; Mask < (1u << N); ++Mask) {
      auto S = std::make_unique<TItemSet>();
      TSet X;
      for (int J = 0; J < N; ++J)
        if (Mask >> J & 1u) X.push_back(Items[static_cast<std::size_t>(J)]);
      for (int A : X) S->Include(A);
      for (const TSet& T : Transactions)
        S->SupportCount += std::includes(T.begin(), T.end(), X.begin(), X.end());
      Sets[X] = std::move(S);
    }
    const TItemSet& L = *Sets[Items];
    const double MinConf = static_cast<double>(Rng() % 100);
    const double MaxConf = Seed % 3 == 0 ? MinConf + static_cast<double>(Rng() % 30) : 100;

    std::vector<TSplitX> Expected;
    for (int A = 1; A < N; ++A) {
      std::vector<bool> Pick(static_cast<std::size_t>(N), false);
      std::fill(Pick.begin(), Pick.begin() + A, true);
      do {
        TSet X, Y;
        for (int J = 0; J < N; ++J)
          (Pick[static_cast<std::size_t>(J)] ? X : Y).push_back(Items[static_cast<std::size_t>(J)]);
        const double Conf = Pct(L.SupportCount, Sets[X]->SupportCount);
        if (!(Conf < MinConf || Conf > MaxConf)) Expected.push_back({X, Y, Conf});
      } while (std::prev_permutation(Pick.begin(), Pick.end()));
    }

    std::vector<TSplitX> Got;
    int Lookups = 0;
    TRuleSplits Splits;
    Splits.Make(
        L, MinConf, MaxConf,
        [&](const int* X, int Count) {
          ++Lookups;
          return Sets.at(TSet(X, X + Count)).get();
        },
        [&](TItemSet* A, TItemSet* C, double Conf) {
          Got.push_back({TSet(A->begin(), A->end()), TSet(C->begin(), C->end()), Conf});
        });
    ASSERT_EQ(Got, Expected) << "seed " << Seed << " min " << MinConf << " max " << MaxConf;
    // Each side is looked up at most once per split tried, and only splits whose consequent's
    // subsets passed are tried.
    EXPECT_LE(Lookups, 2 * ((1 << N) - 2)) << "seed " << Seed;
  }
}

TEST(RuleSplits, AFailedConsequentIsNotGrown) {
  // {1, 2, 3} in every transaction but one, each single in all four: every consequent of one
  // article fails a minimum of 90 %, so only the three of them are tried (three antecedent
  // lookups, no consequent one).
  std::map<TSet, std::unique_ptr<TItemSet>> Sets;
  auto Add = [&](TSet X, int Support) {
    auto S = std::make_unique<TItemSet>();
    for (int A : X) S->Include(A);
    S->SupportCount = Support;
    Sets[X] = std::move(S);
  };
  Add({1}, 4), Add({2}, 4), Add({3}, 4), Add({1, 2}, 4), Add({1, 3}, 4), Add({2, 3}, 4), Add({1, 2, 3}, 3);
  int Lookups = 0, Made = 0;
  TRuleSplits Splits;
  Splits.Make(
      *Sets[{1, 2, 3}], 90, 100,
      [&](const int* X, int Count) {
        ++Lookups;
        return Sets.at(TSet(X, X + Count)).get();
      },
      [&](TItemSet*, TItemSet*, double) { ++Made; });
  EXPECT_EQ(Made, 0);
  EXPECT_EQ(Lookups, 3);
}
