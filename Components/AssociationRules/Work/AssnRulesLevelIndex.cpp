/*
 * Finds the group matching C without position Q, then binary-searches its ascending last items for
 * C[FL].
 */
#include "AssnRulesLevelIndex.h"

#include <algorithm>

bool TLevelIndex::HoldsWithout(const int* C, std::uint64_t AHash, int Q) const {
  const auto [Begin, End] = GroupWithout(C, AHash, Q);
  const int* Last = FLast.data();
  return std::binary_search(Last + Begin, Last + End, C[FL]);
}
