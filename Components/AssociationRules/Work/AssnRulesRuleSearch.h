// The search of the result pages: the rules that hold an article whose text contains a given
// part, letters compared through the ICU case folding of QD_Text ("молоко" finds "Молоко 3,2%"),
// in the condition, in the consequence or in either. Each article text is folded once per search;
// a rule is then told by the articles of its item sets alone, without memory per rule.
#pragma once

#include <string>
#include <vector>

#include "QD_Types.h"

class TRule;
class TRules;

// Where an article that matches must stand in a rule.
enum TRuleSearchSide { rsEither = 0, rsAntecedent = 1, rsConsequent = 2 };

// A search; an empty text is no search (every rule shown).
struct TRuleSearch {
  std::string Text;
  TRuleSearchSide Side = rsEither;

  bool Active() const { return !Text.empty(); }
  bool operator==(const TRuleSearch&) const = default;
};

// The articles that a search finds, and through them the rules.
class TRuleSearchMatcher {
public:
  // No search: every rule matches.
  TRuleSearchMatcher() = default;
  // Articles: the article texts by article index (a miner's AIDList).
  TRuleSearchMatcher(const std::vector<std::string>& Articles, const TRuleSearch& Search);

  bool Active() const { return FActive; }
  // Whether the text of Article contains the search text (false outside the list).
  bool ArticleMatches(int Article) const {
    return Article >= 0 && static_cast<std::size_t>(Article) < FArticles.size() &&
           FArticles[static_cast<std::size_t>(Article)] != 0;
  }
  // Whether Rule is shown: without a search always, else when an article of the searched side
  // matches.
  bool Matches(const TRule& Rule) const;

private:
  bool FActive = false;
  TRuleSearchSide FSide = rsEither;
  std::vector<unsigned char> FArticles;  // per article: 1 when its text contains the search text
};

// The indexes into Rules of the rules Matcher shows, in list order.
TVectorInt SearchedRules(const TRules& Rules, const TRuleSearchMatcher& Matcher);
