// The progress of one long stage of a run after the item sets (rule generation, the rule tree):
// its own text and percent, reported when the percent changes and in between at least every
// ReportInterval, so that the host handles its events (a Cancel) and the stop is seen within a
// fraction of a second however long one percent takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "AssociationRules.h"

class TAssnRulesStageProgress {
public:
  static constexpr std::chrono::milliseconds ReportInterval{50};

  // Reports 0 % of Text at once.
  TAssnRulesStageProgress(TAssociationRules& AMiner, const std::string& AText, std::int64_t ATotal);

  // Done of Total elements; false when the run is to stop. Cheap enough for every element: the
  // clock is read every 256 calls.
  bool Step(std::int64_t Done) {
    if ((++FCalls & 255) != 0) return !Miner.StopRequested();
    return Report(Done);
  }
  // Reports 100 %.
  void Finish() { Report(Total); }

private:
  bool Report(std::int64_t Done);

  TAssociationRules& Miner;
  std::string Text;
  std::int64_t Total;
  std::uint32_t FCalls = 0;
  int FPercent = -1;
  std::chrono::steady_clock::time_point FLastReport;
};
