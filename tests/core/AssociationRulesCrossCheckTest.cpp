// The miner against a brute-force enumeration of frequent sets and rules on seeded random data.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesMiningRun.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "TestTrainSet.h"

using namespace AssociationRulesTexts;

namespace {

using TSet = std::vector<int>;

struct TExpected {
  std::vector<std::pair<TSet, int>> Sets;  // by size, then lexicographic
  struct TRuleX {
    TSet A, C;
    double Support, Confidence;
  };
  std::vector<TRuleX> Rules;
};

// Appends the articles X as one transaction: ascending, each once.
void AddTransaction(TTestTransactions& T, TSet X) {
  std::sort(X.begin(), X.end());
  X.erase(std::unique(X.begin(), X.end()), X.end());
  T.push_back(std::move(X));
}

int SupportOf(const TTestTransactions& T, const TSet& S) {
  int N = 0;
  for (const auto& X : T)
    if (std::includes(X.begin(), X.end(), S.begin(), S.end())) ++N;
  return N;
}

TExpected BruteForce(const TTestTransactions& T, int Articles, double MinSup, double MaxSup, double MinConf,
                     double MaxConf) {
  const int N = static_cast<int>(T.size());
  const int MinCount = static_cast<int>(std::nearbyintl(static_cast<long double>(N) * MinSup / 100.0L));
  const int MaxCount = static_cast<int>(std::nearbyintl(static_cast<long double>(N) * MaxSup / 100.0L));
  TExpected E;
  std::vector<int> Singles;
  for (int A = 0; A < Articles; ++A) {
    const int C = SupportOf(T, {A});
    if (C >= MinCount && C <= MaxCount) Singles.push_back(A);
  }
  std::map<TSet, int> Count;
  // Depth-first over ascending items of large singles; support falls as sets grow.
  std::vector<std::pair<TSet, int>> Found;
  std::function<void(TSet, std::size_t)> Grow = [&](TSet S, std::size_t From) {
    for (std::size_t I = From; I < Singles.size(); ++I) {
      TSet X = S;
      X.push_back(Singles[I]);
      const int C = SupportOf(T, X);
      if (C < MinCount) continue;
      Found.push_back({X, C});
      Count[X] = C;
      Grow(X, I + 1);
    }
  };
  Grow({}, 0);
  std::sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) {
    return A.first.size() != B.first.size() ? A.first.size() < B.first.size() : A.first < B.first;
  });
  E.Sets = Found;
  for (const auto& [L, C] : Found) {
    const int K = static_cast<int>(L.size());
    if (K < 2) continue;
    for (int A = 1; A < K; ++A) {
      std::vector<bool> Pick(static_cast<std::size_t>(K), false);
      std::fill(Pick.begin(), Pick.begin() + A, true);
      do {
        TSet X, Y;
        for (int I = 0; I < K; ++I)
          (Pick[static_cast<std::size_t>(I)] ? X : Y).push_back(L[static_cast<std::size_t>(I)]);
        const double Conf = Pct(C, Count[X]);
        if (Conf < MinConf || Conf > MaxConf) continue;
        E.Rules.push_back({X, Y, Pct(C, N), Conf});
      } while (std::prev_permutation(Pick.begin(), Pick.end()));
    }
  }
  return E;
}

// The miner's large item sets (items and support counts) and rules (antecedent, consequent and
// confidence) against the brute-force ones of seed Seed; with Full also the level positions of
// the sets and the supports of the rules. Fatal failures end the check.
void CheckMined(const TAssociationRules& Miner, const TExpected& E, unsigned Seed, bool Full) {
  ASSERT_EQ(Miner.LargeItemSets()->Count(), static_cast<int>(E.Sets.size())) << "seed " << Seed;
  for (int I = 0; I < Miner.LargeItemSets()->Count(); ++I) {
    const TItemSet* S = Miner.LargeItemSets()->Items(I);
    ASSERT_EQ(TSet(S->begin(), S->end()), E.Sets[static_cast<std::size_t>(I)].first)
        << "seed " << Seed << " set " << I;
    ASSERT_EQ(S->SupportCount, E.Sets[static_cast<std::size_t>(I)].second) << "seed " << Seed << " set " << I;
    if (!Full) continue;
    // Positions index the first set of each size.
    const int K = S->Count();
    ASSERT_LE(Miner.Positions(K - 1), I);
    if (K < Miner.PositionCount()) {
      ASSERT_GT(Miner.Positions(K), I);
    }
  }
  ASSERT_EQ(Miner.Rules()->Count(), static_cast<int>(E.Rules.size())) << "seed " << Seed;
  for (int I = 0; I < Miner.Rules()->Count(); ++I) {
    const TRule* R = Miner.Rules()->Rules(I);
    const auto& X = E.Rules[static_cast<std::size_t>(I)];
    ASSERT_EQ(TSet(R->Antecedent->begin(), R->Antecedent->end()), X.A) << "seed " << Seed << " rule " << I;
    ASSERT_EQ(TSet(R->Consequent->begin(), R->Consequent->end()), X.C) << "seed " << Seed << " rule " << I;
    if (Full) {
      ASSERT_EQ(R->Support, X.Support);
    }
    ASSERT_EQ(R->Confidence, X.Confidence);
  }
}

// Whether a run leaves the transaction X marked done: at some level k that has candidates and
// scans it (X has k articles at least) it holds none of the candidates counted, those whose
// (k-1)-subsets are all large.
bool ExpectedDone(const TSet& X, const TExpected& E) {
  std::set<TSet> Large;
  for (const auto& S : E.Sets) Large.insert(S.first);
  for (std::size_t K = 2; K <= X.size(); ++K) {
    std::vector<TSet> Newest;
    for (const auto& S : E.Sets)
      if (S.first.size() == K - 1) Newest.push_back(S.first);
    bool Joined = false, Holds = false;
    for (std::size_t I = 0; I < Newest.size(); ++I)
      for (std::size_t J = I + 1; J < Newest.size(); ++J) {
        if (!std::equal(Newest[I].begin(), Newest[I].end() - 1, Newest[J].begin())) continue;
        Joined = true;
        TSet C = Newest[I];
        C.push_back(Newest[J].back());
        bool Counted = true;
        for (std::size_t Q = 0; Q < K && Counted; ++Q) {
          TSet Sub = C;
          Sub.erase(Sub.begin() + static_cast<std::ptrdiff_t>(Q));
          Counted = Large.count(Sub) > 0;
        }
        Holds = Holds || (Counted && std::includes(X.begin(), X.end(), C.begin(), C.end()));
      }
    if (!Joined) return false;
    if (!Holds) return true;
  }
  return false;
}

// Each check runs with the levels from 4 on counted in vertical form and with the trees; with the
// trees, level 3 takes its transactions' tails a few at a time.
class MinerCrossCheck : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    TAssnRulesMiningRun::VerticalLimit = GetParam();
    if (GetParam() < 0) TAssnRulesMiningRun::TripleBlockPlaces = 5;
  }
  void TearDown() override {
    TAssnRulesMiningRun::VerticalLimit = Saved;
    TAssnRulesMiningRun::TripleBlockPlaces = SavedBlock;
  }
  const int Saved = TAssnRulesMiningRun::VerticalLimit;
  const int SavedBlock = TAssnRulesMiningRun::TripleBlockPlaces;
};

INSTANTIATE_TEST_SUITE_P(Counting, MinerCrossCheck, ::testing::Values(TAssnRulesMiningRun::VerticalLimit, -1),
                         [](const ::testing::TestParamInfo<int>& Info) {
                           return Info.param < 0 ? "Trees" : "Vertical";
                         });

}  // namespace

TEST_P(MinerCrossCheck, LargeSetsAndRulesMatchBruteForce) {
  int Compared = 0;
  for (unsigned Seed = 1; Seed <= 60; ++Seed) {
    std::mt19937 Rng(Seed);
    // Some data sets use article indexes above 256 so that items share hash-tree slots.
    const int Articles = Seed % 3 == 0 ? 700 : 6 + static_cast<int>(Rng() % 20);
    const int TranCount = 20 + static_cast<int>(Rng() % 120);
    const int Pool = std::min(Articles, 6 + static_cast<int>(Rng() % 14));
    std::vector<int> Hot;
    for (int I = 0; I < Pool; ++I)
      Hot.push_back(Seed % 3 == 0 ? static_cast<int>((Rng() % 3) * 256 + (Rng() % 5))
                                  : static_cast<int>(Rng() % Articles));
    TTestTransactions T;
    for (int I = 0; I < TranCount; ++I) {
      std::vector<int> X;
      const int M = static_cast<int>(Rng() % 10);
      for (int J = 0; J < M; ++J) X.push_back(Hot[Rng() % Hot.size()]);
      AddTransaction(T, X);
    }
    const double MinSup = 5 + static_cast<double>(Rng() % 30);
    const double MaxSup = Seed % 4 == 0 ? 40 + static_cast<double>(Rng() % 60) : 100;
    const double MinConf = static_cast<double>(Rng() % 80);
    const double MaxConf = Seed % 5 == 0 ? 90 : 100;

    auto Source = MakeTrainSet(T, Articles);
    TAssociationRules Miner;
    Miner.SetTrainSet(Source.get());
    Miner.SetMinSupport(MinSup);
    Miner.SetMaxSupport(MaxSup);
    Miner.SetMinConfidence(MinConf);
    Miner.SetMaxConfidence(MaxConf);
    const TExpected E = BruteForce(T, Articles, MinSup, MaxSup, MinConf, MaxConf);
    int Singles = 0;
    for (const auto& S : E.Sets) Singles += S.first.size() == 1;
    if (Singles < 2) {
      EXPECT_THROW(Miner.MineRules(), Exception) << "seed " << Seed;
      continue;
    }
    Miner.MineRules();
    ++Compared;
    ASSERT_NO_FATAL_FAILURE(CheckMined(Miner, E, Seed, true));
    EXPECT_TRUE(Miner.PositionsMatchSets());
    for (int I = 0; I < Source->Transactions()->Count(); ++I) {
      const TTransaction* X = Source->Transactions()->Items(I);
      EXPECT_EQ(X->Done != 0, ExpectedDone(TSet(X->begin(), X->end()), E))
          << "seed " << Seed << " transaction " << I;
    }
  }
  EXPECT_GT(Compared, 30);
}

namespace {

// The reports a run makes, worked out from the large sets of a brute-force enumeration: per level
// the join reports once per set of the newest level, the prune and the tree build once per
// candidate, the count once per transaction from ScanStart on. Each report is "r" (the step
// report) followed, when the percent changed, by the percent and the step's text.
struct TReportModel {
  std::vector<std::string> Events;
  // Per step report (1-based), the number of levels complete when a stop answers it, and the
  // large sets those levels hold.
  std::vector<int> LevelsAt, SetsAt;
};

// Events without those of the stages after the item sets (rule generation and the rule tree),
// whose reports the model does not predict: each such report and the step report before it.
std::vector<std::string> WithoutRuleStages(const std::vector<std::string>& Events) {
  auto OfRuleStage = [](const std::string& E) {
    return E.ends_with(" " + sGenerateRulesProgressName) || E.ends_with(" " + sBuildRuleTreeProgressName);
  };
  std::vector<std::string> Kept;
  for (std::size_t I = 0; I < Events.size(); ++I) {
    if (Events[I] == "r" && I + 1 < Events.size() && OfRuleStage(Events[I + 1])) continue;
    if (!OfRuleStage(Events[I])) Kept.push_back(Events[I]);
  }
  return Kept;
}

TReportModel ModelReports(const TTestTransactions& T, const TExpected& E) {
  TReportModel R;
  R.Events.push_back("0 ");
  int Last = 0;
  auto Report = [&](int Percent, const std::string& Text, int Levels, int Sets) {
    R.Events.push_back("r");
    if (Percent != Last) {
      Last = Percent;
      R.Events.push_back(std::to_string(Percent) + " " + Text);
    }
    R.LevelsAt.push_back(Levels);
    R.SetsAt.push_back(Sets);
  };
  std::vector<int> Sizes;
  for (const auto& X : T) Sizes.push_back(static_cast<int>(X.size()));
  std::sort(Sizes.begin(), Sizes.end());
  const int TranCount = static_cast<int>(Sizes.size());
  auto LevelOf = [&](std::size_t K) {
    std::vector<TSet> L;
    for (const auto& S : E.Sets)
      if (S.first.size() == K) L.push_back(S.first);
    return L;
  };
  int ScanStart = 0;
  int Sets = 0;
  for (std::size_t K = 2;; ++K) {
    const std::vector<TSet> Newest = LevelOf(K - 1);
    Sets += static_cast<int>(Newest.size());
    const int Levels = static_cast<int>(K) - 1;
    const int N = static_cast<int>(Newest.size());
    std::vector<TSet> Candidates;
    for (int I = 0; I < N; ++I) {
      for (int J = I + 1; J < N; ++J) {
        const TSet& A = Newest[static_cast<std::size_t>(I)];
        const TSet& B = Newest[static_cast<std::size_t>(J)];
        if (!std::equal(A.begin(), A.end() - 1, B.begin())) break;
        TSet C = A;
        C.push_back(B.back());
        Candidates.push_back(C);
      }
      Report(I * 100 / N, sJoinSetsProgressName, Levels, Sets);
    }
    const int C = static_cast<int>(Candidates.size());
    if (C == 0) break;
    for (int I = 0; I < C; ++I)
      Report(static_cast<int>(static_cast<long long>(I) * 100 / C), sPruneItemsProgressName, Levels, Sets);
    for (int I = 0; I < C; ++I)
      Report(static_cast<int>(static_cast<long long>(I) * 100 / C), sConstructTreeProgressName, Levels, Sets);
    if (K == 2) {
      ScanStart = TranCount;
      for (int B = 0; B < TranCount; ++B)
        if (Sizes[static_cast<std::size_t>(B)] >= 2) {
          ScanStart = B;
          break;
        }
    }
    int NewStart = ScanStart;
    for (int B = ScanStart; B < TranCount; ++B) {
      if (Sizes[static_cast<std::size_t>(B)] == static_cast<int>(K)) NewStart = B + 1;
      Report((B - ScanStart) * 100 / (TranCount - ScanStart), sCountSupportProgressName, Levels, Sets);
    }
    ScanStart = NewStart;
  }
  R.Events.push_back("100 ");
  return R;
}

}  // namespace

TEST_P(MinerCrossCheck, ReportsAndStopsMatchTheStepModel) {
  // Every step report of a run, with its percent and text, against the model; then a stop at a
  // random report keeps exactly the levels completed before it.
  int Compared = 0;
  for (unsigned Seed = 1; Seed <= 40; ++Seed) {
    std::mt19937 Rng(Seed * 7919u);
    const int Articles = Seed % 2 == 0 ? 600 : 30 + static_cast<int>(Rng() % 40);
    const int TranCount = 30 + static_cast<int>(Rng() % 150);
    const int Pool = 8 + static_cast<int>(Rng() % 40);
    std::vector<int> Hot;
    for (int I = 0; I < Pool; ++I) Hot.push_back(static_cast<int>(Rng() % Articles));
    TTestTransactions T;
    for (int I = 0; I < TranCount; ++I) {
      std::vector<int> X;
      const int M = static_cast<int>(Rng() % 14);
      for (int J = 0; J < M; ++J) X.push_back(Hot[Rng() % Hot.size()]);
      AddTransaction(T, X);
    }
    const double MinSup = 3 + static_cast<double>(Rng() % 20);
    const double MaxSup = Seed % 3 == 0 ? 30 + static_cast<double>(Rng() % 70) : 100;
    const TExpected E = BruteForce(T, Articles, MinSup, MaxSup, 0, 100);
    int Singles = 0;
    for (const auto& S : E.Sets) Singles += S.first.size() == 1;
    if (Singles < 2) continue;
    const TReportModel Model = ModelReports(T, E);

    auto Source = MakeTrainSet(T, Articles);
    TAssociationRules Miner;
    Miner.SetTrainSet(Source.get());
    Miner.SetMinSupport(MinSup);
    Miner.SetMaxSupport(MaxSup);
    std::vector<std::string> Events;
    int Reports = 0, StopAt = 0;
    Miner.OnProgressMineRules = [&](TObject*) {
      Events.push_back("r");
      if (++Reports == StopAt) Miner.SetStopRequested(true);
    };
    Miner.OnProgress = [&](TObject*, int P, const std::string& Text) {
      Events.push_back(std::to_string(P) + " " + Text);
    };
    Miner.MineRules();
    ASSERT_TRUE(Miner.RulesMined()) << "seed " << Seed;
    ASSERT_EQ(WithoutRuleStages(Events), Model.Events) << "seed " << Seed;
    ASSERT_EQ(Miner.LargeItemSets()->Count(), static_cast<int>(E.Sets.size())) << "seed " << Seed;

    const int Total = static_cast<int>(Model.LevelsAt.size());
    for (int Try = 0; Try < 3; ++Try) {
      StopAt = 1 + static_cast<int>(Rng() % static_cast<unsigned>(Total));
      Reports = 0;
      Events.clear();
      Miner.MineRules();
      ASSERT_EQ(Reports, StopAt) << "seed " << Seed;
      ASSERT_FALSE(Miner.RulesMined()) << "seed " << Seed << " stop at " << StopAt;
      const int Levels = Model.LevelsAt[static_cast<std::size_t>(StopAt - 1)];
      ASSERT_EQ(Miner.PositionCount(), Levels) << "seed " << Seed << " stop at " << StopAt;
      ASSERT_EQ(Miner.LargeItemSets()->Count(), Model.SetsAt[static_cast<std::size_t>(StopAt - 1)])
          << "seed " << Seed << " stop at " << StopAt;
      for (int I = 0; I < Miner.LargeItemSets()->Count(); ++I) {
        const TItemSet* S = Miner.LargeItemSets()->Items(I);
        ASSERT_EQ(TSet(S->begin(), S->end()), E.Sets[static_cast<std::size_t>(I)].first) << "seed " << Seed;
        ASSERT_EQ(S->SupportCount, E.Sets[static_cast<std::size_t>(I)].second) << "seed " << Seed;
      }
    }
    ++Compared;
  }
  EXPECT_GT(Compared, 20);
}

namespace {
// Mines T at MinSup % support and MinConf % confidence (at most 100 % each) and compares the
// results with the brute force, with CheckDone also the transactions left done; Levels gets the
// number of levels mined.
void MineAndCheck(const TTestTransactions& T, int Articles, double MinSup, double MinConf, unsigned Seed,
                  bool Full, int& Levels, bool CheckDone = false) {
  const TExpected E = BruteForce(T, Articles, MinSup, 100, MinConf, 100);
  auto Source = MakeTrainSet(T, Articles);
  TAssociationRules Miner;
  Miner.SetTrainSet(Source.get());
  Miner.SetMinSupport(MinSup);
  Miner.SetMaxSupport(100);
  Miner.SetMinConfidence(MinConf);
  Miner.SetMaxConfidence(100);
  Miner.MineRules();
  Levels = Miner.PositionCount();
  ASSERT_NO_FATAL_FAILURE(CheckMined(Miner, E, Seed, Full));
  if (!CheckDone) return;
  for (int I = 0; I < Source->Transactions()->Count(); ++I) {
    const TTransaction* X = Source->Transactions()->Items(I);
    ASSERT_EQ(X->Done != 0, ExpectedDone(TSet(X->begin(), X->end()), E))
        << "seed " << Seed << " transaction " << I;
  }
}
}  // namespace

TEST_P(MinerCrossCheck, WideLevelsOfPairsAndTriplesMatchBruteForce) {
  // Many frequent articles and a low support: long runs of pairs with the same first article
  // (found by search as well as by walking), long transactions beside short ones, and article
  // indexes that share hash-tree slots for the levels from 4 on.
  int Deep = 0;
  for (unsigned Seed = 1; Seed <= 12; ++Seed) {
    std::mt19937 Rng(Seed * 104729u);
    const int Articles = 1200;
    std::vector<int> Hot;
    for (int I = 0; I < 45; ++I) Hot.push_back(static_cast<int>(Rng() % Articles));
    TTestTransactions T;
    for (int I = 0; I < 160; ++I) {
      std::vector<int> X;
      const bool Long = I % 10 == 0;
      const int M = Long ? 10 + static_cast<int>(Rng() % 5) : 2 + static_cast<int>(Rng() % 4);
      // The long ones share a pool of 20 articles, so that larger sets are frequent too.
      for (int J = 0; J < M; ++J) X.push_back(Hot[Rng() % (Long ? 20 : Hot.size())]);
      AddTransaction(T, X);
    }
    const double MinSup = 1.5 + static_cast<double>(Rng() % 3);
    int Levels = 0;
    ASSERT_NO_FATAL_FAILURE(MineAndCheck(T, Articles, MinSup, 30, Seed, false, Levels));
    Deep += Levels >= 4;
  }
  EXPECT_GE(Deep, 6);
}

TEST_P(MinerCrossCheck, RepeatedTransactionsMatchBruteForce) {
  // Transactions repeated up to 40 times, some copies with rare articles besides (identical only
  // once those are dropped): identical transactions are counted once with their number as weight
  // and share one copy. Every fourth data set is the data repeated whole (as files made of
  // copies are), the next one has few repeats (a little more than half distinct: one copy each
  // after all).
  int Deep = 0;
  for (unsigned Seed = 1; Seed <= 24; ++Seed) {
    std::mt19937 Rng(Seed * 7717u);
    const int Articles = Seed % 2 == 0 ? 500 : 40;
    std::vector<int> Hot;
    for (int I = 0; I < 14; ++I) Hot.push_back(static_cast<int>(Rng() % Articles));
    TTestTransactions T;
    for (int I = 0; I < 60; ++I) {
      std::vector<int> X;
      for (int J = 1 + static_cast<int>(Rng() % 8); J > 0; --J) X.push_back(Hot[Rng() % Hot.size()]);
      const int MostCopies = Seed % 4 == 1 ? 2 : I % 7 == 0 ? 40 : 4;
      for (int Copies = 1 + static_cast<int>(Rng() % MostCopies); Copies > 0; --Copies) {
        std::vector<int> Y = X;
        if (Rng() % 3 == 0) Y.push_back(static_cast<int>(Rng() % Articles));
        AddTransaction(T, Y);
      }
    }
    if (Seed % 4 == 0)
      for (std::size_t Whole = T.size(), Times = 2 + Rng() % 4; Times > 1; --Times)
        T.insert(T.end(), T.begin(), T.begin() + static_cast<std::ptrdiff_t>(Whole));
    const double MinSup = 2 + static_cast<double>(Rng() % 10);
    int Levels = 0;
    ASSERT_NO_FATAL_FAILURE(MineAndCheck(T, Articles, MinSup, 20, Seed, true, Levels, true));
    Deep += Levels >= 4;
  }
  EXPECT_GE(Deep, 4);
}
