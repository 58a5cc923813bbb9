// The component graph of one solvane-mine run: the in-memory table, the transaction source and
// the miner, with the steps the tool takes on them (load, set thresholds, mine).
#pragma once

#include <memory>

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

  // Reads the file of Options into the transaction source (LoadMineData). Raises Exception with
  // the message to show. Returns false when a SIGINT stopped the reading.
  bool Load(const TMineOptions& Options);

  // Sets the four thresholds in the wizard's order; the miner's range check raises.
  void SetThresholds(const TMineOptions& Options);

  // Runs MineRules with progress and the SIGINT stop. True when the run completed.
  bool Mine();
  // Levels whose large item sets were complete when the run ended.
  int CompleteLevels() const;

private:
  TProgressLine& FProgress;
  std::unique_ptr<TComponent> FRoot;  // owns the three components
  TMemoryTable* FTable = nullptr;
  TDBAssociationRules* FSource = nullptr;
  TAssociationRules* FMiner = nullptr;
};
