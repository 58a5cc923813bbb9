// Numeric and search routines shared by the components: decimal rounding, descending sort
// permutations, relative difference and two searches in a strictly increasing integer array.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "QD_Types.h"

// Value rounded to Digits decimal places. The product Value * 10^Digits is formed in extended
// precision and rounded straight to the nearest integer, halves to even, so RoundToDigits(2.675, 2)
// is 2.67 and RoundToDigits(0.125, 2) is 0.12. NaN, infinities and values whose product does not fit
// a 64-bit integer (they carry no decimals at that magnitude) come back unchanged.
double RoundToDigits(double Value, int Digits);

// Fill Index with the permutation that lists Values in descending order; among equal values the
// greater position comes first. Values stays unchanged. Return 0, or -1 for empty Values, in which
// case Index is left as it was. Strings compare byte by byte as unsigned bytes, case-sensitive.
int SortIndexByFloat(const TVectorFloat& Values, TVectorInt& Index);
int SortIndexByString(const TVectorString& Values, TVectorInt& Index);

// The bottom-up merge sort behind the sort routines and the persistent list's sort index.
// Index holds N positions on entry; Scratch has room for N integers. At each merge step the head of
// the left run is taken only when the right run is exhausted or TakeLeft(left head, right head) is
// true (the left value is strictly the greater); otherwise the head of the right run is taken.
template <class TTakeLeft>
void MergeSortIndex(int* Index, int* Scratch, int N, TTakeLeft TakeLeft) {
  for (int W = 1; W < N; W *= 2) {
    for (int S = 0; S < N; S += 2 * W) {
      const int Mid = std::min(S + W, N);
      const int End = std::min(S + 2 * W, N);
      int L = S, R = Mid, D = S;
      while (L < Mid || R < End) {
        if (R >= End || (L < Mid && TakeLeft(Index[L], Index[R])))
          Scratch[D++] = Index[L++];
        else
          Scratch[D++] = Index[R++];
      }
    }
    std::copy(Scratch, Scratch + N, Index);
    if (W > N / 2) break;  // the next width would not be below N; also guards against overflow
  }
}

// X rounded to the nearest integer, halves to even, for |X| < 2^51: adding and taking away
// 1.5 * 2^52 leaves no fraction bits (the library's nearbyint is a call that saves the FPU state).
inline double RoundHalfEvenSmall(double X) {
  constexpr double Magic = 6755399441055744.0;
  return (X + Magic) - Magic;
}

// |(A - B) / B|, or |(A - B) / A| when B is 0; 0 when A equals B. Never negative.
inline double RelativeDifference(double A, double B) {
  const double D = A - B;
  if (D == 0) return 0;
  return B != 0 ? std::fabs(D / B) : std::fabs(D / A);
}

// Linear search in the Count strictly increasing integers at Items (which may be null). Position is
// always set: to Value's index when present, else to the index at which it would be inserted.
inline bool FindSortedLinear(const int* Items, int Count, int Value, int& Position) {
  if (Items == nullptr || Count <= 0) {
    Position = 0;
    return false;
  }
  if (Value > Items[Count - 1]) {
    Position = Count;
    return false;
  }
  int I = 0;
  while (I < Count && Value > Items[I]) ++I;
  Position = I;
  return Items[I] == Value;
}

// As FindSortedLinear, but probes positions interpolated from the values at the ends of the current
// range until two successive probes differ relatively by no more than Tolerance, then walks linearly.
// The elements must be strictly increasing.
inline bool FindSortedInterpolated(const int* Items, int Count, int Value, double Tolerance, int& Position) {
  if (Items == nullptr || Count <= 0) {
    Position = 0;
    return false;
  }
  int Lo = 0, Hi = Count - 1;
  int LoVal = Items[0], HiVal = Items[Hi];
  if (Value < LoVal) {
    Position = 0;
    return false;
  }
  if (Value > HiVal) {
    Position = Count;
    return false;
  }
  int Probe = 0;
  int Probed = 0;
  for (;;) {
    const int Previous = Probe;
    if (Hi == Lo) break;
    // Lo + (Value - LoVal) / ((HiVal - LoVal) / (Hi - Lo)), with one division instead of two.
    const double Offset = RoundHalfEvenSmall(static_cast<double>(static_cast<std::int64_t>(Value) - LoVal) *
                                             static_cast<double>(Hi - Lo) /
                                             static_cast<double>(static_cast<std::int64_t>(HiVal) - LoVal));
    // LoVal <= Value <= HiVal keeps the probe inside [Lo, Hi]; the clamp only absorbs rounding.
    Probe = Lo + static_cast<int>(std::clamp(Offset, 0.0, static_cast<double>(Hi - Lo)));
    Probed = Items[Probe];
    if (Probed == Value) {
      Position = Probe;
      return true;
    }
    if (Value > Probed) {
      Lo = Probe;
      LoVal = Probed;
    } else {
      Hi = Probe;
      HiVal = Probed;
    }
    // RelativeDifference(Probe, Previous) > Tolerance, without its division: with Previous = 0 the
    // difference is 1 (Probe differs from 0 here, or the loop would have stopped on equal probes).
    const int Moved = Probe > Previous ? Probe - Previous : Previous - Probe;
    if (Previous == 0 ? !(Moved != 0 && 1.0 > Tolerance) : !(Moved > Tolerance * Previous)) break;
  }
  if (Probed == Value) {
    Position = Probe;
    return true;
  }
  if (Value > Probed) {
    while (Probe < Hi && Value > Items[Probe]) ++Probe;
  } else {
    while (Probe > Lo && Value < Items[Probe]) --Probe;
  }
  if (Items[Probe] == Value) {
    Position = Probe;
    return true;
  }
  Position = Items[Probe] < Value ? Probe + 1 : Probe;
  return false;
}
