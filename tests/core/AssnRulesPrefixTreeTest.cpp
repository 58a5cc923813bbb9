// The candidate prefix tree, the groups of identical transactions and the transactions in
// vertical form against brute force on seeded random data.
#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesPrefixTree.h"
#include "AssnRulesTransactionBitsets.h"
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

TEST(TransactionBitsets, CountsAndHeldTransactionsMatchBruteForce) {
  // Articles of every density, so that some are kept as bit rows and some as lists, over
  // transaction numbers that end inside a word and at its end. On sparse seeds most articles are
  // lists (counted along the transactions' articles too) and the first six come as a bundle.
  const int Counts[] = {1, 63, 64, 700, 3000};
  for (const int Count : Counts)
    for (unsigned Seed = 1; Seed <= 12; ++Seed) {
      std::mt19937 Rng(Seed * 7u + static_cast<unsigned>(Count));
      const bool Sparse = Seed % 2 == 1;
      const int Articles = 40;
      std::vector<double> Density(Articles);
      for (double& D : Density)
        D = Sparse           ? 0.004
            : Rng() % 3 == 0 ? 0.01
                             : 0.2 + 0.7 * std::uniform_real_distribution<double>(0, 1)(Rng);
      std::vector<TSet> Transactions(static_cast<std::size_t>(Count));
      std::vector<int> Occurrences(Articles + 5, 0);  // articles 40.. have no row
      for (TSet& X : Transactions) {
        const bool Bundle = Sparse && Rng() % 50 == 0;
        for (int A = 0; A < Articles; ++A)
          if ((Bundle && A < 6) ||
              std::uniform_real_distribution<double>(0, 1)(Rng) < Density[static_cast<std::size_t>(A)]) {
            X.push_back(A);
            ++Occurrences[static_cast<std::size_t>(A)];
          }
        if (Rng() % 4 == 0) X.push_back(Articles + static_cast<int>(Rng() % 5));
      }
      TTransactionBitsets Bits;
      Bits.Reset(Count, Occurrences);
      for (int T = 0; T < Count; ++T) {
        const TSet& X = Transactions[static_cast<std::size_t>(T)];
        Bits.Add(T, X.data(), static_cast<int>(X.size()));
      }
      Bits.Finish();
      auto Holds = [](const TSet& X, const TSet& S) {
        return std::includes(X.begin(), X.end(), S.begin(), S.end());
      };
      // Two levels of sets in lexicographic order, each set counted with some later articles.
      for (const int K : {1, 2, 4}) {
        std::set<TSet> Level;
        for (int I = 0; I < 60; ++I) {
          std::vector<int> Pool(Sparse ? 8 : Articles);
          std::iota(Pool.begin(), Pool.end(), 0);
          std::shuffle(Pool.begin(), Pool.end(), Rng);
          TSet S(Pool.begin(), Pool.begin() + K);
          std::sort(S.begin(), S.end());
          Level.insert(S);
        }
        Bits.ClearHeld();
        std::vector<bool> Held(static_cast<std::size_t>(Count), false);
        for (const TSet& S : Level) {
          if (K >= 2 && Rng() % 2 == 0) {
            // Announced with the sets of the same first K - 1 articles.
            std::vector<int> Lasts(static_cast<std::size_t>(Articles - 1 - S[K - 2]));
            std::iota(Lasts.begin(), Lasts.end(), S[K - 2] + 1);
            Bits.Expect(S.data(), K, Lasts.data(), static_cast<int>(Lasts.size()));
          }
          Bits.Select(S.data(), K);
          std::vector<int> With, Expected;
          for (int B = S.back() + 1; B < Articles; B += 1 + static_cast<int>(Rng() % 4)) {
            TSet C = S;
            C.push_back(B);
            With.push_back(B);
            Expected.push_back(0);
            for (int T = 0; T < Count; ++T)
              if (Holds(Transactions[static_cast<std::size_t>(T)], C)) {
                ++Expected.back();
                Held[static_cast<std::size_t>(T)] = true;
              }
          }
          std::vector<int> Counted(With.size(), -1);
          Bits.CountEach(With.data(), static_cast<int>(With.size()), Counted.data());
          ASSERT_EQ(Counted, Expected) << "count " << Count << " seed " << Seed << " K " << K;
        }
        for (int T = 0; T < Count; ++T)
          ASSERT_EQ(Bits.Held(T), Held[static_cast<std::size_t>(T)]) << "count " << Count << " seed " << Seed;
      }
    }
}
