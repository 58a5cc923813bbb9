/*
 * Thins out progress reports, keeping the last percent in the caller's variable, which is updated
 * before the callback runs.
 */
#include "QD_Types.h"

void ReportChangedPercent(const TPercentProgressEvent& OnProgress, TObject* Sender, int Percent,
                          int& LastPercent, const std::string& Text) {
  if (!OnProgress || Percent == LastPercent) return;
  LastPercent = Percent;
  OnProgress(Sender, Percent, Text);
}
