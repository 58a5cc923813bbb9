// The bounded selection of rule generation: every rule found is offered once, and with a limit
// of N only the N that come first in the views' default order (support descending, then
// confidence descending, then the order in which they were found) are kept, in memory for about
// N rules at any time. Without a limit every rule is kept.
#pragma once

#include <cstdint>

#include "AssnRulesItemSets.h"
#include "QD_MemoryManager.h"

class TAssnRulesStageProgress;

// A rule as rule generation finds it, before it becomes a TRule.
struct TRuleCandidate {
  TItemSet* ItemSet = nullptr;
  TItemSet* Antecedent = nullptr;
  TItemSet* Consequent = nullptr;
  double Support = 0;
  double Confidence = 0;
  double SortKey = 0;         // in the views' default order
  std::int64_t Sequence = 0;  // the order in which the rules were found
};

// True when A comes before B in the views' default order.
inline bool RuleComesFirst(const TRuleCandidate& A, const TRuleCandidate& B) {
  if (A.SortKey != B.SortKey) return A.SortKey > B.SortKey;
  return A.Sequence < B.Sequence;
}

class TRuleSelection {
public:
  // Limit: the most rules kept; 0 keeps every rule.
  explicit TRuleSelection(int Limit) : FLimit(Limit) {}

  // One rule found; its SortKey and Sequence are set here.
  void Offer(TRuleCandidate Rule);
  // Rules offered so far.
  std::int64_t Found() const { return FFound; }
  // More rules were found than kept.
  bool Limited() const { return FLimit > 0 && FFound > FLimit; }
  // Rules kept so far.
  std::int64_t KeptCount() const { return static_cast<std::int64_t>(FKept.size()); }
  // The kept rules in the order in which they were found; the selection is empty afterwards. With
  // Stage, putting them in that order steps it from 0 on, and a stop there leaves nothing.
  TBudgetVector<TRuleCandidate> TakeKept(TAssnRulesStageProgress* Stage = nullptr);

private:
  int FLimit;
  std::int64_t FFound = 0;
  // With a limit, once full: a heap whose top is the kept rule that comes last.
  TBudgetVector<TRuleCandidate> FKept;
};
