// solvane-mine's command line: plain decimal numbers, sizes, options and their errors.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MineOptions.h"

// Calls ParsePlainDecimal, ParseByteSize and ParseMineOptions directly, without starting the
// program. The two number parsers return whether they accept a text and store the number through
// their second argument; ParseMineOptions takes the arguments without the program's name and
// returns the filled options or throws EUsageError. Tables of inputs are walked with EXPECT
// checks, so one bad entry is reported with its text and the rest still run. The tests share no
// state. Here Value starts at -999, which no entry expects, so a parser that returns true without
// storing a number fails.
TEST(MinePlainDecimal, AcceptsPointCommaAndSign) {
  struct {
    const char* Text;
    double Value;
  } Cases[] = {{"5", 5},           {"0.5", 0.5}, {"0,5", 0.5}, {"+1", 1},        {"-1", -1}, {"100", 100},
               {"100.01", 100.01}, {".5", 0.5},  {"5.", 5},    {"007,25", 7.25}, {"-0", 0}};
  for (const auto& Case : Cases) {
    double Value = -999;
    EXPECT_TRUE(ParsePlainDecimal(Case.Text, Value)) << Case.Text;
    EXPECT_DOUBLE_EQ(Value, Case.Value) << Case.Text;
  }
}

// A sign or a separator alone is no number, although \".5\" and \"5.\" are accepted, and a second
// separator is refused, so digits cannot be grouped. Blanks are not trimmed either.
TEST(MinePlainDecimal, RejectsEverythingElse) {
  for (const char* Text :
       {"nan",   "NaN",   "inf", "-inf", "infinity", "5%", "1e3",  "1E-2", "",    " 5",  "5 ",
        "1,2,3", "1.2,3", "-",   "+",    ".",        ",",  "0x10", "+-1",  "--1", "5 %", "\xef\xbc\x91"}) {
    // The value 42 must survive, so a caller's default is not lost to a rejected text.
    double Value = 42;
    EXPECT_FALSE(ParsePlainDecimal(Text, Value)) << Text;
    EXPECT_EQ(Value, 42) << "a rejected text leaves the value alone: " << Text;
  }
}

// A 1 with 400 zeros is beyond the range of double, about 1.8e308, yet must be accepted and stay
// above 100, so that a later range check sees it as too large. The checks leave open whether it
// becomes infinity or a large finite number.
TEST(MinePlainDecimal, TooManyDigitsStayOnTheirSide) {
  double Value = 0;
  ASSERT_TRUE(ParsePlainDecimal("1" + std::string(400, '0'), Value));
  EXPECT_GT(Value, 100);
  ASSERT_TRUE(ParsePlainDecimal("-1" + std::string(400, '0'), Value));
  EXPECT_LT(Value, 0);
  // This is 1e-401, below the smallest positive double of about 4.9e-324, so it becomes exactly 0.
  ASSERT_TRUE(ParsePlainDecimal("0." + std::string(400, '0') + "1", Value));
  EXPECT_EQ(Value, 0);
}

// Units are powers of 1024 in either case, and K, M, G and T may stand alone: 512M is 512 * 2^20 =
// 536870912 bytes. A number without a unit counts bytes, as does B.
TEST(MineByteSize, UnitsAndErrors) {
  struct {
    const char* Text;
    std::uint64_t Bytes;
  } Good[] = {{"1024", 1024},         {"1K", 1024},       {"1k", 1024},
              {"512M", 512ull << 20}, {"1G", 1ull << 30}, {"1gib", 1ull << 30},
              {"2GB", 2ull << 30},    {"3T", 3ull << 40}, {"7B", 7}};
  for (const auto& Case : Good) {
    std::uint64_t Bytes = 0;
    EXPECT_TRUE(ParseByteSize(Case.Text, Bytes)) << Case.Text;
    EXPECT_EQ(Bytes, Case.Bytes) << Case.Text;
  }
  // Two entries overflow 64 bits in different ways. The twenty nines are too large as digits
  // already; 17179869184 fits, but it is 2^34, and times 2^30 for G it gives 2^64, one more than
  // the largest value. Only a check of the multiplication catches that.
  for (const char* Text :
       {"", "0", "0M", "1.5G", "G", "-1", "1X", "1KK", "1 M", "99999999999999999999", "17179869184G"}) {
    std::uint64_t Bytes = 5;
    EXPECT_FALSE(ParseByteSize(Text, Bytes)) << Text;
  }
}

// A single argument that is no option is the file. The 0 in MemoryLimit and MaxRules is what
// stands when neither option is given.
TEST(MineOptions, DefaultsAreTheWizardsInitialFields) {
  TMineOptions Options = ParseMineOptions({"data.txt"});
  EXPECT_EQ(Options.FileName, "data.txt");
  EXPECT_FALSE(Options.Basket);
  EXPECT_EQ(Options.Separator, TImportFormat::Tab);
  EXPECT_FALSE(Options.DetectFormat);
  EXPECT_DOUBLE_EQ(Options.MinSupport, 0.1);
  EXPECT_DOUBLE_EQ(Options.MaxSupport, 100);
  EXPECT_DOUBLE_EQ(Options.MinConfidence, 70);
  EXPECT_DOUBLE_EQ(Options.MaxConfidence, 98);
  EXPECT_EQ(Options.Format, TOutputFormat::ofText);
  EXPECT_FALSE(Options.Quiet);
  EXPECT_FALSE(Options.Stats);
  EXPECT_EQ(Options.MemoryLimit, 0u);
  EXPECT_EQ(Options.MaxRules, 0);
  EXPECT_TRUE(Options.TidColumn.empty());
  EXPECT_TRUE(Options.AidColumn.empty());
}

TEST(MineOptions, EveryOptionInBothSpellings) {
  TMineOptions Options =
      ParseMineOptions({"--tid", "Чек", "--aid=3", "--min-support", "0,5", "--max-support=20",
                        "--min-confidence", "50", "--max-confidence=100", "--format", "json", "--quiet",
                        "--stats", "--memory-limit=64M", "--max-rules", "1000", "f.txt"});
  EXPECT_EQ(Options.TidColumn, "Чек");
  // A column number stays text, as the parser sees no header to look it up in.
  EXPECT_EQ(Options.AidColumn, "3");
  EXPECT_DOUBLE_EQ(Options.MinSupport, 0.5);
  EXPECT_DOUBLE_EQ(Options.MaxSupport, 20);
  EXPECT_DOUBLE_EQ(Options.MinConfidence, 50);
  EXPECT_DOUBLE_EQ(Options.MaxConfidence, 100);
  EXPECT_EQ(Options.Format, TOutputFormat::ofJson);
  EXPECT_TRUE(Options.Quiet);
  EXPECT_TRUE(Options.Stats);
  EXPECT_EQ(Options.MemoryLimit, 64ull << 20);
  EXPECT_EQ(Options.MaxRules, 1000);
  EXPECT_EQ(Options.FileName, "f.txt");
  // Both ends of the accepted range, 0 and 2^31 - 1; the usage errors below hold their neighbours
  // -1 and 2147483648.
  EXPECT_EQ(ParseMineOptions({"--max-rules=0", "f"}).MaxRules, 0);
  EXPECT_EQ(ParseMineOptions({"--max-rules=2147483647", "f"}).MaxRules, 2147483647);

  EXPECT_EQ(ParseMineOptions({"--basket", "--format=tsv", "b.dat"}).Format, TOutputFormat::ofTsv);
  EXPECT_EQ(ParseMineOptions({"--format", "csv", "b.txt"}).Format, TOutputFormat::ofCsv);
  EXPECT_TRUE(ParseMineOptions({"--basket", "b.dat"}).Basket);
  for (const auto& [Name, Format] :
       {std::pair{"tab", TImportFormat::Tab}, std::pair{"comma", TImportFormat::Comma},
        std::pair{"semicolon", TImportFormat::Semicolon}, std::pair{"bar", TImportFormat::Bar}}) {
    TMineOptions Options = ParseMineOptions({std::string("--separator=") + Name, "f.csv"});
    EXPECT_EQ(Options.Separator, Format) << Name;
    EXPECT_FALSE(Options.DetectFormat) << Name;
  }
  EXPECT_TRUE(ParseMineOptions({"--separator", "auto", "f.csv"}).DetectFormat);
  // After \"--\" an argument is a file name even if it starts with a dash; a lone \"-\" is one
  // without that.
  EXPECT_EQ(ParseMineOptions({"--", "-odd name"}).FileName, "-odd name");
  EXPECT_EQ(ParseMineOptions({"-"}).FileName, "-");
  // Help and Version need no FILE, while \"--quiet\" alone is an error below.
  EXPECT_TRUE(ParseMineOptions({"--help"}).Help);
  EXPECT_TRUE(ParseMineOptions({"--version"}).Version);
  // Out-of-range numbers are plain decimals: the miner's range check answers them.
  EXPECT_DOUBLE_EQ(ParseMineOptions({"--min-support", "150", "f"}).MinSupport, 150);
  // The argument after an option is its value even when it starts with a dash.
  EXPECT_DOUBLE_EQ(ParseMineOptions({"--max-confidence", "-1", "f"}).MaxConfidence, -1);
}

TEST(MineOptions, DatabaseSources) {
  TMineOptions Options = ParseMineOptions({"--sqlite", "shop.db", "--table", "Чеки", "--tid", "Чек"});
  EXPECT_TRUE(Options.FromDatabase);
  EXPECT_EQ(Options.Database.Engine, TDatabaseEngine::SQLite);
  EXPECT_EQ(Options.Database.Database, "shop.db");
  EXPECT_EQ(Options.Database.Table, "Чеки");
  EXPECT_EQ(Options.Database.Query, "");
  EXPECT_EQ(Options.TidColumn, "Чек");
  EXPECT_TRUE(Options.FileName.empty());

  // The query may come before the engine. The connection string has equals signs of its own and
  // must arrive whole, not split like an argument of the form --name=value.
  Options = ParseMineOptions({"--query=SELECT a, b FROM t", "--postgres", "host=db dbname=shop"});
  EXPECT_EQ(Options.Database.Engine, TDatabaseEngine::PostgreSQL);
  EXPECT_EQ(Options.Database.Database, "host=db dbname=shop");
  EXPECT_EQ(Options.Database.Query, "SELECT a, b FROM t");
  // An empty connection string leaves everything to the PG* variables.
  EXPECT_EQ(ParseMineOptions({"--postgres", "", "--table", "t"}).Database.Database, "");
}

TEST(MineOptions, UsageErrorsNameTheArgument) {
  // Each entry breaks one rule, and the whole message is compared. An empty connection string
  // still counts as given: \"--postgres\" with \"\" next to \"--sqlite\" is refused as a second
  // source, whereas an empty SQLite name, table or query is an error itself.
  struct {
    std::vector<std::string> Args;
    const char* Message;
  } Cases[] = {
      {{}, "no FILE given"},
      {{"--quiet"}, "no FILE given"},
      {{"a", "b"}, "only one FILE may be given, found \"a\" and \"b\""},
      {{"--frobnicate", "a"}, "unknown option \"--frobnicate\""},
      {{"-x", "a"}, "unknown option \"-x\""},
      {{"a", "--min-support"}, "--min-support needs a value"},
      {{"--min-support", "nan", "a"}, "--min-support: not a plain decimal number: \"nan\""},
      {{"--max-support=inf", "a"}, "--max-support: not a plain decimal number: \"inf\""},
      {{"--min-confidence", "5%", "a"}, "--min-confidence: not a plain decimal number: \"5%\""},
      {{"--max-confidence", "1e2", "a"}, "--max-confidence: not a plain decimal number: \"1e2\""},
      {{"--format", "xml", "a"}, "--format: unknown format \"xml\" (text, csv, tsv or json)"},
      {{"--memory-limit", "lots", "a"}, "--memory-limit: not a size such as 512M or 2G: \"lots\""},
      {{"--max-rules", "-1", "a"}, "--max-rules: not a whole number from 0 to 2147483647: \"-1\""},
      {{"--max-rules=2147483648", "a"},
       "--max-rules: not a whole number from 0 to 2147483647: \"2147483648\""},
      {{"--max-rules=1e6", "a"}, "--max-rules: not a whole number from 0 to 2147483647: \"1e6\""},
      {{"--max-rules=", "a"}, "--max-rules: not a whole number from 0 to 2147483647: \"\""},
      {{"--quiet=yes", "a"}, "--quiet takes no value"},
      {{"--tid=", "a"}, "--tid needs a column name or number"},
      {{"--basket", "--aid", "1", "a"}, "--tid and --aid apply to purchase files, not to --basket"},
      {{"--sqlite", "s.db"}, "--sqlite and --postgres need --table NAME or --query SQL"},
      {{"--sqlite="}, "--sqlite needs a file name"},
      {{"--sqlite", "s.db", "--postgres", "", "--table", "t"},
       "only one of --sqlite and --postgres may be given"},
      {{"--sqlite", "s.db", "--table", "t", "--query", "SELECT 1, 2"},
       "--table and --query exclude each other"},
      {{"--table", "t", "a.txt"}, "--table and --query need --sqlite or --postgres"},
      {{"--query", "SELECT 1, 2", "a.txt"}, "--table and --query need --sqlite or --postgres"},
      {{"--postgres", "dbname=shop", "--table="}, "--table needs a table name"},
      {{"--postgres", "dbname=shop", "--query", ""}, "--query needs an SQL query"},
      {{"--sqlite", "s.db", "--table", "t", "a.txt"},
       "--sqlite and --postgres read no FILE, found \"a.txt\""},
      {{"--basket", "--sqlite", "s.db", "--table", "t"},
       "--basket applies to files, not to --sqlite or --postgres"},
      {{"--show-results", "r.ini", "--sqlite", "s.db", "--table", "t"},
       "--show-results reads no --sqlite or --postgres"},
      {{"--separator", ";", "a"},
       "--separator: unknown separator \";\" (auto, tab, comma, semicolon or bar)"},
      {{"--separator", "auto", "--basket", "a"}, "--separator applies to purchase files, not to --basket"},
      {{"--separator", "comma", "--sqlite", "s.db", "--table", "t"},
       "--separator applies to files, not to --sqlite or --postgres"},
  };
  for (const auto& Case : Cases) {
    try {
      ParseMineOptions(Case.Args);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run; an exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "accepted: " << Case.Message;
    } catch (const EUsageError& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
}
