// Writes the rules a miner holds in one of solvane-mine's output formats.
#pragma once

#include <cstdio>

#include "MineOptions.h"

class TAssociationRules;

// Writes every rule of Miner, in rule-list order, to Out:
// - text: the miner's Template expanded per rule, one line each;
// - tsv: a header line ANTECEDENT, CONSEQUENT, SUPPORT, CONFIDENCE, LIFT, COUNT, then one line per rule;
// - json: one object with "transactions", "articles" and "rules".
// Needs only the miner's own results (rules, item sets, AIDList, TranCount), so it serves a miner
// that has just mined as well as one whose results were loaded. Stops early, returning false,
// when a SIGINT arrives (Interrupt.h); returns true when all were written.
bool PrintRules(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out);
