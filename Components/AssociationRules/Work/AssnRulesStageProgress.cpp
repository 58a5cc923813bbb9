#include "AssnRulesStageProgress.h"

TAssnRulesStageProgress::TAssnRulesStageProgress(TAssociationRules& AMiner, const std::string& AText,
                                                 std::int64_t ATotal)
    : Miner(AMiner), Text(AText), Total(ATotal) {
  Report(0);
}

bool TAssnRulesStageProgress::Report(std::int64_t Done) {
  const int Percent = Total > 0 ? static_cast<int>(std::min(Done, Total) * 100 / Total) : 100;
  const auto Now = std::chrono::steady_clock::now();
  if (Percent != FPercent || Now - FLastReport >= ReportInterval) {
    FPercent = Percent;
    FLastReport = Now;
    if (Miner.OnProgressMineRules) Miner.OnProgressMineRules(&Miner);
    Miner.ReportProgress(Percent, Text);
  }
  return !Miner.StopRequested();
}
