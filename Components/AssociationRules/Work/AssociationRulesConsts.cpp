#include "AssociationRulesConsts.h"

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

double Term(double Value, TAssnRulesSortOrder Order) {
  switch (Order) {
    case soAsc: return 100 - Value;
    case soDesc: return Value;
    default: return 0;
  }
}

}  // namespace

double AssnRulesSortKey(double Support, double Confidence, const TAssnRulesDisplaySettings& Settings) {
  const double S = Term(Support, Settings.SortBySupport);
  const double C = Term(Confidence, Settings.SortByConfidence);
  return Settings.SortType == stConfidenceSupport ? S + 100 * C : 100 * S + C;
}

bool AssnRulesPassesFilter(double Support, double Confidence, const TAssnRulesDisplaySettings& Settings) {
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
  TVectorFloat Keys(Supports.size());
  for (std::size_t i = 0; i < Supports.size(); ++i)
    Keys[i] = AssnRulesSortKey(Supports[i], Confidences[i], Settings);
  TVectorInt Order;
  SortIndexByFloat(Keys, Order);
  return Order;
}

TVectorInt AssnRulesShownOrder(const TVectorFloat& Supports, const TVectorFloat& Confidences,
                               const TAssnRulesDisplaySettings& Settings) {
  TVectorInt Shown;
  for (int Index : AssnRulesDisplayOrder(Supports, Confidences, Settings))
    if (AssnRulesPassesFilter(Supports[Index], Confidences[Index], Settings)) Shown.push_back(Index);
  return Shown;
}
