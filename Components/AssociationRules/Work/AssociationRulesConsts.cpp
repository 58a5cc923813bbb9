/*
 * Turns the support and confidence of rules into the order in which the views list them. Each rule
 * gets one numeric key in which the measures are combined by weight, and larger keys come first.
 * The filter is a separate test on the same two numbers. The vector form of the shown order
 * forwards to the callback form, which counts the passing rules, collects their keys, sorts
 * positions and maps these back to rule indexes. Apart from the optional stage and the memory
 * budget, nothing is kept between calls.
 */
#include "AssociationRulesConsts.h"

#include <algorithm>
#include <numeric>

#include "AssnRulesStageProgress.h"
#include "QD_MemoryManager.h"
#include "QD_Utils.h"
#include "SysUtils.h"

std::string AssnRulesSortTypeName(TAssnRulesSortType Value) {
  return Value == stConfidenceSupport ? "stConfidenceSupport" : "stSupportConfidence";
}

std::string AssnRulesSortOrderName(TAssnRulesSortOrder Value) {
  switch (Value) {
    case soAsc: return "soAsc";
    case soDesc: return "soDesc";
    default: return "soNone";
  }
}

namespace {

// Keys are sorted descending, so an ascending measure is mirrored: supports 20 and 30 become 80
// and 70, which puts 20 first. With soNone the measure adds 0 and has no influence.
double Term(double Value, TAssnRulesSortOrder Order) {
  switch (Order) {
    case soAsc: return 100 - Value;
    case soDesc: return Value;
    default: return 0;
  }
}

}  // namespace

// The weights add up rather than compare measure by measure. By support first, both descending,
// support 5 with confidence 80 gives 580 and precedes support 5.5 with confidence 20, which gives
// 570.
double AssnRulesSortKey(double Support, double Confidence, const TAssnRulesDisplaySettings& Settings) {
  const double S = Term(Support, Settings.SortBySupport);
  const double C = Term(Confidence, Settings.SortByConfidence);
  return Settings.SortType == stConfidenceSupport ? S + 100 * C : 100 * S + C;
}

bool AssnRulesPassesFilter(double Support, double Confidence, const TAssnRulesDisplaySettings& Settings) {
  // The negated comparison makes a NaN measure fail a bound that is switched on.
  if (Settings.FilterSupportMin != AssnRulesFilterOff && !(Support >= Settings.FilterSupportMin))
    return false;
  if (Settings.FilterSupportMax != AssnRulesFilterOff && !(Support <= Settings.FilterSupportMax))
    return false;
  if (Settings.FilterConfidenceMin != AssnRulesFilterOff && !(Confidence >= Settings.FilterConfidenceMin))
    return false;
  if (Settings.FilterConfidenceMax != AssnRulesFilterOff && !(Confidence <= Settings.FilterConfidenceMax))
    return false;
  return true;
}

TVectorInt AssnRulesDisplayOrder(const TVectorFloat& Supports, const TVectorFloat& Confidences,
                                 const TAssnRulesDisplaySettings& Settings) {
  Assert(Supports.size() == Confidences.size(), "one confidence per support");
  TBudgetCharge Buffers(Supports.size() * (sizeof(double) + sizeof(int)));
  TVectorFloat Keys(Supports.size());
  for (std::size_t i = 0; i < Supports.size(); ++i)
    Keys[i] = AssnRulesSortKey(Supports[i], Confidences[i], Settings);
  TVectorInt Order;
  SortIndexByFloat(Keys, Order);
  return Order;
}

TVectorInt AssnRulesShownOrder(const TVectorFloat& Supports, const TVectorFloat& Confidences,
                               const TAssnRulesDisplaySettings& Settings) {
  Assert(Supports.size() == Confidences.size(), "one confidence per support");
  return AssnRulesShownOrder(
      static_cast<int>(Supports.size()),
      [&](int i) {
        return std::pair{Supports[static_cast<std::size_t>(i)], Confidences[static_cast<std::size_t>(i)]};
      },
      Settings);
}

// Two passes over the rules plus the sort, counted as if every rule were shown, because the number
// passing is unknown beforehand.
std::int64_t AssnRulesShownOrderSteps(int Count) {
  return 2 * static_cast<std::int64_t>(Count) + SortSteps(static_cast<std::size_t>(std::max(Count, 0)));
}

// Measures and Kept are asked again in the second pass and must answer as in the first, since
// Passing sizes the order and Keys must match it.
TVectorInt AssnRulesShownOrder(int Count, const std::function<std::pair<double, double>(int)>& Measures,
                               const TAssnRulesDisplaySettings& Settings,
                               const std::function<bool(int)>& Kept, TAssnRulesStageProgress* Stage) {
  auto Passes = [&](int i, double Support, double Confidence) {
    return AssnRulesPassesFilter(Support, Confidence, Settings) && (!Kept || Kept(i));
  };
  auto Stopped = [Stage](std::int64_t Done) { return Stage != nullptr && !Stage->Step(Done); };
  int Passing = 0;
  for (int i = 0; i < Count; ++i) {
    // An empty result can also mean that no rule passed; only the stage tells the two apart.
    if (Stopped(i)) return {};
    const auto [Support, Confidence] = Measures(i);
    if (Passes(i, Support, Confidence)) ++Passing;
  }
  // With every rule shown, a rule's position among the shown is its index.
  const bool All = Passing == Count;
  // The shown rules, their keys and the order: per rule data, drawn on the budget while sorted.
  TBudgetCharge Buffers(static_cast<std::size_t>(Passing) * (2 * sizeof(int) + sizeof(double)));
  TVectorInt Shown;
  TVectorFloat Keys;
  if (!All) Shown.reserve(static_cast<std::size_t>(Passing));
  Keys.reserve(static_cast<std::size_t>(Passing));
  for (int i = 0; i < Count; ++i) {
    // The second pass continues the stage's count where the first ended.
    if (Stopped(static_cast<std::int64_t>(Count) + i)) return {};
    const auto [Support, Confidence] = Measures(i);
    if (!All && !Passes(i, Support, Confidence)) continue;
    if (!All) Shown.push_back(i);
    Keys.push_back(AssnRulesSortKey(Support, Confidence, Settings));
  }
  // Descending keys, equal keys latest first: a total order, so sorting in place gives the order
  // of sorting all rules and dropping the filtered.
  TVectorInt Order(static_cast<std::size_t>(Passing));
  std::iota(Order.begin(), Order.end(), 0);
  auto Before = [&Keys](int A, int B) {
    const double KA = Keys[static_cast<std::size_t>(A)], KB = Keys[static_cast<std::size_t>(B)];
    return KA != KB ? KA > KB : A > B;
  };
  auto Sort = [](auto First, auto Last, auto Less) { std::sort(First, Last, Less); };
  if (Stage == nullptr)
    Sort(Order.begin(), Order.end(), Before);
  else if (!SortInStage(*Stage, 2 * static_cast<std::int64_t>(Count), Order.begin(), Order.end(), Before,
                        Sort))
    return {};
  // With Shown 2, 5, 7 and sorted positions 1, 0, 2 the result is 5, 2, 7.
  if (!All)
    for (int& Position : Order) Position = Shown[static_cast<std::size_t>(Position)];
  return Order;
}
