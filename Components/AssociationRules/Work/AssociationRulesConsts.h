// The sort and filter settings that the rule text view and the cross table share: the sort
// enumerations, the sort key, the display order, the filter and the search by article.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AssnRulesRuleSearch.h"
#include "QD_Types.h"

class TAssnRulesStageProgress;

// Which of the two measures weighs 100 times more in the sort key.
enum TAssnRulesSortType { stSupportConfidence = 0, stConfidenceSupport = 1 };

// How one measure enters the sort key: not at all, ascending, descending.
enum TAssnRulesSortOrder { soNone = 0, soAsc = 1, soDesc = 2 };

// The names under which forms store the values.
std::string AssnRulesSortTypeName(TAssnRulesSortType Value);
std::string AssnRulesSortOrderName(TAssnRulesSortOrder Value);

// A filter bound of exactly this value is switched off.
constexpr double AssnRulesFilterOff = -1;

// The settings of the views, with their defaults: seven of sort and filter, and the search.
struct TAssnRulesDisplaySettings {
  double FilterSupportMin = AssnRulesFilterOff;
  double FilterSupportMax = AssnRulesFilterOff;
  double FilterConfidenceMin = AssnRulesFilterOff;
  double FilterConfidenceMax = AssnRulesFilterOff;
  TAssnRulesSortType SortType = stSupportConfidence;
  TAssnRulesSortOrder SortBySupport = soDesc;
  TAssnRulesSortOrder SortByConfidence = soDesc;
  TRuleSearch Search;

  bool operator==(const TAssnRulesDisplaySettings&) const = default;
};

// The sort key of a rule with Support and Confidence in percent: a weighted sum in which the
// measure named first by SortType weighs 100 times more.
double AssnRulesSortKey(double Support, double Confidence, const TAssnRulesDisplaySettings& Settings);

// Whether a rule passes the four filter bounds (each inclusive, off when exactly -1).
bool AssnRulesPassesFilter(double Support, double Confidence, const TAssnRulesDisplaySettings& Settings);

// The display order of rules given by their supports and confidences (same positions): the
// positions by descending sort key, equal keys latest first. Unfiltered.
TVectorInt AssnRulesDisplayOrder(const TVectorFloat& Supports, const TVectorFloat& Confidences,
                                 const TAssnRulesDisplaySettings& Settings);

// The display order without the rules that the filter drops.
TVectorInt AssnRulesShownOrder(const TVectorFloat& Supports, const TVectorFloat& Confidences,
                               const TAssnRulesDisplaySettings& Settings);
// The same for Count rules whose support and confidence Measures(i) gives, without the rules for
// which Kept(i), when given, is false; only the shown rules are sorted, so it needs memory for
// them alone. With a Stage of AssnRulesShownOrderSteps steps it steps that stage and gives an
// empty order when the stage stopped.
TVectorInt AssnRulesShownOrder(int Count, const std::function<std::pair<double, double>(int)>& Measures,
                               const TAssnRulesDisplaySettings& Settings,
                               const std::function<bool(int)>& Kept = nullptr,
                               TAssnRulesStageProgress* Stage = nullptr);
std::int64_t AssnRulesShownOrderSteps(int Count);
