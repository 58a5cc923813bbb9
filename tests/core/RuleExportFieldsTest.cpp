// The text building blocks of the rule export formats.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// Values of every kind the measures take (ratios of counts, percents) and the edges of the exact
// fast paths: powers of two, whole numbers with trailing zeros, halfway cases, the range ends.
std::vector<double> NumberSamples() {
  std::vector<double> Values = {
      0.0,   -0.0,   0.001,   0.01,       0.015625,      0.0156249, 0.125,
      0.375, 1.005,  2.675,   100.0,      1e5,           1e15,      1e16,
      1e22,  0x1p50, 0x1p-12, 0x1p50 - 1, 0x1p-12 * 1.5, 5e-324,    1.7976931348623157e308,
      -66.5, 1e-5};
  std::mt19937_64 Random(20261219);
  for (int i = 0; i < 200000; ++i) {  // ratios of counts, as support, confidence and lift are
    const double A = static_cast<double>(Random() % 100000 + 1),
                 B = static_cast<double>(Random() % 100000 + 1);
    const double C = static_cast<double>(Random() % 100000 + 1);
    Values.push_back(100 * A / B);
    Values.push_back(A * B / (C * static_cast<double>(Random() % 1000 + 1)));
    Values.push_back(A / 8);  // exact halfway cases for two decimals
  }
  for (int i = 0; i < 200000; ++i) {  // any bits of a positive double from 2^-20 to 2^60
    const std::uint64_t Exponent = 1023 - 20 + Random() % 80;
    Values.push_back(std::bit_cast<double>(Exponent << 52 | (Random() & ((1ull << 52) - 1))));
  }
  for (int k = -20; k <= 60; ++k) {
    Values.push_back(std::ldexp(1.0, k));
    Values.push_back(std::nextafter(std::ldexp(1.0, k), 0.0));
    Values.push_back(std::nextafter(std::ldexp(1.0, k), 1e300));
  }
  return Values;
}

TEST(ExportJson, NumbersAreWrittenAsToCharsWritesThem) {
  for (double Value : NumberSamples()) {
    char Expected[64];
    char* End = std::to_chars(Expected, Expected + sizeof Expected, Value).ptr;
    char Written[JsonNumberMaxLength];
    ASSERT_EQ(std::string(Written, WriteJsonNumber(Written, Value)), std::string(Expected, End))
        << std::hexfloat << Value;
  }
}

// The table of number texts gives the text its writer forms, for values that recur, values that
// share an entry, and texts too long to keep (a quoted writer makes the longest ones so).
TEST(ExportJson, RecurringNumbersReadAsWrittenAnew) {
  const std::vector<double> Samples = NumberSamples();
  auto Plain = [](char* At, double Value) { return WriteJsonNumber(At, Value); };
  auto Quoted = [](char* At, double Value) {
    *At = '"';
    char* End = WriteJsonNumber(At + 1, Value);
    *End = '"';
    return End + 1;
  };
  std::mt19937_64 Random(20261220);
  for (bool Quote : {false, true}) {
    TNumberTexts Texts;
    for (int i = 0; i < 1000000; ++i) {
      // Mostly a few thousand values again, else any of the samples.
      const std::size_t Pick = Random() % 4 != 0 ? Random() % 5000 : Random() % Samples.size();
      const double Value = Samples[Pick];
      char Expected[JsonNumberMaxLength + 2];
      char Written[JsonNumberMaxLength + 2 + TNumberTexts::EntrySize];
      char* ExpectedEnd = Quote ? Quoted(Expected, Value) : Plain(Expected, Value);
      char* End = Quote ? Texts.Put(Written, Value, Quoted) : Texts.Put(Written, Value, Plain);
      ASSERT_EQ(std::string(Written, End), std::string(Expected, ExpectedEnd)) << std::hexfloat << Value;
    }
  }
}

TEST(ExportText, TwoDecimalsAreWrittenAsPrintfWritesThem) {
  for (char Separator : {'.', ','}) {
    DecimalSeparatorGuard Guard(Separator);
    for (double Value : NumberSamples()) {
      std::string Written;
      AppendFixed2(Written, Value);
      ASSERT_EQ(Written, FloatToStrF(Value, 2)) << std::hexfloat << Value;
    }
  }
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
