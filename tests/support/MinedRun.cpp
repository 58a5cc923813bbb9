/*
 * Turns lists of purchases into a mined result. The constructor writes one record per article of
 * each purchase into a memory table, then MineTable lets the source read it and the miner mine the
 * source's transactions. The source is filled before the miner gets it. The functions at the end
 * supply fixed purchases.
 */
#include "MinedRun.h"

void MineTable(TMemoryTable* Table, TDBAssociationRules* Source, TAssociationRules* Miner, double MinSupport,
               double MaxSupport, double MinConfidence, double MaxConfidence) {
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

TMinedRun::TMinedRun(const TPurchases& Purchases, double MinSupport, double MinConfidence,
                     double MaxConfidence) {
  Table = new TMemoryTable(&Root);
  Table->AddField("TID", "TID");
  Table->AddField("AID", "AID", 1024);
  Table->Open();
  // Purchases are numbered from 1; an empty one adds no record and so is no transaction.
  for (std::size_t T = 0; T < Purchases.size(); ++T)
    for (const std::string& Article : Purchases[T]) {
      Table->Append();
      Table->Fields(0)->SetAsString(std::to_string(T + 1));
      Table->Fields(1)->SetAsString(Article);
      Table->Post();
    }
  Source = new TDBAssociationRules(&Root);
  Miner = new TAssociationRules(&Root);
  MineTable(Table, Source, Miner, MinSupport, 100, MinConfidence, MaxConfidence);
}

void TMinedRun::DestroyMiner() {
  delete Miner;  // leaves Root's list as it goes
  // Null marks the miner as gone; the table and the source stay with Root.
  Miner = nullptr;
}

TPurchases WorkedBaskets() {
  return {{"A", "B", "C"}, {"A", "B"}, {"A", "C"}, {"B", "C"}, {"A", "B", "C", "D"}};
}

TPurchases WorkedPurchases() {
  return {{"X", "Y", "Z"}, {"X", "Y"}, {"X", "Z"}, {"Y", "Z"}, {"X", "Y", "Z", "W"}};
}

TPurchases InnerBaskets() { return {{"A", "B", "C"}, {"A", "B", "C"}, {"A"}, {"B"}, {"C"}}; }
