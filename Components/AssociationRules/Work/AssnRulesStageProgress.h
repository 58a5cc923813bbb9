// The progress of one long stage of a run or of a result page (rule generation, the rule tree, a
// display order, a page's build, a sort): its own text and percent, reported when the percent
// changes and in between at least every ReportInterval, so that the host handles its events (a
// Cancel) and the stop is seen within a fraction of a second however long one percent takes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "AssociationRules.h"

class TAssnRulesStageProgress {
public:
  static constexpr std::chrono::milliseconds ReportInterval{50};
  using TReport = std::function<void(int Percent, const std::string& Text)>;
  using TStopped = std::function<bool()>;

  // Reports through the miner (its OnProgressMineRules and OnProgress) and stops on its stop
  // request. Reports 0 % of Text at once.
  TAssnRulesStageProgress(TAssociationRules& AMiner, const std::string& AText, std::int64_t ATotal);
  // Reports through Report and stops when Stopped says so (unset: never).
  TAssnRulesStageProgress(TReport AReport, TStopped AStopped, const std::string& AText, std::int64_t ATotal);

  // Done of Total elements; false when the work is to stop. Cheap enough for every element: the
  // clock is read every 256 calls.
  bool Step(std::int64_t Done) {
    if ((++FCalls & 255) != 0) return !StopNow();
    return Report(Done);
  }
  // Reports 100 %.
  void Finish() { Report(Total); }
  std::int64_t TotalSteps() const { return Total; }
  // Whether a Step has answered false.
  bool Stopped() const { return FStopped; }

private:
  bool StopNow() {
    if (FMiner != nullptr ? FMiner->StopRequested() : FStop && FStop()) FStopped = true;
    return FStopped;
  }
  bool Report(std::int64_t Done);

  TAssociationRules* FMiner = nullptr;
  TReport FReport;
  TStopped FStop;
  std::string Text;
  std::int64_t Total;
  std::uint32_t FCalls = 0;
  int FPercent = -1;
  bool FStopped = false;
  std::chrono::steady_clock::time_point FLastReport;
};

// The comparisons that a sort of Count elements is reckoned with: Count log2 Count, at least one
// per element.
std::int64_t SortSteps(std::size_t Count);

// Sorts [First, Last) by Less, a step of Stage at every comparison counted from Done on (at most
// SortSteps of the range less one, so that a sort that compares more than reckoned never shows
// 100 % before its stage ends); false when the stage stopped it, the range then in some order.
template <class TIterator, class TLess, class TSort>
bool SortInStage(TAssnRulesStageProgress& Stage, std::int64_t Done, TIterator First, TIterator Last,
                 TLess Less, TSort Sort) {
  struct TStop {};
  const std::int64_t Last1 = Done + SortSteps(static_cast<std::size_t>(Last - First)) - 1;
  std::int64_t Compared = Done;
  try {
    Sort(First, Last, [&](const auto& A, const auto& B) {
      if (!Stage.Step(std::min(++Compared, Last1))) throw TStop();
      return Less(A, B);
    });
  } catch (const TStop&) {
    return false;
  }
  return true;
}

// The stage of a result page: reported through the page's OnProgress with the page as Sender, and
// stopped by the stop request of the miner whose rules it shows.
TAssnRulesStageProgress PageStage(TObject* Page, const TPercentProgressEvent& OnProgress,
                                  const TAssociationRules* Miner, const std::string& Text,
                                  std::int64_t Total);
