/*
 * Keeps the best FLimit rules of a stream in a heap, then hands them over in the order they were
 * found. Offer numbers and ranks each candidate, and TakeKept empties the selection.
 */
#include "AssnRulesRuleSelection.h"

#include <algorithm>

#include "AssnRulesStageProgress.h"
#include "AssociationRulesConsts.h"

void TRuleSelection::Offer(TRuleCandidate Rule) {
  Rule.Sequence = FFound++;
  Rule.SortKey = AssnRulesSortKey(Rule.Support, Rule.Confidence, TAssnRulesDisplaySettings());
  if (FLimit <= 0 || static_cast<std::int64_t>(FKept.size()) < FLimit) {
    FKept.push_back(Rule);
    // RuleComesFirst serves as the heap's "less", so the front is the worst kept rule. With a
    // limit of 2 and sort keys 5, 9, 7, the 7 replaces the 5.
    if (FLimit > 0 && static_cast<std::int64_t>(FKept.size()) == FLimit)
      std::make_heap(FKept.begin(), FKept.end(), RuleComesFirst);
    return;
  }
  if (!RuleComesFirst(Rule, FKept.front())) return;
  std::pop_heap(FKept.begin(), FKept.end(), RuleComesFirst);
  FKept.back() = Rule;
  std::push_heap(FKept.begin(), FKept.end(), RuleComesFirst);
}

TBudgetVector<TRuleCandidate> TRuleSelection::TakeKept(TAssnRulesStageProgress* Stage) {
  TBudgetVector<TRuleCandidate> Kept;
  Kept.swap(FKept);
  if (FLimit <= 0) return Kept;
  // The heap has lost the order of arrival; Sequence restores it.
  const auto Earlier = [](const TRuleCandidate& A, const TRuleCandidate& B) {
    return A.Sequence < B.Sequence;
  };
  const auto Sort = [](auto First, auto Last, auto Less) { std::sort(First, Last, Less); };
  if (Stage == nullptr)
    Sort(Kept.begin(), Kept.end(), Earlier);
  else if (!SortInStage(*Stage, 0, Kept.begin(), Kept.end(), Earlier, Sort))
    Kept.clear();
  return Kept;
}
