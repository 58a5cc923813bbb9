// The rules of one large set L: its splits X => Y (X and Y partition L, both non-empty) whose
// confidence support(L) / support(X) lies within the bounds. The consequents grow level by level
// from one article: a confidence below the minimum at X => Y stays below it for every split that
// moves an article of X into Y (its antecedent is a subset of X, at least as frequent), so a
// consequent is grown only from two consequents one article smaller that passed the minimum
// (one whose other smaller consequents failed fails as well, by the same argument).
// The maximum prunes nothing: a split above it may have one within the bounds below it.
// Both sides of a split are found by position through the set links (AssnRulesSetLinks.h), the
// consequent as the split is made: one article more than its parent's.
// The splits come in the order of trying every split by antecedent size, then antecedents in
// lexicographic order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AssnRulesItemSets.h"
#include "AssnRulesSetLinks.h"
#include "Classes.h"
#include "QD_MemoryManager.h"

// The confidence bounds of the rules of one support count Part as bounds on the antecedent's
// count Whole. PercentRatio(Part, Whole) never grows with Whole (the quotient falls, and each
// rounding step keeps the order), so "not below the minimum" holds for Whole up to MaxWhole and
// "not above the maximum" from MinWhole on: the same decisions as comparing the percents, found
// with a few divisions per set instead of one per split. For counts of at least 1 (a large set's).
struct TConfidenceBounds {
  std::int64_t MinWhole, MaxWhole;  // MinWhole > INT_MAX: none; MaxWhole 0: none
  TConfidenceBounds(int Part, double MinConfidence, double MaxConfidence);
};

// One split as TRuleSplits hands it over: its sides by their indexes in the set links, the
// positions of the consequent's articles in the large set, the antecedent's support count and the
// confidence in percent.
struct TFoundSplit {
  int Antecedent;
  int Consequent;
  std::uint64_t ConsequentMask;
  int AntecedentCount;
  double Confidence;
};

class TRuleSplits {
public:
  // Emit(const TFoundSplit&) takes one split of the large set Set (an index of Links). A large set
  // has at most 64 items (it has 2^n - 1 large subsets).
  template <class FEmit>
  void Make(const TAssnRulesSetLinks& Links, int Set, double MinConfidence, double MaxConfidence,
            FEmit&& Emit);

private:
  // A split that passed the minimum: its consequent as a mask of positions in the set, its sides
  // (the consequent None when it is not a large set) and the antecedent's support count.
  struct TSplit {
    std::uint64_t Mask;
    int Antecedent;
    int Consequent;
    int AntecedentSupport;
  };
  // Per consequent size C (from 1), the passed splits in lexicographic order of their masks'
  // positions.
  std::vector<TBudgetVector<TSplit>> FLevels;
  std::vector<int> FItems;
  // The set of the articles of Items at Mask (C of them), by the items: for a consequent whose
  // prefix is not a large set (sets not closed under subsets).
  int SetOf(const TAssnRulesSetLinks& Links, const int* Items, std::uint64_t Mask, int C);
};

template <class FEmit>
void TRuleSplits::Make(const TAssnRulesSetLinks& Links, int Set, double MinConfidence, double MaxConfidence,
                       FEmit&& Emit) {
  const TItemSet* L = Links.Object(Set);
  const int N = L->Count();
  const int* Items = L->Data();
  if (N < 2) return;
  Assert(N <= 64, "TRuleSplits.Make: a large set of at most 64 items");
  const std::size_t Levels = static_cast<std::size_t>(N);
  if (FLevels.size() < Levels) FLevels.resize(Levels);
  for (std::size_t C = 1; C < Levels; ++C) FLevels[C].clear();
  const int SupportCount = Links.SupportCount(Set);
  const TConfidenceBounds Bounds(SupportCount, MinConfidence, MaxConfidence);
  // Consequent() looks the consequent up, for a split that passes only.
  auto Try = [&](int C, std::uint64_t Mask, TAssnRulesSetLinks::TFace Antecedent, auto&& Consequent) {
    if (Antecedent.Set == TAssnRulesSetLinks::None) return;
    const int W = Antecedent.SupportCount;
    if (W >= 1 ? W > Bounds.MaxWhole : PercentRatio(SupportCount, W) < MinConfidence) return;
    FLevels[static_cast<std::size_t>(C)].push_back({Mask, Antecedent.Set, Consequent(), W});
  };
  const TAssnRulesSetLinks::TFace* Faces = Links.Faces(Set, N);
  for (int J = 0; J < N; ++J)
    Try(1, std::uint64_t(1) << J, Faces[J], [&] { return Links.Child(TAssnRulesSetLinks::None, Items[J]); });
  // Consequents of C + 1 positions: two of C that share their first C - 1 (all but the highest
  // bit). The antecedent loses the article at the second's highest position, which follows all
  // of the first's: its position within the first's antecedent is that minus C.
  for (int C = 1; C + 1 < N; ++C) {
    const TBudgetVector<TSplit>& Level = FLevels[static_cast<std::size_t>(C)];
    const std::size_t Count = Level.size();
    if (Count < 2) break;
    for (std::size_t A = 0; A < Count; ++A) {
      const std::uint64_t PA = Level[A].Mask;
      const std::uint64_t Prefix = PA & ~(std::uint64_t(1) << (63 - std::countl_zero(PA)));
      const TAssnRulesSetLinks::TFace* AnteFaces = Links.Faces(Level[A].Antecedent, N - C);
      // The consequents grown from A's: its children by ascending last article.
      const int Grown = Level[A].Consequent;
      TAssnRulesSetLinks::TChildWalk Children(Links, Grown);
      for (std::size_t B = A + 1; B < Count; ++B) {
        const std::uint64_t PB = Level[B].Mask;
        const int Last = 63 - std::countl_zero(PB);
        if ((PB & ~(std::uint64_t(1) << Last)) != Prefix) break;
        const std::uint64_t Mask = PA | std::uint64_t(1) << Last;
        Try(C + 1, Mask, AnteFaces[Last - C], [&] {
          return Grown != TAssnRulesSetLinks::None ? Children.Next(Items[Last])
                                                   : SetOf(Links, Items, Mask, C + 1);
        });
      }
    }
  }
  // Largest consequents (smallest antecedents) first; among equal sizes the antecedents ascend
  // when their complements, the consequents, descend.
  for (int C = N - 1; C >= 1; --C) {
    const TBudgetVector<TSplit>& Splits = FLevels[static_cast<std::size_t>(C)];
    for (std::size_t I = Splits.size(); I-- > 0;) {
      const int W = Splits[I].AntecedentSupport;
      if (W >= 1 ? W < Bounds.MinWhole : PercentRatio(SupportCount, W) > MaxConfidence) continue;
      const int Y = Splits[I].Consequent;
      if (Y != TAssnRulesSetLinks::None)
        Emit(TFoundSplit{Splits[I].Antecedent, Y, Splits[I].Mask, W, PercentRatio(SupportCount, W)});
    }
  }
}
