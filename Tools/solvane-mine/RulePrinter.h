// Writes the rules a miner holds in one of solvane-mine's output formats.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "MineOptions.h"
#include "RuleExportFields.h"

class TAssociationRules;
class TRule;
class TRuleExporter;
struct TMadeRule;

// Writes rules one at a time in one of the formats of PrintRules, gathered into large writes. The
// text before the rules (the TSV header, the start of the JSON object) comes with the first rule,
// or with Finish when there was none; Finish ends the output (the end of the JSON object).
class TRuleWriter {
public:
  TRuleWriter(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out);
  ~TRuleWriter();
  TRuleWriter(const TRuleWriter&) = delete;
  TRuleWriter& operator=(const TRuleWriter&) = delete;

  void Write(const TRule& Rule);
  void Write(const TMadeRule& Rule);
  void Finish();
  // Writes what is gathered.
  void Flush();
  int Count() const { return FCount; }  // rules written

private:
  static constexpr std::size_t BufferSize = 1 << 18;
  // Writes what is gathered when it is enough, and the text before the rules with the first.
  void Prepare();
  void AppendHead();

  std::FILE* FOut;
  std::unique_ptr<TRuleExporter> FExporter;  // the component library's writer of the format
  TTextBuffer FText;                         // gathered, not yet written
  int FCount = 0;
};

// Writes every rule of Miner, in rule-list order, to Out:
// - text: the miner's Template expanded per rule, one line each;
// - tsv: a header line ANTECEDENT, CONSEQUENT, SUPPORT, CONFIDENCE, LIFT, COUNT, then one line per rule;
// - json: one object with "transactions", "articles" and "rules";
// - csv: the component library's CSV (RuleExport.h) with the locale's separator.
// Needs only the miner's own results (rules, item sets, AIDList, TranCount), so it serves a miner
// that has just mined as well as one whose results were loaded. Stops early, returning false,
// when a SIGINT arrives (Interrupt.h); returns true when all were written.
bool PrintRules(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out);

// Writes every large item set of Miner, in list order (by size, then by articles), to Out:
// - text: the set's text and "(Поддержка = S%)", support with two decimals, one line each;
// - tsv: a header line ITEMS, SUPPORT, COUNT, then one line per set;
// - json: one object with "transactions", "articles" and "itemsets" (items, support, count).
// Stops early, returning false, when a SIGINT arrives.
bool PrintItemSets(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out);
