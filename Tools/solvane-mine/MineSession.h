// The component graph of one solvane-mine run: the in-memory table, the transaction source and
// the miner, with the steps the tool takes on them (load, set thresholds, mine).
#pragma once

#include <memory>
#include <string>

#include "MineOptions.h"
#include "ProgressLine.h"

class TComponent;
class TMemoryTable;
class TDBAssociationRules;
class TAssociationRules;

class TMineSession {
public:
  explicit TMineSession(TProgressLine& Progress);
  ~TMineSession();
  TMineSession(const TMineSession&) = delete;
  TMineSession& operator=(const TMineSession&) = delete;

  TMemoryTable& Table() { return *FTable; }
  TDBAssociationRules& Source() { return *FSource; }
  TAssociationRules& Miner() { return *FMiner; }

  // Imports a purchase file (no record limit), describes its columns, gives the transaction and
  // article roles (a header name or a 0-based column number; empty: the default roles) and
  // builds the transactions. Raises Exception with the message to show. Returns false when a
  // SIGINT stopped the import.
  bool LoadPurchaseFile(const std::string& FileName, const std::string& TidColumn,
                        const std::string& AidColumn);
  // Reads a basket file into the table (one record per article, the line as transaction) and
  // builds the transactions from it through the same path.
  bool LoadBasketFile(const std::string& FileName);

  // Sets the four thresholds in the wizard's order; the miner's range check raises.
  void SetThresholds(const TMineOptions& Options);

  // Runs MineRules with progress and the SIGINT stop. True when the run completed.
  bool Mine();
  // Levels whose large item sets were complete when the run ended.
  int CompleteLevels() const;

private:
  void BuildTransactions(const std::string& TidColumn, const std::string& AidColumn);

  TProgressLine& FProgress;
  std::unique_ptr<TComponent> FRoot;  // owns the three components
  TMemoryTable* FTable = nullptr;
  TDBAssociationRules* FSource = nullptr;
  TAssociationRules* FMiner = nullptr;
};
