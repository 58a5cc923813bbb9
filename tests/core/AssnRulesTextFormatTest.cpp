// The text view's document building on plain inputs: templates, replacements and the ranges of
// the reserved words.
#include <gtest/gtest.h>

#include "AssnRulesTextView.h"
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
