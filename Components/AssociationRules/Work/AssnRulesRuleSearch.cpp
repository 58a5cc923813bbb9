/*
 * Flags the articles whose case-folded text contains the folded search text, then accepts a rule
 * as soon as one article on the searched side carries a flag.
 */
#include "AssnRulesRuleSearch.h"

#include "AssnRulesItemSets.h"
#include "QD_Text.h"

TRuleSearchMatcher::TRuleSearchMatcher(const std::vector<std::string>& Articles, const TRuleSearch& Search)
    : FActive(Search.Active()), FSide(Search.Side) {
  // Without a search FArticles stays empty: ArticleMatches is then false for every index, while
  // Matches still accepts every rule.
  if (!FActive) return;
  const std::string Needle = FoldCase(Search.Text);
  FArticles.resize(Articles.size());
  std::string Folded;
  for (std::size_t I = 0; I < Articles.size(); ++I) {
    FoldCaseTo(Articles[I], Folded);
    FArticles[I] = Folded.find(Needle) != std::string::npos ? 1 : 0;
  }
}

bool TRuleSearchMatcher::Matches(const TRule& Rule) const {
  if (!FActive) return true;
  auto Holds = [this](const TIndexSet* Side) {
    // A side without an item set matches nothing; with rsEither the other side can still match.
    if (Side == nullptr) return false;
    for (const int Article : *Side)
      if (ArticleMatches(Article)) return true;
    return false;
  };
  switch (FSide) {
    case rsAntecedent: return Holds(Rule.Antecedent);
    case rsConsequent: return Holds(Rule.Consequent);
    case rsEither: break;
  }
  return Holds(Rule.Antecedent) || Holds(Rule.Consequent);
}

TVectorInt SearchedRules(const TRules& Rules, const TRuleSearchMatcher& Matcher) {
  TVectorInt Shown;
  for (int I = 0; I < Rules.Count(); ++I)
    if (Matcher.Matches(*Rules.Rules(I))) Shown.push_back(I);
  return Shown;
}
