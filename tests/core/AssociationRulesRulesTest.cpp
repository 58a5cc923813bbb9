// Rule generation, the rule list and the rule tree.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssociationRules.h"
#include "TestTrainSet.h"

using namespace AssociationRulesTexts;

namespace {

// A mined rule reduced to plain values. Item numbers replace the set pointers, so a test can
// compare rules by content and a view stays readable after the miner has run again.
struct TRuleView {
  std::vector<int> A, C;
  double Support, Confidence;
};

// Source is declared before Miner and members are destroyed in reverse order, so the train set
// outlives the miner that points to it.
struct RulesFixture : ::testing::Test {
  std::unique_ptr<TDBAssociationRules> Source;
  std::unique_ptr<TAssociationRules> Miner = std::make_unique<TAssociationRules>();

  // Runs the miner from start to finish: data first, then the four thresholds, then the run. The
  // thresholds are percentages. Source keeps the train set alive, because the miner gets just a
  // raw pointer.
  void Mine(const TTestTransactions& T, int Articles, double MinSupport, double MinConf, double MaxConf,
            double MaxSupport = 100) {
    Source = MakeTrainSet(T, Articles);
    Miner->SetTrainSet(Source.get());
    Miner->SetMinSupport(MinSupport);
    Miner->SetMaxSupport(MaxSupport);
    Miner->SetMinConfidence(MinConf);
    Miner->SetMaxConfidence(MaxConf);
    Miner->MineRules();
  }
  // Goes through the rules by index, so the result keeps the list's order, which several tests
  // compare.
  std::vector<TRuleView> RuleList() const {
    std::vector<TRuleView> R;
    for (int I = 0; I < Miner->Rules()->Count(); ++I) {
      const TRule* X = Miner->Rules()->Rules(I);
      R.push_back({ItemsOf(X->Antecedent), ItemsOf(X->Consequent), X->Support, X->Confidence});
    }
    return R;
  }
};

}  // namespace

TEST_F(RulesFixture, WorkedRunGivesNineRulesInOrder) {
  Mine(WorkedRun, 4, 40, 60, 100);
  const std::vector<TRuleView> R = RuleList();
  // Rules follow the order of the large sets, the three pairs first and then the triple. The
  // triple's rules with one item as antecedent are absent: their confidence is 2/4 = 50, below the
  // minimum of 60.
  const std::vector<std::pair<std::vector<int>, std::vector<int>>> Expected = {
      {{0}, {1}}, {{1}, {0}},    {{0}, {2}},    {{2}, {0}},   {{1}, {2}},
      {{2}, {1}}, {{0, 1}, {2}}, {{0, 2}, {1}}, {{1, 2}, {0}}};
  ASSERT_EQ(R.size(), Expected.size());
  for (std::size_t I = 0; I < R.size(); ++I) {
    EXPECT_EQ(R[I].A, Expected[I].first) << I;
    EXPECT_EQ(R[I].C, Expected[I].second) << I;
    // The first six rules come from pairs found in 3 of 5 transactions, which gives support 60 and
    // confidence 3/4 = 75. The triple occurs in 2 of 5, which gives support 40 and confidence 2/3.
    EXPECT_EQ(R[I].Support, I < 6 ? 60.0 : 40.0) << I;
    EXPECT_EQ(R[I].Confidence, I < 6 ? 75.0 : Pct(2, 3)) << I;
  }
  // Each rule refers to the miner's own large sets.
  const TRule* First = Miner->Rules()->Rules(6);
  EXPECT_EQ(First->Owner, Miner.get());
  // The large sets are ordered {0}, {1}, {2}, {0,1}, {0,2}, {1,2}, {0,1,2}. Rule 6 is {0,1} =>
  // {2}, hence the indexes 6, 3 and 2.
  EXPECT_EQ(Miner->IndexOfItemSet(First->ItemSet), 6);
  EXPECT_EQ(Miner->IndexOfItemSet(First->Antecedent), 3);
  EXPECT_EQ(Miner->IndexOfItemSet(First->Consequent), 2);
  EXPECT_EQ(First->AntecedentText(), "A00000 И A00001");
  EXPECT_EQ(First->ConsequentText(), "A00002");
  // All four articles are listed, including article 3, which is in no large set.
  EXPECT_EQ(Miner->AIDList().size(), 4u);
  EXPECT_EQ(Miner->FieldName(), "Field1");
}

// A rule whose confidence equals either bound is kept. The range 75..75 therefore still gives six
// rules, and the reversed range 80..20 gives none instead of an error.
TEST_F(RulesFixture, ConfidenceBoundsAreInclusive) {
  struct TCase {
    double Min, Max;
    int Rules;
  };
  // Confidences of the worked run: 75 (6 rules), 50 (3 rules), 66.67 (3 rules).
  for (const TCase& C : {TCase{0, 100, 12}, TCase{75, 75, 6}, TCase{50, 50, 3}, TCase{50.01, 74.99, 3},
                         TCase{80, 20, 0}, TCase{76, 100, 0}}) {
    Mine(WorkedRun, 4, 40, C.Min, C.Max);
    EXPECT_EQ(Miner->Rules()->Count(), C.Rules) << C.Min << ".." << C.Max;
    // RulesMined tells that a run was completed, not that it found something: it is true for the
    // cases with no rules too.
    EXPECT_TRUE(Miner->RulesMined());
  }
}

TEST_F(RulesFixture, EverySplitOfALargeSetIsARuleWithFullConfidenceRange) {
  // One set of four articles in every transaction: 2^4 - 2 rules from it, and all its subsets.
  Mine(TTestTransactions(3, {0, 1, 2, 3}), 4, 50, 0, 100);
  int FromTheFour = 0;
  // The comparison adds 1 for each rule that stands on the full set of four.
  for (int I = 0; I < Miner->Rules()->Count(); ++I)
    FromTheFour += Miner->Rules()->Rules(I)->ItemSet->Count() == 4;
  EXPECT_EQ(FromTheFour, 14);
  // The six pairs give 2 rules each, the four triples 2^3 - 2 = 6 each and the full set 14, so 12
  // + 24 + 14 = 50.
  EXPECT_EQ(Miner->Rules()->Count(), 6 * 2 + 4 * 6 + 14);
  // Confidence 100 is kept only with MaxConfidence 100.
  Mine(TTestTransactions(3, {0, 1, 2, 3}), 4, 50, 0, 99.99);
  EXPECT_EQ(Miner->Rules()->Count(), 0);
}

TEST_F(RulesFixture, ThreeTransactionsGiveRulesOfUnequalConfidence) {
  Mine({{1, 2}, {1, 2}, {1}}, 3, 50, 0, 100);
  // Half of three transactions is 1.5, so a set must occur in 2: the count is rounded up.
  EXPECT_EQ(Miner->MinSupportCount(), 2);
  const std::vector<TRuleView> R = RuleList();
  ASSERT_EQ(R.size(), 2u);
  EXPECT_EQ(R[0].A, std::vector<int>{1});
  // Article 1 is in three transactions and the pair in two, so {1} => {2} has confidence 2/3.
  // Article 2 is in two, both with article 1, so the reverse rule has 100. Support belongs to the
  // pair and is 2/3 for both.
  EXPECT_EQ(R[0].Confidence, Pct(2, 3));
  EXPECT_EQ(R[0].Support, Pct(2, 3));
  EXPECT_EQ(R[1].A, std::vector<int>{2});
  EXPECT_EQ(R[1].Confidence, 100.0);
  EXPECT_EQ(R[1].Support, Pct(2, 3));
}

TEST_F(RulesFixture, RuleOrderOfATripleFollowsAntecedentSizeThenLexicographicOrder) {
  Mine(TTestTransactions(2, {1, 2, 3}), 4, 50, 0, 100);
  std::vector<std::pair<std::vector<int>, std::vector<int>>> Triple;
  // The pairs of this run give rules too. The total of three items picks out those that split the
  // triple.
  for (const TRuleView& R : RuleList())
    if (R.A.size() + R.C.size() == 3) Triple.push_back({R.A, R.C});
  EXPECT_EQ(Triple,
            (std::vector<std::pair<std::vector<int>, std::vector<int>>>{
                {{1}, {2, 3}}, {{2}, {1, 3}}, {{3}, {1, 2}}, {{1, 2}, {3}}, {{1, 3}, {2}}, {{2, 3}, {1}}}));
}

TEST(Rules, ListGrowsByTenAndChecksItsIndexes) {
  TRules L;
  for (int I = 0; I < 10; ++I) L.Add();
  // The eleventh rule would just fill the 11 slots, yet the list already grows to 21 when it is
  // added.
  EXPECT_EQ(L.Capacity(), 11);
  L.Add();
  EXPECT_EQ(L.Count(), 11);
  EXPECT_EQ(L.Capacity(), 21);
  try {
    // Count() is the first index past the end. A try block is used instead of EXPECT_THROW because
    // the text, with the index and the valid range, is checked as well.
    L.Rules(L.Count());
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              "Индекс [11] выходит за диапазон допустимыхзначений [0; 10] объекта(массива) [Rules]");
  }
  EXPECT_THROW(L.Rules(-1), Exception);
  L.SetCount(4);
  EXPECT_EQ(L.Count(), 4);
  // A capacity below the count cuts the list: of four rules two remain.
  L.SetCapacity(2);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(L.Capacity(), 2);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Capacity(), 0);
}

TEST(Rules, AssignCopiesRulesThatShareTheItemSets) {
  // The sets are local objects, so a list that deleted the sets of its rules would fail here.
  // Rules just point to them.
  TItemSet A, C, S;
  TRules L;
  TRule* R = L.Add();
  R->ItemSet = &S;
  R->Antecedent = &A;
  R->Consequent = &C;
  R->Support = 12.5;
  R->Confidence = 80;
  TRules Copy;
  // The copy starts with a rule of its own. A count of 1 after Assign shows that the old content
  // is replaced, not added to.
  Copy.Add();
  Copy.Assign(&L);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.Capacity(), L.Capacity());
  EXPECT_NE(Copy.Rules(0), R);
  EXPECT_EQ(Copy.Rules(0)->Antecedent, &A);
  EXPECT_EQ(Copy.Rules(0)->Consequent, &C);
  EXPECT_EQ(Copy.Rules(0)->ItemSet, &S);
  EXPECT_EQ(Copy.Rules(0)->Support, 12.5);
  EXPECT_EQ(Copy.Rules(0)->Confidence, 80);
  // Wrong classes and a rule without owner are consistency errors.
  EXPECT_THROW(R->Assign(&L), EAssertionFailed);
  TRuleTree NotAList(nullptr);
  EXPECT_THROW(NotAList.Assign(&L), EAssertionFailed);
  EXPECT_THROW(R->AntecedentText(), EAssertionFailed);
}

// ---------------------------------------------------------------------------------------------
// Rule tree

TEST_F(RulesFixture, WorkedRunTreeHasSixNodes) {
  Mine(WorkedRun, 4, 40, 60, 100);
  const TRuleNode* Root = Miner->RuleTree()->Root();
  // The root is not counted: nodes 0, 1 and 2 below it, 1 and 2 below node 0, and 2 below node 1.
  EXPECT_EQ(Miner->RuleTree()->NodeCount(), 6);
  EXPECT_EQ(Root->RuleCount(), 0);
  ASSERT_EQ(Root->SubNodeCount(), 3);
  const TRules* R = Miner->Rules();
  const TRuleNode* N0 = Root->SubNodes(0);
  EXPECT_EQ(N0->Item, 0);
  EXPECT_EQ(N0->Level, 0);
  ASSERT_EQ(N0->RuleCount(), 2);
  // Pointers are compared: a node refers to the rules of the miner's list and holds no copies.
  EXPECT_EQ(N0->Rules(0), R->Rules(0));
  EXPECT_EQ(N0->Rules(1), R->Rules(2));
  // A node's support is that of its path as a set: {0} occurs in 4 of 5 transactions, and {0,1}
  // one level down in 3 of 5.
  EXPECT_EQ(N0->Support(), 80.0);
  ASSERT_EQ(N0->SubNodeCount(), 2);
  EXPECT_EQ(N0->SubNodes(0)->Item, 1);
  EXPECT_EQ(N0->SubNodes(0)->Level, 1);
  EXPECT_EQ(N0->SubNodes(0)->Rules(0), R->Rules(6));
  EXPECT_EQ(N0->SubNodes(0)->Support(), 60.0);
  EXPECT_EQ(N0->SubNodes(1)->Item, 2);
  EXPECT_EQ(N0->SubNodes(1)->Rules(0), R->Rules(7));
  const TRuleNode* N1 = Root->SubNodes(1);
  EXPECT_EQ(N1->Rules(0), R->Rules(1));
  EXPECT_EQ(N1->Rules(1), R->Rules(4));
  ASSERT_EQ(N1->SubNodeCount(), 1);
  EXPECT_EQ(N1->SubNodes(0)->Item, 2);
  EXPECT_EQ(N1->SubNodes(0)->Rules(0), R->Rules(8));
  const TRuleNode* N2 = Root->SubNodes(2);
  EXPECT_EQ(N2->SubNodeCount(), 0);
  EXPECT_EQ(N2->Rules(0), R->Rules(3));
  EXPECT_EQ(N2->Rules(1), R->Rules(5));
  EXPECT_EQ(N2->ItemSet, Miner->LargeItemSets()->Items(2));
  try {
    // N2 has no children, so even index 0 is out of range and the message shows the empty range as
    // [0; -1].
    N2->SubNodes(N2->SubNodeCount());
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              "Индекс [0] выходит за диапазон допустимыхзначений [0; -1] объекта(массива) [SubNodes]");
  }
  try {
    N2->Rules(2);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              "Индекс [2] выходит за диапазон допустимыхзначений [0; 1] объекта(массива) [Rules]");
  }
}

TEST_F(RulesFixture, SingleRuleWithTwoItemAntecedentHasAnEmptyIntermediateNode) {
  Mine({{1, 2, 3}, {1, 2, 3}, {1}, {2}, {1, 2, 3}, {1, 2}}, 4, 50, 0, 100);
  // The one rule {1, 2} => {3}, over the miner's own large sets.
  TItemSet Key;
  Key.Include(1);
  Key.Include(2);
  TRules Only;
  TRule* R = Only.Add();
  R->Owner = Miner.get();
  // The lookup goes by content: Key is a separate object, and the miner's own equal set comes
  // back.
  R->Antecedent = Miner->FindItemSet(&Key);
  ASSERT_NE(R->Antecedent, nullptr);
  TRuleTree Tree(Miner.get());
  Tree.Build(&Only);
  EXPECT_EQ(Tree.NodeCount(), 2);
  const TRuleNode* N1 = Tree.Root()->SubNodes(0);
  EXPECT_EQ(N1->Item, 1);
  // The node for {1} exists only as a step to {1,2}. It has no rules but still has the support of
  // its set, 5 of 6 transactions.
  EXPECT_EQ(N1->RuleCount(), 0);
  EXPECT_EQ(N1->Support(), Pct(5, 6));
  EXPECT_EQ(N1->SubNodes(0)->Item, 2);
  ASSERT_EQ(N1->SubNodes(0)->RuleCount(), 1);
  EXPECT_EQ(N1->SubNodes(0)->Rules(0), R);
  EXPECT_EQ(N1->SubNodes(0)->ItemSet, R->Antecedent);
  EXPECT_EQ(N1->SubNodes(0)->Support(), Pct(4, 6));
}

TEST(RuleTree, RulesGroupUnderTheirAntecedentPrefixes) {
  // Antecedents {1}, {1, 2}, {1, 3}, {2}, {1, 2}: a tree without a miner, built from a list.
  std::vector<std::unique_ptr<TItemSet>> Sets;
  // Makes a set and returns a plain pointer to it. Sets owns the objects on the heap, so the
  // pointers stay valid when the vector grows.
  auto Set = [&](std::initializer_list<int> Items) {
    Sets.push_back(std::make_unique<TItemSet>());
    for (int X : Items) Sets.back()->Include(X);
    return Sets.back().get();
  };
  TRules L;
  // A braced list is evaluated from left to right, so the rule indexes follow the antecedents as
  // written. Only Antecedent is filled in, which is enough for Build.
  for (TItemSet* A : {Set({1}), Set({1, 2}), Set({1, 3}), Set({2}), Set({1, 2})}) L.Add()->Antecedent = A;
  TRuleTree Tree(nullptr);
  Tree.Build(&L);
  EXPECT_EQ(Tree.NodeCount(), 4);
  const TRuleNode* N1 = Tree.Root()->SubNodes(0);
  ASSERT_EQ(Tree.Root()->SubNodeCount(), 2);
  EXPECT_EQ(N1->RuleCount(), 1);
  EXPECT_EQ(N1->Rules(0), L.Rules(0));
  ASSERT_EQ(N1->SubNodeCount(), 2);
  EXPECT_EQ(N1->SubNodes(0)->Item, 2);
  // Rules 1 and 4 have different set objects with equal items and still share one node, so nodes
  // are matched by item.
  EXPECT_EQ(N1->SubNodes(0)->RuleCount(), 2);
  EXPECT_EQ(N1->SubNodes(0)->Rules(0), L.Rules(1));
  EXPECT_EQ(N1->SubNodes(0)->Rules(1), L.Rules(4));
  EXPECT_EQ(N1->SubNodes(1)->Item, 3);
  EXPECT_EQ(Tree.Root()->SubNodes(1)->Item, 2);
  EXPECT_EQ(Tree.Root()->SubNodes(1)->Rules(0), L.Rules(3));

  // A copy has new nodes of the same shape with the same rules.
  TRuleTree Copy(nullptr);
  Copy.Assign(&Tree);
  EXPECT_EQ(Copy.NodeCount(), 4);
  EXPECT_NE(Copy.Root()->SubNodes(0), N1);
  EXPECT_EQ(Copy.Root()->SubNodes(0)->SubNodes(0)->Rules(1), L.Rules(4));

  // Node editing.
  TRuleNode* Node = Copy.Root()->SubNodes(0)->SubNodes(0);
  // Deleting moves the later rule down to index 0. The original tree keeps both rules, since the
  // copy has its own nodes.
  Node->DeleteRule(0);
  EXPECT_EQ(Node->RuleCount(), 1);
  EXPECT_EQ(Node->Rules(0), L.Rules(4));
  EXPECT_EQ(N1->SubNodes(0)->RuleCount(), 2);
}

TEST_F(RulesFixture, TreeOfAMinedRunWithoutRulesIsOnlyTheRoot) {
  // The highest confidence in this data is 75, so a minimum of 99 leaves no rule.
  Mine(WorkedRun, 4, 40, 99, 100);
  EXPECT_TRUE(Miner->RulesMined());
  EXPECT_EQ(Miner->Rules()->Count(), 0);
  EXPECT_EQ(Miner->RuleTree()->NodeCount(), 0);
}

TEST_F(RulesFixture, BuildRuleTreeNeedsMinedRules) {
  try {
    Miner->BuildRuleTree();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Сначала нужно вычислить правила");
  }
  // Without the automatic build the tree waits until it is switched on.
  Miner->SetBuildTreeAutomatic(false);
  Mine(WorkedRun, 4, 40, 60, 100);
  EXPECT_EQ(Miner->RuleTree()->NodeCount(), 0);
  Miner->BuildRuleTree();
  EXPECT_EQ(Miner->RuleTree()->NodeCount(), 6);
}
