// The candidate prefix tree and the groups of identical transactions against brute force on
// seeded random data.
#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesPrefixTree.h"
#include "AssnRulesTransactionGroups.h"

namespace {

using TSet = std::vector<int>;

TSet RandomSet(std::mt19937& Rng, int Articles, double Density, int MaxSize) {
  TSet X;
  for (int A = 0; A < Articles && static_cast<int>(X.size()) < MaxSize; ++A)
    if (std::uniform_real_distribution<double>(0, 1)(Rng) < Density) X.push_back(A);
  return X;
}

struct TCase {
  const char* Name;
  int Articles;
  double Density;  // of the transactions
  int MaxSize;     // of a transaction
};

}  // namespace

TEST(CandidatePrefixTree, CountsWithWeightsMatchBruteForce) {
  const TCase Cases[] = {
      {"dense", 20, 0.7, 20}, {"sparse", 300, 0.02, 40}, {"long", 80, 0.5, 80}, {"short", 12, 0.3, 5}};
  for (const TCase& C : Cases)
    for (unsigned Seed = 1; Seed <= 25; ++Seed) {
      std::mt19937 Rng(Seed * 31u + static_cast<unsigned>(C.Articles));
      const int K = 1 + static_cast<int>(Rng() % 6);
      // Candidates from a pool of articles, so that they share prefixes; some pool articles are
      // in no candidate and some articles outside the pool have no code.
      const int Pool = std::min(C.Articles, K + 2 + static_cast<int>(Rng() % 12));
      std::vector<int> Articles(static_cast<std::size_t>(C.Articles));
      std::iota(Articles.begin(), Articles.end(), 0);
      std::shuffle(Articles.begin(), Articles.end(), Rng);
      Articles.resize(static_cast<std::size_t>(Pool));
      std::set<TSet> Unique;
      for (int I = 0, Want = 1 + static_cast<int>(Rng() % 200);
           I < Want * 4 && static_cast<int>(Unique.size()) < Want; ++I) {
        std::shuffle(Articles.begin(), Articles.end(), Rng);
        TSet X(Articles.begin(), Articles.begin() + K);
        std::sort(X.begin(), X.end());
        Unique.insert(X);
      }
      std::vector<TSet> Candidates(Unique.begin(), Unique.end());
      std::shuffle(Candidates.begin(), Candidates.end(), Rng);
      std::vector<int> Flat;
      for (const TSet& X : Candidates) Flat.insert(Flat.end(), X.begin(), X.end());
      // Codes: a random order of the pool, none for the rest.
      std::vector<int> CodeOf(static_cast<std::size_t>(C.Articles), -1);
      for (int I = 0; I < Pool; ++I)
        CodeOf[static_cast<std::size_t>(Articles[static_cast<std::size_t>(I)])] = I;

      TCandidatePrefixTree Tree(CodeOf);
      Tree.Build(Flat.data(), static_cast<int>(Candidates.size()), K);
      std::vector<int> Expected(Candidates.size(), 0);
      for (int T = 0, N = 10 + static_cast<int>(Rng() % 60); T < N; ++T) {
        const TSet X = RandomSet(Rng, C.Articles, C.Density, C.MaxSize);
        const int Weight = 1 + static_cast<int>(Rng() % 5);
        bool None = true;
        for (std::size_t I = 0; I < Candidates.size(); ++I)
          if (std::includes(X.begin(), X.end(), Candidates[I].begin(), Candidates[I].end())) {
            Expected[I] += Weight;
            None = false;
          }
        ASSERT_EQ(Tree.Count(X.data(), static_cast<int>(X.size()), Weight), None)
            << C.Name << " seed " << Seed << " transaction " << T;
      }
      for (std::size_t I = 0; I < Candidates.size(); ++I)
        ASSERT_EQ(Tree.CountOf(static_cast<int>(I)), Expected[I])
            << C.Name << " seed " << Seed << " candidate " << I;
    }
}

TEST(TransactionGroups, IdenticalTransactionsShareAGroupAndWeigh) {
  for (unsigned Seed = 1; Seed <= 20; ++Seed) {
    std::mt19937 Rng(Seed);
    // Few distinct transactions, many repeats, the empty one among them.
    std::vector<TSet> Distinct;
    for (int I = 0, N = 1 + static_cast<int>(Rng() % 30); I < N; ++I)
      Distinct.push_back(RandomSet(Rng, 10, 0.4, 10));
    std::vector<TSet> Transactions;
    for (int I = 0; I < 400; ++I) Transactions.push_back(Distinct[Rng() % Distinct.size()]);
    TTransactionGroups Groups;
    std::map<TSet, int> GroupOf;
    std::map<TSet, int> Weight;
    for (const TSet& X : Transactions) {
      const int G = Groups.Add(X.data(), static_cast<int>(X.size()));
      const auto [It, New] = GroupOf.insert({X, static_cast<int>(GroupOf.size())});
      ASSERT_EQ(G, It->second) << "seed " << Seed;
      ++Weight[X];
    }
    ASSERT_EQ(Groups.Count(), static_cast<int>(GroupOf.size()));
    for (const auto& [X, G] : GroupOf) EXPECT_EQ(Groups.Weight(G), Weight[X]) << "seed " << Seed;
    Groups.Clear();
    EXPECT_EQ(Groups.Count(), 0);
  }
}
