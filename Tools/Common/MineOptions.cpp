/*
 * Turns the argument list into a TMineOptions and supplies the usage and version texts.
 * ParseMineOptions walks the arguments once and fills in the options, then checks which of them
 * may stand together, so that --table may come before --sqlite. The number parsers return false on
 * bad text and leave their output as it was; PercentValue and ParseMineOptions turn that into an
 * EUsageError naming the option.
 */
#include "MineOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Takes a plain char and ignores the locale, so bytes above 127 are simply no digits, whatever the
// sign of char.
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Splits "--name=value" into its two halves; Value stays untouched without "=".
bool SplitInline(const std::string& Arg, std::string& Name, std::string& Value) {
  // The first "=" divides, so a value may hold more of them: "--postgres=host=db" gives the value
  // "host=db".
  std::size_t Eq = Arg.find('=');
  // rfind from position 0 tests for the prefix only. A short option is not split: "-q=1" stays
  // whole as the name and ends up as an unknown option.
  if (Arg.rfind("--", 0) != 0 || Eq == std::string::npos) {
    Name = Arg;
    return false;
  }
  Name = Arg.substr(0, Eq);
  Value = Arg.substr(Eq + 1);
  return true;
}

// Checks the form of the number only; a negative value or one above 100 passes through here.
double PercentValue(const std::string& Option, const std::string& Text) {
  double Value = 0;
  if (!ParsePlainDecimal(Text, Value))
    throw EUsageError(Option + ": not a plain decimal number: \"" + Text + "\"");
  return Value;
}

}  // namespace

// Builds a normalised copy in Normal, with a point as separator, and lets std::from_chars convert
// it. That keeps the result independent of the locale: "2,5" and "2.5" both give 2.5. Value is
// written only on success.
bool ParsePlainDecimal(std::string_view Text, double& Value) {
  std::string Normal;
  std::size_t i = 0;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) Normal += Text[i++];
  // Counts digits on both sides of the separator, so ".5" and "5." pass while "", "-" and "." are
  // refused below.
  int Digits = 0;
  bool Separator = false;
  bool WholePart = false;  // a non-zero digit before the separator
  for (; i < Text.size(); ++i) {
    char C = Text[i];
    if (IsDigit(C)) {
      ++Digits;
      if (C != '0' && !Separator) WholePart = true;
      Normal += C;
    } else if ((C == '.' || C == ',') && !Separator) {
      Separator = true;
      Normal += '.';
    } else {
      return false;
    }
  }
  // Past this point Normal holds at least one digit, which makes the reads of its first character
  // below valid.
  if (Digits == 0) return false;
  const char* Begin = Normal.data();
  if (*Begin == '+') ++Begin;  // from_chars takes no plus sign
  double Result = 0;
  auto [End, Error] = std::from_chars(Begin, Normal.data() + Normal.size(), Result);
  // The whole text must be consumed. This test can come before the one for the range, because
  // from_chars moves End past the matched number in that case too.
  if (End != Normal.data() + Normal.size()) return false;
  // from_chars reports a too large and a too small number with the same error and leaves Result
  // alone, so WholePart has to tell them apart. A 1 followed by 400 zeros becomes the largest
  // double; a point followed by 400 zeros and a 1 becomes 0.
  if (Error == std::errc::result_out_of_range) {
    // Too many digits for a double: far outside every percent range, or indistinguishable from 0.
    Result = WholePart ? std::numeric_limits<double>::max() : 0.0;
    if (Normal[0] == '-') Result = -Result;
  } else if (Error != std::errc()) {
    return false;
  }
  Value = Result;
  return true;
}

// Reads the digits, then takes the rest as the unit and applies it as a left shift: "2G" gives 2
// << 30 = 2147483648. Bytes is written only on success.
bool ParseByteSize(std::string_view Text, std::uint64_t& Bytes) {
  std::size_t i = 0;
  std::uint64_t Number = 0;
  while (i < Text.size() && IsDigit(Text[i])) {
    std::uint64_t Digit = static_cast<std::uint64_t>(Text[i] - '0');
    // Tests before multiplying, as the unsigned product would wrap around silently. With
    // 1844674407370955161 read so far, a next digit 5 just reaches the 64-bit maximum and a 6 is
    // refused.
    if (Number > (std::numeric_limits<std::uint64_t>::max() - Digit) / 10) return false;
    Number = Number * 10 + Digit;
    ++i;
  }
  if (i == 0) return false;
  std::string Unit;
  // The unit is whatever follows the digits, blanks included, so "2 G" fails on the lookup of its
  // first character. The cast to unsigned char is needed because toupper is undefined for negative
  // values.
  for (; i < Text.size(); ++i) Unit += static_cast<char>(std::toupper(static_cast<unsigned char>(Text[i])));
  int Shift = 0;
  if (Unit.empty() || Unit == "B") {
    Shift = 0;
  } else {
    static const std::string Letters = "KMGT";
    // The position in Letters gives the power of 1024: K is at 0 and shifts by 10, M by 20, G by
    // 30, T by 40. A new letter must therefore keep the order. "K", "KB" and "KiB" all mean 1024.
    std::size_t Pos = Letters.find(Unit[0]);
    std::string Rest = Unit.substr(1);
    if (Pos == std::string::npos || !(Rest.empty() || Rest == "B" || Rest == "IB")) return false;
    Shift = 10 * static_cast<int>(Pos + 1);
  }
  // Zero is refused because a MemoryLimit of 0 stands for the default. The second test makes sure
  // that the shift loses no bits: with T the largest number accepted is 16777215.
  if (Number == 0 || Number > (std::numeric_limits<std::uint64_t>::max() >> Shift)) return false;
  Bytes = Number << Shift;
  return true;
}

bool ParseRuleCount(std::string_view Text, int& Count) {
  if (Text.empty()) return false;
  long long Number = 0;
  for (char C : Text) {
    if (!IsDigit(C)) return false;
    Number = Number * 10 + (C - '0');
    // Tested after each digit, so Number is at most 2147483647 before the next multiplication and
    // cannot overflow a long long, however many digits follow. Leading zeros do no harm: "007"
    // gives 7.
    if (Number > std::numeric_limits<int>::max()) return false;
  }
  Count = static_cast<int>(Number);
  return true;
}

// For most options a repetition overwrites the earlier value; FILE and the database options are
// refused the second time. The combination checks come after the loop, when it is known what was
// given.
TMineOptions ParseMineOptions(const std::vector<std::string>& Args) {
  TMineOptions Options;
  // Kept apart from FileName because an empty argument counts as a FILE too, and the name alone
  // could not show that one was given.
  bool HaveFile = false;
  bool OptionsEnded = false;
  // Needed because Options.Separator starts as Tab: its value cannot tell an explicit "--separator
  // tab" from the default.
  bool SeparatorGiven = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& Arg = Args[i];
    // An empty argument and a single "-" count as FILE, as does whatever follows "--", so a file
    // named "-x" can be given as "-- -x".
    if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
      if (HaveFile)
        throw EUsageError("only one FILE may be given, found \"" + Options.FileName + "\" and \"" + Arg +
                          "\"");
      Options.FileName = Arg;
      HaveFile = true;
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    std::string Name, Value;
    bool Inline = SplitInline(Arg, Name, Value);
    // Yields the part after "=" or else consumes the next argument, advancing the loop's own index
    // so that the value is not read as an option. The next argument is taken even if it starts
    // with "-": "--min-support -5" gets the value "-5". Call it once per option, as a second call
    // would swallow another argument.
    auto TakeValue = [&]() -> std::string {
      if (Inline) return Value;
      if (i + 1 >= Args.size()) throw EUsageError(Name + " needs a value");
      return Args[++i];
    };
    // Switches call this first, so that "--quiet=no" is an error instead of turning quiet on.
    auto NoValue = [&]() {
      if (Inline) throw EUsageError(Name + " takes no value");
    };
    if (Name == "--help" || Name == "-h") {
      NoValue();
      Options.Help = true;
    } else if (Name == "--version") {
      NoValue();
      Options.Version = true;
    } else if (Name == "--basket") {
      NoValue();
      Options.Basket = true;
    } else if (Name == "--separator") {
      std::string Separator = TakeValue();
      SeparatorGiven = true;
      // Assigned on each --separator, so a later "comma" cancels an earlier "auto". With "auto"
      // none of the names below match and Separator keeps its value.
      Options.DetectFormat = Separator == "auto";
      if (Separator == "tab")
        Options.Separator = TImportFormat::Tab;
      else if (Separator == "comma")
        Options.Separator = TImportFormat::Comma;
      else if (Separator == "semicolon")
        Options.Separator = TImportFormat::Semicolon;
      else if (Separator == "bar")
        Options.Separator = TImportFormat::Bar;
      else if (!Options.DetectFormat)
        throw EUsageError("--separator: unknown separator \"" + Separator +
                          "\" (auto, tab, comma, semicolon or bar)");
    } else if (Name == "--quiet" || Name == "-q") {
      NoValue();
      Options.Quiet = true;
    } else if (Name == "--stats") {
      NoValue();
      Options.Stats = true;
    } else if (Name == "--sqlite" || Name == "--postgres") {
      // One flag serves both options, so giving the same one twice is refused as well.
      if (Options.FromDatabase) throw EUsageError("only one of --sqlite and --postgres may be given");
      Options.FromDatabase = true;
      Options.Database.Engine = Name == "--sqlite" ? TDatabaseEngine::SQLite : TDatabaseEngine::PostgreSQL;
      Options.Database.Database = TakeValue();  // an empty connection string leaves all to PG* variables
      if (Name == "--sqlite" && Options.Database.Database.empty())
        throw EUsageError("--sqlite needs a file name");
    } else if (Name == "--table") {
      Options.Database.Table = TakeValue();
      // An empty string in Table means that the option was not given, so an empty name has to be
      // stopped here or the checks after the loop would miss it. The same holds for --query,
      // --tid, --aid and the two results files.
      if (Options.Database.Table.empty()) throw EUsageError("--table needs a table name");
    } else if (Name == "--query") {
      Options.Database.Query = TakeValue();
      if (Options.Database.Query.empty()) throw EUsageError("--query needs an SQL query");
    } else if (Name == "--itemsets") {
      NoValue();
      Options.ItemSets = true;
    } else if (Name == "--tid") {
      Options.TidColumn = TakeValue();
      if (Options.TidColumn.empty()) throw EUsageError("--tid needs a column name or number");
    } else if (Name == "--aid") {
      Options.AidColumn = TakeValue();
      if (Options.AidColumn.empty()) throw EUsageError("--aid needs a column name or number");
    } else if (Name == "--min-support") {
      Options.MinSupport = PercentValue(Name, TakeValue());
    } else if (Name == "--max-support") {
      Options.MaxSupport = PercentValue(Name, TakeValue());
    } else if (Name == "--min-confidence") {
      Options.MinConfidence = PercentValue(Name, TakeValue());
    } else if (Name == "--max-confidence") {
      Options.MaxConfidence = PercentValue(Name, TakeValue());
    } else if (Name == "--format") {
      std::string Format = TakeValue();
      if (Format == "text")
        Options.Format = TOutputFormat::ofText;
      else if (Format == "csv")
        Options.Format = TOutputFormat::ofCsv;
      else if (Format == "tsv")
        Options.Format = TOutputFormat::ofTsv;
      else if (Format == "json")
        Options.Format = TOutputFormat::ofJson;
      else
        throw EUsageError("--format: unknown format \"" + Format + "\" (text, csv, tsv or json)");
    } else if (Name == "--save-results" || Name == "--show-results") {
      std::string File = TakeValue();
      if (File.empty()) throw EUsageError(Name + " needs a file name");
      (Name == "--save-results" ? Options.SaveResults : Options.ShowResults) = File;
    } else if (Name == "--max-rules") {
      std::string Count = TakeValue();
      // Writes straight into the options, which is fine because a refused text leaves MaxRules
      // unchanged and the run ends with the error.
      if (!ParseRuleCount(Count, Options.MaxRules))
        throw EUsageError("--max-rules: not a whole number from 0 to 2147483647: \"" + Count + "\"");
    } else if (Name == "--memory-limit") {
      std::string Size = TakeValue();
      if (!ParseByteSize(Size, Options.MemoryLimit))
        throw EUsageError("--memory-limit: not a size such as 512M or 2G: \"" + Size + "\"");
    } else {
      throw EUsageError("unknown option \"" + Name + "\"");
    }
  }
  const bool TableOrQuery = !Options.Database.Table.empty() || !Options.Database.Query.empty();
  if (!Options.Database.Table.empty() && !Options.Database.Query.empty())
    throw EUsageError("--table and --query exclude each other");
  // Comes before the --show-results branch, which thus needs no test of its own for --table and
  // --query: without a database they fail here, and with one --show-results refuses the database.
  if (TableOrQuery && !Options.FromDatabase)
    throw EUsageError("--table and --query need --sqlite or --postgres");
  // Stored results need no input, so this branch returns before the demand for a FILE or a table
  // below.
  if (!Options.ShowResults.empty()) {
    if (Options.FromDatabase) throw EUsageError("--show-results reads no --sqlite or --postgres");
    if (HaveFile) throw EUsageError("--show-results reads no FILE, found \"" + Options.FileName + "\"");
    if (Options.Basket || SeparatorGiven || !Options.TidColumn.empty() || !Options.AidColumn.empty() ||
        !Options.SaveResults.empty())
      throw EUsageError("--show-results takes no --basket, --separator, --tid, --aid or --save-results");
    return Options;
  }
  if (Options.FromDatabase) {
    if (HaveFile)
      throw EUsageError("--sqlite and --postgres read no FILE, found \"" + Options.FileName + "\"");
    if (Options.Basket) throw EUsageError("--basket applies to files, not to --sqlite or --postgres");
    if (SeparatorGiven) throw EUsageError("--separator applies to files, not to --sqlite or --postgres");
    if (!TableOrQuery) throw EUsageError("--sqlite and --postgres need --table NAME or --query SQL");
    return Options;
  }
  // Reached only for file input. --help and --version lift the need for a FILE, but not the checks
  // on combinations around this one.
  if (!HaveFile && !Options.Help && !Options.Version) throw EUsageError("no FILE given");
  if (Options.Basket && (!Options.TidColumn.empty() || !Options.AidColumn.empty()))
    throw EUsageError("--tid and --aid apply to purchase files, not to --basket");
  if (Options.Basket && SeparatorGiven)
    throw EUsageError("--separator applies to purchase files, not to --basket");
  return Options;
}

// The option names, accepted values and defaults here are written out by hand. A change in
// ParseMineOptions or in the initialisers of TMineOptions, such as 0.1 for MinSupport, has to be
// repeated in this text.
std::string UsageText() {
  return "Usage: solvane-mine [options] FILE\n"
         "       solvane-mine [options] --sqlite DBFILE (--table NAME | --query SQL)\n"
         "       solvane-mine [options] --postgres CONNINFO (--table NAME | --query SQL)\n"
         "       solvane-mine --show-results RESULTS.ini [--format text|csv|tsv|json]\n"
         "Mines association rules from a purchase file (TAB-separated, a header line naming the\n"
         "columns, one line per article bought) or, with --basket, from a basket file (one\n"
         "transaction per line, article ids separated by blanks or TABs, or by commas when the\n"
         "first line has one; blank lines are skipped).\n"
         "The records may also come from a database table or query, read-only: an SQLite file or a\n"
         "PostgreSQL server (CONNINFO as libpq takes it, e.g. \"host=db dbname=shop user=analyst\"; the\n"
         "password from PGPASSWORD or the password file ~/.pgpass, else asked on the terminal).\n"
         "\n"
         "Options:\n"
         "  --basket               FILE is a basket file\n"
         "  --separator SEP        separator of the purchase file's values: tab (default), comma,\n"
         "                         semicolon or bar (with double quotes around values as in CSV);\n"
         "                         auto detects it from the header, and a basket file too\n"
         "  --table NAME           the database table to read whole\n"
         "  --query SQL            the database query to run (one statement)\n"
         "  --tid COLUMN           transaction column: header name or 0-based number\n"
         "  --aid COLUMN           article column: header name or 0-based number\n"
         "                         (without them the first two columns without empty values)\n"
         "  --min-support PCT      minimum support in percent (default 0.1)\n"
         "  --max-support PCT      maximum support of single articles in percent (default 100)\n"
         "  --min-confidence PCT   minimum confidence in percent (default 70)\n"
         "  --max-confidence PCT   maximum confidence in percent (default 98)\n"
         "                         (plain decimal numbers, a point or a comma, 0 to 100)\n"
         "  --format FORMAT        output format: text (default: the rule template per rule), csv\n"
         "                         (a spreadsheet's: UTF-8 with a byte-order mark, separator ';'\n"
         "                         where the decimal separator is a comma), tsv or json\n"
         "  --itemsets             print the large item sets (items, support, count) instead of\n"
         "                         rules; no rules are made\n"
         "  --max-rules N          keep at most N rules, those of the highest support and then\n"
         "                         confidence; 0 keeps all (default 0)\n"
         "  --memory-limit SIZE    memory budget of the whole run (item sets, rules, rule tree,\n"
         "                         table), e.g. 512M or 2G\n"
         "                         (default three quarters of the physical memory)\n"
         "  --save-results FILE    after a completed run, write the settings and results to the\n"
         "                         INI file FILE (other sections of FILE are kept)\n"
         "  --show-results FILE    print the rules stored in FILE instead of mining; the\n"
         "                         threshold options do not apply\n"
         "  --quiet                no progress on standard error\n"
         "  --stats                a summary on standard error: counts and stage times\n"
         "  --help, --version\n"
         "\n"
         "Exit status: 0 rules found, 1 no rule found, 2 bad usage, unreadable file or\n"
         "mining error, 130 interrupted (Ctrl+C), 143 stopped by SIGTERM.\n";
}

std::string VersionText() {
#ifdef SOLVANE_VERSION
  // SOLVANE_VERSION comes from the build and must expand to a string, quotes included, since it is
  // appended to a std::string.
  return std::string("solvane-mine ") + SOLVANE_VERSION + "\n";
#else
  return "solvane-mine\n";
#endif
}
