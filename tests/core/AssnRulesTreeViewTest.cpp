/*
 * Checks the pixels that DrawBarPicture paints and the way TAssnRulesTreeView turns a miner's rule
 * tree into nodes, captions and bar pictures. Most view tests mine a small basket set, hand the
 * miner to a view and compare the nodes as one text outline. Others collect events, link
 * notifications and rebuild counts, because their order and number are part of the expected
 * behaviour. The rest destroy or detach the miner, a picture list, a link or the view in mid-use
 * and check which pointers and nodes remain.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesTreeView.h"
#include "MinedRun.h"
#include "RecordingLanguageSource.h"
#include "SettingsGuards.h"

namespace {

constexpr TColor White = 0xFFFFFF, Black = 0x000000, Green = 0x008000;

// One line per node: indentation by level, caption, picture index.
std::string Outline(const TAssnRulesTreeView& View) {
  // The text depends on the order of AllNodes: the expected outlines need each parent directly
  // before its own subtree. The caption node has level 0, so it gets no indentation.
  std::string Out;
  for (TTreeNode* Node : View.AllNodes()) {
    Out.append(static_cast<std::size_t>(2 * Node->Level()), ' ');
    Out += Node->Text;
    Out += " #";
    Out += std::to_string(Node->ImageIndex);
    Out += '\n';
  }
  return Out;
}

// Before '.', then Filled '#', then After '.'.
std::string Stripe(int Before, int Filled, int After) {
  // No count may be negative: the cast to std::size_t would turn it into a huge length. The three
  // counts should add up to the bitmap width, because the result is compared with a whole Row.
  std::string S;
  S.append(static_cast<std::size_t>(Before), '.');
  S.append(static_cast<std::size_t>(Filled), '#');
  S.append(static_cast<std::size_t>(After), '.');
  return S;
}

// The columns of row Y that have colour C, as a string of '#' and '.'.
std::string Row(const TBitmap& B, int Y, TColor C) {
  std::string S;
  // Colours are matched exactly, so a pixel of any other colour, frame included, shows as '.'. A
  // failed comparison then prints the whole row and shows which column is off.
  for (int X = 0; X < B.Width(); ++X) S += B.Pixel(X, Y) == C ? '#' : '.';
  return S;
}

class TreeViewTest : public ::testing::Test {
protected:
  // The expected captions contain a decimal comma, as in 80,00%. A fixture member is constructed
  // before the test body runs, so the separator is in place before any view writes a caption.
  DecimalSeparatorGuard Separator{','};
  void TearDown() override { SetDecimalSeparator('.'); }
};

TEST(DrawBarPicture, HalfFillsColumnsOneTo24BetweenTheFrameLines) {
  TBitmap B = DrawBarPicture(50, 16, 2, White, Black, Green, true, 50);
  ASSERT_EQ(B.Width(), 50);
  ASSERT_EQ(B.Height(), 16);
  // With height 16 and a margin of 2, rows 0, 1, 14 and 15 lie outside the frame. The frame lines
  // are rows 2 and 13, which leaves rows 3 to 12 for the bar.
  for (int Y : {0, 1, 14, 15}) EXPECT_EQ(Row(B, Y, White), std::string(50, '#')) << Y;
  EXPECT_EQ(Row(B, 2, Black), std::string(50, '#'));
  EXPECT_EQ(Row(B, 13, Black), std::string(50, '#'));
  for (int Y = 3; Y < 13; ++Y) {
    // The fill is a share of width minus one: 50% of 49 is 24.5, which rounds to the even 24.
    // Column 0 is frame, columns 1 to 24 are bar, 25 to 48 are background and 49 is frame again.
    EXPECT_EQ(Row(B, Y, Green), Stripe(1, 24, 25)) << Y;
    EXPECT_EQ(B.Pixel(0, Y), Black);
    EXPECT_EQ(B.Pixel(49, Y), Black);
    EXPECT_EQ(Row(B, Y, White), Stripe(25, 24, 1)) << Y;
  }
}

TEST(DrawBarPicture, FilledWidthRoundsHalvesToEvenAndStaysInside) {
  struct Case {
    int Width;
    double Value;
    int Filled;  // R: columns from column 1; the frame covers column W - 1
  };
  // Each count is (Width - 1) * Value / 100, rounded with halves going to the even neighbour. For
  // width 7 and value 75 that is 6 * 0.75 = 4.5, so 4; for width 9 and 43.75 it is 8 * 0.4375 =
  // 3.5, so also 4.
  const Case Cases[] = {
      {50, 0, 0},    {50, 100, 49},  // 1 to W - 2 visible
      {7, 75, 4},                    // 4.5 goes to 4
      {9, 43.75, 4},                 // 3.5 goes to 4
      {50, 12.5, 6},                 // 6.125
      {11, 55, 6},                   // 5.5 goes to 6
  };
  for (const Case& C : Cases) {
    TBitmap B = DrawBarPicture(C.Width, 8, 1, White, Black, Green, true, C.Value);
    // A full bar reaches the last column, where the frame is seen instead. At width 50 and value
    // 100, 49 columns are filled but only 48 keep the bar colour.
    const int Visible = std::min(C.Filled, C.Width - 2);
    EXPECT_EQ(Row(B, 4, Green), Stripe(1, Visible, C.Width - 1 - Visible)) << C.Width << " " << C.Value;
  }
  // No value: frame and background only; a coloured background shows under the frame.
  TBitmap B = DrawBarPicture(10, 6, 1, 0x123456, Black, Green, false, 100);
  // The value 100 is passed on purpose: with the flag before it false it must have no effect, so
  // columns 1 to 8 all keep the background colour.
  EXPECT_EQ(Row(B, 2, 0x123456), Stripe(1, 8, 1));
  // The margin rows stay white even though the background passed in is 0x123456.
  EXPECT_EQ(Row(B, 0, White), std::string(10, '#'));
  EXPECT_EQ(Row(B, 5, White), std::string(10, '#'));
}

// The bars follow each subtree; nodes whose bars fill the same columns share one picture.
TEST_F(TreeViewTest, WorkedRunGivesCaptionNodeArticleNodesAndBarsAfterEachSubtree) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  View.SetAssnRules(Mined.Miner);
  // Picture numbers show the order of drawing. B under A fills 29 of 49 columns for 60% and is
  // drawn first, as picture 1; A itself follows its subtree with 39 columns for 80%, as picture 2.
  // Later nodes with the same fill reuse these numbers.
  EXPECT_EQ(Outline(View),
            "Ассоциативные правила (по поддержке условия) #0\n"
            "  A (80,00%) #2\n"
            "    B (60,00%) #1\n"
            "    C (60,00%) #1\n"
            "  B (80,00%) #2\n"
            "    C (60,00%) #1\n"
            "  C (80,00%) #2\n");
  ASSERT_NE(View.Images(), nullptr);
  EXPECT_EQ(View.Images(), &View.BarImageList());
  ASSERT_EQ(View.BarImageList().Count(), 3);
  // Picture 0 is the bar without a value. It belongs to the caption node, which stands for no rule
  // node.
  EXPECT_EQ(View.BarImageList().Pictures(0), View.DrawBar(nullptr));
  EXPECT_EQ(View.BarImageList().Pictures(2), DrawBarPicture(50, 16, 2, White, Black, Green, true, 80));
  EXPECT_EQ(View.BarImageList().Masks(2), White);
  for (TTreeNode* Node : View.AllNodes()) {
    EXPECT_TRUE(Node->Expanded) << Node->Text;
    EXPECT_EQ(Node->SelectedIndex, Node->ImageIndex);
    // Every node's picture is its own bar.
    if (Node->Data != nullptr) {
      // Since pictures are shared, a wrong match would still give a valid index. Drawing the bar
      // afresh and comparing the bitmaps catches that.
      EXPECT_EQ(View.BarImageList().Pictures(Node->ImageIndex), View.DrawBar(Node->Data));
    }
  }
  ASSERT_EQ(View.ItemCount(), 1);
  EXPECT_EQ(View.Selected(), View.Items(0));
  // The caption node is selected after a rebuild, but its Data is null, so there is a selection
  // without a rule node.
  EXPECT_EQ(View.SelectedRuleNode(), nullptr);
  EXPECT_EQ(View.Items(0)->Data, nullptr);
  EXPECT_EQ(View.Items(0)->Item(0)->Data, Mined.Miner->RuleTree()->Root()->SubNodes(0));
  EXPECT_EQ(View.Indent(), 0);
}

TEST_F(TreeViewTest, PaintTypesChooseCaptionValueAndPictures) {
  TMinedRun Mined(InnerBaskets(), 40, 100);
  // Declared outside the loop so that it outlives each view that points to it.
  TImageList Standard;
  struct Case {
    TAssnRulesPaintType Type;
    bool ShowPercent;
    const char* Outline;
  };
  // A and B have a value of 0 under the two rule paint types, yet get picture 2 and not the
  // caption's picture 0: a bar of value 0 is kept apart from a bar without a value. Under
  // ptStandart the numbers mean something else, 0 for a node with children and 1 for a leaf, and
  // captions carry no percentage even with ShowPercent on.
  const Case Cases[] = {
      {ptSupportAntecedent, true,
       "Ассоциативные правила (по поддержке условия) #0\n  A (60,00%) #2\n    B (40,00%) #1\n    C (40,00%) "
       "#1\n"
       "  B (60,00%) #2\n    C (40,00%) #1\n"},
      {ptSupportRule, true,
       "Ассоциативные правила (по поддержке правил) #0\n  A (0,00%) #2\n    B (40,00%) #1\n    C (40,00%) "
       "#1\n"
       "  B (0,00%) #2\n    C (40,00%) #1\n"},
      {ptConfidenceRule, true,
       "Ассоциативные правила (по достоверности правил) #0\n  A (0,00%) #2\n    B (100,00%) #1\n"
       "    C (100,00%) #1\n  B (0,00%) #2\n    C (100,00%) #1\n"},
      {ptStandart, true,
       "Ассоциативные правила (стандартно) #0\n  A #0\n    B #1\n    C #1\n  B #0\n    C #1\n"},
      {ptSupportAntecedent, false,
       "Ассоциативные правила (по поддержке условия) #0\n  A #2\n    B #1\n    C #1\n  B #2\n    C #1\n"},
  };
  for (const Case& C : Cases) {
    TAssnRulesTreeView View;
    // The settings go in before the miner, so the build started by SetAssnRules already uses them.
    View.SetStandartImageList(&Standard);
    View.SetPaintType(C.Type);
    View.SetShowPercent(C.ShowPercent);
    View.SetAssnRules(Mined.Miner);
    EXPECT_EQ(Outline(View), C.Outline) << C.Type << " " << C.ShowPercent;
    if (C.Type == ptStandart)
      EXPECT_EQ(View.Images(), &Standard);
    else
      EXPECT_EQ(View.BarImageList().Count(), 3);
  }
}

TEST_F(TreeViewTest, BarsOfRuleMeansAreEmptyForNodesWithoutOwnRules) {
  TMinedRun Mined(InnerBaskets(), 40, 100);
  TAssnRulesTreeView View;
  View.SetPaintType(ptConfidenceRule);
  View.SetAssnRules(Mined.Miner);
  TRuleNode* A = Mined.Miner->RuleTree()->Root()->SubNodes(0);
  // A has no rule of its own, so its mean is given as 0, while its child B has the value 100.
  EXPECT_EQ(View.BarValue(A), 0);
  EXPECT_EQ(View.BarValue(A->SubNodes(0)), 100);
  const TBitmap& Bar = View.BarImageList().Pictures(View.Items(0)->Item(0)->ImageIndex);
  // Row 8 lies inside the frame of a picture 16 high, and 0xFFFF00 is the default bar colour for
  // ptConfidenceRule. A value of 0 leaves no column in it.
  EXPECT_EQ(Row(Bar, 8, 0xFFFF00), std::string(50, '.'));
  const TBitmap& Full = View.BarImageList().Pictures(View.Items(0)->Item(0)->Item(0)->ImageIndex);
  EXPECT_EQ(Row(Full, 8, 0xFFFF00), Stripe(1, 48, 1));
}

TEST_F(TreeViewTest, RebuildEventsAndProgress) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  std::vector<std::string> Log;
  View.OnBeforeRefresh = [&](TObject*) { Log.push_back("before"); };
  View.OnAfterRefresh = [&](TObject*) { Log.push_back("after"); };
  View.OnProgress = [&](TObject* Sender, int Percent, const std::string& Text) {
    EXPECT_EQ(Sender, &View);
    Log.push_back(std::to_string(Percent) + " " + Text);
  };
  View.OnRefreshPresentation = [&](TObject*) { Log.push_back("presentation"); };
  View.SetAssnRules(Mined.Miner);
  const std::string T = " Отображение дерева правил";
  // The selection is announced after the last progress call but before OnAfterRefresh, so a
  // handler of the latter finds the new selection in place.
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "0" + T, "100" + T, "presentation", "after"}));
  // A stop asked of the miner while the nodes are added leaves no nodes and no selection.
  Log.clear();
  // This handler replaces the logging one, so no progress lines are expected in the second log.
  View.OnProgress = [&](TObject*, int, const std::string&) { Mined.Miner->SetStopRequested(true); };
  View.RefreshRules();
  // The first entry comes from dropping the caption node selected by the earlier build, before
  // OnBeforeRefresh. The stopped build selects nothing, so no second "presentation" follows.
  EXPECT_EQ(Log, (std::vector<std::string>{"presentation", "before", "after"}));
  EXPECT_EQ(View.ItemCount(), 0);
  EXPECT_EQ(View.Selected(), nullptr);
}

TEST_F(TreeViewTest, WithoutMinedRulesOnlyTheAfterEventAndAnEmptyTree) {
  TAssociationRules Miner;
  TAssnRulesTreeView View;
  int Before = 0, After = 0;
  View.OnBeforeRefresh = [&](TObject*) { ++Before; };
  View.OnAfterRefresh = [&](TObject*) { ++After; };
  View.SetAssnRules(&Miner);
  EXPECT_EQ(Before, 0);
  EXPECT_EQ(After, 1);
  EXPECT_EQ(View.ItemCount(), 0);
  View.RefreshRules();  // and without a miner at all
  View.SetAssnRules(nullptr);
  View.RefreshRules();
  EXPECT_EQ(Before, 0);
  // The three come from attaching the unmined miner and from the two RefreshRules calls. Detaching
  // with nullptr adds none.
  EXPECT_EQ(After, 3);
}

TEST_F(TreeViewTest, MinedWithoutRulesGivesTheCaptionNodeAlone) {
  TMinedRun Mined(WorkedBaskets(), 40, 100, 100);
  ASSERT_TRUE(Mined.Miner->RulesMined());
  ASSERT_EQ(Mined.Miner->Rules()->Count(), 0);
  TAssnRulesTreeView View;
  int Before = 0;
  View.OnBeforeRefresh = [&](TObject*) { ++Before; };
  View.SetAssnRules(Mined.Miner);
  // What counts is that mining has taken place, not that it found rules: an empty result still
  // goes through a full rebuild.
  EXPECT_EQ(Before, 1);
  EXPECT_EQ(Outline(View), "Ассоциативные правила (по поддержке условия) #0\n");
  // Only the picture without a value is left, as there are no rule nodes to draw bars for.
  EXPECT_EQ(View.BarImageList().Count(), 1);
  View.SetPaintType(ptStandart);
  EXPECT_EQ(Outline(View), "Ассоциативные правила (стандартно) #1\n");  // a leaf
  EXPECT_EQ(View.Selected(), View.Items(0));
}

TEST_F(TreeViewTest, DrawingSettingsRebuildOnlyWhenChanged) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  View.SetAutoRefresh(false);
  View.SetAssnRules(Mined.Miner);
  int Rebuilds = 0;
  View.OnAfterRefresh = [&](TObject*) { ++Rebuilds; };
  EXPECT_EQ(View.ItemCount(), 0);
  View.SetColorBar(0x00FF00);  // rebuilds although AutoRefresh is off
  EXPECT_EQ(Rebuilds, 1);
  EXPECT_EQ(View.ItemCount(), 1);
  // Picture 0 has no filled part, so finding the new colour at column 10 shows that ColorBar is
  // the background of the bar, not its fill.
  EXPECT_EQ(View.BarImageList().Pictures(0).Pixel(10, 8), 0x00FF00u);
  // These three calls pass the values already in force, 50 and ptSupportAntecedent being the
  // defaults, so the count must stay at 1.
  View.SetColorBar(0x00FF00);
  View.SetBitMapWidth(50);
  View.SetPaintType(ptSupportAntecedent);
  EXPECT_EQ(Rebuilds, 1);
  // This list and Other are declared after the view and so are destroyed before it; the view has
  // to let go of a list that dies first.
  TImageList Standard;
  View.SetStandartImageList(&Standard);  // not shown under bars: no rebuild
  EXPECT_EQ(Rebuilds, 1);
  View.SetPaintType(ptStandart);
  EXPECT_EQ(Rebuilds, 2);
  TImageList Other;
  View.SetStandartImageList(&Other);
  EXPECT_EQ(Rebuilds, 3);
  EXPECT_EQ(View.Images(), &Other);
  View.SetBitMapWidth(20);
  View.SetPaintType(ptSupportRule);
  EXPECT_EQ(View.BarImageList().Width(), 20);
  EXPECT_EQ(View.BarImageList().Pictures(0).Width(), 20);
  View.SetAutoRefresh(true);  // always rebuilds when switched on
  // Three calls take the count from 3 to 6: the new width, which counts even while ptStandart
  // shows no bars, the new paint type, and switching AutoRefresh on.
  EXPECT_EQ(Rebuilds, 6);
}

TEST_F(TreeViewTest, RebuildSwitchesBuildTreeAutomaticOnWithoutBeingDisturbed) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  int Before = 0, After = 0;
  View.OnBeforeRefresh = [&](TObject*) { ++Before; };
  View.OnAfterRefresh = [&](TObject*) { ++After; };
  Mined.Miner->SetBuildTreeAutomatic(false);
  Mined.Miner->ClearResults();
  Mined.Miner->MineRules();  // rules but no tree
  EXPECT_EQ(Mined.Miner->RuleTree()->NodeCount(), 0);
  View.SetAssnRules(Mined.Miner);
  // Attaching the view turns the setting on, which gives the miner the tree it lacked. The counts
  // of 1 below show that building this tree does not set off a second rebuild inside the first.
  EXPECT_TRUE(Mined.Miner->BuildTreeAutomatic());
  EXPECT_EQ(Before, 1);
  EXPECT_EQ(After, 1);
  EXPECT_EQ(View.AllNodes().size(), 7u);
  EXPECT_EQ(View.BarImageList().Count(), 3);
}

// Logs the selection as the link sees it when notified. It attaches only through SetTreeView,
// after Log and Name are set, because an override is not reached while the base constructor runs.
// RefreshPresentation uses TreeView() without a null check, so it must only be called while the
// link is attached.
struct TLinkProbe : TTreeViewDataLink {
  explicit TLinkProbe(std::vector<std::string>* ALog, std::string AName = "link")
      : TTreeViewDataLink(nullptr), Log(ALog), Name(std::move(AName)) {}
  void RefreshPresentation() override {
    TRuleNode* Node = TreeView()->SelectedRuleNode();
    std::string Entry = Name;
    if (Node != nullptr) {
      Entry += ' ';
      Entry += std::to_string(Node->Item);
    } else {
      Entry += " none";
    }
    Log->push_back(Entry);
  }
  std::vector<std::string>* Log;
  std::string Name;
};

TEST_F(TreeViewTest, TreeLinksHearOfEverySelectionChange) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  std::vector<std::string> Log;
  View.OnRefreshPresentation = [&](TObject*) { Log.push_back("presentation"); };
  TLinkProbe First(&Log, "first"), Second(&Log, "second");
  First.SetTreeView(&View);
  EXPECT_EQ(Log, (std::vector<std::string>{"first none"}));  // at once, once
  First.SetTreeView(&View);
  EXPECT_EQ(Log.size(), 1u);
  Second.SetTreeView(&View);
  Log.clear();
  View.SetAssnRules(Mined.Miner);  // the rebuild selects the caption node
  // Links are told in the order in which they were attached, and the view's own event comes last.
  EXPECT_EQ(Log, (std::vector<std::string>{"first none", "second none", "presentation"}));
  Log.clear();
  TTreeNode* B = View.Items(0)->Item(1);
  View.SetSelected(B);
  // The number is the Item of the rule node: B, the second node under the caption, has item 1.
  EXPECT_EQ(Log, (std::vector<std::string>{"first 1", "second 1", "presentation"}));
  EXPECT_EQ(View.SelectedRuleNode(), Mined.Miner->RuleTree()->Root()->SubNodes(1));
  Log.clear();
  View.SetSelected(B);  // no change
  EXPECT_TRUE(Log.empty());
  View.RemoveDataLink(&First);
  View.SetSelected(nullptr);
  EXPECT_EQ(Log, (std::vector<std::string>{"second none", "presentation"}));
  EXPECT_EQ(First.TreeView(), &View);  // removing from the list does not touch the link
}

TEST_F(TreeViewTest, LinksRegisteredWhileLoadingAreNotNotifiedAndDestroyedViewsDetachTheirLinks) {
  std::vector<std::string> Log;
  TLinkProbe Link(&Log);
  {
    TAssnRulesTreeView View;
    View.BeginLoading();
    Link.SetTreeView(&View);
    EXPECT_TRUE(Log.empty());
    View.EndLoading();
    // The link is registered even though nothing was announced to it, neither on attaching nor at
    // EndLoading.
    EXPECT_EQ(View.DataLinks().Count(), 1);
  }
  // The view's destructor clears the pointer in the link without notifying it, as the log is still
  // empty.
  EXPECT_EQ(Link.TreeView(), nullptr);
  EXPECT_TRUE(Log.empty());
  {
    TAssnRulesTreeView View;
    auto* Temporary = new TLinkProbe(&Log);
    Temporary->SetTreeView(&View);
    delete Temporary;
    // The reverse order of destruction: a link that dies first takes itself off the view's list,
    // so no dangling entry is left there.
    EXPECT_EQ(View.DataLinks().Count(), 0);
  }
}

TEST_F(TreeViewTest, DestroyedMinerOrPictureListIsForgotten) {
  auto Mined = std::make_unique<TMinedRun>(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  auto* Standard = new TImageList;
  View.SetStandartImageList(Standard);
  View.SetAssnRules(Mined->Miner);
  EXPECT_EQ(View.ItemCount(), 1);
  delete Standard;
  EXPECT_EQ(View.StandartImageList(), nullptr);
  Mined.reset();
  EXPECT_EQ(View.AssnRules(), nullptr);
  // Unlike detaching with nullptr, which keeps the nodes, the miner's destruction empties the
  // tree, because the rule nodes behind Data go with it.
  EXPECT_EQ(View.ItemCount(), 0);
  EXPECT_EQ(View.Selected(), nullptr);
}

TEST_F(TreeViewTest, APictureListDestroyedWhileDetachedIsNoLongerShown) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  auto* Standard = new TImageList;
  View.SetStandartImageList(Standard);
  View.SetPaintType(ptStandart);
  View.SetAssnRules(Mined.Miner);
  ASSERT_EQ(View.Images(), Standard);
  View.SetAssnRules(nullptr);  // the nodes stay
  delete Standard;
  EXPECT_EQ(View.StandartImageList(), nullptr);
  // Both pointers must be cleared: the list set for ptStandart and the one currently shown. No
  // miner is attached at this point that could bring about a rebuild to replace the latter.
  EXPECT_EQ(View.Images(), nullptr);
}

TEST_F(TreeViewTest, DetachingKeepsTheNodesButNoRuleNodeIsGivenOut) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  View.SetAssnRules(Mined.Miner);
  View.SetSelected(View.Items(0)->Item(0));
  ASSERT_NE(View.SelectedRuleNode(), nullptr);
  View.SetAssnRules(nullptr);
  EXPECT_EQ(View.AllNodes().size(), 7u);
  // The tree node still exists, but a detached view can no longer tell whether the rule node
  // behind it is alive, so it gives out none.
  EXPECT_EQ(View.SelectedRuleNode(), nullptr);
}

TEST_F(TreeViewTest, WithAutoRefreshOffNodesOfAnEarlierRunGiveNoRuleNode) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView View;
  View.SetAssnRules(Mined.Miner);
  View.SetAutoRefresh(false);
  View.SetSelected(View.Items(0)->Item(0));
  ASSERT_NE(View.SelectedRuleNode(), nullptr);
  Mined.Miner->MineRules();  // the old rule tree is gone; the view keeps its nodes
  EXPECT_EQ(View.AllNodes().size(), 7u);
  // Mining again replaced the rule tree, so the Data kept in the old nodes must not be handed out,
  // although the same miner is still attached.
  EXPECT_EQ(View.SelectedRuleNode(), nullptr);
  View.SetAutoRefresh(true);
  // The node has to be selected again, as the rebuild puts the selection back on the caption node.
  View.SetSelected(View.Items(0)->Item(0));
  EXPECT_EQ(View.SelectedRuleNode(), Mined.Miner->RuleTree()->Root()->SubNodes(0));
}

TEST_F(TreeViewTest, AssignCopiesTheSettingsAndTheMiner) {
  TMinedRun Mined(WorkedBaskets(), 40, 60);
  TAssnRulesTreeView Source;
  // Each setting differs from its default, such as width 30 against 50, so a setting left out of
  // Assign would show in the copy.
  Source.SetBitMapWidth(30);
  Source.SetPaintType(ptConfidenceRule);
  Source.SetColorConfidenceRule(0x123456);
  Source.SetShowPercent(false);
  Source.SetAssnRules(Mined.Miner);
  TAssnRulesTreeView Copy;
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.BitMapWidth(), 30);
  EXPECT_EQ(Copy.PaintType(), ptConfidenceRule);
  EXPECT_EQ(Copy.ColorConfidenceRule(), 0x123456u);
  EXPECT_FALSE(Copy.ShowPercent());
  EXPECT_EQ(Copy.AssnRules(), Mined.Miner);
  EXPECT_EQ(Outline(Copy), Outline(Source));
  TImageList NotAView;
  try {
    Copy.Assign(&NotAView);
    // Reached only if Assign accepts an object of the wrong class.
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TImageList to a TAssnRulesTreeView");
  }
}

TEST_F(TreeViewTest, NamedTextsAreReadUnderTheirKeysInTableOrder) {
  // Localize overwrites a text shared by all views in the program. Without restoring it, tests
  // that expect "стандартно" in the caption would depend on the order of running.
  TRestoreGuard StandardText(AssnRulesTreeViewTexts::sAssnRulesStandart);
  TRecordingLanguageSource Source;
  Source.Answers["P.sAssnRulesStandart.Caption"] = "Standard";
  TAssnRulesTreeView View;
  View.Localize(&Source, "", "P.");
  // A key is made of the section, the prefix "P." and the name of the text. The four caption texts
  // end in ".Caption", while the process name has no such ending.
  EXPECT_EQ(Source.Keys, (std::vector<std::string>{"AssnRulesTreeView/P.sAssnRulesStandart.Caption",
                                                   "AssnRulesTreeView/P.sAssnRulesSupportAntecedent.Caption",
                                                   "AssnRulesTreeView/P.sAssnRulesSupportRule.Caption",
                                                   "AssnRulesTreeView/P.sAssnRulesConfidenceRule.Caption",
                                                   "AssnRulesTreeView/P.sAssnRulesTreeViewProcessName"}));
  EXPECT_EQ(AssnRulesTreeViewTexts::sAssnRulesStandart, "Standard");
}

}  // namespace
