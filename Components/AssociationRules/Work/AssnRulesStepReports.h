// The reports of one step of a mining run over Total elements: after each element the step
// report (OnStep) and, when the percent (element x 100 div Total) changed, OnProgress. Whether a
// step handler is attached is read when the step begins and after each OnProgress (the only
// handler that could attach one meanwhile), so a run without handlers pays a comparison per
// element and no call.
#pragma once

#include <cstdint>
#include <string>

#include "Classes.h"
#include "QD_Types.h"

class TStepReports {
public:
  TStepReports(TObject* Sender, const TNotifyEvent& OnStep, const TPercentProgressEvent& OnProgress,
               int& LastPercent, const std::string& Text, std::int64_t Total)
      : FSender(Sender),
        FOnStep(OnStep),
        FOnProgress(OnProgress),
        FLastPercent(LastPercent),
        FText(Text),
        FTotal(Total),
        FStepAttached(static_cast<bool>(OnStep)) {}

  // The reports after element I (0 .. Total - 1, ascending).
  void Report(std::int64_t I) {
    if (FStepAttached && FOnStep) FOnStep(FSender);
    if (I >= FNextChange) PercentChanged(I);
  }

private:
  void PercentChanged(std::int64_t I) {
    const int Percent = static_cast<int>(I * 100 / FTotal);
    // The first element whose percent is Percent + 1: ceil((Percent + 1) x Total / 100).
    FNextChange = ((static_cast<std::int64_t>(Percent) + 1) * FTotal + 99) / 100;
    ReportChangedPercent(FOnProgress, FSender, Percent, FLastPercent, FText);
    FStepAttached = static_cast<bool>(FOnStep);
  }

  TObject* FSender;
  const TNotifyEvent& FOnStep;
  const TPercentProgressEvent& FOnProgress;
  int& FLastPercent;
  const std::string& FText;
  std::int64_t FTotal;
  std::int64_t FNextChange = 0;
  bool FStepAttached;
};
