// The text building blocks of the rule export formats.
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "RuleExportFields.h"
#include "SettingsGuards.h"
#include "SysUtils.h"

TEST(ExportJson, StringsAreEscapedAndAlwaysValidUtf8) {
  struct {
    std::string Text;
    std::string Json;
  } Cases[] = {
      {"A17", "\"A17\""},
      {"", "\"\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\tb\nc\rd\be\ff", "\"a\\tb\\nc\\rd\\be\\ff\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"Хлеб ёж", "\"Хлеб ёж\""},
      {"\xF0\x9F\x8D\x9E", "\"\xF0\x9F\x8D\x9E\""},  // a 4-byte character passes whole
      {"\xFF", "\"\xEF\xBF\xBD\""},                  // not UTF-8 at all
      {"\xD0", "\"\xEF\xBF\xBD\""},                  // cut after the first byte
      {"\xD0"
       "A",
       "\"\xEF\xBF\xBD"
       "A\""},                                                       // a lead byte without its continuation
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
      {"\xCF\xF0\xE8\xE2\xE5\xF2",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& Case : Cases) EXPECT_EQ(JsonString(Case.Text), Case.Json) << Case.Text;
}

TEST(ExportJson, NumbersRoundTripInFullPrecision) {
  for (double Value : {0.0, 0.1, 100.0, 200.0 / 3, 66.66666666666667, 1e-300, 12345678.125, -2.5}) {
    std::string Text = JsonNumber(Value);
    EXPECT_EQ(std::strtod(Text.c_str(), nullptr), Value) << Text;
    EXPECT_EQ(Text.find(','), std::string::npos);
  }
  EXPECT_EQ(JsonNumber(100), "100");
  EXPECT_EQ(JsonNumber(0.1), "0.1");
  EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
}

TEST(ExportText, TemplateExpandsFirstPlaceholdersOnly) {
  DecimalSeparatorGuard Separator(',');
  TRuleTexts Rule{"Если", "То", "A17 И B2", "C", 40, 200.0 / 3};
  EXPECT_EQ(
      ExpandRuleTemplate(
          "[IF] [ANTECEDENT] [THEN] [CONSEQUENT] (Поддержка = [SUPPORT]%; Достоверность = [CONFIDENCE]%)",
          Rule),
      "Если A17 И B2 То C (Поддержка = 40,00%; Достоверность = 66,67%)");
  // Letter case is ignored; a second occurrence stays as it is.
  EXPECT_EQ(ExpandRuleTemplate("[if] [Antecedent] [IF] [then] [consequent]", Rule),
            "Если A17 И B2 [IF] То C");
  // Placeholders inside the inserted article texts are not expanded.
  TRuleTexts Tricky{"if", "then", "[THEN]", "[SUPPORT]", 1, 2};
  EXPECT_EQ(ExpandRuleTemplate("[ANTECEDENT] [CONSEQUENT] [THEN] [SUPPORT]", Tricky),
            "[THEN] [SUPPORT] then 1,00");
  EXPECT_EQ(ExpandRuleTemplate("no placeholders", Rule), "no placeholders");
  EXPECT_EQ(ExpandRuleTemplate("", Rule), "");
  SetDecimalSeparator('.');
  EXPECT_EQ(ExpandRuleTemplate("[CONFIDENCE]", Rule), "66.67");
}

TEST(ExportText, TsvFieldsHaveNoSeparators) {
  EXPECT_EQ(TsvField("a\tb\r\nc"), "a b  c");
  EXPECT_EQ(TsvField("Хлеб И Чай"), "Хлеб И Чай");
}

TEST(ExportText, LiftFromCounts) {
  // 10 transactions: A in 4, C in 5, both in 2: confidence 50 %, C alone 50 %: lift 1.
  EXPECT_DOUBLE_EQ(RuleLift(2, 4, 5, 10), 1.0);
  EXPECT_DOUBLE_EQ(RuleLift(3, 3, 4, 5), 1.25);
  // Counts whose product passes the 32-bit range.
  EXPECT_DOUBLE_EQ(RuleLift(60000, 60000, 60000, 100000), 100000.0 / 60000);
}

TEST(ExportCsv, FieldsAreQuotedOnlyWhenNeeded) {
  struct {
    std::string Text;
    char Separator;
    std::string Field;
  } Cases[] = {
      {"Хлеб", ';', "Хлеб"},
      {"", ',', ""},
      {"a;b", ';', "\"a;b\""},
      {"a;b", ',', "a;b"},
      {"0,5", ',', "\"0,5\""},
      {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
      {"two\r\nlines", ';', "\"two\r\nlines\""},
      {"lf\n", ',', "\"lf\n\""},
  };
  for (const auto& Case : Cases) EXPECT_EQ(CsvField(Case.Text, Case.Separator), Case.Field) << Case.Text;
}

TEST(ExportHtml, MarkupCharactersBecomeReferences) {
  EXPECT_EQ(HtmlText("<b>Чай & \"сахар\"</b>"), "&lt;b&gt;Чай &amp; &quot;сахар&quot;&lt;/b&gt;");
  EXPECT_EQ(HtmlText("plain"), "plain");
}
