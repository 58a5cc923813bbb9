#include "AssnRulesTransactionBitsets.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

// Two lists of transactions are intersected by searching the shorter's numbers in the longer
// when that is this many times longer; otherwise the longer is tested in the shorter's row.
constexpr std::size_t SearchRatio = 32;

// Calls Each(t) for the numbers t in both ascending lists, searching the shorter's in the longer
// by galloping from the last found.
template <class F>
void ForCommon(const std::uint32_t* A, std::size_t NA, const std::uint32_t* B, std::size_t NB, F&& Each) {
  if (NA > NB) {
    std::swap(A, B);
    std::swap(NA, NB);
  }
  const std::uint32_t* BEnd = B + NB;
  for (std::size_t I = 0; I < NA && B < BEnd; ++I) {
    const std::uint32_t T = A[I];
    std::size_t Step = 1;
    while (Step < static_cast<std::size_t>(BEnd - B) && B[Step] < T) Step *= 2;
    B = std::lower_bound(B + Step / 2, std::min(B + Step + 1, BEnd), T);
    if (B < BEnd && *B == T) Each(*B++);
  }
}

}  // namespace

void TTransactionBitsets::Reset(int Count, const std::vector<int>& Occurrences) {
  FWords = (static_cast<std::size_t>(Count) + 63) / 64;
  FColumns.assign(Occurrences.size(), {});
  std::size_t Words = 0, Numbers = 0, Items = 0;
  for (std::size_t A = 0; A < Occurrences.size(); ++A) {
    const std::size_t N = static_cast<std::size_t>(Occurrences[A]);
    if (N == 0) continue;
    Items += N;
    TColumn& C = FColumns[A];
    // A list takes 32 bits a transaction, a row one bit each of all.
    C.Bits = N * 32 >= static_cast<std::size_t>(Count);
    C.Listed = !C.Bits;
    C.Begin = C.Bits ? Words : Numbers;
    (C.Bits ? Words : Numbers) += C.Bits ? FWords : N;
  }
  FWordsNeeded = Words;
  FNumbersNeeded = Numbers;
  // The transactions are staged horizontally (16-bit codes, from 1, of the articles with rows,
  // ascending with them) and the rows made from them in Finish, so that the caller can free its
  // own copy in between; the staged copy is kept where the lists hold most.
  FCode.assign(Occurrences.size(), 0);
  FArticle.assign(1, -1);
  for (std::size_t A = 0; A < Occurrences.size(); ++A)
    if (Occurrences[A] > 0 && FArticle.size() < 0x10000) {
      FCode[A] = static_cast<std::uint16_t>(FArticle.size());
      FArticle.push_back(static_cast<int>(A));
    }
  FStaged = FArticle.size() - 1 == Coded(Occurrences) && Items < 0xffffffffu;
  FAlong = FStaged && Numbers * 2 >= Items;
  FRows.clear();
  FLists.clear();
  FItems.clear();
  FItemStart.clear();
  FSlot.assign(FAlong ? FArticle.size() : 0, -1);
  if (FStaged) {
    FItems.reserve(Items);
    FItemStart.assign(static_cast<std::size_t>(Count) + 1, 0);
  } else {
    AllocateRows();
  }
  FHeld.assign(FWords, 0);
  FPath.clear();
  FPathRows.clear();
  FPathLists.clear();
  FRowState.clear();
  FNextDepth = -1;
  FPathItems.clear();
  FPathDepth = 0;
}

std::size_t TTransactionBitsets::Coded(const std::vector<int>& Occurrences) {
  return static_cast<std::size_t>(
      std::count_if(Occurrences.begin(), Occurrences.end(), [](int N) { return N > 0; }));
}

void TTransactionBitsets::AllocateRows() {
  FRows.assign(FWordsNeeded, 0);
  FLists.assign(FNumbersNeeded, 0);
}

void TTransactionBitsets::AddToRows(std::uint32_t T, int Article) {
  TColumn& C = FColumns[static_cast<std::size_t>(Article)];
  if (C.Bits)
    FRows[C.Begin + (T >> 6)] |= std::uint64_t{1} << (T & 63);
  else if (C.Listed)
    FLists[C.Begin + C.Size++] = T;
}

void TTransactionBitsets::Add(int Tid, const int* Items, int M) {
  const std::uint32_t T = static_cast<std::uint32_t>(Tid);
  if (!FStaged) {
    for (int J = 0; J < M; ++J) AddToRows(T, Items[J]);
    return;
  }
  for (int J = 0; J < M; ++J) {
    const std::uint16_t Code = FCode[static_cast<std::size_t>(Items[J])];
    if (Code != 0) FItems.push_back(Code);
  }
  FItemStart[T + 1] = static_cast<std::uint32_t>(FItems.size());
}

void TTransactionBitsets::Finish() {
  if (!FStaged) return;
  AllocateRows();
  for (std::uint32_t T = 0; T + 1 < FItemStart.size(); ++T)
    for (std::size_t I = FItemStart[T]; I < FItemStart[T + 1]; ++I) AddToRows(T, FArticle[FItems[I]]);
  if (!FAlong) {
    FItems = TBudgetVector<std::uint16_t>();
    FItemStart = TBudgetVector<std::uint32_t>();
  }
}

void TTransactionBitsets::ClearHeld() { std::fill(FHeld.begin(), FHeld.end(), 0); }

TTransactionBitsets::TTids TTransactionBitsets::TidsOf(const TColumn& C) const {
  if (C.Bits) return {FRows.data() + C.Begin, nullptr, 0};
  return {nullptr, FLists.data() + C.Begin, C.Size};
}

// The numbers of List[0..Size - 1] whose bit is set in Row, to To; returns their number.
std::size_t TTransactionBitsets::Filter(const std::uint32_t* List, std::size_t Size, const std::uint64_t* Row,
                                        std::uint32_t* To) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < Size; ++I) {
    To[N] = List[I];
    N += Bit(Row, List[I]);
  }
  return N;
}

const std::uint64_t* TTransactionBitsets::RowAt(int D) {
  const TTids& P = FPath[static_cast<std::size_t>(D)];
  if (P.Row != nullptr) return P.Row;
  std::uint64_t* Row = FPathRows.data() + static_cast<std::size_t>(D) * FWords;
  unsigned char& State = FRowState[static_cast<std::size_t>(D)];
  if (State == RowScattered) return Row;
  if (State == RowAnd) std::fill(Row, Row + FWords, 0);
  for (std::size_t I = 0; I < P.Size; ++I) Row[P.List[I] >> 6] |= std::uint64_t{1} << (P.List[I] & 63);
  State = RowScattered;
  return Row;
}

void TTransactionBitsets::Forget(int D) {
  unsigned char& State = FRowState[static_cast<std::size_t>(D)];
  if (State != RowScattered) return;
  const TTids& P = FPath[static_cast<std::size_t>(D)];
  std::uint64_t* Row = FPathRows.data() + static_cast<std::size_t>(D) * FWords;
  for (std::size_t I = 0; I < P.Size; ++I) Row[P.List[I] >> 6] = 0;
  State = RowZero;
}

bool TTransactionBitsets::Searched(const TTids& P, const TTids& Of) {
  return P.Size > SearchRatio * Of.Size || Of.Size > SearchRatio * P.Size;
}

int TTransactionBitsets::Member(int Article) const {
  const auto It = std::lower_bound(FNextArticles.begin(), FNextArticles.end(), Article);
  return It != FNextArticles.end() && *It == Article ? static_cast<int>(It - FNextArticles.begin()) : -1;
}

TTransactionBitsets::TTids TTransactionBitsets::MemberTids(int J) const {
  const auto I = static_cast<std::size_t>(J);
  return {nullptr, FNextTids.data() + FNextStart[I], FNextEnd[I] - FNextStart[I]};
}

std::size_t TTransactionBitsets::IntersectList(int D, const TTids& Of, std::uint32_t* To) {
  const TTids& From = FPath[static_cast<std::size_t>(D)];
  if (From.Row != nullptr) return Filter(Of.List, Of.Size, From.Row, To);
  if (Of.Row != nullptr) return Filter(From.List, From.Size, Of.Row, To);
  if (!Searched(From, Of)) return Filter(Of.List, Of.Size, RowAt(D), To);
  std::size_t N = 0;
  ForCommon(From.List, From.Size, Of.List, Of.Size, [&](std::uint32_t T) { To[N++] = T; });
  return N;
}

TTransactionBitsets::TTids TTransactionBitsets::Intersect(int D, int Article) {
  if (D == FNextDepth) {
    const int J = Member(Article);
    if (J >= 0) return MemberTids(J);
  }
  const TTids& From = FPath[static_cast<std::size_t>(D) - 1];
  const TTids Of = TidsOf(FColumns[static_cast<std::size_t>(Article)]);
  if (From.Row != nullptr && Of.Row != nullptr) {
    std::uint64_t* To = FPathRows.data() + static_cast<std::size_t>(D) * FWords;
    for (std::size_t W = 0; W < FWords; ++W) To[W] = From.Row[W] & Of.Row[W];
    FRowState[static_cast<std::size_t>(D)] = RowAnd;
    return {To, nullptr, 0};
  }
  // Otherwise a list no longer than the shorter of the two; but the filter, having no branch,
  // writes a place for every number of the list it filters, which may be the longer (a row's
  // size is 0).
  TBudgetVector<std::uint32_t>& Out = FPathLists[static_cast<std::size_t>(D)];
  const std::size_t Bound = std::max(From.Size, Of.Size);
  if (Out.size() < Bound) Out.resize(Bound);
  return {nullptr, Out.data(), IntersectList(D - 1, Of, Out.data())};
}

void TTransactionBitsets::Select(const int* Items, int K) {
  if (FPath.size() < static_cast<std::size_t>(K)) {
    FPath.resize(static_cast<std::size_t>(K));
    FPathItems.resize(static_cast<std::size_t>(K));
    FPathLists.resize(static_cast<std::size_t>(K));
    FPathRows.assign(static_cast<std::size_t>(K) * FWords, 0);
    FRowState.assign(static_cast<std::size_t>(K), RowZero);
    FPathDepth = 0;  // what the prefixes pointed to may have moved
    FNextDepth = -1;
  }
  int D = 0;
  while (D < FPathDepth && D < K && FPathItems[static_cast<std::size_t>(D)] == Items[D]) ++D;
  for (int E = D; E < static_cast<int>(FPath.size()); ++E) Forget(E);
  if (D < FNextDepth) FNextDepth = -1;  // the expected sets' prefix changed
  for (; D < K; ++D) {
    FPath[static_cast<std::size_t>(D)] =
        D == 0 ? TidsOf(FColumns[static_cast<std::size_t>(Items[D])]) : Intersect(D, Items[D]);
    FPathItems[static_cast<std::size_t>(D)] = Items[D];
  }
  FPathDepth = K;
}

int TTransactionBitsets::CountWith(int D, const TTids& Of) {
  const TTids& P = FPath[static_cast<std::size_t>(D)];
  if (P.Row != nullptr && Of.Row != nullptr) return AndCount(P.Row, Of.Row, FHeld.data(), FWords);
  int N = 0;
  if (P.Row == nullptr && Of.Row == nullptr && Searched(P, Of)) {
    ForCommon(P.List, P.Size, Of.List, Of.Size, [&](std::uint32_t T) {
      ++N;
      MarkHeld(T);
    });
    return N;
  }
  // A list tested in the other's row (P's made once for all its candidates), without a branch:
  // about one number in ten is held.
  const TTids& List = Of.Row == nullptr ? Of : P;
  const std::uint64_t* Row = Of.Row == nullptr ? RowAt(D) : Of.Row;
  for (std::size_t I = 0; I < List.Size; ++I) {
    const std::uint32_t T = List.List[I];
    const std::uint64_t Held = (Row[T >> 6] >> (T & 63)) & 1u;
    N += static_cast<int>(Held);
    FHeld[T >> 6] |= Held << (T & 63);
  }
  return N;
}

template <class F>
void TTransactionBitsets::Along(const TTids& P, const int* Articles, int N, F&& Each) {
  // (An article without a row has code 0, which no transaction holds.)
  auto CodeOf = [&](int I) { return FCode[static_cast<std::size_t>(Articles[I])]; };
  std::uint16_t Last = 0;
  for (int I = 0; I < N; ++I)
    if (CodeOf(I) != 0) {
      FSlot[CodeOf(I)] = I;
      Last = CodeOf(I);
    }
  for (std::size_t I = 0; I < P.Size; ++I) {
    const std::uint32_t T = P.List[I];
    const std::uint16_t* End = FItems.data() + FItemStart[T + 1];
    for (const std::uint16_t* Item = FItems.data() + FItemStart[T]; Item < End && *Item <= Last; ++Item) {
      const int S = FSlot[*Item];
      if (S >= 0) Each(S, T);
    }
  }
  for (int I = 0; I < N; ++I) FSlot[CodeOf(I)] = -1;  // code 0's stays -1 too
}

double TTransactionBitsets::AlongCost(const TTids& P) const {
  // Along the transactions' articles a transaction costs its length and two cache misses (as
  // much as some 40 steps of a walk, measured on sparse data).
  if (!FAlong || P.Row != nullptr) return HUGE_VAL;
  return static_cast<double>(P.Size) *
         (40.0 + static_cast<double>(FItems.size()) / static_cast<double>(FItemStart.size()));
}

double TTransactionBitsets::WalkCost(const TTids& P, const TTids& Of) {
  // A bit test per number of the list tested in the other's row, or a search of the shorter's.
  if (P.Row != nullptr) return static_cast<double>(Of.Row != nullptr ? P.Size : Of.Size);
  if (Of.Row != nullptr) return static_cast<double>(P.Size);
  if (!Searched(P, Of)) return static_cast<double>(Of.Size);
  const double Short = static_cast<double>(std::min(P.Size, Of.Size));
  return Short * (2 + 2 * std::log2(static_cast<double>(std::max(P.Size, Of.Size)) / (Short + 1)));
}

void TTransactionBitsets::CountEach(const int* Articles, int N, int* Counts) {
  const int D = FPathDepth - 1;
  const TTids& P = FPath[static_cast<std::size_t>(D)];
  // One article at a time against its column, or against the expected set that ends in it (a
  // shorter list), or all along the transactions' articles: whichever is cheapest.
  auto EachArticle = [&](auto&& TidsOfArticle) {
    for (int I = 0; I < N; ++I) Counts[I] = CountWith(D, TidsOfArticle(Articles[I]));
  };
  auto Column = [&](int Article) { return TidsOf(FColumns[static_cast<std::size_t>(Article)]); };
  bool Members = D == FNextDepth;
  if (!Members && (!FAlong || P.Row != nullptr)) {
    EachArticle(Column);  // the dense levels: nothing to choose
    return;
  }
  double EachCost = 0, MemberCost = 0;
  for (int I = 0; I < N; ++I) {
    EachCost += WalkCost(P, Column(Articles[I]));
    const int J = Members ? Member(Articles[I]) : -1;
    Members = J >= 0;
    if (Members) MemberCost += WalkCost(P, MemberTids(J));
  }
  if (N > 0 && AlongCost(P) < std::min(EachCost, Members ? MemberCost : HUGE_VAL)) {
    std::fill(Counts, Counts + N, 0);
    Along(P, Articles, N, [&](int S, std::uint32_t T) {
      ++Counts[S];
      MarkHeld(T);
    });
    return;
  }
  if (Members && MemberCost < EachCost)
    EachArticle([&](int Article) { return MemberTids(Member(Article)); });
  else
    EachArticle(Column);
}

void TTransactionBitsets::Expect(const int* Items, int K, const int* Lasts, int M) {
  FNextDepth = -1;
  Select(Items, K - 1);
  const TTids& P = FPath[static_cast<std::size_t>(K) - 2];
  if (P.Row != nullptr) return;  // their rows are made one at a time
  // The transactions of each expected set, all along the transactions' articles (counted, then
  // placed) or one at a time.
  FNextArticles.assign(Lasts, Lasts + M);
  FNextStart.assign(static_cast<std::size_t>(M) + 1, 0);
  double EachCost = 0;
  for (int J = 0; J < M; ++J) EachCost += WalkCost(P, TidsOf(FColumns[static_cast<std::size_t>(Lasts[J])]));
  if (AlongCost(P) < EachCost) {
    Along(P, Lasts, M, [&](int S, std::uint32_t) { ++FNextStart[static_cast<std::size_t>(S) + 1]; });
    for (int J = 0; J < M; ++J)
      FNextStart[static_cast<std::size_t>(J) + 1] += FNextStart[static_cast<std::size_t>(J)];
    FNextTids.resize(FNextStart.back());
    FNextEnd.assign(FNextStart.begin(), FNextStart.end() - 1);
    Along(P, Lasts, M,
          [&](int S, std::uint32_t T) { FNextTids[FNextEnd[static_cast<std::size_t>(S)]++] = T; });
  } else {
    // Each placed right after the one before, in room for the list that is filtered (see
    // Intersect).
    FNextEnd.resize(static_cast<std::size_t>(M));
    std::size_t End = 0;
    for (int J = 0; J < M; ++J) {
      const TTids Of = TidsOf(FColumns[static_cast<std::size_t>(Lasts[J])]);
      const std::size_t Room = std::max(P.Size, Of.Size);
      if (FNextTids.size() < End + Room) FNextTids.resize(End + Room);
      FNextStart[static_cast<std::size_t>(J)] = End;
      End += IntersectList(K - 2, Of, FNextTids.data() + End);
      FNextEnd[static_cast<std::size_t>(J)] = End;
    }
  }
  FNextDepth = K - 1;
}
