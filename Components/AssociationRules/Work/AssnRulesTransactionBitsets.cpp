#include "AssnRulesTransactionBitsets.h"

#include <algorithm>
#include <bit>

namespace {

// The popcount instruction where the processor has one, chosen when the program loads.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define SOLVANE_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define SOLVANE_POPCOUNT_CLONES
#endif

SOLVANE_POPCOUNT_CLONES
int AndCount(const std::uint64_t* A, const std::uint64_t* B, std::uint64_t* Held, std::size_t Words) {
  int N = 0;
  for (std::size_t W = 0; W < Words; ++W) {
    const std::uint64_t X = A[W] & B[W];
    N += std::popcount(X);
    Held[W] |= X;
  }
  return N;
}

}  // namespace

void TTransactionBitsets::Reset(int Count, const std::vector<int>& Occurrences) {
  FWords = (static_cast<std::size_t>(Count) + 63) / 64;
  FColumns.assign(Occurrences.size(), {});
  std::size_t Words = 0, Numbers = 0;
  for (std::size_t A = 0; A < Occurrences.size(); ++A) {
    const std::size_t N = static_cast<std::size_t>(Occurrences[A]);
    if (N == 0) continue;
    TColumn& C = FColumns[A];
    // A list takes 32 bits a transaction, a row one bit each of all.
    C.Bits = N * 32 >= static_cast<std::size_t>(Count);
    C.Listed = !C.Bits;
    C.Begin = C.Bits ? Words : Numbers;
    (C.Bits ? Words : Numbers) += C.Bits ? FWords : N;
  }
  FRows.assign(Words, 0);
  FLists.assign(Numbers, 0);
  FHeld.assign(FWords, 0);
  FPath.clear();
  FPathItems.clear();
  FPathDepth = 0;
}

void TTransactionBitsets::Add(int Tid, const int* Items, int M) {
  const std::uint32_t T = static_cast<std::uint32_t>(Tid);
  for (int J = 0; J < M; ++J) {
    TColumn& C = FColumns[static_cast<std::size_t>(Items[J])];
    if (C.Bits)
      FRows[C.Begin + (T >> 6)] |= std::uint64_t{1} << (T & 63);
    else if (C.Listed)
      FLists[C.Begin + C.Size++] = T;
  }
}

void TTransactionBitsets::ClearHeld() { std::fill(FHeld.begin(), FHeld.end(), 0); }

void TTransactionBitsets::Intersect(const std::uint64_t* From, const TColumn& C, std::uint64_t* To) const {
  if (C.Bits) {
    const std::uint64_t* R = RowOf(C);
    if (From == nullptr)
      std::copy(R, R + FWords, To);
    else
      for (std::size_t W = 0; W < FWords; ++W) To[W] = From[W] & R[W];
    return;
  }
  std::fill(To, To + FWords, 0);
  const std::uint32_t* L = ListOf(C);
  for (std::size_t I = 0; I < C.Size; ++I)
    if (From == nullptr || Bit(From, L[I])) To[L[I] >> 6] |= std::uint64_t{1} << (L[I] & 63);
}

void TTransactionBitsets::Select(const int* Items, int K) {
  if (FPathItems.size() < static_cast<std::size_t>(K)) {
    FPathItems.resize(static_cast<std::size_t>(K));
    FPath.resize(static_cast<std::size_t>(K) * FWords);
  }
  int D = 0;
  while (D < FPathDepth && D < K && FPathItems[static_cast<std::size_t>(D)] == Items[D]) ++D;
  for (; D < K; ++D) {
    Intersect(D == 0 ? nullptr : Depth(D), FColumns[static_cast<std::size_t>(Items[D])], Depth(D + 1));
    FPathItems[static_cast<std::size_t>(D)] = Items[D];
  }
  FPathDepth = K;
}

int TTransactionBitsets::CountWith(int Article) {
  const TColumn& C = FColumns[static_cast<std::size_t>(Article)];
  const std::uint64_t* P = Depth(FPathDepth);
  if (C.Bits) return AndCount(P, RowOf(C), FHeld.data(), FWords);
  int N = 0;
  const std::uint32_t* L = ListOf(C);
  for (std::size_t I = 0; I < C.Size; ++I)
    if (Bit(P, L[I])) {
      ++N;
      FHeld[L[I] >> 6] |= std::uint64_t{1} << (L[I] & 63);
    }
  return N;
}
