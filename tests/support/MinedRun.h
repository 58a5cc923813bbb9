// Miners with known rules for the tests of the rule views: a purchase table in memory, the
// transaction source over it and the miner, mined once.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "SysUtils.h"

// Lets Source read the purchase table Table and Miner mine Source's transactions with the given
// thresholds.
inline void MineTable(TMemoryTable* Table, TDBAssociationRules* Source, TAssociationRules* Miner,
                      double MinSupport, double MaxSupport, double MinConfidence, double MaxConfidence) {
  Source->SetDataSet(Table);
  Source->AddFields();
  Source->FillTransactions();
  Miner->SetTrainSet(Source);
  Miner->SetMinSupport(MinSupport);
  Miner->SetMaxSupport(MaxSupport);
  Miner->SetMinConfidence(MinConfidence);
  Miner->SetMaxConfidence(MaxConfidence);
  Miner->MineRules();
}

struct TMinedRun {
  // Baskets of article ids, one per transaction; the article index is the position of the id in
  // the sorted list of ids ("A" 0, "B" 1, ...).
  TMinedRun(const std::vector<std::vector<std::string>>& Baskets, double MinSupport, double MinConfidence,
            double MaxConfidence = 100) {
    Table = new TMemoryTable(&Root);
    Table->AddField("TID", "TID");
    Table->AddField("AID", "AID", 1024);
    Table->Open();
    for (std::size_t T = 0; T < Baskets.size(); ++T)
      for (const std::string& Article : Baskets[T]) {
        Table->Append();
        Table->Fields(0)->SetAsString(std::to_string(T + 1));
        Table->Fields(1)->SetAsString(Article);
        Table->Post();
      }
    Source = new TDBAssociationRules(&Root);
    Miner = new TAssociationRules(&Root);
    MineTable(Table, Source, Miner, MinSupport, 100, MinConfidence, MaxConfidence);
  }

  TComponent Root;
  TMemoryTable* Table = nullptr;  // owned by Root
  TDBAssociationRules* Source = nullptr;
  TAssociationRules* Miner = nullptr;
};

// The worked run: {A, B, C}, {A, B}, {A, C}, {B, C}, {A, B, C, D}, support 40 %, confidence 60 %
// to 100 %: nine rules; the tree has A (80 %) with children B and C (60 % each), B (80 %) with
// child C (60 %), and C (80 %).
inline std::vector<std::vector<std::string>> WorkedBaskets() {
  return {{"A", "B", "C"}, {"A", "B"}, {"A", "C"}, {"B", "C"}, {"A", "B", "C", "D"}};
}

// Only the rules {A, B} => {C}, {A, C} => {B}, {B, C} => {A} (confidence 100 %): the article nodes
// A and B of the first level hold no rules of their own.
inline std::vector<std::vector<std::string>> InnerBaskets() {
  return {{"A", "B", "C"}, {"A", "B", "C"}, {"A"}, {"B"}, {"C"}};
}
