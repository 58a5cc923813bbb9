/*
 * Turns a stage's count of done elements into percent reports and answers whether the work may go
 * on. Reports go either to a miner's events or to a callback, which PageStage builds for a page,
 * and both constructors report once before any work.
 */
#include "AssnRulesStageProgress.h"

#include <bit>

TAssnRulesStageProgress::TAssnRulesStageProgress(TAssociationRules& AMiner, const std::string& AText,
                                                 std::int64_t ATotal)
    : FMiner(&AMiner), Text(AText), Total(ATotal) {
  Report(0);
}

TAssnRulesStageProgress::TAssnRulesStageProgress(TReport AReport, TStopped AStopped, const std::string& AText,
                                                 std::int64_t ATotal)
    : FReport(std::move(AReport)), FStop(std::move(AStopped)), Text(AText), Total(ATotal) {
  Report(0);
}

bool TAssnRulesStageProgress::Report(std::int64_t Done) {
  const int Percent = Total > 0 ? static_cast<int>(std::min(Done, Total) * 100 / Total) : 100;
  const auto Now = std::chrono::steady_clock::now();
  // FPercent starts at -1, so the constructor's call always reports.
  if (Percent != FPercent || Now - FLastReport >= ReportInterval) {
    FPercent = Percent;
    FLastReport = Now;
    if (FMiner != nullptr) {
      if (FMiner->OnProgressMineRules) FMiner->OnProgressMineRules(FMiner);
      FMiner->ReportProgress(Percent, Text);
    } else if (FReport) {
      FReport(Percent, Text);
    }
  }
  return !StopNow();
}

std::int64_t SortSteps(std::size_t Count) {
  const auto N = static_cast<std::int64_t>(Count);
  // bit_width less one is floor(log2 Count): 1000 elements give 1000 x 9 = 9000 steps, one element
  // gives 1, none gives 0.
  return N * std::max(1, static_cast<int>(std::bit_width(Count)) - 1);
}

TAssnRulesStageProgress PageStage(TObject* Page, const TPercentProgressEvent& OnProgress,
                                  const TAssociationRules* Miner, const std::string& Text,
                                  std::int64_t Total) {
  // OnProgress is captured by reference, so the page's event must outlive the returned stage.
  return TAssnRulesStageProgress(
      [Page, &OnProgress](int Percent, const std::string& T) {
        if (OnProgress) OnProgress(Page, Percent, T);
      },
      [Miner] { return Miner != nullptr && Miner->StopRequested(); }, Text, Total);
}
