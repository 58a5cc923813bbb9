// The rules of one large set L: its splits X => Y (X and Y partition L, both non-empty) whose
// confidence support(L) / support(X) lies within the bounds. The consequents grow level by level
// from one article: a confidence below the minimum at X => Y stays below it for every split that
// moves an article of X into Y (its antecedent is a subset of X, at least as frequent), so a
// consequent is tried only when every consequent one article smaller passed the minimum. The
// maximum prunes nothing: a split above it may have one within the bounds below it.
// The splits come in the order of trying every split by antecedent size, then antecedents in
// lexicographic order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "AssociationRules.h"

class TRuleSplits {
public:
  // Find(Items, Count) gives the large set of those items or none (its support is that of the
  // items); Emit(Antecedent, Consequent, Confidence) takes one split, confidence in percent.
  template <class FFind, class FEmit>
  void Make(const TItemSet& Set, double MinConfidence, double MaxConfidence, FFind&& Find, FEmit&& Emit);

private:
  struct TSplit {
    TItemSet* Antecedent;
    TItemSet* Consequent;  // none: outside the bounds
    double Confidence;
  };
  // Per consequent size C (from 1): the consequents that passed the minimum, as C positions in L
  // each, ascending, in lexicographic order; and their splits.
  std::vector<std::vector<int>> FPassed;
  std::vector<std::vector<TSplit>> FSplits;
  std::vector<int> FNext, FAntecedent, FConsequent;
  // True when the consequent of C positions Next passed, its last position taken away at Q.
  bool Passed(const int* Next, int C, int Q) const;
  // Tries the consequent FNext (C positions) of the set Items[0..N-1].
  template <class FFind>
  void Try(const int* Items, int N, int C, int SupportCount, double MinConfidence, double MaxConfidence,
           FFind& Find);
};

namespace AssnRulesSplitsDetail {
// A percent of two counts, formed in extended precision and stored as a double.
inline double Percent(int Part, int Whole) {
  return static_cast<double>(static_cast<long double>(Part) / static_cast<long double>(Whole) * 100.0L);
}
}  // namespace AssnRulesSplitsDetail

template <class FFind>
void TRuleSplits::Try(const int* Items, int N, int C, int SupportCount, double MinConfidence,
                      double MaxConfidence, FFind& Find) {
  FAntecedent.clear();
  FConsequent.clear();
  for (int J = 0, Q = 0; J < N; ++J) {
    if (Q < C && FNext[static_cast<std::size_t>(Q)] == J) {
      FConsequent.push_back(Items[J]);
      ++Q;
    } else {
      FAntecedent.push_back(Items[J]);
    }
  }
  TItemSet* Ante = Find(FAntecedent.data(), N - C);
  if (Ante == nullptr) return;
  const double Conf = AssnRulesSplitsDetail::Percent(SupportCount, Ante->SupportCount);
  if (Conf < MinConfidence) return;
  std::vector<int>& Passed = FPassed[static_cast<std::size_t>(C)];
  Passed.insert(Passed.end(), FNext.begin(), FNext.begin() + C);
  TItemSet* Cons = Conf > MaxConfidence ? nullptr : Find(FConsequent.data(), C);
  FSplits[static_cast<std::size_t>(C)].push_back({Ante, Cons, Conf});
}

template <class FFind, class FEmit>
void TRuleSplits::Make(const TItemSet& Set, double MinConfidence, double MaxConfidence, FFind&& Find,
                       FEmit&& Emit) {
  const int N = Set.Count();
  const int* Items = Set.Data();
  if (N < 2) return;
  const std::size_t Levels = static_cast<std::size_t>(N);
  if (FPassed.size() < Levels) {
    FPassed.resize(Levels);
    FSplits.resize(Levels);
  }
  for (std::size_t C = 1; C < Levels; ++C) {
    FPassed[C].clear();
    FSplits[C].clear();
  }
  FNext.resize(Levels);
  for (int J = 0; J < N; ++J) {
    FNext[0] = J;
    Try(Items, N, 1, Set.SupportCount, MinConfidence, MaxConfidence, Find);
  }
  // Consequents of C + 1 positions: two of C that share their first C - 1, every other subset of
  // C positions passed as well.
  for (int C = 1; C + 1 < N; ++C) {
    const std::vector<int>& Level = FPassed[static_cast<std::size_t>(C)];
    const int Count = static_cast<int>(Level.size()) / C;
    if (Count < 2) break;
    for (int A = 0; A < Count; ++A) {
      const int* PA = Level.data() + static_cast<std::ptrdiff_t>(A) * C;
      for (int B = A + 1; B < Count; ++B) {
        const int* PB = Level.data() + static_cast<std::ptrdiff_t>(B) * C;
        if (!std::equal(PA, PA + C - 1, PB)) break;
        std::copy(PA, PA + C, FNext.begin());
        FNext[static_cast<std::size_t>(C)] = PB[C - 1];
        bool All = true;
        for (int Q = 0; Q + 2 <= C && All; ++Q) All = Passed(FNext.data(), C, Q);
        if (All) Try(Items, N, C + 1, Set.SupportCount, MinConfidence, MaxConfidence, Find);
      }
    }
  }
  // Largest consequents (smallest antecedents) first; among equal sizes the antecedents ascend
  // when their complements, the consequents, descend.
  for (int C = N - 1; C >= 1; --C) {
    const std::vector<TSplit>& Splits = FSplits[static_cast<std::size_t>(C)];
    for (auto It = Splits.rbegin(); It != Splits.rend(); ++It)
      if (It->Consequent != nullptr) Emit(It->Antecedent, It->Consequent, It->Confidence);
  }
}
