// Saving and loading the miner's settings and complete results through a settings store, so that
// mined rules can be shown again without the transactions. TAssociationRules::SaveSettings and
// LoadSettings call these two routines.
//
// Layout (S = Section and P = Prefix, each followed by "\" when not empty and not ending in one):
//   S + "AssnR\Param"          P+MinSupport, P+MinConfidence, P+FieldName, P+BuildTreeAutomatic,
//                              P+RulesMined, P+TranCount
//   S + "AssnR\AIDList"        P+Number, then P+0 .. P+(n-1): the article-id texts
//   S + "AssnR\Format"         P+IfStr, P+ThenStr, P+AndStr, P+Template, P+Commas,
//                              P+UseBrackets, P+UseFieldName
// and, only when RulesMined:
//   S + "AssnR\LargeItemSets"  P+Number; per set i, with Q = P + i + "\": Q+SC and the list of its
//                              article indexes (Q+_Lines, Q+0, Q+1, ...)
//   S + "AssnR\Positions"      the list of Positions (P+_Lines, P+0, ...)
//   S + "AssnR\Rules"          P+Number; per rule i, with Q = P + i + "\": Q+Set, Q+A, Q+C (indexes
//                              in LargeItemSets), Q+S (support), Q+Con (confidence)
//
// Loading replaces the results only when everything stored fits together. The new item sets,
// rules and rule tree are read into objects of their own while the old results stay in place;
// they are checked, then exchanged with the miner's in one step. Stored data that does not fit is
// rejected with an error that ends the load: a missing key that every saved result has (the
// article ids a count announces; when RulesMined, the counts and the entries of the sets,
// positions and rules: a file cut short), counts that are negative or larger than the data they
// count can be, article indexes outside the loaded article list, support counts outside
// 0..TranCount, Positions that do not describe the loaded sets, a rule whose "Set", "A" or "C" lies
// outside the loaded sets or whose condition and result do not split its set, a rule condition
// whose leading articles are not large sets, support or confidence outside 0..100, and numbers
// that are not decimal integers.
//
// After a failed load the miner has no results (no article list, field name, item sets, positions,
// rules or tree nodes; RulesMined false, TranCount 0), its views are refreshed so that none keeps
// a reference to a destroyed rule, and the error propagates; the end events are not fired. Only an
// error of the first two values (the thresholds, through their range-checked writers) leaves
// everything else as it was, without any notification. The objects of the replaced results are
// destroyed only after the views have been refreshed.
#pragma once

#include <string>

class TAssociationRules;
class TSettingsStore;

// Named texts of the unit (the load's rejection messages).
extern std::string msgStoredCountErr;       // value, key, section
extern std::string msgStoredArticleErr;     // value, key, section, last article index
extern std::string msgStoredNotIntegerErr;  // text, key, section
extern std::string msgStoredPositionsErr;   // section
extern std::string msgStoredSetIndexErr;    // value, key, section, last set index
extern std::string msgStoredRuleErr;        // rule number, section
extern std::string msgStoredPercentErr;     // value, key, section
extern std::string msgStoredKeyMissingErr;  // key, section

// Writes the settings and, when RulesMined, the results of Miner to Store.
void SaveAssociationRules(TAssociationRules& Miner, TSettingsStore& Store, const std::string& Section,
                          const std::string& Prefix);
// Replaces the settings and results of Miner by those in Store.
void LoadAssociationRules(TAssociationRules& Miner, TSettingsStore& Store, const std::string& Section,
                          const std::string& Prefix);
