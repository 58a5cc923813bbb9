// The rule text view: the document building on plain inputs (templates, replacements, the
// ranges of the reserved words), then the view attached to a real miner: the document, its
// order, numbering and filter, the blocks and their reserved-word ranges, the lines of the
// blocks, progress, events and the setting rules.
#include <gtest/gtest.h>

#include "AssnRulesTextView.h"
#include "MinedRun.h"
#include "QD_Text.h"
#include "SettingsGuards.h"
#include "SysUtils.h"

namespace {

const TReservedWords Words{"Если", "То", "И"};

// The characters of the document that a range covers.
std::string Covered(const std::string& Document, const TTextRange& R) {
  const std::string Head = Utf8Left(Document, static_cast<std::size_t>(R.Start));
  const std::string Rest = Document.substr(Head.size());
  return Utf8Left(Rest, static_cast<std::size_t>(R.Length));
}

}  // namespace

TEST(TextViewTemplate, DefaultTemplateIsSixLinesAndEveryLineEndsInCrLf) {
  const auto Lines = SplitStringsText(sTextViewTemplateDef);
  EXPECT_EQ(Lines,
            (std::vector<std::string>{"  Правило № [INDEX]", "[IF] [ANTECEDENT]", "[THEN] [CONSEQUENT]",
                                      "Поддержка = [SUPPORT]%", "Достоверность = [CONFIDENCE]%", ""}));
  EXPECT_EQ(SplitStringsText(sTextViewAndTemplDef), (std::vector<std::string>{" [AND] "}));
  EXPECT_EQ(StringsText({"a", ""}), "a\r\n\r\n");
  EXPECT_EQ(StringsText({}), "");
  EXPECT_EQ(SplitStringsText("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(SplitStringsText("").empty());
}

TEST(TextViewTemplate, ReplacementsIgnoreCaseFirstOnlyOrAll) {
  EXPECT_EQ(ReplaceFirstIgnoreCase("[if] a [IF] b", "[IF]", "Если"), "Если a [IF] b");
  EXPECT_EQ(ReplaceFirstIgnoreCase("без меток", "[IF]", "Если"), "без меток");
  EXPECT_EQ(ReplaceAllIgnoreCase("x [and] y [AND] z [And]", "[AND]", "И"), "x И y И z И");
  // The replacement is not scanned again.
  EXPECT_EQ(ReplaceAllIgnoreCase("[AND]", "[AND]", "[AND][AND]"), "[AND][AND]");
  EXPECT_EQ(ReplaceAllIgnoreCase("", "[AND]", "И"), "");
}

TEST(TextViewTemplate, ValuesAreFilledInTheirOrderWithTheLocaleSeparator) {
  DecimalSeparatorGuard Separator(',');
  const TRuleBlockValues V{3, 12.5, 66.666666, "A", "B"};
  EXPECT_EQ(ExpandRuleValues("[index]. [Support]% [CONFIDENCE]% [ANTECEDENT]=>[consequent] [INDEX]", V),
            "3. 12,50% 66,67% A=>B [INDEX]");
  // An antecedent text holding a later placeholder is replaced again by the later step.
  const TRuleBlockValues W{1, 0, 0, "[CONSEQUENT]", "C"};
  EXPECT_EQ(ExpandRuleValues("[ANTECEDENT] [CONSEQUENT]", W), "C [CONSEQUENT]");
  SetDecimalSeparator('.');
  EXPECT_EQ(ExpandRuleValues("plain text", V), "plain text");
}

TEST(TextViewArticles, FormatsEachIdAndSeparatesThem) {
  TArticleTextFormat F;
  EXPECT_EQ(JoinArticleTexts({"A", "B"}, F, " [AND] "), "A [AND] B");
  EXPECT_EQ(JoinArticleTexts({"A"}, F, " [AND] "), "A");
  EXPECT_EQ(JoinArticleTexts({}, F, " [AND] "), "");
  EXPECT_EQ(JoinArticleTexts({"A", "B"}, F, ""), "AB");
  F.Commas = "'";
  F.UseFieldName = true;
  F.FieldName = "Field1";
  F.UseBrackets = true;
  EXPECT_EQ(JoinArticleTexts({"A17", "B2"}, F, " [AND]\r\n "), "(Field1='A17') [AND]\r\n (Field1='B2')");
}

TEST(TextViewRanges, WorkedExampleOfTheDefaultTemplate) {
  const std::string T = ExpandRuleValues(StringsText(SplitStringsText(sTextViewTemplateDef)),
                                         TRuleBlockValues{1, 40, 50, "A [AND] B", "C"});
  TFont Bold;
  Bold.Style = fsBold;
  const auto Ranges = ReservedWordRanges(T, Words, 0, &Bold);
  EXPECT_EQ(Ranges, (std::vector<TTextRange>{{15, 4, &Bold}, {22, 1, &Bold}, {27, 2, &Bold}}));
  const std::string Block = ReplaceReservedWords(T, Words);
  EXPECT_EQ(Block.substr(0, Block.find("Поддержка")), "  Правило № 1\r\nЕсли A И B\r\nТо C\r\n");
  for (const auto& [R, Word] :
       {std::pair{Ranges[0], "Если"}, std::pair{Ranges[1], "И"}, std::pair{Ranges[2], "То"}})
    EXPECT_EQ(Covered(Block, R), Word);
}

TEST(TextViewRanges, OffsetsFollowTheDocumentBefore) {
  const std::string T = "[THEN] x [AND] y [IF]\r\n";
  const auto Ranges = ReservedWordRanges(T, Words, 100, nullptr);
  // Sorted by position: THEN at 1, AND at 10, IF at 18; shifted by the shorter words.
  ASSERT_EQ(Ranges.size(), 3u);
  EXPECT_EQ(Ranges[0], (TTextRange{100, 2, nullptr}));
  EXPECT_EQ(Ranges[1], (TTextRange{100 + 9 - 4, 1, nullptr}));
  EXPECT_EQ(Ranges[2], (TTextRange{100 + 17 - 4 - 4, 4, nullptr}));
  const std::string Document = std::string(100, '.') + ReplaceReservedWords(T, Words);
  EXPECT_EQ(Covered(Document, Ranges[0]), "То");
  EXPECT_EQ(Covered(Document, Ranges[1]), "И");
  EXPECT_EQ(Covered(Document, Ranges[2]), "Если");
}

TEST(TextViewRanges, BadTemplatesGiveNoWrongRanges) {
  // No placeholders: the block is the template, no ranges.
  EXPECT_TRUE(ReservedWordRanges("Правило\r\n", Words, 0, nullptr).empty());
  EXPECT_EQ(ReplaceReservedWords("Правило\r\n", Words), "Правило\r\n");
  // [IF] twice: only the first is replaced and coloured.
  const std::string Twice = "[IF] a [IF] b";
  const auto R = ReservedWordRanges(Twice, Words, 0, nullptr);
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(R[0], (TTextRange{0, 4, nullptr}));
  EXPECT_EQ(ReplaceReservedWords(Twice, Words), "Если a [IF] b");
  // A token in other letter case is replaced but gets no range.
  EXPECT_TRUE(ReservedWordRanges("[if] a [and] b [Then] c", Words, 0, nullptr).empty());
  EXPECT_EQ(ReplaceReservedWords("[if] a [and] b [Then] c", Words), "Если a И b То c");
  // Several [AND]s, each found after the previous match.
  const auto Ands = ReservedWordRanges("[AND][AND][AND]", Words, 0, nullptr);
  EXPECT_EQ(Ands, (std::vector<TTextRange>{{0, 1, nullptr}, {1, 1, nullptr}, {2, 1, nullptr}}));
  // Empty words: zero-length ranges where the tokens stood.
  const auto Empty = ReservedWordRanges("[IF] x", TReservedWords{}, 0, nullptr);
  EXPECT_EQ(Empty, (std::vector<TTextRange>{{0, 0, nullptr}}));
}

// ---- The view attached to a miner ----

namespace {

// A control that counts the view's block changes.
struct TRecordingControl : TTextViewControl {
  int Changes = 0;
  void BlocksChanged() override { ++Changes; }
};

struct TEventLog {
  std::vector<std::string> Events;
  std::vector<std::pair<int, std::string>> Progress;
  void Bind(TAssnRulesTextView& View) {
    View.OnBeforeRefresh = [this](TObject*) { Events.push_back("before"); };
    View.OnAfterRefresh = [this](TObject*) { Events.push_back("after"); };
    View.OnProgress = [this](TObject*, int Percent, const std::string& Text) {
      Progress.push_back({Percent, Text});
    };
  }
};

class TextViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    View.SetControl(&Control);
  }
  TMinedRun Mined{WorkedPurchases(), 40, 60, 100};
  TRecordingControl Control;
  TAssnRulesTextView View;
};

std::string Block(int Number, const std::string& Antecedent, const std::string& Consequent,
                  const std::string& Support, const std::string& Confidence) {
  return "  Правило № " + std::to_string(Number) + "\r\nЕсли " + Antecedent + "\r\nТо " + Consequent +
         "\r\nПоддержка = " + Support + "%\r\nДостоверность = " + Confidence + "%\r\n\r\n";
}

}  // namespace

TEST_F(TextViewTest, AttachingRendersAllRulesByDescendingKeyEqualKeysLatestFirst) {
  ASSERT_EQ(Mined.Miner->Rules()->Count(), 9);
  View.SetAssnRules(Mined.Miner);
  // Miner order: X=>Y, Y=>X, X=>Z, Z=>X, Y=>Z, Z=>Y, then XY=>Z, XZ=>Y, YZ=>X.
  const std::string Expected = Block(1, "Z", "Y", "60.00", "75.00") + Block(2, "Y", "Z", "60.00", "75.00") +
                               Block(3, "Z", "X", "60.00", "75.00") + Block(4, "X", "Z", "60.00", "75.00") +
                               Block(5, "Y", "X", "60.00", "75.00") + Block(6, "X", "Y", "60.00", "75.00") +
                               Block(7, "Y И Z", "X", "40.00", "66.67") +
                               Block(8, "X И Z", "Y", "40.00", "66.67") +
                               Block(9, "X И Y", "Z", "40.00", "66.67");
  EXPECT_EQ(View.Text(), Expected);
  EXPECT_EQ(View.BlockCount(), 9);
  EXPECT_EQ(View.BlockText(8), Block(9, "X И Y", "Z", "40.00", "66.67"));
  // Every reserved word is coloured: two per simple rule, three per rule with two antecedents.
  const std::vector<TTextRange> Ranges = View.Ranges();
  ASSERT_EQ(Ranges.size(), 6u * 2 + 3u * 3);
  for (const TTextRange& R : Ranges) {
    const std::string Word = Covered(View.Text(), R);
    EXPECT_TRUE(Word == "Если" || Word == "То" || Word == "И") << Word << " at " << R.Start;
    EXPECT_EQ(R.Font, &View.FontReservedWord());
  }
  // A block's ranges are those of the document, counted from the block's start.
  const std::vector<TTextRange> Last = View.BlockRanges(8);
  ASSERT_EQ(Last.size(), 3u);
  EXPECT_EQ(Covered(View.BlockText(8), Last[2]), "То");
  EXPECT_EQ(Last[2].Start + static_cast<int>(Utf8Length(View.Text())) -
                static_cast<int>(Utf8Length(View.BlockText(8))),
            Ranges.back().Start);
}

TEST_F(TextViewTest, WorkedExampleRangesOfTheFirstShownRule) {
  View.SetFilterSupportMax(50);  // only the three rules with two antecedents
  View.SetAssnRules(Mined.Miner);
  const std::vector<TTextRange> Ranges = View.Ranges();
  ASSERT_GE(Ranges.size(), 3u);
  EXPECT_EQ(Ranges[0].Start, 15);
  EXPECT_EQ(Ranges[0].Length, 4);
  EXPECT_EQ(Ranges[1].Start, 22);
  EXPECT_EQ(Ranges[1].Length, 1);
  EXPECT_EQ(Ranges[2].Start, 27);
  EXPECT_EQ(Ranges[2].Length, 2);
  EXPECT_EQ(View.Text().substr(0, View.Text().find("Поддержка")), "  Правило № 1\r\nЕсли Y И Z\r\nТо X\r\n");
}

TEST_F(TextViewTest, ProgressOfTheOrderingThenOfTheBlocks) {
  TEventLog Log;
  Log.Bind(View);
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(Log.Progress, (std::vector<std::pair<int, std::string>>{{0, "Сортировка правил"},
                                                                    {100, "Сортировка правил"},
                                                                    {0, "Отображение текста правил"},
                                                                    {100, "Отображение текста правил"}}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
}

// A stop asked of the miner during either stage leaves the view without blocks (the lines of
// blocks with line breaks between articles are counted in the second stage).
TEST_F(TextViewTest, AStopLeavesNoBlocks) {
  View.SetAndTempl({" [AND]", "  "});
  for (const std::string Stage : {"Сортировка правил", "Отображение текста правил"}) {
    View.SetAssnRules(nullptr);
    TEventLog Log;
    Log.Bind(View);
    bool Asked = false;  // once
    View.OnProgress = [&](TObject*, int, const std::string& Text) {
      if (Text == Stage && !Asked) Mined.Miner->SetStopRequested(Asked = true);
    };
    View.SetAssnRules(Mined.Miner);
    EXPECT_EQ(View.BlockCount(), 0) << Stage;
    EXPECT_EQ(View.LineCount(), 0) << Stage;
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
    Mined.Miner->SetStopRequested(false);
    View.RefreshRules();
    EXPECT_EQ(View.BlockCount(), Mined.Miner->Rules()->Count()) << Stage;
  }
}

TEST_F(TextViewTest, FilterKeepsTheOrderAndNumbersOnlyShownRules) {
  View.SetAssnRules(Mined.Miner);
  View.SetFilterSupportMin(60);
  View.SetFilterSupportMax(60);  // the bounds are inclusive
  const std::string& T = View.Text();
  EXPECT_EQ(T.substr(0, T.find("\r\n")), "  Правило № 1");
  EXPECT_NE(T.find("Правило № 6"), std::string::npos);
  EXPECT_EQ(T.find("Правило № 7"), std::string::npos);
  EXPECT_EQ(T.find(" И "), std::string::npos);
  // A filter that drops the first rule of the display order: the first shown rule is number 1.
  View.SetFilterSupportMin(-1);
  View.SetFilterSupportMax(-1);
  View.SetFilterConfidenceMax(70);
  EXPECT_EQ(View.Text(), Block(1, "Y И Z", "X", "40.00", "66.67") + Block(2, "X И Z", "Y", "40.00", "66.67") +
                             Block(3, "X И Y", "Z", "40.00", "66.67"));
}

TEST_F(TextViewTest, FilterThatDropsEverythingStillFiresBothEvents) {
  TEventLog Log;
  Log.Bind(View);
  View.SetFilterConfidenceMin(99);
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(View.Text(), "");
  EXPECT_TRUE(View.Ranges().empty());
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after"}));
}

TEST_F(TextViewTest, NoRulesMeansAnEmptyViewAndNoEvents) {
  TEventLog Log;
  Log.Bind(View);
  View.RefreshRules();                             // no miner
  TMinedRun None(WorkedPurchases(), 40, 95, 100);  // mined, but no rule reaches 95 %
  ASSERT_TRUE(None.Miner->RulesMined());
  ASSERT_EQ(None.Miner->Rules()->Count(), 0);
  View.SetAssnRules(None.Miner);
  View.ShowRules(nullptr);
  EXPECT_EQ(View.Text(), "");
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_TRUE(Log.Progress.empty());
  // Cleared results: the view empties again.
  View.SetAssnRules(Mined.Miner);
  EXPECT_NE(View.Text(), "");
  Mined.Miner->ClearResults();
  EXPECT_EQ(View.Text(), "");
}

TEST_F(TextViewTest, TemplatesWithoutPlaceholdersOtherCaseAndRepeatedTokens) {
  View.SetAssnRules(Mined.Miner);
  View.SetTemplate({"без меток"});
  std::string Nine;
  for (int i = 0; i < 9; ++i) Nine += "без меток\r\n";
  EXPECT_EQ(View.Text(), Nine);
  EXPECT_TRUE(View.Ranges().empty());
  // Lower-case tokens are replaced but not coloured; a second [IF] stays literal.
  View.SetTemplate({"[if] [antecedent] [then] [CONSEQUENT]"});
  EXPECT_EQ(View.Text().substr(0, View.Text().find("\r\n")), "Если Z То Y");
  // Only the separators that the antecedents bring are coloured.
  ASSERT_EQ(View.Ranges().size(), 3u);
  for (const TTextRange& R : View.Ranges()) EXPECT_EQ(Covered(View.Text(), R), "И");
  View.SetTemplate({"[IF] [ANTECEDENT] [IF]"});
  EXPECT_EQ(View.Text().substr(0, View.Text().find("\r\n")), "Если Z [IF]");
  EXPECT_EQ(View.Ranges().size(), 9u + 3u);
  EXPECT_EQ(Covered(View.Text(), View.Ranges()[0]), "Если");
}

TEST_F(TextViewTest, AndTemplateEmptiedOrOnSeveralLines) {
  View.SetFilterSupportMax(50);
  View.SetAssnRules(Mined.Miner);
  View.SetAndTempl({});
  EXPECT_EQ(View.Text().substr(0, View.Text().find("\r\nТо")), "  Правило № 1\r\nЕсли YZ");
  EXPECT_EQ(View.Ranges().size(), 6u);  // [IF] and [THEN] of three rules
  View.SetAndTempl({" [AND]", "  "});
  EXPECT_EQ(View.Text().substr(0, View.Text().find("\r\nТо")), "  Правило № 1\r\nЕсли Y И\r\n  Z");
  EXPECT_EQ(Covered(View.Text(), View.Ranges()[1]), "И");
}

// Where a block starts in lines, against counting the line breaks.
TEST_F(TextViewTest, LinesOfBlocksFollowTheirLineBreaks) {
  View.SetAssnRules(Mined.Miner);
  for (const std::vector<std::string>& And :
       {std::vector<std::string>{" [AND] "}, {" [AND]", "  "}, {"", "[AND]", ""}, {}}) {
    View.SetAndTempl(And);
    long long Line = 0;
    for (int b = 0; b < View.BlockCount(); ++b) {
      const std::string Text = View.BlockText(b);
      int Breaks = 0;
      for (std::size_t At = Text.find("\r\n"); At != std::string::npos; At = Text.find("\r\n", At + 2))
        ++Breaks;
      EXPECT_EQ(View.BlockLineCount(b), Breaks) << b;
      EXPECT_EQ(View.BlockFirstLine(b), Line) << b;
      Line += Breaks;
    }
    EXPECT_EQ(View.LineCount(), Line);
  }
  View.SetAndTempl({" [AND]", "  "});
  EXPECT_EQ(View.BlockFirstLine(7), 6 * 6 + 7);  // six simple rules, then rules of seven lines
  Mined.Miner->ClearResults();
  EXPECT_EQ(View.LineCount(), 0);
}

TEST_F(TextViewTest, PaintRulesOffGivesPlainTextAndTogglingItAloneDoesNotRebuild) {
  TEventLog Log;
  Log.Bind(View);
  View.SetPaintRules(false);
  View.SetAssnRules(Mined.Miner);
  EXPECT_TRUE(View.Ranges().empty());
  EXPECT_EQ(Log.Progress.back(), (std::pair<int, std::string>{100, "Отображение текста правил"}));
  const int Changes = Control.Changes;
  View.SetPaintRules(true);
  EXPECT_EQ(Control.Changes, Changes);
  EXPECT_TRUE(View.Ranges().empty());
  View.RefreshRules();
  EXPECT_EQ(View.Ranges().size(), 21u);
}

TEST_F(TextViewTest, SettersRebuildOnlyOnChangeAndAutoRefreshAlways) {
  View.SetAssnRules(Mined.Miner);
  TEventLog Log;
  Log.Bind(View);
  View.SetFilterSupportMin(-1);
  View.SetSortType(stSupportConfidence);
  View.SetSortBySupport(soDesc);
  View.SetTemplate(View.Template());
  View.SetAndTempl({" [AND] "});
  EXPECT_TRUE(Log.Events.empty());
  View.SetAutoRefresh(true);
  EXPECT_EQ(Log.Events.size(), 2u);
  View.SetTemplate({"[index]"});  // differs in letter case only: taken
  EXPECT_EQ(Log.Events.size(), 4u);
  View.SetFontReservedWord(View.FontReservedWord());  // always taken
  EXPECT_EQ(Log.Events.size(), 6u);
  // With AutoRefresh off nothing rebuilds until it is switched on.
  View.SetAutoRefresh(false);
  View.SetSortBySupport(soNone);
  View.SetSortByConfidence(soNone);
  View.SetTemplate({"[INDEX]:[SUPPORT]"});
  Mined.Miner->SetIfStr("If");
  EXPECT_EQ(Log.Events.size(), 6u);
  View.SetAutoRefresh(true);
  EXPECT_EQ(View.Text().substr(0, View.Text().find("\r\n")), "1:40.00");  // reverse list order
}

TEST_F(TextViewTest, MinerFormattingIsUsedAndChangesRebuild) {
  View.SetFilterSupportMax(50);
  View.SetAssnRules(Mined.Miner);
  Mined.Miner->SetIfStr("IF");
  Mined.Miner->SetAndStr("AND");
  Mined.Miner->SetCommas("'");
  Mined.Miner->SetUseBrackets(true);
  EXPECT_EQ(View.Text().substr(0, View.Text().find("\r\nТо")), "  Правило № 1\r\nIF ('Y') AND ('Z')");
  EXPECT_EQ(Covered(View.Text(), View.Ranges()[0]), "IF");
  EXPECT_EQ(Covered(View.Text(), View.Ranges()[1]), "AND");
}

TEST_F(TextViewTest, DestroyedMinerClearsTheViewAndDetaches) {
  View.SetAssnRules(Mined.Miner);
  ASSERT_NE(View.Text(), "");
  Mined.DestroyMiner();
  EXPECT_EQ(View.AssnRules(), nullptr);
  EXPECT_EQ(View.Text(), "");
  View.RefreshRules();
  EXPECT_EQ(View.Text(), "");
}

TEST_F(TextViewTest, SettingNoMinerClearsOnlyWithAutoRefresh) {
  View.SetAssnRules(Mined.Miner);
  View.SetAutoRefresh(false);
  View.SetAssnRules(nullptr);
  EXPECT_NE(View.Text(), "");
  View.SetAutoRefresh(true);
  EXPECT_EQ(View.Text(), "");
}

TEST_F(TextViewTest, AssignCopiesTheSettingsAndAttachesToTheSameMiner) {
  TAssnRulesTextView Source;
  Source.SetAutoRefresh(false);
  Source.SetTemplate({"[INDEX]"});
  Source.SetAndTempl({"+"});
  Source.SetPaintRules(false);
  Source.SetFilterConfidenceMax(70);
  Source.SetSortType(stConfidenceSupport);
  Source.SetAssnRules(Mined.Miner);
  Source.SetAutoRefresh(true);
  View.Assign(&Source);
  EXPECT_EQ(View.Template(), (std::vector<std::string>{"[INDEX]"}));
  EXPECT_EQ(View.AndTempl(), (std::vector<std::string>{"+"}));
  EXPECT_FALSE(View.PaintRules());
  EXPECT_EQ(View.DisplaySettings(), Source.DisplaySettings());
  EXPECT_EQ(View.AssnRules(), Mined.Miner);
  EXPECT_EQ(View.Text(), "1\r\n2\r\n3\r\n");
  View.Assign(&View);
  EXPECT_EQ(View.Text(), "1\r\n2\r\n3\r\n");
}

TEST(TextViewLoading, NothingIsBuiltWhileTheViewIsLoaded) {
  TMinedRun Mined(WorkedPurchases(), 40, 60, 100);
  TAssnRulesTextView View;
  View.BeginLoading();
  View.SetAssnRules(Mined.Miner);
  EXPECT_EQ(View.Text(), "");
  View.EndLoading();
  View.RefreshRules();
  EXPECT_NE(View.Text(), "");
}

TEST(TextViewLongTexts, RangesCountCharactersOfLongCyrillicIds) {
  // Five articles of 250 Cyrillic characters (500 bytes) each, always bought together: rules
  // with up to four articles on either side, blocks of up to 1300 characters.
  std::vector<std::string> Ids;
  for (const char* Letter : {"а", "б", "в", "г", "д"}) {
    std::string Id;
    for (int i = 0; i < 250; ++i) Id += Letter;
    Ids.push_back(Id);
  }
  TMinedRun Mined({Ids, Ids}, 50, 0, 100);
  const int n = Mined.Miner->Rules()->Count();
  ASSERT_EQ(n, 10 * 2 + 10 * 6 + 5 * 14 + 30);
  TRecordingControl Control;
  TAssnRulesTextView View;
  View.SetControl(&Control);
  View.SetAssnRules(Mined.Miner);
  ASSERT_GT(Utf8Length(View.Text()), static_cast<std::size_t>(n) * 600u);
  // Each rule has [IF], [THEN] and one [AND] per further article of either side.
  std::size_t Ands = 0;
  for (int i = 0; i < n; ++i) {
    const TRule* Rule = Mined.Miner->Rules()->Rules(i);
    Ands += static_cast<std::size_t>(Rule->Antecedent->Count() - 1 + Rule->Consequent->Count() - 1);
  }
  ASSERT_EQ(View.Ranges().size(), static_cast<std::size_t>(n) * 2 + Ands);
  const std::string Text = View.Text();
  for (const TTextRange& R : View.Ranges()) {
    const std::string Word = Covered(Text, R);
    EXPECT_TRUE(Word == "Если" || Word == "То" || Word == "И") << Word << " at " << R.Start;
  }
}
