#include "ProgressLine.h"

#include <cstdio>

void TProgressLine::Show(int Percent, const std::string& Text) {
  if (!FEnabled || Text.empty()) return;
  if (FShown && Percent == FPercent && Text == FText) return;
  FPercent = Percent;
  FText = Text;
  // CR to the start of the line, the text, then erase the rest of the old line.
  std::fprintf(stderr, "\r%s: %3d %%\x1b[K", FText.c_str(), Percent);
  std::fflush(stderr);
  FShown = true;
}

void TProgressLine::Clear() {
  if (!FShown) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  FShown = false;
}
