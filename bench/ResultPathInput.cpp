/*
 * Splits preparing a mining input into parsing the options now and loading the data later.
 */
#include "ResultPathInput.h"

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "MineData.h"
#include "MineOptions.h"
#include "ProgressLine.h"

std::function<void()> PrepareInput(const std::vector<std::string>& Args, TMemoryTable& Table,
                                   TDBAssociationRules& Source, TAssociationRules& Miner) {
  const TMineOptions Options = ParseMineOptions(Args);
  Miner.SetTrainSet(&Source);
  SetThresholds(Miner, Options);
  // Options is copied; Table and Source are captured by reference and must outlive the returned
  // function.
  return [Options, &Table, &Source] {
    TProgressLine Progress(false);
    LoadMineData(Table, Source, Options, Progress);
  };
}
