#include "QD_Utils.h"

#include <cfenv>
#include <cstring>

double RoundToDigits(double Value, int Digits) {
  // 10^Digits by repeated squaring in extended precision, then stored as a double.
  long double Power = 1.0L, Base = 10.0L;
  for (unsigned E = static_cast<unsigned>(Digits < 0 ? -static_cast<long long>(Digits) : Digits); E != 0;
       E >>= 1) {
    if (E & 1u) Power *= Base;
    Base *= Base;
  }
  if (Digits < 0) Power = 1.0L / Power;
  const double Factor = static_cast<double>(Power);
  const long double Product = static_cast<long double>(Value) * static_cast<long double>(Factor);
  // Outside the 64-bit range (and for NaN or infinities) there are no decimals left to round.
  constexpr long double Limit = 9223372036854775808.0L;  // 2^63
  if (!(Product > -Limit && Product < Limit)) return Value;
  const long long N = std::llrint(Product);  // the current rounding mode: to nearest, halves to even
  return static_cast<double>(static_cast<long double>(N) / static_cast<long double>(Factor));
}

int SortIndexByFloat(const TVectorFloat& Values, TVectorInt& Index) {
  if (Values.empty()) return -1;
  const int N = static_cast<int>(Values.size());
  Index.resize(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) Index[static_cast<std::size_t>(I)] = I;
  TVectorInt Scratch(static_cast<std::size_t>(N));
  const double* V = Values.data();
  MergeSortIndex(Index.data(), Scratch.data(), N, [V](int L, int R) { return V[L] > V[R]; });
  return 0;
}

int SortIndexByString(const TVectorString& Values, TVectorInt& Index) {
  if (Values.empty()) return -1;
  const int N = static_cast<int>(Values.size());
  Index.resize(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) Index[static_cast<std::size_t>(I)] = I;
  TVectorInt Scratch(static_cast<std::size_t>(N));
  const std::string* V = Values.data();
  // std::string compares as unsigned bytes, the shorter of two prefix-equal strings first.
  MergeSortIndex(Index.data(), Scratch.data(), N, [V](int L, int R) { return V[L].compare(V[R]) > 0; });
  return 0;
}
