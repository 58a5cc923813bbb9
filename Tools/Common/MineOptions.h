// Command-line options of solvane-mine, which solvane-render reads too: parsing and validation,
// without touching the miner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DatabaseImport.h"
#include "ImportFormat.h"
#include "SysUtils.h"

// A wrong command line: unknown option, missing value, a value that is not what the option takes.
class EUsageError : public Exception {
public:
  using Exception::Exception;
};

enum class TOutputFormat { ofText, ofCsv, ofTsv, ofJson };

struct TMineOptions {
  std::string FileName;
  bool Basket = false;
  // --sqlite FILE or --postgres CONNINFO, with --table NAME or --query SQL: the records come from
  // that table or query in place of FILE.
  bool FromDatabase = false;
  TDatabaseSource Database;
  // --separator: the values' separator of a purchase file (TAB by default), or --separator auto:
  // the kind of the file is detected (a basket file too).
  TImportFormat Separator = TImportFormat::Tab;
  bool DetectFormat = false;
  // A header name or a 0-based column number; empty when the default roles apply.
  std::string TidColumn;
  std::string AidColumn;
  // Percent values as given; the miner checks their range.
  double MinSupport = 0.1;
  double MaxSupport = 100;
  double MinConfidence = 70;
  double MaxConfidence = 98;
  TOutputFormat Format = TOutputFormat::ofText;
  bool Quiet = false;
  // A summary line on standard error: counts and the time of each stage.
  bool Stats = false;
  // --itemsets: the large item sets are printed instead of rules.
  bool ItemSets = false;
  // --max-rules: the most rules a run keeps; 0 keeps all.
  int MaxRules = 0;
  // Budget of the whole run in bytes (arenas and the charged heap); 0 keeps the default.
  std::uint64_t MemoryLimit = 0;
  // --save-results: the INI file that gets the miner's settings and results after a completed run.
  std::string SaveResults;
  // --show-results: the INI file whose stored rules are printed; no FILE is read or mined.
  std::string ShowResults;
  bool Help = false;
  bool Version = false;
};

// Reads the arguments after the program name. Raises EUsageError with a message naming the
// offending argument. With --help or --version no FILE is needed.
TMineOptions ParseMineOptions(const std::vector<std::string>& Args);

// A plain decimal number: optional sign, digits, optionally a point or a comma and more digits
// (at least one digit in all). No blanks, exponents, "nan", "inf" or units.
bool ParsePlainDecimal(std::string_view Text, double& Value);

// A positive byte count: digits with an optional binary unit K, M, G or T (also KB/KiB and the
// like, any letter case): "512M", "1G", "1048576".
bool ParseByteSize(std::string_view Text, std::uint64_t& Bytes);

// A rule count: digits only, 0 to INT_MAX.
bool ParseRuleCount(std::string_view Text, int& Count);

std::string UsageText();
std::string VersionText();
