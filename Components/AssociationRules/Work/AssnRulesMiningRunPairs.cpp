// Levels 2 and 3 of the mining run: every candidate pair and triple counted in arrays.
#include <algorithm>
#include <bit>

#include "AssnRulesMiningRun.h"
#include "DBAssociationRules.h"

using namespace AssociationRulesTexts;

bool TAssnRulesMiningRun::StepThrough(std::int64_t Total, const std::string& Text) {
  return StepThrough(Total, Text, [](std::int64_t) {});
}

template <class F>
bool TAssnRulesMiningRun::StepThroughTriples(const std::string& Text, F&& Each) {
  std::size_t I = 0;  // the first pair of candidate C
  return StepThrough(TripleStart.back(), Text, [&](std::int64_t C) {
    while (TripleStart[I + 1] <= C) ++I;
    const int First = static_cast<int>(I);
    Each(C, First, First + 1 + static_cast<int>(C - TripleStart[I]));
  });
}

// ---------------------------------------------------------------------------------------------
// Level 2

bool TAssnRulesMiningRun::PairLevel() {
  const int Start = LevelStart;  // the large singles are LIS[Start .. Start + N - 1]
  const int N = LIS.Count() - Start;
  auto Single = [&](int R) { return LIS.Items(Start + R)->Data()[0]; };
  const std::int64_t Cells = static_cast<std::int64_t>(N) * (N - 1) / 2;
  // The join makes one candidate per pair; their counts take the room here.
  CountMemory = std::make_unique<TBigBlockMemMgr>();
  PairCounts = static_cast<std::uint16_t*>(
      CountMemory->Allocate(sizeof(std::uint16_t) * static_cast<std::size_t>(Cells)));
  PairSpill.clear();
  Rank.assign(ArticleCount, -1);
  RowBase.assign(N, 0);
  Used.assign(ArticleCount, 0);
  for (int R = 0; R < N; ++R) {
    Rank[Single(R)] = R;
    Used[Single(R)] = 1;
    // Cell of ranks (R, S), R < S: R x (2N - R - 1) / 2 + S - R - 1.
    RowBase[R] = static_cast<std::int64_t>(R) * (2 * static_cast<std::int64_t>(N) - R - 1) / 2 - R - 1;
  }
  // Join: one report per single article, after its pairs.
  if (!StepThrough(N, sJoinSetsProgressName)) return false;
  // Prune: a pair's one-item subsets are the singles it was joined from.
  if (!StepThrough(Cells, sPruneItemsProgressName)) return false;
  // Tree build: every pair is counted.
  if (!StepThrough(Cells, sConstructTreeProgressName)) return false;
  CountSupport();
  if (Stop()) return false;
  NextLevel();
  // Select, in candidate order: the large pairs, copied as the candidates would have been.
  const int MinCount = Miner.MinSupportCount();
  TItemSet Pair;
  int Items[2];
  for (int R = 0; R < N; ++R) {
    Items[0] = Single(R);
    const std::int64_t Base = RowBase[R];
    const std::uint16_t* Row = PairCounts + Base;
    for (int S = R + 1; S < N; ++S) {
      int C = Row[S];
      if (!PairSpill.empty()) {
        const auto It = PairSpill.find(Base + S);
        if (It != PairSpill.end()) C += It->second * 65536;
      }
      if (C < MinCount) continue;
      Items[1] = Single(S);
      Pair.SetItems(Items, 2);
      Pair.SupportCount = C;
      LIS.AddCopy(&Pair);
    }
  }
  PairCounts = nullptr;
  PairSpill.clear();
  CountMemory.reset();
  return true;
}

bool TAssnRulesMiningRun::CountPairs(const int* Items, int M, int Weight) {
  // Every pair of large singles is a candidate: the transaction holds one when it has two such
  // articles (the compact copy holds only those).
  const int* RK = Rank.data();
  if (Ranks.size() < static_cast<std::size_t>(M)) Ranks.resize(M);
  int* RT = Ranks.data();
  for (int J = 0; J < M; ++J) RT[J] = RK[Items[J]];
  const std::int64_t* Base = RowBase.data();
  const auto W = static_cast<std::uint32_t>(Weight);
  for (int J = 0; J + 1 < M; ++J) {
    std::uint16_t* Row = PairCounts + Base[RT[J]];
    for (int Q = J + 1; Q < M; ++Q) {
      const std::uint32_t Sum = Row[RT[Q]] + W;
      Row[RT[Q]] = static_cast<std::uint16_t>(Sum);
      if (Sum >> 16) PairSpill[Base[RT[J]] + RT[Q]] += static_cast<int>(Sum >> 16);
    }
  }
  return M < 2;
}

// ---------------------------------------------------------------------------------------------
// Level 3

bool TAssnRulesMiningRun::TripleLevel() {
  const int Start = LevelStart;  // the large pairs are LIS[Start .. Start + N - 1]
  const int N = LIS.Count() - Start;
  auto Pair = [&](int I) { return LIS.Items(Start + I)->Data(); };
  // The pairs of one first item are contiguous: candidate (a, b, c) joins pair i = (a, b) with
  // pair j = (a, c), i < j within the group, and is candidate TripleStart[i] + j - i - 1.
  PairGroupEnd.assign(N, 0);
  TripleStart.assign(static_cast<std::size_t>(N) + 1, 0);
  for (int I = N - 1; I >= 0; --I) {
    const bool Same = I + 1 < N && Pair(I)[0] == Pair(I + 1)[0];
    PairGroupEnd[I] = Same ? PairGroupEnd[I + 1] : I + 1;
  }
  for (int I = 0; I < N; ++I) TripleStart[I + 1] = TripleStart[I] + (PairGroupEnd[I] - I - 1);
  const std::int64_t Total = TripleStart[N];
  CountMemory = std::make_unique<TBigBlockMemMgr>();
  if (Total > 0)
    TripleCounts = static_cast<int*>(CountMemory->Allocate(sizeof(int) * static_cast<std::size_t>(Total)));
  // Join: one report per pair, after its candidates.
  if (!StepThrough(N, sJoinSetsProgressName)) return false;
  if (Total == 0) return false;
  // The pairs by their items, and each article's first pair.
  FirstPair.assign(ArticleCount, -1);
  PairSecond.assign(N, 0);
  for (int I = N - 1; I >= 0; --I) {
    FirstPair[Pair(I)[0]] = I;
    PairSecond[I] = Pair(I)[1];
  }
  IndexPairsByRank(N, Total);
  // Prune: of a candidate's 2-item subsets only (b, c) is not one it was joined from. The
  // candidates of pair (a, b) come with ascending c, so the pairs of b are walked along them (or
  // searched, when b has many more pairs than (a, b) has candidates).
  int Walked = -1;  // the pair (a, b) whose candidates are being pruned
  int BPair = 0;    // the first pair of b not below the last c
  int BEnd = 0;     // the end of b's pairs
  bool BSearch = false;
  if (!StepThroughTriples(sPruneItemsProgressName, [&](std::int64_t C, int I, int J) {
        if (I != Walked) {
          Walked = I;
          BPair = FirstPair[PairSecond[I]];
          BEnd = BPair < 0 ? BPair : PairGroupEnd[BPair];
          BSearch = BEnd - BPair > 8 * (PairGroupEnd[I] - I);
        }
        const int Third = PairSecond[J];
        const int* Second = PairSecond.data();
        if (BSearch)
          BPair = static_cast<int>(std::lower_bound(Second + BPair, Second + BEnd, Third) - Second);
        else
          while (BPair < BEnd && Second[BPair] < Third) ++BPair;
        if (!(BPair < BEnd && Second[BPair] == Third)) TripleCounts[C] = PrunedTriple;
      }))
    return false;
  // Tree build: the articles of the candidates that are counted.
  Used.assign(ArticleCount, 0);
  std::vector<int> PairFirst(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) PairFirst[I] = Pair(I)[0];
  if (!StepThroughTriples(sConstructTreeProgressName, [&](std::int64_t C, int I, int J) {
        if (Pruned(C)) return;
        Used[PairFirst[I]] = Used[PairSecond[I]] = 1;
        Used[PairSecond[J]] = 1;
      }))
    return false;
  CountSupport();
  if (Stop()) return false;
  NextLevel();
  // Select, in candidate order, as the candidates would have been copied.
  const int MinCount = Miner.MinSupportCount();
  TItemSet Triple;
  int Items[3];
  for (int I = 0; I < N; ++I) {
    Items[0] = Pair(I)[0];
    Items[1] = Pair(I)[1];
    for (int J = I + 1; J < PairGroupEnd[I]; ++J) {
      const std::int64_t C = TripleStart[I] + (J - I - 1);
      if (Pruned(C) || TripleCounts[C] < MinCount) continue;
      Items[2] = Pair(J)[1];
      Triple.SetItems(Items, 3);
      Triple.SupportCount = TripleCounts[C];
      LIS.AddCopy(&Triple);
    }
  }
  TripleCounts = nullptr;
  PairOfCell = std::vector<int>();
  CountMemory.reset();
  return true;
}

void TAssnRulesMiningRun::IndexPairsByRank(int N, std::int64_t Triples) {
  // The level-2 cells of the large singles' ranks, each holding its large pair (or -1), when they
  // take no more room than the candidates' counts: a transaction's pairs are then looked up, not
  // walked.
  PairOfCell.clear();
  const auto Singles = static_cast<std::int64_t>(RowBase.size());
  const std::int64_t Cells = Singles * (Singles - 1) / 2;
  if (Cells > Triples) return;
  PairOfCell.assign(static_cast<std::size_t>(Cells), -1);
  for (int I = 0; I < N; ++I) {
    const int* P = LIS.Items(LevelStart + I)->Data();
    PairOfCell[static_cast<std::size_t>(RowBase[Rank[P[0]]] + Rank[P[1]])] = I;
  }
}

int TAssnRulesMiningRun::FindPairs(const int* Items, int M, int A, int* Row) const {
  int NV = 0;
  if (!PairOfCell.empty()) {
    const int* Cell = PairOfCell.data() + RowBase[Rank[Items[A]]];
    for (int Q = A + 1; Q < M; ++Q) {
      const int J = Cell[Rank[Items[Q]]];
      Row[NV] = J;
      NV += J >= 0;
    }
    return NV;
  }
  const int G0 = FirstPair[Items[A]];
  if (G0 < 0) return 0;
  const int G1 = PairGroupEnd[G0];
  const int* Second = PairSecond.data();
  const bool Search = G1 - G0 > 8 * (M - A);
  int J = G0;
  for (int Q = A + 1; Q < M && J < G1; ++Q) {
    const int Item = Items[Q];
    if (Search)
      J = static_cast<int>(std::lower_bound(Second + J, Second + G1, Item) - Second);
    else
      while (J < G1 && Second[J] < Item) ++J;
    if (J < G1 && Second[J] == Item) Row[NV++] = J;
  }
  return NV;
}

bool TAssnRulesMiningRun::CountTriplesOf(const int* Items, int M, int Weight) {
  // A triple (a, b, c) of the transaction is a candidate when (a, b) and (a, c) are large pairs
  // and it was not pruned; each is met once, at its own three positions.
  int* Row = RowPairs.data();
  const int NV = FindPairs(Items, M, 0, Row);
  bool Counted = false;
  const std::int64_t* First = TripleStart.data();
  for (int U = 0; U + 1 < NV; ++U) {
    const std::int64_t Base = First[Row[U]] - Row[U] - 1;
    // Without a branch on the pruned mark, which is hard to predict.
    for (int W = U + 1; W < NV; ++W) {
      int& Count = TripleCounts[Base + Row[W]];
      const int Live = Count >= 0;
      Count += Weight & -Live;
      Counted |= Live != 0;
    }
  }
  return Counted;
}

bool TAssnRulesMiningRun::CountTriples(const int* Items, int M, int Weight) {
  if (RowPairs.size() < static_cast<std::size_t>(M)) RowPairs.resize(M);
  bool NoneCounted = true;
  for (int A = 0; A + 2 < M; ++A)
    if (CountTriplesOf(Items + A, M - A, Weight)) NoneCounted = false;
  return NoneCounted;
}

int TAssnRulesMiningRun::TripleBlockPlaces = 3 << 16;

bool TAssnRulesMiningRun::CountTriplesByArticle() {
  // The candidates of one first article a are contiguous, and so is its row of pair cells: taken
  // article by article, the transactions' triples are counted in a part of the counts that stays
  // in the cache. The places in the compact copy where an article with candidates begins a
  // transaction's tail are sorted by article (a copy shared by identical transactions, once for
  // each); a tail ends at the next end bit.
  const std::size_t Length = Flat.size();
  if (Length >= 0xffffffffu) return false;
  const int TranCount = Miner.TranCount();
  std::vector<unsigned char> Begins(static_cast<std::size_t>(ArticleCount), 0);
  for (int A = 0; A < ArticleCount; ++A) {
    const int G = FirstPair[A];
    Begins[A] = G >= 0 && PairGroupEnd[G] - G >= 2;
  }
  std::vector<std::uint64_t> Ends(Length / 64 + 1, 0);
  std::vector<std::uint32_t> First(static_cast<std::size_t>(ArticleCount) + 1, 0);
  int Longest = 0;
  auto PlaceOf = [&](int B) { return static_cast<std::size_t>(ItemsOf(B) - Flat.data()); };
  auto ForTails = [&](auto&& Each) {
    for (int B = ScanStart; B < TranCount; ++B) {
      if (Done[B]) continue;
      const auto S = static_cast<std::uint32_t>(PlaceOf(B));
      const int* Items = Flat.data() + S;
      for (int A = 0; A + 2 < KeptOf(B); ++A)
        if (Begins[Items[A]]) Each(Items[A], S + static_cast<std::uint32_t>(A));
    }
  };
  for (int B = ScanStart; B < TranCount; ++B)
    if (!Done[B]) {
      const std::size_t End = PlaceOf(B) + static_cast<std::size_t>(KeptOf(B));
      Ends[End >> 6] |= std::uint64_t{1} << (End & 63);
      Longest = std::max(Longest, KeptOf(B));
    }
  ForTails([&](int Article, std::uint32_t) { ++First[Article + 1]; });
  for (int A = 0; A < ArticleCount; ++A) First[A + 1] += First[A];
  auto EndAfter = [&](std::uint32_t Place) {
    std::size_t W = Place >> 6;
    std::uint64_t Word = Ends[W] & (~std::uint64_t{0} << (Place & 63) << 1);
    while (Word == 0) Word = Ends[++W];
    return static_cast<std::uint32_t>(W * 64 + static_cast<std::size_t>(std::countr_zero(Word)));
  };
  if (RowPairs.size() < static_cast<std::size_t>(Longest)) RowPairs.resize(Longest);
  std::vector<std::uint64_t> Held(Ends.size(), 0);
  // The places are sorted for a block of articles at a time, so that they take little room
  // beside the counts (a pass over the copy per block).
  const auto BlockPlaces = static_cast<std::uint32_t>(TripleBlockPlaces);
  std::vector<std::uint32_t> At(std::min(BlockPlaces, First[ArticleCount]));
  std::vector<std::uint32_t> Next(static_cast<std::size_t>(ArticleCount));
  for (int A0 = 0, A1 = 0; A0 < ArticleCount && !Stop(); A0 = A1) {
    while (A1 < ArticleCount && (A1 == A0 || First[A1 + 1] - First[A0] <= BlockPlaces)) ++A1;
    if (First[A1] - First[A0] > At.size()) At.resize(First[A1] - First[A0]);
    for (int A = A0; A < A1; ++A) Next[A] = First[A] - First[A0];
    ForTails([&](int Article, std::uint32_t Place) {
      if (Article >= A0 && Article < A1) At[Next[Article]++] = Place;
    });
    constexpr std::uint32_t Ahead = 8;
    const std::uint32_t Count = First[A1] - First[A0];
    for (std::uint32_t K = 0; K < Count; ++K) {
      if (K + Ahead < Count) __builtin_prefetch(Flat.data() + At[K + Ahead]);
      const std::uint32_t Place = At[K];
      if (CountTriplesOf(Flat.data() + Place, static_cast<int>(EndAfter(Place) - Place), 1))
        Held[Place >> 6] |= std::uint64_t{1} << (Place & 63);
    }
  }
  // A transaction held a candidate when one of its tails counted one.
  TripleNone.assign(static_cast<std::size_t>(TranCount), 1);
  for (int B = ScanStart; B < TranCount; ++B) {
    if (Done[B]) continue;
    const std::size_t S = PlaceOf(B);
    for (std::size_t P = S; P < S + static_cast<std::size_t>(KeptOf(B)); ++P)
      if ((Held[P >> 6] >> (P & 63)) & 1u) {
        TripleNone[B] = 0;
        break;
      }
  }
  return true;
}
