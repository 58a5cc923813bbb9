// The input of the result path: solvane-mine's options and file loading, kept apart from the
// views (the command-line options and the rule tables each name a database error of their own).
#pragma once

#include <functional>
#include <string>
#include <vector>

class TAssociationRules;
class TDBAssociationRules;
class TMemoryTable;

// Reads solvane-mine's options from Args, gives Miner their thresholds and returns the loading of
// their file into Table and Source. Raises Exception on bad options.
std::function<void()> PrepareInput(const std::vector<std::string>& Args, TMemoryTable& Table,
                                   TDBAssociationRules& Source, TAssociationRules& Miner);
