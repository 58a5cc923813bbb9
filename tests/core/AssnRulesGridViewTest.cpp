// The rule cross table attached to a real miner: columns in display order, rows in ordinal order
// of the id texts, header texts and widths, cell colours, pictures and their offsets, progress.
#include <gtest/gtest.h>

#include "AssnRulesGridView.h"
#include "MinedRun.h"
#include "QD_Text.h"
#include "SettingsGuards.h"
#include "SysUtils.h"

namespace {

// Measures every character as 6 pixels, 7 in a bold font; records the rebuilds.
struct TMeasuringControl : TGridViewControl {
  // Counted apart from Repaints, because the tests tell a rebuilt table from one that is merely
  // drawn again.
  int Changes = 0;
  int Repaints = 0;
  int TextWidth(const TFont& Font, const std::string& Text) override {
    // Characters are counted, not bytes, so a Cyrillic letter is as wide as a Latin one. The
    // widths expected below rely on it.
    return static_cast<int>(Utf8Length(Text)) * (Font.IsBold() ? 7 : 6);
  }
  void StructureChanged() override { ++Changes; }
  void Repaint() override { ++Repaints; }
};

struct TGridLog {
  std::vector<std::string> Events;
  std::vector<std::string> Progress;  // "percent stage"
  // The handlers keep the address of this log, so it must not be copied or moved once bound, and
  // has to live as long as the view can call them.
  void Bind(TAssnRulesGridView& View) {
    View.OnBeforeRefresh = [this](TObject*) { Events.push_back("before"); };
    View.OnAfterRefresh = [this](TObject*) { Events.push_back("after"); };
    View.OnProgress = [this](TObject*, int Percent, const std::string& Text) {
      Progress.push_back(std::to_string(Percent) + " " + Text);
    };
  }
};

// The stages of a build: the display order, then the columns.
const std::vector<std::string> BuildStages{"0 Сортировка правил", "100 Сортировка правил",
                                           "0 Заполнение таблицы правил", "100 Заполнение таблицы правил"};

// Column 0 is the article column; its cell texts name the rows.
std::vector<std::string> RowTexts(const TAssnRulesGridView& View) {
  std::vector<std::string> Rows;
  for (int r = 0; r < View.RowCount(); ++r) Rows.push_back(View.CellText(0, r));
  return Rows;
}

std::vector<std::string> HeaderLine(const TAssnRulesGridView& View, int Line) {
  std::vector<std::string> Texts;
  for (int c = 0; c < View.ColumnCount(); ++c) Texts.push_back(View.Columns(c).Header[Line].Caption);
  return Texts;
}

// Bread and milk go together more often than bread, butter and jam.
TPurchases Breakfast() {
  // Of 8 receipts, milk is in 3, each time with bread: support 3/8 = 37.5, confidence 3/3 = 100.
  // The reverse rule reaches 3/5 = 60, below the 80 asked for. Butter and jam are in 2 of 8 (25),
  // above the minimum of 20.
  return {{"bread", "milk"},          {"bread", "milk"}, {"bread", "milk"}, {"bread", "butter", "jam"},
          {"bread", "butter", "jam"}, {"tea"},           {"tea"},           {"tea"}};
}

class GridViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    View.SetControl(&Control);
    View.SetImages(&Images);
  }
  DecimalSeparatorGuard Separator{','};
  TMeasuringControl Control;
  TGridImages Images{12, 12, 2};
  // Declared last and so destroyed first, while the control and the pictures it points to still
  // exist.
  TAssnRulesGridView View;
};

}  // namespace

TEST_F(GridViewTest, WorkedExampleWithPicturesOnly) {
  TMinedRun Mined(Breakfast(), 20, 80, 100);
  View.SetPaintType(ptImage);
  View.SetAssnRules(Mined.Miner);
  // Stops the test before column 1 is read, should the build give no rule column.
  ASSERT_GE(View.ColumnCount(), 2);
  EXPECT_EQ(View.FixedCount(), 1);
  // milk => bread (37,50 %; 100,00 %) comes first: the largest support; tea is in no rule.
  EXPECT_EQ(HeaderLine(View, 0)[1], "1");
  EXPECT_EQ(HeaderLine(View, 1)[1], "37,50");
  EXPECT_EQ(HeaderLine(View, 2)[1], "100,00");
  EXPECT_EQ(View.Columns(1).Header[0].Alignment, taCenter);
  EXPECT_EQ(View.Columns(1).Header[1].Alignment, taRightJustify);
  EXPECT_EQ(View.Columns(1).Header[2].Alignment, taRightJustify);
  EXPECT_EQ(RowTexts(View), (std::vector<std::string>{"bread", "butter", "jam", "milk"}));
  const int Bread = 0, Butter = 1, Jam = 2, Milk = 3;
  EXPECT_EQ(View.CellImage(1, Milk), View.ImageIndexAntecedent());
  EXPECT_EQ(View.CellImage(1, Bread), View.ImageIndexConsequent());
  EXPECT_EQ(View.CellImage(1, Butter), -1);
  EXPECT_EQ(View.CellImage(1, Jam), -1);
  for (int r = 0; r < View.RowCount(); ++r) {
    // With pictures only, rule cells stay white even where a picture stands; the article column
    // keeps its own colour and never has a picture here.
    EXPECT_EQ(View.CellColor(1, r), clWhite);
    EXPECT_EQ(View.CellColor(0, r), clLime);
    EXPECT_EQ(View.CellImage(0, r), -1);
  }
}

TEST_F(GridViewTest, ColumnsFollowTheDisplayOrderAndRowsTheOrdinalOrderOfTheTexts) {
  // Ids whose ordinal order differs from the collated order of the article list.
  TMinedRun Mined({{"9", "10", "a", "B"}, {"9", "10", "a", "B"}}, 50, 0, 100);
  View.SetAssnRules(Mined.Miner);
  // Ordinal order compares character codes: '1' is 49, '9' is 57, 'B' is 66 and 'a' is 97.
  EXPECT_EQ(RowTexts(View), (std::vector<std::string>{"10", "9", "B", "a"}));
  // 2^4 - 2 rules, all of support 100 and confidence 100: reverse list order.
  const int n = Mined.Miner->Rules()->Count();
  ASSERT_EQ(View.ColumnCount(), n + 1);
  // The map has no entry for the article column, so column c is found at c - 1. With 14 equal
  // rules, column 1 shows rule 13 and column 14 shows rule 0.
  for (int c = 1; c <= n; ++c) EXPECT_EQ(View.ColumnMap()[static_cast<std::size_t>(c - 1)], n - c);
  std::vector<std::string> Numbers;
  for (int c = 1; c <= n; ++c) Numbers.push_back(std::to_string(c));
  const auto Top = HeaderLine(View, 0);
  // The top line numbers the columns from 1 as displayed; it does not give the place in the
  // miner's list.
  EXPECT_EQ(std::vector<std::string>(Top.begin() + 1, Top.end()), Numbers);
}

TEST_F(GridViewTest, HeaderCaptionsAndWidthsMeasuredInTheirFonts) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  TFont Bold;
  Bold.Style = fsBold;
  // Only the values font is bold. The article column is still measured at 6 pixels a character,
  // the rule columns at 7.
  View.SetFontValues(Bold);
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(HeaderLine(View, 0)[0], "№");
  EXPECT_EQ(HeaderLine(View, 1)[0], "Поддержка (%)");
  EXPECT_EQ(HeaderLine(View, 2)[0], "Достоверность (%)");
  for (int Line = 0; Line < 3; ++Line) EXPECT_EQ(View.Columns(0).Header[Line].Alignment, taLeftJustify);
  // The widest caption (17 characters) is wider than every article id.
  EXPECT_EQ(View.Columns(0).MinWidth, 17 * 6 + 12);
  // The column starts at its minimum: 17 x 6 + 12 = 114 pixels.
  EXPECT_EQ(View.Columns(0).Width, View.Columns(0).MinWidth);
  // "100.00" in the bold values font is 42 pixels, wider than the pictures.
  for (int c = 1; c < View.ColumnCount(); ++c) {
    EXPECT_EQ(View.Columns(c).MinWidth, 6 * 7 + 12);
    EXPECT_EQ(View.Columns(c).Width, View.Columns(c).MinWidth);
  }
  // Pictures wider than the values text widen the rule columns, unless no pictures are shown.
  TGridImages Wide{60, 12, 2};
  View.SetImages(&Wide);
  // The larger of the two wins: the text needs 42 pixels and the picture 60, so the minimum
  // becomes 72.
  View.RefreshRules();
  EXPECT_EQ(View.Columns(1).MinWidth, 60 + 12);
  // Colours alone need no room for pictures. Changing the paint type measures again by itself, and
  // the width falls from 72 back to 54.
  View.SetPaintType(ptBG);
  EXPECT_EQ(View.Columns(1).MinWidth, 6 * 7 + 12);
  // Long article ids widen the article column.
  TMinedRun Long({{std::string(40, 'x'), "y"}, {std::string(40, 'x'), "y"}}, 50, 0, 100);
  View.SetAssnRules(Long.Miner);
  // 40 x 6 + 12 = 252 pixels, now more than the 114 of the captions.
  EXPECT_EQ(View.Columns(0).MinWidth, 40 * 6 + 12);
}

TEST_F(GridViewTest, CellColoursAndPicturesByPaintType) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  View.SetAssnRules(Mined.Miner);
  // Rows are fixed here because the table of cases addresses them by number. Columns go by falling
  // support: the six pair rules fill 1 to 6, each group backwards through the list, so 7 is the
  // last rule of three articles.
  ASSERT_EQ(RowTexts(View), (std::vector<std::string>{"X", "Y", "Z"}));
  // Column 1: Z => Y; column 7: Y, Z => X.
  const int X = 0, Y = 1, Z = 2;
  // Picture 0 marks an article of the condition, 1 one of the consequence, -1 none; blue and red
  // are the matching colours. Each rule cell is tried in both roles and as an article outside the
  // rule.
  struct {
    TAssnRulesGVPainType Type;
    int Column, Row;
    TColor Color;
    int Image;
  } Cases[] = {
      {ptBoth, 1, Z, clBlue, 0},   {ptBoth, 1, Y, clRed, 1},    {ptBoth, 1, X, clWhite, -1},
      {ptBoth, 7, Y, clBlue, 0},   {ptBoth, 7, Z, clBlue, 0},   {ptBoth, 7, X, clRed, 1},
      {ptBG, 1, Z, clBlue, -1},    {ptBG, 1, Y, clRed, -1},     {ptBG, 1, X, clWhite, -1},
      {ptImage, 1, Z, clWhite, 0}, {ptImage, 1, Y, clWhite, 1}, {ptImage, 1, X, clWhite, -1},
      {ptImage, 0, Z, clLime, -1}, {ptBG, 0, X, clLime, -1},
  };
  for (const auto& C : Cases) {
    // Switched on the same view from case to case, so each type must take full effect without
    // anything left from the one before.
    View.SetPaintType(C.Type);
    EXPECT_EQ(View.CellColor(C.Column, C.Row), C.Color) << C.Type << " " << C.Column << " " << C.Row;
    EXPECT_EQ(View.CellImage(C.Column, C.Row), C.Image) << C.Type << " " << C.Column << " " << C.Row;
  }
  // Other picture indexes and colours are used as set.
  View.SetPaintType(ptBoth);
  View.SetImageIndexAntecedent(5);
  View.SetColorAntecedent(0x123456);
  EXPECT_EQ(View.CellImage(1, Z), 5);
  EXPECT_EQ(View.CellColor(1, Z), 0x123456u);
  // Without pictures: none, whatever the paint type.
  View.SetImages(nullptr);
  EXPECT_EQ(View.CellImage(1, Z), -1);
  View.SetPaintType(ptImage);
  EXPECT_EQ(View.CellColor(1, Z), clWhite);
  // Requests outside the table are empty cells.
  EXPECT_EQ(View.CellText(0, 99), "");
  EXPECT_EQ(View.CellColor(99, 0), clWhite);
  EXPECT_EQ(View.CellImage(99, 0), -1);
}

TEST_F(GridViewTest, PicturesAreCentredInRuleCells) {
  // The picture of 12 x 12 is centred by half the spare room: (54 - 12) / 2 = 21 and (19 - 12) / 2
  // = 3. A cell narrower than the picture gives a negative offset, (8 - 12) / 2 = -2. A size of 0
  // keeps the standard offset in that direction alone.
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  View.SetAssnRules(Mined.Miner);
  const TAssnRulesGridView::TOffset Standard{2, 1};
  EXPECT_EQ(View.ImageOffset(1, 0, 54, 19, Standard), (TAssnRulesGridView::TOffset{21, 3}));
  EXPECT_EQ(View.ImageOffset(1, 0, 0, 19, Standard), (TAssnRulesGridView::TOffset{2, 3}));
  EXPECT_EQ(View.ImageOffset(1, 0, 8, 0, Standard), (TAssnRulesGridView::TOffset{-2, 1}));
  // The article column keeps the standard offset, as does any cell when the paint type or missing
  // pictures leave nothing to centre.
  EXPECT_EQ(View.ImageOffset(0, 0, 54, 19, Standard), Standard);
  View.SetPaintType(ptBG);
  EXPECT_EQ(View.ImageOffset(1, 0, 54, 19, Standard), Standard);
  View.SetPaintType(ptImage);
  View.SetImages(nullptr);
  EXPECT_EQ(View.ImageOffset(1, 0, 54, 19, Standard), Standard);
}

// The platform colour is handed in and comes back unchanged where the view has none of its own:
// the whole article column and the number line. Support and confidence lines of rule columns get
// the values colour.
TEST_F(GridViewTest, HeaderColoursOnlyBelowTheTopLineOfRuleColumns) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  View.SetAssnRules(Mined.Miner);
  const TColor Platform = 0xC0C0C0;
  EXPECT_EQ(View.HeaderSectionColor(0, 0, Platform), Platform);
  EXPECT_EQ(View.HeaderSectionColor(0, 1, Platform), Platform);
  EXPECT_EQ(View.HeaderSectionColor(0, 2, Platform), Platform);
  EXPECT_EQ(View.HeaderSectionColor(1, 0, Platform), Platform);
  EXPECT_EQ(View.HeaderSectionColor(1, 1, Platform), clAqua);
  EXPECT_EQ(View.HeaderSectionColor(3, 2, Platform), clAqua);
  // With AutoRefresh off a new colour is not a rebuild, only a repaint.
  View.SetAutoRefresh(false);
  // Taken after AutoRefresh is switched off, so that whatever the switch causes is not counted.
  const int Changes = Control.Changes, Repaints = Control.Repaints;
  View.SetColorValues(0x00FF80);
  EXPECT_EQ(Control.Changes, Changes);
  EXPECT_EQ(Control.Repaints, Repaints + 1);
  EXPECT_EQ(View.HeaderSectionColor(1, 1, Platform), 0x00FF80u);
}

// Each stage reports its start and end only, for nine rules just as for one, and the whole build
// lies in a single pair of events.
TEST_F(GridViewTest, ProgressOfTheOrderThenOfTheColumns) {
  TGridLog Log;
  Log.Bind(View);
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(Log.Progress, BuildStages);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
  TMinedRun One({{"a", "b"}, {"a", "b"}, {"a"}}, 50, 100, 100);  // only b => a
  // The log is emptied so that the second attachment is checked alone.
  Log.Events.clear();
  Log.Progress.clear();
  View.SetAssnRules(One.Miner);
  EXPECT_EQ(View.ColumnCount(), 2);
  EXPECT_EQ(Log.Progress, BuildStages);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
}

// A stop asked of the miner ends a build at its next step: an empty table, the bracket closed,
// and the next build whole.
TEST_F(GridViewTest, AStopLeavesTheTableEmpty) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  for (const std::string Stage : {"Сортировка правил", "Заполнение таблицы правил"}) {
    // Detaches first, so that attaching below starts a build again in the second round.
    View.SetAssnRules(nullptr);
    TGridLog Log;
    Log.Bind(View);
    bool Asked = false;  // once
    // Replaces the progress handler of the log but leaves its before and after handlers, which
    // must still form a pair when the build is cut short.
    View.OnProgress = [&](TObject*, int Percent, const std::string& Text) {
      Log.Progress.push_back(std::to_string(Percent) + " " + Text);
      // The assignment sets the flag and passes true in one step. The flag keeps the later
      // complete build, which reports the same stage, from being stopped too.
      if (Text == Stage && !Asked) Mined.Miner->SetStopRequested(Asked = true);
    };
    View.SetAssnRules(Mined.Miner);
    // The stage began but never reached 100, and no later stage started.
    EXPECT_EQ(Log.Progress.back(), "0 " + Stage);
    EXPECT_EQ(View.ColumnCount(), 0) << Stage;
    EXPECT_EQ(View.RowCount(), 0) << Stage;
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
    // The request stays with the miner until it is withdrawn; the refresh after it gives the nine
    // rules and the article column.
    Mined.Miner->SetStopRequested(false);
    View.RefreshRules();
    EXPECT_EQ(View.ColumnCount(), 10) << Stage;
  }
}

TEST_F(GridViewTest, FilterThatDropsEverythingLeavesTheCaptionedArticleColumn) {
  TGridLog Log;
  Log.Bind(View);
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  // The largest support is 60, so no rule passes. The miner does have rules, which is why the
  // build still runs with its events and leaves column 0, unlike a miner without any.
  View.SetFilterSupportMin(90);
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(View.ColumnCount(), 1);
  EXPECT_EQ(View.RowCount(), 0);
  EXPECT_EQ(HeaderLine(View, 2)[0], "Достоверность (%)");
  EXPECT_EQ(View.Columns(0).MinWidth, 17 * 6 + 12);  // W starts at -1, the captions decide
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
}

TEST_F(GridViewTest, AnArticleOnlyInDroppedRulesHasNoRow) {
  // a => b and b => a (support 50), c => d and d => c (support 25).
  TMinedRun Mined({{"a", "b"}, {"a", "b"}, {"c", "d"}, {"e"}}, 25, 0, 100);
  View.SetFilterSupportMin(30);
  View.SetAssnRules(Mined.Miner);
  // The article column and the two rules of support 2/4 = 50. The rules of c and d have 1/4 = 25
  // and fall below 30.
  EXPECT_EQ(View.ColumnCount(), 3);
  EXPECT_EQ(RowTexts(View), (std::vector<std::string>{"a", "b"}));
  // A minimum of -1 lets the rules of support 25 back in, and the setter rebuilds at once: c and d
  // get their rows.
  View.SetFilterSupportMin(-1);
  EXPECT_EQ(RowTexts(View), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(GridViewTest, WithoutRulesThereAreNoColumnsAndNoEvents) {
  TGridLog Log;
  Log.Bind(View);
  View.RefreshRules();
  // The best confidence in these purchases is 75, so at 95 the miner has run but holds no rules.
  // That counts the same as no miner at all: no events, no columns.
  TMinedRun None(WorkedPurchases(), 40, 95, 100);
  View.SetAssnRules(None.Miner);
  EXPECT_EQ(View.ColumnCount(), 0);
  EXPECT_EQ(View.RowCount(), 0);
  EXPECT_TRUE(Log.Events.empty());
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(View.ColumnCount(), 10);
  Mined.Miner->ClearResults();
  EXPECT_EQ(View.ColumnCount(), 0);
}

// The view holds the article texts and columns itself, but a rule cell has to ask the miner for
// its rule. Without one, cell (1, 2), blue with a picture while attached, turns white and empty.
TEST_F(GridViewTest, ADetachedTableKeepsItsColumnsWithEmptyRuleCells) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  View.SetAssnRules(Mined.Miner);
  View.SetAssnRules(nullptr);
  EXPECT_EQ(View.ColumnCount(), 10);
  EXPECT_EQ(View.RowCount(), 3);
  EXPECT_EQ(View.CellText(0, 0), "X");
  EXPECT_EQ(View.CellColor(1, 2), clWhite);
  EXPECT_EQ(View.CellImage(1, 2), -1);
  View.SetAssnRules(Mined.Miner);
  // A destroyed miner must leave a null pointer behind; the cells are then drawn as after
  // detaching by hand.
  Mined.DestroyMiner();
  EXPECT_EQ(View.AssnRules(), nullptr);
  EXPECT_EQ(View.CellColor(1, 2), clWhite);
  View.ClearRules();
  EXPECT_EQ(View.ColumnCount(), 0);
  EXPECT_EQ(View.RowCount(), 0);
  EXPECT_TRUE(View.ColumnMap().empty());
}

TEST_F(GridViewTest, AssignCopiesSettingsAndAttaches) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  TAssnRulesGridView Source;
  Source.SetPaintType(ptBG);
  Source.SetColorAntecedent(0x010203);
  // Keeps the three rules of support 40 and drops the six of 60, so the copy ends with 3 + 1 = 4
  // columns. That shows the filter is in force when the copied miner fills the view.
  Source.SetFilterSupportMax(50);
  Source.SetImageIndexConsequent(4);
  Source.SetAssnRules(Mined.Miner);
  View.Assign(&Source);
  EXPECT_EQ(View.PaintType(), ptBG);
  EXPECT_EQ(View.ColorAntecedent(), 0x010203u);
  EXPECT_EQ(View.ImageIndexConsequent(), 4);
  EXPECT_EQ(View.DisplaySettings(), Source.DisplaySettings());
  EXPECT_EQ(View.AssnRules(), Mined.Miner);
  EXPECT_EQ(View.ColumnCount(), 4);
}
