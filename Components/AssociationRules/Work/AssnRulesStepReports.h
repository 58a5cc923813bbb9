// The reports of one step of a mining run over Total elements: after each element the step
// report (the miner's OnProgressMineRules) and, when the percent (element x 100 div Total)
// changed, its progress. Whether a step handler is attached is read when the step begins and
// after each change of the percent (when OnProgress, the only other handler that could attach
// one meanwhile, runs), so a run without handlers pays a comparison per element and no call.
#pragma once

#include <cstdint>
#include <string>

#include "AssociationRules.h"

class TStepReports {
public:
  TStepReports(TAssociationRules& Miner, const std::string& Text, std::int64_t Total)
      : FMiner(Miner),
        FText(Text),
        FTotal(Total),
        FStepAttached(static_cast<bool>(Miner.OnProgressMineRules)) {}

  // The reports after element I (0 .. Total - 1, ascending).
  void Report(std::int64_t I) {
    if (FStepAttached && FMiner.OnProgressMineRules) FMiner.OnProgressMineRules(&FMiner);
    if (I >= FNextChange) PercentChanged(I);
  }

  // Whether a step handler is called after every element; when not, the elements before
  // NextChange() report nothing.
  bool StepAttached() const { return FStepAttached; }
  std::int64_t NextChange() const { return FNextChange; }

private:
  void PercentChanged(std::int64_t I) {
    const int Percent = static_cast<int>(I * 100 / FTotal);
    // The first element whose percent is Percent + 1: ceil((Percent + 1) x Total / 100).
    FNextChange = ((static_cast<std::int64_t>(Percent) + 1) * FTotal + 99) / 100;
    FMiner.ReportProgressChange(Percent, FText);
    FStepAttached = static_cast<bool>(FMiner.OnProgressMineRules);
  }

  TAssociationRules& FMiner;
  const std::string& FText;
  std::int64_t FTotal;
  std::int64_t FNextChange = 0;
  bool FStepAttached;
};
