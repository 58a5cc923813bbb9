// One line of progress on standard error: the stage text and its percent, rewritten in place.
#pragma once

#include <string>

class TProgressLine {
public:
  // Shown only when Enabled (the caller decides: a terminal and no --quiet).
  explicit TProgressLine(bool Enabled) : FEnabled(Enabled) {}
  ~TProgressLine() { Clear(); }
  bool Enabled() const { return FEnabled; }
  // Writes "Text: Percent %" over the previous line when the text or the percent changed. A
  // report without text (the miner's start and end notifications) shows nothing: it belongs
  // to no stage.
  void Show(int Percent, const std::string& Text);
  // Removes the line, so that messages that follow start on a clean line.
  void Clear();

private:
  bool FEnabled;
  bool FShown = false;
  int FPercent = -1;
  std::string FText;
};
