#include "AssnRulesMiningRun.h"

#include <algorithm>

#include "DBAssociationRules.h"

using namespace AssociationRulesTexts;

namespace {

// Whether at most half of Total article lists are distinct, told apart by a 32-bit hash in an
// open-addressing table, where at most Added of them are added (the others repeat those). The
// count stops past half of them, so the table stays at most about half full.
class THalfDistinct {
public:
  THalfDistinct(std::size_t ATotal, std::size_t Added) : Total(ATotal) {
    std::size_t Size = 16;
    while (Size < std::min(Total, 2 * Added)) Size *= 2;
    Seen.assign(Size, 0);
  }
  // False once more than half are distinct; the lists after that are not looked at.
  bool Add(const int* Items, int M) {
    if (!AtMostHalf()) return false;
    const std::uint64_t H = TTransactionGroups::HashOf(Items, M);
    const auto Tag = static_cast<std::uint32_t>(H >> 32) | 1u;
    const std::size_t Mask = Seen.size() - 1;
    for (std::size_t S = H & Mask;; S = (S + 1) & Mask) {
      if (Seen[S] == Tag) return true;
      if (Seen[S] == 0) {
        Seen[S] = Tag;
        ++Distinct;
        return AtMostHalf();
      }
    }
  }
  bool AtMostHalf() const { return Distinct * 2 <= Total; }

private:
  std::size_t Total;
  std::size_t Distinct = 0;
  std::vector<std::uint32_t> Seen;
};

}  // namespace

void TAssnRulesMiningRun::Run() {
  Trans = Miner.TrainSet()->Transactions();
  ArticleCount = Miner.TrainSet()->ArticleIDs()->Count();
  Level = 0;
  ScanStart = 0;
  Positions.assign(1, 0);
  LevelStart = 0;
  Candidates = std::make_unique<TItemSets>();
  Tree = std::make_unique<THashTree>();
  FirstPass();
  try {
    MineLevels();
  } catch (...) {
    MarkDoneTransactions();
    throw;
  }
  MarkDoneTransactions();
  Candidates.reset();
  Tree.reset();
}

void TAssnRulesMiningRun::MarkDoneTransactions() {
  // The objects lie scattered in sorted order: those some places ahead are fetched meanwhile.
  constexpr std::size_t Ahead = 32;
  const int* SortIndex = Trans->SortIndex();
  for (std::size_t B = 0; B < Done.size(); ++B) {
    if (B + Ahead < Done.size()) __builtin_prefetch(Trans->Items(SortIndex[B + Ahead]));
    if (Done[B]) SortedTransaction(static_cast<int>(B))->Done = true;
  }
}

void TAssnRulesMiningRun::MineLevels() {
  while (!Stop()) {
    if (Level == 0 || Level == 1) {
      if (!(Level == 0 ? PairLevel() : TripleLevel())) break;
      continue;
    }
    if (ChooseVertical()) {
      if (!VerticalLevel()) break;
      continue;
    }
    Join();
    if (Stop() || Candidates->Count() == 0) break;
    Prune();
    if (Stop()) break;
    BuildTree();
    if (Stop()) break;
    CountSupport();
    TakeCounts();
    if (Stop()) break;
    NextLevel();
    Select();
  }
}

void TAssnRulesMiningRun::FirstPass() {
  std::vector<int> Counter(ArticleCount, 0);
  const int N = Trans->Count();
  for (int I = 0; I < N; ++I) {
    TTransaction* T = Trans->Items(I);
    T->Done = false;
    const int* Items = T->Data();
    for (int J = 0, M = T->Count(); J < M; ++J) {
      if (!(Items[J] >= 0 && Items[J] < ArticleCount))
        Assert(false, "TAssociationRules: an article index within the article list");
      ++Counter[Items[J]];
    }
  }
  LIS.Clear();
  const int MaxSupportCount = SupportCountOf(Miner.TranCount(), Miner.MaxSupport());
  for (int A = 0; A < ArticleCount; ++A) {
    const int C = Counter[A];
    if (C >= Miner.MinSupportCount() && C <= MaxSupportCount) {
      TItemSet* S = LIS.Add();
      TMemMgrActivation Active(LIS.MemoryManager());
      S->Include(A);
      S->SupportCount = C;
    }
  }
  if (LIS.Count() < 2) throw Exception(msgOneLargeItemSetsCountErr);
}

void TAssnRulesMiningRun::Join() {
  Candidates->Clear();
  const int Count = LIS.Count();
  const int N = Count - LevelStart;
  const int K = Level + 2;
  // The sets of one prefix are contiguous: GroupEnd[i] is the end of set i's prefix group.
  std::vector<int> GroupEnd(N);
  long long Total = 0;
  for (int I = Count - 1; I >= LevelStart; --I) {
    int End = Count;
    if (I + 1 < Count) {
      const bool Same = Level == 0 || LIS.Items(I)->SamePrefix(LIS.Items(I + 1), Level);
      End = Same ? GroupEnd[I + 1 - LevelStart] : I + 1;
    }
    GroupEnd[I - LevelStart] = End;
    Total += End - I - 1;
  }
  std::vector<int> Work(K);
  // With the room made beforehand the list never resizes its item storage during the join, so
  // its manager can stay active throughout instead of once per candidate.
  std::unique_ptr<TMemMgrActivation> Active;
  // (Only when the candidates can fit the manager's budget: a level too large for it must end
  // with the manager's error, not by first taking the room for all their references.)
  const std::size_t Budget = Candidates->MemoryManager()->ByteBudget();
  if (Total > 0 && Total < 0x7fffffff && static_cast<std::size_t>(Total) <= Budget / 40) {
    Candidates->SetCapacity(static_cast<int>(Total));
    Active = std::make_unique<TMemMgrActivation>(Candidates->MemoryManager());
  }
  TStepReports Reports = StepReports(sJoinSetsProgressName, N);
  for (int I = LevelStart; I < Count; ++I) {
    const TItemSet* A = LIS.Items(I);
    const int* AI = A->Data();
    const int Last = AI[K - 2];
    std::copy(AI, AI + K - 1, Work.begin());
    const int End = GroupEnd[I - LevelStart];
    for (int J = I + 1; J < End; ++J) {
      const TItemSet* B = LIS.Items(J);
      const int BLast = B->Data()[K - 2];
      if (BLast > Last) {
        TItemSet* C = Candidates->Add();
        TMemMgrActivation Active(Candidates->MemoryManager());
        Work[K - 1] = BLast;
        C->SetItems(Work.data(), K);
        C->SupportCount = A->SupportCount;
        C->Pruned = A->Pruned;
      }
    }
    if (Active) {
      // Event handlers run with no manager serving.
      Active.reset();
      Reports.Report(I - LevelStart);
      Active = std::make_unique<TMemMgrActivation>(Candidates->MemoryManager());
    } else {
      Reports.Report(I - LevelStart);
    }
    if (Stop()) break;
  }
}

void TAssnRulesMiningRun::IndexLevel(int K) {
  LevelIndex.Build(LIS.Count() - LevelStart, K, [&](int I) { return LIS.Items(LevelStart + I)->Data(); });
}

void TAssnRulesMiningRun::Prune() {
  const int N = Candidates->Count();
  const int K = Level + 2;
  IndexLevel(K - 1);
  TStepReports Reports = StepReports(sPruneItemsProgressName, N);
  for (int I = 0; I < N; ++I) {
    TItemSet* C = Candidates->Items(I);
    C->Pruned = false;
    // Without its last or second-last item a candidate is one of the two sets it was joined
    // from, both large: only the other positions need a lookup.
    const int* CI = C->Data();
    const std::uint64_t Hash = TLevelIndex::SetHash(CI, K - 1);
    for (int Q = 0; Q < K - 2; ++Q)
      if (!LevelIndex.HoldsWithout(CI, Hash, Q)) {
        C->Pruned = true;
        break;
      }
    Reports.Report(I);
    if (Stop()) break;
  }
}

void TAssnRulesMiningRun::BuildTree() {
  const int N = Candidates->Count();
  const int K = Level + 2;
  int Counted = 0;
  for (int I = 0; I < N; ++I) Counted += !Candidates->Items(I)->Pruned;
  // Measured on sparse and dense data: the prefix tree is faster than the hash tree when the
  // candidates are at least about a tenth of the distinct transactions to scan, and as fast a
  // little below that.
  PrefixTreeCounts = K >= 4 && static_cast<std::int64_t>(Counted) * 10 >= DistinctToScan;
  PrefixItems.clear();
  // Only articles of counted candidates can make a transaction contain one.
  Used.assign(ArticleCount, 0);
  TStepReports Reports = StepReports(sConstructTreeProgressName, N);
  for (int I = 0; I < N; ++I) {
    TItemSet* C = Candidates->Items(I);
    if (!C->Pruned) {
      C->SupportCount = 0;
      const int* CI = C->Data();
      if (PrefixTreeCounts)
        PrefixItems.insert(PrefixItems.end(), CI, CI + K);
      else
        Tree->Insert(C);
      for (int J = 0; J < K; ++J) Used[CI[J]] = 1;
    }
    Reports.Report(I);
    if (Stop()) return;
  }
  if (PrefixTreeCounts) {
    Prefix = std::make_unique<TCandidatePrefixTree>(FrequencyCodes());
    Prefix->Build(PrefixItems.data(), Counted, K);
  }
}

std::vector<int> TAssnRulesMiningRun::FrequencyCodes() const {
  const int Singles = Positions[1];  // the large singles are LIS[0 .. Singles - 1]
  std::vector<int> Order(Singles);
  for (int I = 0; I < Singles; ++I) Order[I] = I;
  std::stable_sort(Order.begin(), Order.end(),
                   [&](int A, int B) { return LIS.Items(A)->SupportCount < LIS.Items(B)->SupportCount; });
  std::vector<int> CodeOf(ArticleCount, -1);
  for (int R = 0; R < Singles; ++R) CodeOf[LIS.Items(Order[R])->Data()[0]] = R;
  return CodeOf;
}

void TAssnRulesMiningRun::SortTransactions() {
  const int TranCount = Miner.TranCount();
  if (TranCount > 0 && !Trans->Sorted()) Trans->SortedItems(0);  // the list's own error
  // The transactions are read in the order they lie in memory, each put at its sorted place.
  SortedPlace.assign(TranCount, 0);
  const int* SortIndex = Trans->SortIndex();
  for (int B = 0; B < TranCount; ++B) SortedPlace[SortIndex[B]] = B;
  Done.assign(TranCount, 0);
  LastOfSize.clear();
  ScanStart = TranCount;
  for (int I = 0; I < TranCount; ++I) {
    TTransaction* T = Trans->Items(I);
    const int B = SortedPlace[I];
    const auto Size = static_cast<std::size_t>(T->Count());
    if (Size >= LastOfSize.size()) LastOfSize.resize(Size + 1, -1);
    LastOfSize[Size] = std::max(LastOfSize[Size], B);
    if (Size >= 2) ScanStart = std::min(ScanStart, B);
    Done[B] = T->Done != 0;
  }
}

int TAssnRulesMiningRun::ScanStartAfter(int K) const {
  const int Last =
      static_cast<std::size_t>(K) < LastOfSize.size() ? LastOfSize[static_cast<std::size_t>(K)] : -1;
  return Last >= ScanStart ? Last + 1 : ScanStart;
}

TTransaction* TAssnRulesMiningRun::SortedTransaction(int B) const { return Trans->SortedItems(B); }

template <class F>
bool TAssnRulesMiningRun::ForEachToCopy(F&& Each) {
  // The transactions are read in the order they lie in memory.
  for (int I = 0; I < Miner.TranCount(); ++I) {
    const int B = SortedPlace[static_cast<std::size_t>(I)];
    if (B < ScanStart || Done[static_cast<std::size_t>(B)]) continue;
    const TTransaction* T = Trans->Items(I);
    if (!Each(B, T->Data(), T->Count())) return false;
  }
  return true;
}

int TAssnRulesMiningRun::CopyKept(const int* Items, int M, int* Out) const {
  int N = 0;
  for (int J = 0; J < M; ++J)
    if (Used[static_cast<std::size_t>(Items[J])]) Out[N++] = Items[J];
  return N;
}

void TAssnRulesMiningRun::CompactTransactions() {
  RepeatedAtPairs = CopyDistinct();
  if (!RepeatedAtPairs) CopyEach();
  SortedPlace = std::vector<int>();
}

void TAssnRulesMiningRun::CopyEach() {
  const int TranCount = Miner.TranCount();
  Kept.assign(static_cast<std::size_t>(TranCount), 0);
  ForEachToCopy([&](int B, const int* Items, int M) {
    for (int J = 0; J < M; ++J) Kept[B] += Used[Items[J]];
    return true;
  });
  Starts.assign(static_cast<std::size_t>(TranCount) + 1, 0);
  for (int B = 0; B < TranCount; ++B) Starts[B + 1] = Starts[B] + Kept[B];
  Flat.assign(static_cast<std::size_t>(Starts[TranCount]), 0);
  ForEachToCopy([&](int B, const int* Items, int M) {
    CopyKept(Items, M, Flat.data() + Starts[B]);
    return true;
  });
}

bool TAssnRulesMiningRun::CopyDistinct() {
  std::size_t Scanned = 0;
  for (int B = ScanStart; B < Miner.TranCount(); ++B) Scanned += !Done[static_cast<std::size_t>(B)];
  Slots.assign(static_cast<std::size_t>(Miner.TranCount()), -1);
  Kept.clear();
  Starts.assign(1, 0);
  Flat.clear();
  // Open addressing by hash; an entry is the hash's upper half over the slot + 1, 0 where empty.
  std::vector<std::uint64_t> Table;
  std::vector<std::uint64_t> Hashes;  // per slot
  auto EntryOf = [](std::uint64_t Hash, std::size_t Slot) { return (Hash & ~0xFFFFFFFFull) | (Slot + 1); };
  std::vector<int> Row;
  const bool Repeated = ForEachToCopy([&](int B, const int* Items, int M) {
    if (Row.size() < static_cast<std::size_t>(M)) Row.resize(static_cast<std::size_t>(M));
    const int N = CopyKept(Items, M, Row.data());
    const std::uint64_t Hash = TTransactionGroups::HashOf(Row.data(), N);
    if ((Hashes.size() + 1) * 2 > Table.size()) {
      Table.assign(std::max<std::size_t>(64, Table.size() * 2), 0);
      for (std::size_t S = 0; S < Hashes.size(); ++S) {
        std::size_t H = Hashes[S] & (Table.size() - 1);
        while (Table[H] != 0) H = (H + 1) & (Table.size() - 1);
        Table[H] = EntryOf(Hashes[S], S);
      }
    }
    const std::size_t Mask = Table.size() - 1;
    std::size_t H = Hash & Mask;
    for (; Table[H] != 0; H = (H + 1) & Mask) {
      if ((Table[H] ^ Hash) >> 32 != 0) continue;
      const std::size_t S = (Table[H] & 0xFFFFFFFFull) - 1;
      if (Kept[S] == N && std::equal(Row.data(), Row.data() + N, Flat.data() + Starts[S])) {
        Slots[static_cast<std::size_t>(B)] = static_cast<int>(S);
        return true;
      }
    }
    // Past half of them distinct, a copy of each costs less than the slots.
    if ((Hashes.size() + 1) * 2 > Scanned) return false;
    Table[H] = EntryOf(Hash, Hashes.size());
    Slots[static_cast<std::size_t>(B)] = static_cast<int>(Hashes.size());
    Hashes.push_back(Hash);
    Kept.push_back(N);
    Flat.insert(Flat.end(), Row.data(), Row.data() + N);
    Starts.push_back(static_cast<std::int64_t>(Flat.size()));
    return true;
  });
  if (!Repeated) {
    ReleaseCopy();
    return false;
  }
  Flat.shrink_to_fit();
  Kept.shrink_to_fit();
  Starts.shrink_to_fit();
  return true;
}

void TAssnRulesMiningRun::ReleaseCopy() {
  Flat = std::vector<int>();
  Kept = std::vector<int>();
  Starts = std::vector<std::int64_t>();
  Slots = std::vector<int>();
}

int TAssnRulesMiningRun::KeepUsedAt(std::size_t S) {
  int* Items = Flat.data() + Starts[S];
  int MF = 0;
  for (int J = 0, M = Kept[S]; J < M; ++J)
    if (Used[Items[J]]) Items[MF++] = Items[J];
  Kept[S] = MF;
  return MF;
}

void TAssnRulesMiningRun::KeepUsedEverywhere() {
  // A shared slot is shrunk once. (Its transactions hold the same articles, so they are done
  // alike: shrinking one of done transactions does no harm.)
  if (!Slots.empty())
    for (std::size_t S = 0; S < Kept.size(); ++S) KeepUsedAt(S);
  else
    for (int B = ScanStart; B < Miner.TranCount(); ++B)
      if (!Done[B]) KeepUsed(B);
}

void TAssnRulesMiningRun::GroupTransactions() {
  Groups.Clear();
  GroupOf.assign(Kept.size(), -1);
  for (int B = ScanStart; B < Miner.TranCount(); ++B)
    if (!Done[B]) {
      // The transactions of a slot are one group; its first one finds it.
      int& G = GroupOf[static_cast<std::size_t>(SlotOf(B))];
      if (G >= 0) {
        Groups.AddTo(G);
      } else {
        const int MF = KeepUsed(B);
        G = Groups.Add(ItemsOf(B), MF);
      }
    }
  GroupNone.assign(Groups.Count(), -1);
}

bool TAssnRulesMiningRun::CountDistinct(const int* Items, int M, int Weight) {
  if (Level == 0) return CountPairs(Items, M, Weight);
  if (Level == 1) return CountTriples(Items, M, Weight);
  return Prefix->Count(Items, M, Weight);
}

bool TAssnRulesMiningRun::CountGroup(int B) {
  // Identical transactions are counted at the first, with their number as the weight.
  const int G = GroupOf[static_cast<std::size_t>(SlotOf(B))];
  if (GroupNone[G] < 0) GroupNone[G] = CountDistinct(ItemsOf(B), KeptOf(B), Groups.Weight(G));
  return GroupNone[G] != 0;
}

bool TAssnRulesMiningRun::MostlyRepeated() {
  if (Level == 0) return RepeatedAtPairs;
  std::size_t Scanned = 0;
  for (int B = ScanStart; B < Miner.TranCount(); ++B) Scanned += !Done[B];
  if (Slots.empty()) {
    THalfDistinct Distinct(Scanned, Scanned);
    for (int B = ScanStart; B < Miner.TranCount(); ++B)
      if (!Done[B] && !Distinct.Add(ItemsOf(B), KeptOf(B))) return false;
    return true;
  }
  // The transactions of a slot are done alike: the slots of those to scan hold every list.
  std::vector<unsigned char> ToScan(Kept.size(), 0);
  for (int B = ScanStart; B < Miner.TranCount(); ++B)
    if (!Done[B]) ToScan[static_cast<std::size_t>(SlotOf(B))] = 1;
  THalfDistinct Distinct(Scanned, Kept.size());
  for (std::size_t S = 0; S < Kept.size(); ++S)
    if (ToScan[S] && !Distinct.Add(Flat.data() + Starts[S], Kept[S])) return false;
  return true;
}

void TAssnRulesMiningRun::TakeCounts() {
  if (!PrefixTreeCounts) {
    Tree->FlushCounts();
    Tree->Clear();
    return;
  }
  if (Prefix)
    for (int I = 0, L = 0; I < Candidates->Count(); ++I) {
      TItemSet* C = Candidates->Items(I);
      if (!C->Pruned) C->SupportCount = Prefix->CountOf(L++);
    }
  Prefix.reset();
}

void TAssnRulesMiningRun::CountSupport() {
  const int K = Level + 2;
  const int TranCount = Miner.TranCount();
  if (K == 2) {
    SortTransactions();
    CompactTransactions();
  }
  // The prefix tree counts each distinct transaction once; levels 2 and 3 do where at least half
  // of the transactions repeat others, as on data made of copies. Otherwise the groups' memory and
  // hashing cost more than they save.
  const bool ArrayLevel = K <= 3;
  if (K == 3) KeepUsedEverywhere();
  const bool Grouped = PrefixTreeCounts || (ArrayLevel && MostlyRepeated());
  if (Grouped) GroupTransactions();
  const bool ByArticle = K == 3 && !Grouped && CountTriplesByArticle();
  const int NewStart = ScanStartAfter(K);
  TStepReports Reports = StepReports(sCountSupportProgressName, TranCount - ScanStart);
  for (int B = ScanStart; B < TranCount; ++B) {
    if (!Done[B]) {
      // The articles of this level's candidates, shrunk in place (at levels 2 and 3 and when the
      // transactions were grouped, already).
      const bool NoneCounted = Grouped      ? CountGroup(B)
                               : ByArticle  ? TripleNone[B] != 0
                               : ArrayLevel ? CountDistinct(ItemsOf(B), KeptOf(B), 1)
                                            : Tree->CountItems(ItemsOf(B), KeepUsed(B), K);
      // Holding no candidate of this level, the transaction holds none of a later one.
      if (NoneCounted) Done[B] = 1;
    }
    Reports.Report(B - ScanStart);
    if (Stop()) return;
  }
  ScanStart = NewStart;
  DistinctToScan = PrefixTreeCounts ? Groups.Count() : std::count(Done.begin() + ScanStart, Done.end(), 0);
}

void TAssnRulesMiningRun::NextLevel() {
  ++Level;
  Positions.push_back(LIS.Count());
  LevelStart = LIS.Count();
}

void TAssnRulesMiningRun::Select() {
  const int N = Candidates->Count();
  const int MinCount = Miner.MinSupportCount();
  for (int I = 0; I < N; ++I) {
    TItemSet* C = Candidates->Items(I);
    if (!C->Pruned && C->SupportCount >= MinCount) LIS.AddCopy(C);
  }
}

// ---------------------------------------------------------------------------------------------
// Vertical levels

int TAssnRulesMiningRun::VerticalLimit = 1 << 21;

bool TAssnRulesMiningRun::ChooseVertical() {
  if (Vertical) return true;
  const int K = Level + 2;
  const int TranCount = Miner.TranCount();
  // Only articles of the newest level's sets can be in a candidate, and only transactions with
  // K of them can hold one.
  std::vector<unsigned char> Wanted(static_cast<std::size_t>(ArticleCount), 0);
  for (int I = LevelStart; I < LIS.Count(); ++I) {
    const TItemSet* S = LIS.Items(I);
    for (int J = 0; J < S->Count(); ++J) Wanted[S->Data()[J]] = 1;
  }
  auto Articles = [&](int B) {
    if (Starts.empty()) {
      const TTransaction* T = SortedTransaction(B);
      return std::pair<const int*, int>(T->Data(), T->Count());
    }
    return std::pair<const int*, int>(ItemsOf(B), KeptOf(B));
  };
  auto CanHold = [&](int B) {
    if (Done[B]) return false;
    const auto [Items, M] = Articles(B);
    int Held = 0;
    for (int J = 0; J < M && Held < K; ++J) Held += Wanted[Items[J]];
    return Held == K;
  };
  int Active = 0;
  std::vector<int> Occurrences(static_cast<std::size_t>(ArticleCount), 0);
  for (int B = ScanStart; B < TranCount; ++B)
    if (CanHold(B)) {
      ++Active;
      const auto [Items, M] = Articles(B);
      for (int J = 0; J < M; ++J) Occurrences[Items[J]] += Wanted[Items[J]];
    }
  // Measured up to 1.4 million transactions (16 copies of a sparse set), the vertical form is
  // faster than the trees on every level; beyond a row of 2 million transactions its prefix rows
  // leave the cache, and the trees, which count identical transactions once, take the level.
  if (Active > VerticalLimit) return false;
  // The rows will hold all that later levels read: the horizontal copy and its groups go. The
  // groups go first; the rows stage the copy's articles (an article not wanted has no row), and
  // the copy goes before they are made from those, so that both never take memory at once (read
  // in sorted order, the transactions themselves would miss the cache at each).
  Used = std::vector<unsigned char>();
  GroupOf = std::vector<int>();
  GroupNone = std::vector<signed char>();
  Groups = TTransactionGroups();
  const bool FromCopy = !Slots.empty();
  Bits.Reset(Active, Occurrences);
  // A shared copy's slots become the row numbers, each once its transaction's row is filled.
  if (!FromCopy) TidOf.assign(static_cast<std::size_t>(TranCount), -1);
  std::vector<int>& RowOf = FromCopy ? Slots : TidOf;
  for (int B = 0, T = 0; B < TranCount; ++B) {
    const bool Row = B >= ScanStart && CanHold(B);
    if (Row) {
      const auto [Items, M] = Articles(B);
      Bits.Add(T, Items, M);
    }
    RowOf[static_cast<std::size_t>(B)] = Row ? T++ : -1;
  }
  if (FromCopy) TidOf = std::move(Slots);
  ReleaseCopy();
  Bits.Finish();
  Vertical = true;
  return true;
}

bool TAssnRulesMiningRun::VerticalLevel() {
  const int Start = LevelStart;
  const int N = LIS.Count() - Start;
  const int K = Level + 2;
  auto Set = [&](int I) { return LIS.Items(Start + I)->Data(); };
  // The sets of one prefix are contiguous, and set i joins each later set of its group.
  IndexLevel(K - 1);
  std::int64_t Total = 0;
  for (int I = 0; I < N; ++I) Total += LevelIndex.End(I) - I - 1;
  Bits.ClearHeld();
  Frequent.clear();
  const int MinCount = Miner.MinSupportCount();
  // Without its last or second-last item a candidate A + b is one of the two sets it was joined
  // from; without item q of A it is a set of the group of A without q, whose last items are
  // walked along the ascending b.
  std::vector<std::pair<int, int>> Without(static_cast<std::size_t>(K - 2));
  // The last articles of one set's counted candidates, and their counts; those of its group's
  // sets from it on.
  std::vector<int> Lasts, Counts, Members;
  bool Expected = false;  // whether the sets of set I's group were announced
  // The join step's reports are made as its sets are joined and counted, so that a host that
  // answers a Cancel at the reports is not kept waiting while a large level is counted; a stop
  // from elsewhere is seen at the next set.
  auto JoinAndCount = [&](int I) {
    if (Stop()) return;
    const int End = LevelIndex.End(I);
    if (I == 0 || LevelIndex.End(I - 1) == I) Expected = false;
    if (I + 1 == End) return;
    const int* A = Set(I);
    const std::uint64_t AHash = TLevelIndex::SetHash(A, K - 1);
    bool Possible = true;
    for (int Q = 0; Q < K - 2 && Possible; ++Q) {
      Without[Q] = LevelIndex.GroupWithout(A, AHash, Q);
      Possible = Without[Q].first < Without[Q].second;
    }
    if (!Possible) return;
    Lasts.clear();
    for (int J = I + 1; J < End; ++J) {
      const int Last = LevelIndex.Last(J);
      bool Pruned = false;
      for (int Q = 0; Q < K - 2 && !Pruned; ++Q) {
        auto& [From, To] = Without[Q];
        while (From < To && LevelIndex.Last(From) < Last) ++From;
        Pruned = From == To || LevelIndex.Last(From) != Last;
      }
      if (!Pruned) Lasts.push_back(Last);
    }
    if (Lasts.empty()) return;
    if (!Expected) {
      // The sets of this group from here on are selected next, and their candidates end in their
      // last articles.
      Members.clear();
      for (int J = I; J < End; ++J) Members.push_back(LevelIndex.Last(J));
      Bits.Expect(A, K - 1, Members.data(), static_cast<int>(Members.size()));
      Expected = true;
    }
    Bits.Select(A, K - 1);
    Counts.resize(Lasts.size());
    Bits.CountEach(Lasts.data(), static_cast<int>(Lasts.size()), Counts.data());
    for (std::size_t L = 0; L < Lasts.size(); ++L)
      if (Counts[L] >= MinCount) Frequent.push_back({I, Lasts[L], Counts[L]});
  };
  if (!StepThrough(N, sJoinSetsProgressName, [&](std::int64_t I) { JoinAndCount(static_cast<int>(I)); }))
    return false;
  std::vector<int> C(static_cast<std::size_t>(K));
  if (Total == 0) return false;
  if (!StepThrough(Total, sPruneItemsProgressName)) return false;
  if (!StepThrough(Total, sConstructTreeProgressName)) return false;
  if (!MarkVerticalDone()) return false;
  NextLevel();
  for (const TFrequentCandidate& F : Frequent) {
    std::copy(Set(F.Set), Set(F.Set) + K - 1, C.begin());
    C[K - 1] = F.Last;
    AddLarge(C.data(), K, F.Count);
  }
  return true;
}

bool TAssnRulesMiningRun::MarkVerticalDone() {
  const int K = Level + 2;
  const int TranCount = Miner.TranCount();
  const int NewStart = ScanStartAfter(K);
  TStepReports Reports = StepReports(sCountSupportProgressName, TranCount - ScanStart);
  for (int B = ScanStart; B < TranCount; ++B) {
    // Holding no candidate of this level, the transaction holds none of a later one.
    if (!Done[B] && (TidOf[B] < 0 || !Bits.Held(TidOf[B]))) Done[B] = 1;
    Reports.Report(B - ScanStart);
    if (Stop()) return false;
  }
  ScanStart = NewStart;
  return true;
}

void TAssnRulesMiningRun::AddLarge(const int* Items, int K, int SupportCount) {
  TItemSet* S = LIS.Add();
  TMemMgrActivation Active(LIS.MemoryManager());
  S->SetItems(Items, K);
  S->SupportCount = SupportCount;
}
