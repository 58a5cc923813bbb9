// Shared set-up of the mining benchmarks: a basket file of the data folder (one transaction per
// line, articles separated by blanks) as a transaction source, and a miner set to mine it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"

// The basket file Name as a filled transaction source owned by Owner: its records (line number,
// article) stand in a two-column in-memory table that the source owns. nullptr when the file
// cannot be read.
inline TDBAssociationRules* LoadBasketSource(TComponent* Owner, const std::string& Name) {
  std::ifstream In(std::string(SOLVANE_DATA_DIR) + "/" + Name);
  if (!In) return nullptr;
  auto* Source = new TDBAssociationRules(Owner);
  auto* Table = new TMemoryTable(Source);
  Table->AddField("TID", "");
  Table->AddField("AID", "");
  Table->Open();
  std::string Line, Item;
  int Row = 0;
  while (std::getline(In, Line)) {
    std::istringstream Items(Line);
    const std::string TID = std::to_string(Row++);
    while (Items >> Item) {
      Table->Append();
      Table->Fields(0)->SetAsString(TID);
      Table->Fields(1)->SetAsString(Item);
      Table->Post();
    }
  }
  Source->SetDataSet(Table);
  Source->AddFields();
  Source->FillTransactions();
  return Source;
}

// Miner set to mine Source with the supports from MinSupport and the confidences from
// MinConfidence, both up to 100 %.
inline void SetUpMiner(TAssociationRules& Miner, TDBAssociationRules* Source, double MinSupport,
                       double MinConfidence) {
  Miner.SetTrainSet(Source);
  Miner.SetMinSupport(MinSupport);
  Miner.SetMaxSupport(100);
  Miner.SetMinConfidence(MinConfidence);
  Miner.SetMaxConfidence(100);
}
