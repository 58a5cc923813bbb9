/*
 * Exercises two in-memory tables that show association rules as rows: one takes the whole rule
 * list of an attached miner, the other the rules of the node selected in an attached tree view. A
 * change of results reaches the first table straight from the miner and the second through the
 * tree. The tests follow the rows through attaching, opening, loading, switching AutoRefresh,
 * clearing and the end of the miner or tree, counting refresh events and observer calls. A handler
 * hears just the fills made after it is bound, so the place of each binding matters. The last test
 * checks the registration order of text routines.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesDataSetView.h"
#include "AssnRulesGridView.h"
#include "AssnRulesTextView.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeView.h"
#include "MinedRun.h"
#include "QD_Text.h"
#include "RecordingLanguageSource.h"
#include "SettingsGuards.h"

namespace {

// Prints four decimals although the table rounds to two, which makes the rounding visible: two
// thirds appears as 66.6700, where an unrounded value would give 66.6667.
std::string Records(const TRulesMemTable& T) {
  std::string Out;
  for (int I = 0; I < T.RecordCount(); ++I) {
    const TRuleRecord R = T.Records(I);
    Out += R.Antecedent + " => " + R.Consequent + " " + FloatToStrF(R.Support, 4) + " " +
           FloatToStrF(R.Confidence, 4) + "\n";
  }
  return Out;
}

// Joins label and display width, so "Условие/30" checks both at once.
std::vector<std::string> Labels(const TRulesMemTable& T) {
  std::vector<std::string> Out;
  for (const TFieldDef& F : T.Fields()) Out.push_back(F.DisplayLabel + "/" + std::to_string(F.DisplayWidth));
  return Out;
}

// The numbers follow from five receipts: a pair is in 3 of 5 (60) and each article in 4, giving
// 3/4 = 75; all three articles are in 2 of 5 (40) and each pair in 3, giving 2/3 = 66.67. The
// order is that of the miner's list and is part of the expectation.
const char* const WorkedRecords =
    "A => B 60.0000 75.0000\n"
    "B => A 60.0000 75.0000\n"
    "A => C 60.0000 75.0000\n"
    "C => A 60.0000 75.0000\n"
    "B => C 60.0000 75.0000\n"
    "C => B 60.0000 75.0000\n"
    "A И B => C 40.0000 66.6700\n"
    "A И C => B 40.0000 66.6700\n"
    "B И C => A 40.0000 66.6700\n";

// Records formats through FloatToStrF, which uses the program's decimal separator. The guard fixes
// it to a point, or the expected texts would depend on the environment.
class DataSetTest : public ::testing::Test {
protected:
  DecimalSeparatorGuard Separator{'.'};
};

TEST_F(DataSetTest, RuleTableHoldsEveryRuleInListOrderRoundedToTwoDecimals) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  EXPECT_EQ(Labels(Rules), (std::vector<std::string>{"Условие/30", "Следствие/30", "Поддержка/0",
                                                     "Достоверность/0", "Лифт/0", "Чеков/0"}));
  // The table is read-only before it is filled: the refill has to get past the protection that
  // makes Append throw at the end of the test.
  Rules.SetReadOnly(true);
  Rules.SetActive(true);
  // Bound after the activation, so the log holds just the refill that attaching the miner causes.
  std::vector<std::string> Log;
  Rules.OnBeforeRefresh = [&](TObject*) { Log.push_back("before"); };
  Rules.OnAfterRefresh = [&](TObject*) { Log.push_back("after " + std::to_string(Rules.RecordCount())); };
  Rules.OnProgress = [&](TObject* Sender, int Percent, const std::string& Text) {
    EXPECT_EQ(Sender, &Rules);
    EXPECT_EQ(Text, "Заполнение набора данных, содержащего правила");
    Log.push_back(std::to_string(Percent));
  };
  Rules.SetAssnRules(Mined.Miner);
  EXPECT_EQ(Records(Rules), WorkedRecords);
  // The rows are the miner's list: no step per rule.
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "0", "100", "after 9"}));
  EXPECT_TRUE(Rules.ReadOnly());
  EXPECT_THROW(Rules.Append({}), EDatabaseError);
}

// Lift and count come from receipt counts, not from the rounded percentages. Lift is then rounded
// to two decimals, 0.9375 to 0.94 and 0.8333 to 0.83, which is why an exact comparison works.
TEST_F(DataSetTest, RuleRowsCarryTheLiftAndTheReceiptCountFromTheMinersCounts) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  Rules.SetActive(true);
  Rules.SetAssnRules(Mined.Miner);
  ASSERT_EQ(Rules.RecordCount(), 9);
  // A => B: 3 of 5 receipts hold A and B, 4 hold A, 4 hold B: 3 * 5 / (4 * 4) = 0.9375.
  EXPECT_EQ(Rules.Records(0).Lift, 0.94);
  EXPECT_EQ(Rules.Records(0).Count, 3);
  // A И B => C: 2 * 5 / (3 * 4) = 0.8333.
  EXPECT_EQ(Rules.Records(6).Lift, 0.83);
  EXPECT_EQ(Rules.Records(6).Count, 2);
}

TEST_F(DataSetTest, RuleTableWithoutMinedRulesIsEmptyButStillFiresItsRefreshEvents) {
  TAssociationRules Miner;
  TAssnRulesDataSetView Rules;
  // Opened before the handlers are bound; otherwise the refill of the activation would be counted
  // too.
  Rules.Open();
  int Before = 0, After = 0, Progress = 0;
  Rules.OnBeforeRefresh = [&](TObject*) { ++Before; };
  Rules.OnAfterRefresh = [&](TObject*) { ++After; };
  Rules.OnProgress = [&](TObject*, int, const std::string&) { ++Progress; };
  Rules.SetAssnRules(&Miner);
  EXPECT_EQ(Rules.RecordCount(), 0);
  EXPECT_EQ(Before, 1);
  EXPECT_EQ(After, 1);
  // Before and after still come as a pair without rules, but no progress is reported between them.
  EXPECT_EQ(Progress, 0);
}

// A is in all 3 receipts, B in 2, both together in 2. B => A has confidence 2/2 = 100 and support
// 2/3 = 66.67; A => B reaches 2/3 and misses the threshold of 100. A single row must still report
// both the start and the end.
TEST_F(DataSetTest, OneRuleReportsZeroAndHundred) {
  TMinedRun Mined({{"A", "B"}, {"A", "B"}, {"A"}}, 50, 100);
  ASSERT_EQ(Mined.Miner->Rules()->Count(), 1);
  TAssnRulesDataSetView Rules;
  std::vector<int> Percents;
  Rules.OnProgress = [&](TObject*, int Percent, const std::string&) { Percents.push_back(Percent); };
  Rules.SetActive(true);
  Rules.SetAssnRules(Mined.Miner);
  EXPECT_EQ(Records(Rules), "B => A 66.6700 100.0000\n");
  EXPECT_EQ(Percents, (std::vector<int>{0, 100}));
}

// Opening a table fills it, and so does a notification of the miner. When the notification itself
// opens a closed table, the two must add up to one refill: Before goes to 1 here, not 2.
TEST_F(DataSetTest, ClosedRuleTableIsOpenedAndFilledOnceAndActivationRefills) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  int Before = 0, After = 0;
  Rules.OnBeforeRefresh = [&](TObject*) { ++Before; };
  Rules.OnAfterRefresh = [&](TObject*) { ++After; };
  Rules.SetReadOnly(true);
  Rules.SetAssnRules(Mined.Miner);  // the miner's notification opens the closed table
  EXPECT_TRUE(Rules.Active());
  EXPECT_TRUE(Rules.ReadOnly());
  EXPECT_EQ(Rules.RecordCount(), 9);
  EXPECT_EQ(Before, 1);
  EXPECT_EQ(After, 1);
  Rules.SetActive(true);  // already active: refilled
  EXPECT_EQ(Before, 2);
  EXPECT_EQ(Rules.RecordCount(), 9);
  Rules.Close();
  EXPECT_EQ(Rules.RecordCount(), 0);
  // Close dropped the rows; a refresh of a closed table opens it again and, as above, counts as
  // one refill, from 2 to 3.
  Rules.RefreshRules();
  EXPECT_EQ(Rules.RecordCount(), 9);
  EXPECT_EQ(Before, 3);
}

// Between BeginLoading and EndLoading the tables ignore miner notifications, refreshes, clearing
// and selection changes, and stay closed. EndLoading does not catch up by itself; the later
// activation fills them from what was attached meanwhile.
TEST_F(DataSetTest, NothingIsFilledOrClearedWhileLoading) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  TAssnRulesTreeNodeDataSet Nodes;
  Rules.BeginLoading();
  Nodes.BeginLoading();
  Rules.SetAssnRules(Mined.Miner);  // the miner notifies the link at once
  Rules.RefreshRules();
  Rules.ClearRules();
  TAssnRulesTreeView Tree;
  Tree.SetAssnRules(Mined.Miner);
  Nodes.SetAssnRulesTreeView(&Tree);
  // The first child of the caption node is the node of A. Its rules A => B and A => C are the 2
  // rows expected at the end.
  Tree.SetSelected(Tree.Items(0)->Item(0));
  EXPECT_FALSE(Rules.Active());
  EXPECT_FALSE(Nodes.Active());
  Rules.EndLoading();
  Nodes.EndLoading();
  Rules.SetActive(true);
  Nodes.SetActive(true);
  EXPECT_EQ(Rules.RecordCount(), 9);
  EXPECT_EQ(Nodes.RecordCount(), 2);
}

TEST_F(DataSetTest, ClearingAClosedTableOpensItEmpty) {
  TAssnRulesDataSetView Rules;
  Rules.SetReadOnly(true);
  int Refills = 0;
  Rules.OnAfterRefresh = [&](TObject*) { ++Refills; };
  Rules.ClearRules();
  EXPECT_TRUE(Rules.Active());
  EXPECT_TRUE(Rules.ReadOnly());
  EXPECT_EQ(Rules.RecordCount(), 0);
  EXPECT_EQ(Refills, 1);  // from the activation
  TAssnRulesTreeNodeDataSet Nodes;
  // Clearing opens the node table too, and it is read-only without having been told so.
  Nodes.ClearRules();
  EXPECT_TRUE(Nodes.Active());
  EXPECT_TRUE(Nodes.ReadOnly());
}

// The rows are the miner's rules: with AutoRefresh off they stay while the rules do, go with
// them, and come back when it is switched on.
TEST_F(DataSetTest, RuleTableWithAutoRefreshOffRefillsOnlyWhenSwitchedOn) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  Rules.Open();
  Rules.SetAssnRules(Mined.Miner);
  Rules.SetAutoRefresh(false);
  // A changed text setting takes the rows away as well. Switching AutoRefresh on brings all 9 back
  // without another MineRules call.
  Mined.Miner->SetIfStr("IF");
  EXPECT_EQ(Rules.RecordCount(), 0);
  Rules.SetAutoRefresh(true);
  EXPECT_EQ(Rules.RecordCount(), 9);
  Rules.SetAutoRefresh(false);
  // The six pair rules have confidence 75 and pass 70; the three rules with two articles in the
  // condition have 66.67 and drop out, which leaves 6.
  Mined.Miner->SetMinConfidence(70);
  Mined.Miner->MineRules();
  EXPECT_EQ(Rules.RecordCount(), 0);
  Rules.SetAutoRefresh(true);
  EXPECT_EQ(Rules.RecordCount(), 6);
}

// A node table follows a tree that does not rebuild: its rows go with the old results.
TEST_F(DataSetTest, TreeNodeTableEmptiesWhenTheRulesOfAStaleTreeGo) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView Tree;
  Tree.SetAssnRules(Mined.Miner);
  TAssnRulesTreeNodeDataSet Nodes;
  Nodes.Open();
  Nodes.SetAssnRulesTreeView(&Tree);
  Tree.SetSelected(Tree.Items(0)->Item(2));
  ASSERT_EQ(Nodes.RecordCount(), 2);
  Tree.SetAutoRefresh(false);
  // The thresholds are unchanged, so the new run finds equal rules. The rows go all the same,
  // because the tree with AutoRefresh off still stands for the earlier results.
  Mined.Miner->MineRules();
  EXPECT_EQ(Nodes.RecordCount(), 0);
}

TEST_F(DataSetTest, RuleTableIsEmptiedWhenItsMinerOrASiblingGoes) {
  // Held by pointer so that the run, and the miner with it, can be destroyed while the table lives
  // on. The table must then let go of its miner pointer and its rows.
  auto Mined = std::make_unique<TMinedRun>(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  Rules.Open();
  Rules.SetAssnRules(Mined->Miner);
  ASSERT_EQ(Rules.RecordCount(), 9);
  Mined.reset();
  EXPECT_EQ(Rules.AssnRules(), nullptr);
  EXPECT_EQ(Rules.RecordCount(), 0);

  TMinedRun Again(WorkedBaskets(), 40, 60);
  auto* Sibling = new TRulesMemTable(&Again.Root);
  auto* Owned = new TAssnRulesDataSetView(&Again.Root);
  Owned->Open();
  Owned->SetAssnRules(Again.Miner);
  Owned->SetAssnRules(nullptr);  // with AutoRefresh on: emptied
  EXPECT_EQ(Owned->RecordCount(), 0);
  Owned->SetAutoRefresh(false);
  // Append throws on a read-only table, so the protection is lifted before each hand-made row.
  Owned->SetReadOnly(false);
  Owned->Append({"x", "y", 1, 2});
  Owned->SetAutoRefresh(true);
  Owned->SetReadOnly(false);
  // Added again after the switch, so that there is surely a row left to lose when Sibling is
  // deleted.
  Owned->Append({"x", "y", 1, 2});
  delete Sibling;  // any component of the same owner, while no miner is attached
  EXPECT_EQ(Owned->RecordCount(), 0);
}

TEST_F(DataSetTest, RuleTableAssignCopiesAutoRefreshAndMiner) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Source, Copy;
  Source.SetAssnRules(Mined.Miner);
  Copy.Open();
  // Copy is already open, so taking over the miner fills it at once, without a further call.
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.AssnRules(), Mined.Miner);
  EXPECT_EQ(Copy.RecordCount(), 9);
  TAssnRulesTreeNodeDataSet Other;
  try {
    Copy.Assign(&Other);
    // Reached when Assign accepts the other table type. The message expected below has to name
    // both types, source first.
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TAssnRulesTreeNodeDataSet to a TAssnRulesDataSetView");
  }
}

// With a minimum confidence of 0, each way of splitting the five articles gives a rule. Conditions
// of four articles have 1033 characters and are cut; those of three have 3 x 256 + 2 x 3 = 774 and
// fit. Five conditions leave out exactly one article, hence the 5 cuts.
TEST_F(DataSetTest, TextsLongerThanTheFieldAreCutToTheFieldSize) {
  // Five article ids of 256 characters: an antecedent of four of them has 4 x 256 + 3 x 3
  // characters, more than the 1024 of the field.
  std::vector<std::string> Basket;
  for (char C = 'a'; C <= 'e'; ++C) Basket.push_back(std::string(256, C));
  TMinedRun Mined({Basket, Basket}, 50, 0);
  TAssnRulesDataSetView Rules;
  Rules.Open();
  Rules.SetAssnRules(Mined.Miner);
  TRules* All = Mined.Miner->Rules();
  ASSERT_EQ(Rules.RecordCount(), All->Count());
  int Cut = 0;
  for (int I = 0; I < All->Count(); ++I) {
    std::string Full = All->Rules(I)->AntecedentText();
    const std::string& Shown = Rules.Records(I).Antecedent;
    // Lengths are counted in characters, not bytes: the И of each joiner takes two bytes in UTF-8,
    // so a cut text of 1024 characters is longer than 1024 bytes.
    if (Utf8Length(Full) > 1024) {
      ++Cut;
      EXPECT_EQ(Shown, Utf8Left(Full, 1024));
      EXPECT_EQ(Utf8Length(Shown), 1024u);
    } else {
      EXPECT_EQ(Shown, Full);
    }
  }
  EXPECT_EQ(Cut, 5);
}

TEST_F(DataSetTest, TreeNodeTableFollowsTheSelectedNode) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView Tree;
  TAssnRulesTreeNodeDataSet Nodes;
  EXPECT_TRUE(Nodes.ReadOnly());
  EXPECT_EQ(Labels(Nodes), (std::vector<std::string>{"Условие/30", "Следствие/30", "Поддержка/0",
                                                     "Достоверность/0", "Лифт/0", "Чеков/0"}));
  Nodes.SetActive(true);
  // The tree is attached while it has no miner yet. The node table must follow from there through
  // the tree's own refill and each later selection.
  Nodes.SetAssnRulesTreeView(&Tree);
  Tree.SetAssnRules(Mined.Miner);
  EXPECT_EQ(Nodes.RecordCount(), 0);  // the caption node
  Tree.SetSelected(Tree.Items(0)->Item(0));
  EXPECT_EQ(Records(Nodes), "A => B 60.0000 75.0000\nA => C 60.0000 75.0000\n");
  // One level deeper the condition grows by one article: below A lies the node of A and B, with
  // its single rule.
  Tree.SetSelected(Tree.Items(0)->Item(0)->Item(0));
  EXPECT_EQ(Records(Nodes), "A И B => C 40.0000 66.6700\n");
  EXPECT_TRUE(Nodes.ReadOnly());
  Tree.SetSelected(nullptr);
  EXPECT_EQ(Nodes.RecordCount(), 0);
}

// At a confidence of 100 the node of A has no rule of its own and exists for its children. Its
// table must stay empty and not gather the rules below it, such as the one of A and C.
TEST_F(DataSetTest, TreeNodeTableOfAnInnerNodeIsEmpty) {
  TMinedRun Mined(InnerBaskets(), 40, 100);
  TAssnRulesTreeView Tree;
  Tree.SetAssnRules(Mined.Miner);
  Tree.SetSelected(Tree.Items(0)->Item(0));
  TAssnRulesTreeNodeDataSet Nodes;
  Nodes.SetAssnRulesTreeView(&Tree);  // notified at once: opens and fills
  EXPECT_TRUE(Nodes.Active());
  EXPECT_EQ(Nodes.RecordCount(), 0);
  Tree.SetSelected(Tree.Items(0)->Item(0)->Item(1));
  EXPECT_EQ(Records(Nodes), "A И C => B 40.0000 100.0000\n");
}

TEST_F(DataSetTest, TreeNodeTableAutoRefreshActivationAndDetaching) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  auto Tree = std::make_unique<TAssnRulesTreeView>();
  Tree->SetAssnRules(Mined.Miner);
  TAssnRulesTreeNodeDataSet Nodes;
  Nodes.Open();
  Nodes.SetAssnRulesTreeView(Tree.get());
  // From here the selection moves without the table: first it stays empty, then it keeps the rows
  // of C while B is selected. Activating again or switching AutoRefresh on takes over the current
  // selection.
  Nodes.SetAutoRefresh(false);
  Tree->SetSelected(Tree->Items(0)->Item(2));
  EXPECT_EQ(Nodes.RecordCount(), 0);
  Nodes.SetActive(true);  // an active table is refilled when activated again
  EXPECT_EQ(Records(Nodes), "C => A 60.0000 75.0000\nC => B 60.0000 75.0000\n");
  Tree->SetSelected(Tree->Items(0)->Item(1));
  EXPECT_EQ(Nodes.RecordCount(), 2);
  EXPECT_EQ(Nodes.Records(0).Antecedent, "C");
  Nodes.SetAutoRefresh(true);
  EXPECT_EQ(Nodes.Records(0).Antecedent, "B");
  // Detaching by hand keeps the rows, unlike the rule table, which empties when its miner is set
  // to null with AutoRefresh on. The tree must also drop its link, or it would go on notifying
  // this table.
  Nodes.SetAssnRulesTreeView(nullptr);  // only detaches
  EXPECT_EQ(Nodes.RecordCount(), 2);
  EXPECT_EQ(Tree->DataLinks().Count(), 0);
  Nodes.SetAssnRulesTreeView(Tree.get());
  Tree.reset();  // the destroyed tree empties the table
  EXPECT_EQ(Nodes.AssnRulesTreeView(), nullptr);
  EXPECT_EQ(Nodes.RecordCount(), 0);
}

// A refill removes and adds many rows, but an observer is told once for the whole, so bound views
// do not redraw for each row.
TEST_F(DataSetTest, BoundViewsHearOfARefillOnce) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesDataSetView Rules;
  Rules.Open();
  int Told = 0;
  Rules.AddObserver([&] { ++Told; });
  Rules.SetAssnRules(Mined.Miner);
  EXPECT_EQ(Told, 1);
  TAssnRulesTreeView Tree;
  Tree.SetAssnRules(Mined.Miner);
  TAssnRulesTreeNodeDataSet Nodes;
  Nodes.Open();
  Nodes.SetAssnRulesTreeView(&Tree);
  // Added after the attachment, so it counts the change of selection alone.
  int NodesTold = 0;
  Nodes.AddObserver([&] { ++NodesTold; });
  Tree.SetSelected(Tree.Items(0)->Item(0));
  EXPECT_EQ(NodesTold, 1);
}

TEST_F(DataSetTest, NamedTextsOfBothTablesAndTheirLabels) {
  // Localize overwrites texts shared by the whole program. The guards put back the ones this test
  // answers, or later tests would see "Support" and "Lift" in their labels.
  TRestoreGuard RulesText(AssnRulesDataSetViewTexts::sSupportField);
  TRestoreGuard NodesText(AssnRulesTreeNodeDataSetTexts::sSupportField);
  TRestoreGuard RulesLift(AssnRulesDataSetViewTexts::sLiftField);
  TRestoreGuard NodesLift(AssnRulesTreeNodeDataSetTexts::sLiftField);
  TRecordingLanguageSource Source;
  Source.Answers["sSupportField.Caption"] = "Support";
  Source.Answers["sLiftField.Caption"] = "Lift";
  TAssnRulesDataSetView Rules;
  TAssnRulesTreeNodeDataSet Nodes;
  // An empty section name makes the table ask under its own, AssnRulesDataSetView; the "S" passed
  // below is used as given.
  Rules.Localize(&Source, "", "");
  EXPECT_EQ(
      Source.Keys,
      (std::vector<std::string>{
          "AssnRulesDataSetView/sAssnRulesDataSetViewProcessName",
          "AssnRulesDataSetView/sAntecedentField.Caption", "AssnRulesDataSetView/sConsequentField.Caption",
          "AssnRulesDataSetView/sSupportField.Caption", "AssnRulesDataSetView/sConfidenceField.Caption",
          "AssnRulesDataSetView/sLiftField.Caption", "AssnRulesDataSetView/sCountField.Caption"}));
  Source.Keys.clear();
  Nodes.Localize(&Source, "S", "");
  EXPECT_EQ(Source.Keys, (std::vector<std::string>{"S/sAntecedentField.Caption", "S/sConsequentField.Caption",
                                                   "S/sSupportField.Caption", "S/sConfidenceField.Caption",
                                                   "S/sLiftField.Caption", "S/sCountField.Caption"}));
  // The labels follow the texts at the next refill.
  Rules.Open();
  EXPECT_EQ(Rules.FieldByName("SUPPORT").DisplayLabel, "Support");
  EXPECT_EQ(Rules.FieldByName("LIFT").DisplayLabel, "Lift");
}

// The routines need not be neighbours in the list; other tables may stand between them. Only their
// relative order counts.
TEST(NamedTextTables, AreRegisteredInTheOrderOfTheUnits) {
  const auto& Tables = QDLocalization()->TextTables();
  const TTextTableProc Order[] = {&LocalizeQD_BigSet,
                                  &LocalizeDBAssociationRules,
                                  &LocalizeAssociationRules,
                                  &LocalizeAssnRulesTextView,
                                  &LocalizeAssnRulesTreeView,
                                  &LocalizeAssnRulesGridView,
                                  &LocalizeAssnRulesTreeNodeDataSet,
                                  &LocalizeAssnRulesDataSetView};
  std::vector<long> Positions;
  for (TTextTableProc Routine : Order) {
    auto It = std::find(Tables.begin(), Tables.end(), Routine);
    // Stops here when a routine is not registered, since the distance to the end would otherwise
    // pass as a position.
    ASSERT_NE(It, Tables.end());
    Positions.push_back(It - Tables.begin());
  }
  EXPECT_TRUE(std::is_sorted(Positions.begin(), Positions.end()));
  // Sorted order alone allows equal positions; this rules them out.
  EXPECT_EQ(std::adjacent_find(Positions.begin(), Positions.end()), Positions.end());
}

}  // namespace
