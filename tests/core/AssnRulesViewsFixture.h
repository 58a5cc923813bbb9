// A miner that has mined a small purchase file, for the tests of the rule views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"

// Each inner list is one purchase: the id texts of its articles.
using TPurchases = std::vector<std::vector<std::string>>;

// The five purchases of the worked run: articles X, Y, Z (indexes 0, 1, 2) and W (3, rare).
// With MinSupport 40 and MinConfidence 60 they give nine rules: six of support 60 and
// confidence 75, then {X, Y} => {Z}, {X, Z} => {Y}, {Y, Z} => {X} of support 40 and confidence
// 66.67.
TPurchases WorkedPurchases();

class TMinedRules {
public:
  TMinedRules(const TPurchases& Purchases, double MinSupport, double MaxSupport, double MinConfidence,
              double MaxConfidence);
  ~TMinedRules();
  TAssociationRules& Miner() { return *FMiner; }
  // Destroys the miner (views attached to it must survive that).
  void DestroyMiner() { FMiner.reset(); }

private:
  std::unique_ptr<TMemoryTable> FTable;
  std::unique_ptr<TDBAssociationRules> FSource;
  std::unique_ptr<TAssociationRules> FMiner;
};
