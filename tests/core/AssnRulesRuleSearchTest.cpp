#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unicode/unistr.h>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesDataSetView.h"
#include "AssnRulesGridView.h"
#include "AssnRulesRuleSearch.h"
#include "AssnRulesTextView.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeView.h"
#include "MinedRun.h"

namespace {

// Article names in both scripts and both cases, some that fold alike ("Straße", "STRASSE").
const std::vector<std::string> Names = {
    "Молоко 3,2%", "молочный КОКТЕЙЛЬ", "МОЛОТЫЙ кофе", "Хлеб белый",  "хлебцы", "Ёлочные игрушки", "ёжик",
    "Milk",        "MILKY way",         "Straße",       "STRASSE map", "Сыр",    "сырок Ёж"};

// Seeded random purchases of three to six of the names.
TPurchases RandomPurchases(unsigned Seed) {
  std::mt19937 Random(Seed);
  TPurchases Purchases;
  for (int P = 0; P < 80; ++P) {
    std::vector<std::string> Basket = Names;
    std::shuffle(Basket.begin(), Basket.end(), Random);
    Basket.resize(3 + Random() % 4);
    Purchases.push_back(Basket);
  }
  return Purchases;
}

// The reference: ICU's own folding and search, article by article, rule by rule.
bool FoldedContains(const std::string& Text, const std::string& Part) {
  icu::UnicodeString T = icu::UnicodeString::fromUTF8(Text), P = icu::UnicodeString::fromUTF8(Part);
  return T.foldCase().indexOf(P.foldCase()) >= 0;
}

bool ReferenceMatches(const TAssociationRules& Miner, const TRule& Rule, const TRuleSearch& Search) {
  if (!Search.Active()) return true;
  auto Holds = [&](const TIndexSet* Side) {
    for (int Article : *Side)
      if (FoldedContains(Miner.GetAID(Article), Search.Text)) return true;
    return false;
  };
  const bool InCondition = Holds(Rule.Antecedent), InConsequence = Holds(Rule.Consequent);
  switch (Search.Side) {
    case rsAntecedent: return InCondition;
    case rsConsequent: return InConsequence;
    case rsEither: break;
  }
  return InCondition || InConsequence;
}

// Search texts: parts of the names in changed case, and some that match nothing or everything.
std::vector<std::string> Needles(unsigned Seed) {
  std::mt19937 Random(Seed);
  std::vector<std::string> Out = {"ё", "Ё", "ss", "ß", "нет такого", "%", " ", "o", "MILK"};
  for (int I = 0; I < 30; ++I) {
    icu::UnicodeString Name = icu::UnicodeString::fromUTF8(Names[Random() % Names.size()]);
    const int From = static_cast<int>(Random() % static_cast<unsigned>(Name.length()));
    const int Length = 1 + static_cast<int>(Random() % 5);
    icu::UnicodeString Part(Name, From, Length);
    if (Random() % 2)
      Part.toUpper();
    else
      Part.toLower();
    std::string Text;
    Out.push_back(Part.toUTF8String(Text));
  }
  return Out;
}

std::vector<TRuleSearch> Searches(unsigned Seed) {
  std::vector<TRuleSearch> Out;
  for (const std::string& Text : Needles(Seed))
    for (TRuleSearchSide Side : {rsEither, rsAntecedent, rsConsequent}) Out.push_back({Text, Side});
  return Out;
}

}  // namespace

TEST(RuleSearch, MatchesAReferenceOfIcuFoldingOnSeededRandomRules) {
  for (unsigned Seed = 1; Seed <= 3; ++Seed) {
    TMinedRun Mined(RandomPurchases(Seed), 4, 30);
    const TRules& Rules = *Mined.Miner->Rules();
    ASSERT_GT(Rules.Count(), 100) << "seed " << Seed;
    for (const TRuleSearch& Search : Searches(Seed)) {
      const TRuleSearchMatcher Matcher(Mined.Miner->AIDList(), Search);
      TVectorInt Expected;
      for (int I = 0; I < Rules.Count(); ++I)
        if (ReferenceMatches(*Mined.Miner, *Rules.Rules(I), Search)) Expected.push_back(I);
      EXPECT_EQ(SearchedRules(Rules, Matcher), Expected)
          << "seed " << Seed << " \"" << Search.Text << "\" side " << Search.Side;
    }
  }
}

TEST(RuleSearch, NoSearchShowsEveryRuleAndArticlesOutsideTheListMatchNone) {
  TMinedRun Mined(RandomPurchases(7), 4, 30);
  const TRuleSearchMatcher None(Mined.Miner->AIDList(), TRuleSearch{"", rsConsequent});
  EXPECT_FALSE(None.Active());
  EXPECT_EQ(static_cast<int>(SearchedRules(*Mined.Miner->Rules(), None).size()),
            Mined.Miner->Rules()->Count());
  const TRuleSearchMatcher Milk(Mined.Miner->AIDList(), TRuleSearch{"milk", rsEither});
  EXPECT_FALSE(Milk.ArticleMatches(-1));
  EXPECT_FALSE(Milk.ArticleMatches(static_cast<int>(Names.size())));
}

// The text view, the cross table and the rule table show the rules the search finds, the text
// view and the cross table in their display order; the tree keeps the nodes on the paths to them
// and the grid below it only their rules. An empty search gives back what the views showed.
TEST(RuleSearch, EveryViewShowsTheSameFoundRules) {
  TMinedRun Mined(RandomPurchases(11), 4, 30);
  TAssociationRules& Miner = *Mined.Miner;
  const TRules& Rules = *Miner.Rules();
  TAssnRulesTextView Text;
  Text.SetAssnRules(&Miner);
  TAssnRulesGridView Cross;
  Cross.SetAssnRules(&Miner);
  TAssnRulesDataSetView Table;
  Table.SetActive(true);
  Table.SetAssnRules(&Miner);
  TAssnRulesTreeView Tree;
  Tree.SetAssnRules(&Miner);
  TAssnRulesTreeNodeDataSet NodeRules;
  NodeRules.SetActive(true);
  NodeRules.SetAssnRulesTreeView(&Tree);
  const TVectorInt AllOrder = Cross.ColumnMap();
  const int AllNodes = static_cast<int>(Tree.AllNodes().size());

  for (const TRuleSearch& Search :
       {TRuleSearch{"мол", rsEither}, TRuleSearch{"ЁЖ", rsAntecedent}, TRuleSearch{"strasse", rsConsequent},
        TRuleSearch{"нет такого", rsEither}}) {
    Text.SetSearch(Search);
    Cross.SetSearch(Search);
    Table.SetSearch(Search);
    Tree.SetSearch(Search);
    std::set<int> Found;
    for (int I = 0; I < Rules.Count(); ++I)
      if (ReferenceMatches(Miner, *Rules.Rules(I), Search)) Found.insert(I);
    // In display order: the full order without the rules not found.
    TVectorInt Order;
    for (int Rule : AllOrder)
      if (Found.count(Rule) != 0) Order.push_back(Rule);
    EXPECT_EQ(Cross.ColumnMap(), Order) << Search.Text;
    ASSERT_EQ(Text.BlockCount(), static_cast<int>(Order.size())) << Search.Text;
    for (int B = 0; B < Text.BlockCount(); ++B)
      EXPECT_EQ(Text.BlockText(B), Text.FormatRule(*Rules.Rules(Order[static_cast<std::size_t>(B)]), B + 1));
    // The rule table in list order.
    ASSERT_EQ(Table.RecordCount(), static_cast<int>(Found.size())) << Search.Text;
    EXPECT_EQ(Table.SearchedRuleIndexes(), TVectorInt(Found.begin(), Found.end()));
    for (int Row = 0; Row < Table.RecordCount(); ++Row) {
      const int Rule = Table.RuleOfRow(Row);
      EXPECT_EQ(Table.Records(Row).Antecedent, Rules.Rules(Rule)->AntecedentText());
      EXPECT_EQ(Table.RowOfRule(Rule), Row);
    }
    // The tree: every node kept leads to a found rule, every found rule is under a kept node, and
    // each node's grid shows its found rules.
    std::set<const TRule*> InTree;
    for (TTreeNode* Node : Tree.AllNodes()) {
      if (Node->Data == nullptr) continue;
      int Shown = 0;
      for (int I = 0; I < Node->Data->RuleCount(); ++I)
        if (Tree.RuleShown(*Node->Data->Rules(I))) {
          InTree.insert(Node->Data->Rules(I));
          ++Shown;
        }
      EXPECT_TRUE(Shown > 0 || Node->HasChildren()) << Node->Text;
      Tree.SetSelected(Node);
      EXPECT_EQ(NodeRules.RecordCount(), Shown) << Node->Text;
    }
    std::set<const TRule*> Expected;
    for (int Rule : Found) Expected.insert(Rules.Rules(Rule));
    EXPECT_EQ(InTree, Expected) << Search.Text;
  }
  EXPECT_EQ(Table.RowOfRule(0), -1) << "no rule found last";

  const TRuleSearch None;
  Text.SetSearch(None);
  Cross.SetSearch(None);
  Table.SetSearch(None);
  Tree.SetSearch(None);
  EXPECT_EQ(Cross.ColumnMap(), AllOrder);
  EXPECT_EQ(Text.BlockCount(), Rules.Count());
  EXPECT_EQ(Table.RecordCount(), Rules.Count());
  EXPECT_EQ(Table.RuleOfRow(5), 5);
  EXPECT_TRUE(Table.SearchedRuleIndexes().empty());
  EXPECT_EQ(static_cast<int>(Tree.AllNodes().size()), AllNodes);
  NodeRules.SetAssnRulesTreeView(nullptr);
  Table.SetAssnRules(nullptr);
}
