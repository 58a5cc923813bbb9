// Saving and loading the miner's settings and results through a settings store (the two
// operations of IStorable of TAssociationRules).
#pragma once

#include <string>

class TAssociationRules;
class TSettingsStore;

// Replaces the miner's settings and results by those the store holds under Section and Prefix.
void LoadAssociationRules(TAssociationRules& Miner, TSettingsStore& Store, const std::string& Section,
                          const std::string& Prefix);
// Writes the miner's settings and, when rules were mined, its results.
void SaveAssociationRules(TAssociationRules& Miner, TSettingsStore& Store, const std::string& Section,
                          const std::string& Prefix);
