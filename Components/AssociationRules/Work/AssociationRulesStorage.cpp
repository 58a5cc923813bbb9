#include "AssociationRulesStorage.h"

#include "AssociationRules.h"

void LoadAssociationRules(TAssociationRules&, TSettingsStore&, const std::string&, const std::string&) {
  throw Exception("not implemented");
}

void SaveAssociationRules(TAssociationRules&, TSettingsStore&, const std::string&, const std::string&) {
  throw Exception("not implemented");
}
