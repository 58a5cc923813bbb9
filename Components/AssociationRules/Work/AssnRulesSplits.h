// The rules of one large set L: its splits X => Y (X and Y partition L, both non-empty) whose
// confidence support(L) / support(X) lies within the bounds. The consequents grow level by level
// from one article: a confidence below the minimum at X => Y stays below it for every split that
// moves an article of X into Y (its antecedent is a subset of X, at least as frequent), so a
// consequent is tried only when every consequent one article smaller passed the minimum. The
// maximum prunes nothing: a split above it may have one within the bounds below it.
// The splits come in the order of trying every split by antecedent size, then antecedents in
// lexicographic order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AssnRulesItemSets.h"
#include "Classes.h"
#include "QD_MemoryManager.h"

class TRuleSplits {
public:
  // Find(Items, Count) gives the large set of those items or none (its support is that of the
  // items); Emit(Antecedent, Consequent, Confidence) takes one split, confidence in percent.
  // A large set has at most 64 items (it has 2^n - 1 large subsets).
  template <class FFind, class FEmit>
  void Make(const TItemSet& Set, double MinConfidence, double MaxConfidence, FFind&& Find, FEmit&& Emit);

private:
  struct TSplit {
    TItemSet* Antecedent;
    TItemSet* Consequent;  // none: outside the bounds
    double Confidence;
  };
  // Per consequent size C (from 1): the consequents that passed the minimum as masks of positions
  // in the set, in lexicographic order of their positions, with a hash set of them; and their
  // splits.
  std::vector<TBudgetVector<std::uint64_t>> FPassed;
  std::vector<TBudgetVector<TSplit>> FSplits;
  TBudgetVector<std::uint64_t> FSlots;  // the hash set of the level being grown; 0 is empty
  std::vector<int> FAntecedent, FConsequent;
  void HashLevel(const TBudgetVector<std::uint64_t>& Level);
  bool Passed(std::uint64_t Consequent) const;
  // Tries the consequent Mask of C positions of the set Items[0..N-1].
  template <class FFind>
  void Try(const int* Items, int N, std::uint64_t Mask, int C, int SupportCount, double MinConfidence,
           double MaxConfidence, FFind& Find);
};

namespace AssnRulesSplitsDetail {
inline std::uint64_t HighBit(std::uint64_t Mask) { return std::uint64_t(1) << (63 - std::countl_zero(Mask)); }
}  // namespace AssnRulesSplitsDetail

template <class FFind>
void TRuleSplits::Try(const int* Items, int N, std::uint64_t Mask, int C, int SupportCount,
                      double MinConfidence, double MaxConfidence, FFind& Find) {
  int* Ante = FAntecedent.data();
  int* Cons = FConsequent.data();
  for (int J = 0; J < N; ++J) {
    if (Mask >> J & 1u)
      *Cons++ = Items[J];
    else
      *Ante++ = Items[J];
  }
  TItemSet* A = Find(FAntecedent.data(), N - C);
  if (A == nullptr) return;
  const double Conf = PercentRatio(SupportCount, A->SupportCount);
  if (Conf < MinConfidence) return;
  FPassed[static_cast<std::size_t>(C)].push_back(Mask);
  TItemSet* Y = Conf > MaxConfidence ? nullptr : Find(FConsequent.data(), C);
  FSplits[static_cast<std::size_t>(C)].push_back({A, Y, Conf});
}

template <class FFind, class FEmit>
void TRuleSplits::Make(const TItemSet& Set, double MinConfidence, double MaxConfidence, FFind&& Find,
                       FEmit&& Emit) {
  using AssnRulesSplitsDetail::HighBit;
  const int N = Set.Count();
  const int* Items = Set.Data();
  if (N < 2) return;
  Assert(N <= 64, "TRuleSplits.Make: a large set of at most 64 items");
  const std::size_t Levels = static_cast<std::size_t>(N);
  if (FPassed.size() < Levels) {
    FPassed.resize(Levels);
    FSplits.resize(Levels);
    FAntecedent.resize(Levels);
    FConsequent.resize(Levels);
  }
  for (std::size_t C = 1; C < Levels; ++C) {
    FPassed[C].clear();
    FSplits[C].clear();
  }
  for (int J = 0; J < N; ++J)
    Try(Items, N, std::uint64_t(1) << J, 1, Set.SupportCount, MinConfidence, MaxConfidence, Find);
  // Consequents of C + 1 positions: two of C that share their first C - 1 (all but the highest
  // bit), whose other subsets of C positions passed as well.
  for (int C = 1; C + 1 < N; ++C) {
    const TBudgetVector<std::uint64_t>& Level = FPassed[static_cast<std::size_t>(C)];
    const std::size_t Count = Level.size();
    if (Count < 2) break;
    if (C >= 2) HashLevel(Level);
    for (std::size_t A = 0; A < Count; ++A) {
      const std::uint64_t PA = Level[A];
      const std::uint64_t Prefix = PA & ~HighBit(PA);
      for (std::size_t B = A + 1; B < Count; ++B) {
        const std::uint64_t PB = Level[B];
        const std::uint64_t Last = HighBit(PB);
        if ((PB & ~Last) != Prefix) break;
        const std::uint64_t Next = PA | Last;
        bool All = true;
        for (std::uint64_t Rest = Prefix; Rest != 0 && All; Rest &= Rest - 1)
          All = Passed(Next & ~(Rest & (~Rest + 1)));
        if (All) Try(Items, N, Next, C + 1, Set.SupportCount, MinConfidence, MaxConfidence, Find);
      }
    }
  }
  // Largest consequents (smallest antecedents) first; among equal sizes the antecedents ascend
  // when their complements, the consequents, descend.
  for (int C = N - 1; C >= 1; --C) {
    const TBudgetVector<TSplit>& Splits = FSplits[static_cast<std::size_t>(C)];
    for (auto It = Splits.rbegin(); It != Splits.rend(); ++It)
      if (It->Consequent != nullptr) Emit(It->Antecedent, It->Consequent, It->Confidence);
  }
}
