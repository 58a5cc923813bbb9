// The rule writers: the rules of a miner as text lines, CSV, TSV, JSON or an HTML page of the
// text view's blocks. solvane-mine prints with them and the wizard exports the shown rules.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RuleExportFields.h"

class TAssociationRules;
class TItemSet;
class TRule;
class TRuleFormatter;
struct TMadeRule;

enum class TRuleExportFormat { Text, Csv, Tsv, Json, Html };

// The CSV separator that suits the locale: a semicolon where the decimal separator is a comma
// (spreadsheet programs read it so), else a comma.
char LocaleCsvSeparator();

struct TRuleExportSettings {
  // CSV: the field separator.
  char CsvSeparator = ',';
  // TSV: the decimal separator of the numbers (a copy for a spreadsheet program takes the
  // locale's).
  char TsvDecimalSeparator = '.';
  // HTML: the text view's block template and "and" template lines (AssnRulesTextView.h);
  // empty ones take the text view's defaults.
  std::vector<std::string> BlockTemplate;
  std::vector<std::string> AndTemplate;
};

// Writes rules of one miner in one format: Begin, Add for each rule, End, each appending its
// text to Out. The formats:
// - Text: the miner's Template expanded per rule, one line each;
// - Csv (RFC 4180): a UTF-8 byte-order mark, the header ANTECEDENT, CONSEQUENT, SUPPORT,
//   CONFIDENCE, LIFT, COUNT, a CR LF after every line; numbers in full precision with the
//   locale's decimal separator;
// - Tsv: the same header and fields, TAB-separated, LF line ends, numbers with a point (or the
//   settings' TsvDecimalSeparator);
// - Json: one object with "transactions", "articles" and "rules";
// - Html: a page with one text-view block per rule, numbered from 1, reserved words bold.
class TRuleExporter {
public:
  TRuleExporter(const TAssociationRules& Miner, TRuleExportFormat Format, TRuleExportSettings Settings = {});
  ~TRuleExporter();
  TRuleExporter(const TRuleExporter&) = delete;
  TRuleExporter& operator=(const TRuleExporter&) = delete;

  void Begin(std::string& Out);
  void Add(std::string& Out, const TRule& Rule);
  void Add(TTextBuffer& Out, const TRule& Rule);
  // A rule as rule generation hands it over, written as the rule of the list it would be.
  void Add(TTextBuffer& Out, const TMadeRule& Rule);
  void End(std::string& Out);

private:
  const TAssociationRules& FMiner;
  std::unique_ptr<TRuleFormatter> FFormatter;
  int FCount = 0;
  int FArticlesMadeFor = -1;  // the set whose articles' texts are made
  TTextBuffer FLine;          // a rule's line on its way to a string
};

// Writes the rules of Miner's rule list at the positions Order (every rule in list order when
// Order is none) through Sink, in pieces of some kilobytes. Stopped() is asked before each rule;
// returns false when it said yes (the rules before are written, the output ends unfinished), true
// when all were written.
using TRuleTextSink = std::function<void(const std::string& Text)>;
bool WriteRules(const TAssociationRules& Miner, TRuleExportFormat Format, const TRuleExportSettings& Settings,
                const std::vector<int>* Order, const TRuleTextSink& Sink,
                const std::function<bool()>& Stopped = {});

// The article id texts of Set as a JSON array, in ascending article-index order.
std::string JsonArticles(const TAssociationRules& Miner, const TItemSet& Set);

// The lift of a rule of Miner from the support counts, as every rule writer gives it.
double RuleLift(const TAssociationRules& Miner, const TRule& Rule);

// The whole output of WriteRules as one text.
std::string RulesText(const TAssociationRules& Miner, TRuleExportFormat Format,
                      const TRuleExportSettings& Settings = {}, const std::vector<int>* Order = nullptr);
