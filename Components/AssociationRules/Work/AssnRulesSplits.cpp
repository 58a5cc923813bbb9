#include "AssnRulesSplits.h"

#include <algorithm>

bool TRuleSplits::Passed(const int* Next, int C, int Q) const {
  // The C + 1 positions of Next without the one at Q, searched among the passed ones of size C.
  const std::vector<int>& Level = FPassed[static_cast<std::size_t>(C)];
  int Lo = 0, Hi = static_cast<int>(Level.size()) / C;
  while (Lo < Hi) {
    const int Mid = Lo + (Hi - Lo) / 2;
    const int* S = Level.data() + static_cast<std::ptrdiff_t>(Mid) * C;
    int Cmp = 0;
    for (int I = 0, J = 0; I < C; ++I, ++J) {
      if (J == Q) ++J;
      if (S[I] != Next[J]) {
        Cmp = S[I] < Next[J] ? -1 : 1;
        break;
      }
    }
    if (Cmp == 0) return true;
    if (Cmp < 0)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  return false;
}
