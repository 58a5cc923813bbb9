// The splits of one large set with consequents grown level by level and found through the set
// links, against trying every split in the miner's order, on seeded random supports; and the
// confidence bounds as counts against comparing the percents.
#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesSplits.h"
#include "AssociationRules.h"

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

// A miner whose large sets are given level by level (each level in the order given).
struct TLevelsFixture {
  TAssociationRules Miner;
  explicit TLevelsFixture(const std::vector<std::vector<std::pair<TSet, int>>>& Levels) {
    TAssnRulesResults R = TAssnRulesResults::Empty(&Miner);
    for (const auto& Level : Levels) {
      R.Positions.push_back(R.Sets->Count());
      for (const auto& [Items, Support] : Level) {
        TItemSet* S = R.Sets->Add();
        // The items live in the list's arena, as the miner's own sets do.
        TMemMgrActivation Active(R.Sets->MemoryManager());
        S->SetItems(Items.data(), static_cast<int>(Items.size()));
        S->SupportCount = Support;
      }
    }
    Miner.ExchangeResults(R);
  }
  int IndexOf(const TSet& Items) const {
    TItemSet* S = Miner.FindItemSet(Items.data(), static_cast<int>(Items.size()));
    return Miner.IndexOfItemSet(S);
  }
};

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
    // Every subset of the set is large; the levels are lexicographic, or shuffled for every
    // fourth seed, which the links look up by the items instead.
    std::map<TSet, int> Support;
    std::vector<std::vector<std::pair<TSet, int>>> Levels(static_cast<std::size_t>(N));
    for (unsigned Mask = 1; Mask < (1u << N); ++Mask) {
      TSet X;
      for (int J = 0; J < N; ++J)
        if (Mask >> J & 1u) X.push_back(Items[static_cast<std::size_t>(J)]);
      int Count = 0;
      for (const TSet& T : Transactions) Count += std::includes(T.begin(), T.end(), X.begin(), X.end());
      Support[X] = Count;
    }
    for (const auto& [X, Count] : Support) Levels[X.size() - 1].push_back({X, Count});
    if (Seed % 4 == 0)
      for (auto& Level : Levels) std::shuffle(Level.begin(), Level.end(), Rng);
    const TLevelsFixture F(Levels);
    const double MinConf = Seed % 7 == 0 ? 0 : static_cast<double>(Rng() % 1000) / 10;
    const double MaxConf = Seed % 3 == 0 ? MinConf + static_cast<double>(Rng() % 30) : 100;

    std::vector<TSplitX> Expected;
    const int L = Support.at(Items);
    for (int A = 1; A < N; ++A) {
      std::vector<bool> Pick(static_cast<std::size_t>(N), false);
      std::fill(Pick.begin(), Pick.begin() + A, true);
      do {
        TSet X, Y;
        for (int J = 0; J < N; ++J)
          (Pick[static_cast<std::size_t>(J)] ? X : Y).push_back(Items[static_cast<std::size_t>(J)]);
        const double Conf = Pct(L, Support.at(X));
        if (!(Conf < MinConf || Conf > MaxConf)) Expected.push_back({X, Y, Conf});
      } while (std::prev_permutation(Pick.begin(), Pick.end()));
    }

    const TAssnRulesLevelIndex Index(F.Miner);
    const TAssnRulesSetLinks Links(F.Miner, Index);
    std::vector<TSplitX> Got;
    TRuleSplits Splits;
    Splits.Make(Links, F.IndexOf(Items), MinConf, MaxConf, [&](const TFoundSplit& S) {
      const TItemSet* A = Links.Object(S.Antecedent);
      const TItemSet* C = Links.Object(S.Consequent);
      TSet Marked;
      for (int J = 0; J < N; ++J)
        if (S.ConsequentMask >> J & 1u) Marked.push_back(Items[static_cast<std::size_t>(J)]);
      EXPECT_EQ(Marked, TSet(C->begin(), C->end())) << "seed " << Seed;
      EXPECT_EQ(S.AntecedentCount, A->SupportCount) << "seed " << Seed;
      Got.push_back({TSet(A->begin(), A->end()), TSet(C->begin(), C->end()), S.Confidence});
    });
    ASSERT_EQ(Got, Expected) << "seed " << Seed << " min " << MinConf << " max " << MaxConf;
  }
}

TEST(RuleSplits, LinksFindTheFirstOfEqualSetsAndNoneForSetsThatAreNotLarge) {
  // {1, 3} twice (the second of another support) and no {2}: a face or a child that is not a
  // large set is none, and of equal sets the first is found, as the level index finds it.
  const TLevelsFixture F({{{{1}, 9}, {{3}, 8}}, {{{1, 2}, 5}, {{1, 3}, 7}, {{1, 3}, 6}}, {{{1, 2, 3}, 4}}});
  const TAssnRulesLevelIndex Index(F.Miner);
  const TAssnRulesSetLinks Links(F.Miner, Index);
  const TAssnRulesSetLinks::TFace* Faces = Links.Faces(5, 3);
  EXPECT_EQ(Faces[0].Set, TAssnRulesSetLinks::None);  // {2, 3}
  EXPECT_EQ(Faces[1].Set, 3);                         // {1, 3}, the first
  EXPECT_EQ(Faces[1].SupportCount, 7);
  EXPECT_EQ(Faces[2].Set, 2);  // {1, 2}
  EXPECT_EQ(Links.Child(TAssnRulesSetLinks::None, 3), 1);
  EXPECT_EQ(Links.Child(TAssnRulesSetLinks::None, 2), TAssnRulesSetLinks::None);
  EXPECT_EQ(Links.Child(0, 3), 3);
  EXPECT_EQ(Links.Child(2, 3), 5);
  EXPECT_EQ(Links.Child(1, 4), TAssnRulesSetLinks::None);
}

TEST(ConfidenceBounds, CountsDecideAsThePercentsDo) {
  // Parts and wholes as counts of up to millions of transactions, bounds with fractions and at
  // the ends of their range; every whole near a bound and a spread of others.
  std::mt19937 Rng(7);
  const double Fixed[] = {0, 100, 50, 80, 33.3, 66.66666666666667, 12.5, 99.99, 0.001};
  for (int Case = 0; Case < 3000; ++Case) {
    const int Part = 1 + static_cast<int>(Rng() % (Case % 2 == 0 ? 4000 : 3000000));
    auto Draw = [&] {
      return Case % 3 == 0 ? Fixed[Rng() % 9] : static_cast<double>(Rng() % 1000001) / 10000;
    };
    double Min = Draw(), Max = Draw();
    if (Min > Max) std::swap(Min, Max);
    const TConfidenceBounds B(Part, Min, Max);
    std::vector<std::int64_t> Wholes{1, 2, Part, Part + 1, INT_MAX};
    for (std::int64_t W : {B.MinWhole, B.MaxWhole})
      for (std::int64_t D = -3; D <= 3; ++D) Wholes.push_back(W + D);
    for (int K = 0; K < 20; ++K) Wholes.push_back(Part + static_cast<std::int64_t>(Rng() % (30u * Part)));
    for (std::int64_t W : Wholes) {
      if (W < 1 || W > INT_MAX) continue;
      const double Conf = Pct(Part, static_cast<int>(W));
      ASSERT_EQ(W <= B.MaxWhole, !(Conf < Min)) << Part << " / " << W << " min " << Min;
      ASSERT_EQ(W >= B.MinWhole, !(Conf > Max)) << Part << " / " << W << " max " << Max;
    }
  }
}
