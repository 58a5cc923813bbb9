// A miner with known rules, for the tests of the rule views: a purchase table in memory, the
// transaction source over it and the miner, mined once.
#pragma once

#include <string>
#include <vector>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"

// Each inner list is one purchase: the id texts of its articles. The article index is the
// position of the id in the sorted list of ids ("A" 0, "B" 1, ...).
using TPurchases = std::vector<std::vector<std::string>>;

// Lets Source read the purchase table Table and Miner mine Source's transactions with the given
// thresholds.
void MineTable(TMemoryTable* Table, TDBAssociationRules* Source, TAssociationRules* Miner, double MinSupport,
               double MaxSupport, double MinConfidence, double MaxConfidence);

struct TMinedRun {
  TMinedRun(const TPurchases& Purchases, double MinSupport, double MinConfidence, double MaxConfidence = 100);

  // Destroys the miner (views attached to it must survive that).
  void DestroyMiner();

  TComponent Root;
  TMemoryTable* Table = nullptr;  // owned by Root, as are the source and the miner
  TDBAssociationRules* Source = nullptr;
  TAssociationRules* Miner = nullptr;
};

// The worked run: {A, B, C}, {A, B}, {A, C}, {B, C}, {A, B, C, D}, support 40 %, confidence 60 %
// to 100 %: nine rules; the tree has A (80 %) with children B and C (60 % each), B (80 %) with
// child C (60 %), and C (80 %).
TPurchases WorkedBaskets();

// The same purchases over the articles X, Y, Z (indexes 0, 1, 2) and W (3, rare). With
// MinSupport 40 and MinConfidence 60 they give nine rules: six of support 60 and confidence 75,
// then {X, Y} => {Z}, {X, Z} => {Y}, {Y, Z} => {X} of support 40 and confidence 66.67.
TPurchases WorkedPurchases();

// Only the rules {A, B} => {C}, {A, C} => {B}, {B, C} => {A} (confidence 100 %): the article nodes
// A and B of the first level hold no rules of their own.
TPurchases InnerBaskets();
