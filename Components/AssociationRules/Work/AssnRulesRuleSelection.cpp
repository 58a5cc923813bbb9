#include "AssnRulesRuleSelection.h"

#include <algorithm>

#include "AssociationRulesConsts.h"

void TRuleSelection::Offer(TRuleCandidate Rule) {
  Rule.Sequence = FFound++;
  Rule.SortKey = AssnRulesSortKey(Rule.Support, Rule.Confidence, TAssnRulesDisplaySettings());
  if (FLimit <= 0 || static_cast<std::int64_t>(FKept.size()) < FLimit) {
    FKept.push_back(Rule);
    if (FLimit > 0 && static_cast<std::int64_t>(FKept.size()) == FLimit)
      std::make_heap(FKept.begin(), FKept.end(), RuleComesFirst);
    return;
  }
  if (!RuleComesFirst(Rule, FKept.front())) return;
  std::pop_heap(FKept.begin(), FKept.end(), RuleComesFirst);
  FKept.back() = Rule;
  std::push_heap(FKept.begin(), FKept.end(), RuleComesFirst);
}

TBudgetVector<TRuleCandidate> TRuleSelection::TakeKept() {
  TBudgetVector<TRuleCandidate> Kept;
  Kept.swap(FKept);
  if (FLimit > 0)
    std::sort(Kept.begin(), Kept.end(),
              [](const TRuleCandidate& A, const TRuleCandidate& B) { return A.Sequence < B.Sequence; });
  return Kept;
}
