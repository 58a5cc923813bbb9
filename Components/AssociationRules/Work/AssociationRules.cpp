#include "AssociationRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "AssnRulesHashTree.h"
#include "AssociationRulesStorage.h"
#include "DBAssociationRules.h"

// ---------------------------------------------------------------------------------------------
// Named texts

namespace AssociationRulesTexts {
std::string sIfStrDefault = "Если";
std::string sAndStrDefault = "И";
std::string sThenStrDefault = "То";
std::string sCommasDefault;
std::string sTemplateDefault =
    "[IF] [ANTECEDENT] [THEN] [CONSEQUENT] (Поддержка = [SUPPORT]%; Достоверность = [CONFIDENCE]%)";
std::string msgIndexError =
    "Индекс [%d] выходит за диапазон допустимыхзначений [%d; %d] объекта(массива) [%s]";
std::string msgOutOfRangeErrF = "Значение [%f] свойства [%s] выходит за допустимые пределы [%f; %f]";
std::string msgTrainSetIsNil = "Не проинициализировано свойство TrainSet";
std::string msgFieldCountLess2 = "Количество полей должно быть >= 2";
std::string msgNotRulesMined = "Сначала нужно вычислить правила";
std::string msgMinSupportCountLessNull =
    "Невозможно вычислить правила.\rВозможные причины: \r  1) маленький объем обучающей выборки,\r  2) "
    "маленькое значение минимальной поддержки.";
std::string msgOneLargeItemSetsCountErr =
    "Невозможно вычислить правила.\rВозможная причина - слишком большое значение минимальной поддержки";
std::string msgVerifyTrainSetErr = "Предварительно нужно заполнить транзакции";
std::string sMinSupportName = "Минимальная Поддержка";
std::string sMinConfidenceName = "Минимальная Достоверность";
std::string sMaxSupportName = "Максимальная Поддержка";
std::string sMaxConfidenceName = "Максимальная Достоверность";
std::string sJoinSetsProgressName = "Объединение множеств";
std::string sPruneItemsProgressName = "Отсечение избыточных множеств";
std::string sConstructTreeProgressName = "Построение хэш-дерева";
std::string sCountSupportProgressName = "Подсчет поддержки";
std::string sSaveToFile = "Сохранение в файл";
std::string sLoadFromFile = "Загрузка из файла";
}  // namespace AssociationRulesTexts

using namespace AssociationRulesTexts;

void LocalizeAssociationRules(TLanguageSource* Source, const std::string& Section,
                              const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssociationRules",
                    {
                        {"sIfStrDefault", &sIfStrDefault, false},
                        {"sAndStrDefault", &sAndStrDefault, false},
                        {"sThenStrDefault", &sThenStrDefault, false},
                        {"sCommasDefault", &sCommasDefault, false},
                        {"sTemplateDefault", &sTemplateDefault, false},
                        {"msgIndexError", &AssociationRulesTexts::msgIndexError, false},
                        {"msgOutOfRangeErrF", &AssociationRulesTexts::msgOutOfRangeErrF, false},
                        {"msgTrainSetIsNil", &msgTrainSetIsNil, false},
                        {"msgFieldCountLess2", &AssociationRulesTexts::msgFieldCountLess2, false},
                        {"msgNotRulesMined", &msgNotRulesMined, false},
                        {"msgMinSupportCountLessNull", &msgMinSupportCountLessNull, false},
                        {"msgOneLargeItemSetsCountErr", &msgOneLargeItemSetsCountErr, false},
                        {"msgVerifyTrainSetErr", &msgVerifyTrainSetErr, false},
                        {"sMinSupportName", &sMinSupportName, false},
                        {"sMinConfidenceName", &sMinConfidenceName, false},
                        {"sMaxSupportName", &sMaxSupportName, false},
                        {"sMaxConfidenceName", &sMaxConfidenceName, false},
                        {"sJoinSetsProgressName", &sJoinSetsProgressName, false},
                        {"sPruneItemsProgressName", &sPruneItemsProgressName, false},
                        {"sConstructTreeProgressName", &sConstructTreeProgressName, false},
                        {"sCountSupportProgressName", &sCountSupportProgressName, false},
                        {"sSaveToFile", &AssociationRulesTexts::sSaveToFile, false},
                        {"sLoadFromFile", &AssociationRulesTexts::sLoadFromFile, false},
                    });
}

void InitializeAssociationRules() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  InitializeQD_BigSet();
  InitializeDBAssociationRules();
  RegisterTextTable(&LocalizeAssociationRules);
}

namespace {
const bool GUnitInitialized = (InitializeAssociationRules(), true);

[[noreturn]] void IndexError(int Index, int High, const char* Name) {
  throw Exception(
      Format(AssociationRulesTexts::msgIndexError,
             {static_cast<long long>(Index), 0LL, static_cast<long long>(High), std::string(Name)}));
}

// Percent of Done elements out of Total, rounding toward zero (64-bit, so large levels cannot overflow).
inline int PercentOf(long long Done, long long Total) { return static_cast<int>(Done * 100 / Total); }

// Lexicographic comparison of two item arrays of the same length.
inline int CompareItems(const int* A, const int* B, int K) {
  for (int I = 0; I < K; ++I)
    if (A[I] != B[I]) return A[I] < B[I] ? -1 : 1;
  return 0;
}

// A percent of two counts, formed in extended precision and stored as a double.
inline double PercentRatio(int Part, int Whole) {
  return static_cast<double>(static_cast<long double>(Part) / static_cast<long double>(Whole) * 100.0L);
}

// Count x Percent / 100 in extended precision, to the nearest integer, halves to even.
int SupportCountOf(int Count, double Percent) {
  const long double V = static_cast<long double>(Count) * static_cast<long double>(Percent) / 100.0L;
  return static_cast<int>(std::nearbyintl(V));
}

}  // namespace

TAssnRulesHost& AssnRulesHost() {
  static TAssnRulesHost Host;
  return Host;
}

// ---------------------------------------------------------------------------------------------
// TItemSet, TItemSets

void TItemSet::Assign(const TPersistent* Source) {
  TIndexSet::Assign(Source);
  if (const auto* S = dynamic_cast<const TItemSet*>(Source)) {
    SupportCount = S->SupportCount;
    Pruned = S->Pruned;
  }
}

void TItemSet::SetItems(const int* Items, int K) {
  SetCapacity(K);
  SetCount(K);
  if (K > 0) std::memcpy(FItems, Items, sizeof(int) * static_cast<std::size_t>(K));
}

TPersistent* TItemSets::CreateItem() { return new TItemSet(); }

void TItemSets::Pack() {
  TPersistentList::Pack();
  TMemMgrActivation Active(MemoryManager());
  for (int I = 0; I < Count(); ++I) Items(I)->Pack();
}

// ---------------------------------------------------------------------------------------------
// TRule, TRules

std::string TRule::AntecedentText() const {
  Assert(Owner != nullptr, "TRule.AntecedentText: the rule has an owner");
  return Owner->ItemSetText(Antecedent);
}

std::string TRule::ConsequentText() const {
  Assert(Owner != nullptr, "TRule.ConsequentText: the rule has an owner");
  return Owner->ItemSetText(Consequent);
}

void TRule::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRule*>(Dest);
  Assert(D != nullptr, "TRule.Assign: the source is a rule");
  D->Owner = Owner;
  D->ItemSet = ItemSet;
  D->Antecedent = Antecedent;
  D->Consequent = Consequent;
  D->Confidence = Confidence;
  D->Support = Support;
}

TRules::~TRules() { Clear(); }

TRule* TRules::Add() {
  SetCount(FCount + 1);
  auto* R = new TRule();
  FItems[FCount - 1] = R;
  return R;
}

void TRules::Clear() {
  for (int I = 0; I < FCount; ++I) delete FItems[I];
  FItems.clear();
  FItems.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
}

TRule* TRules::Rules(int Index) const {
  if (Index < 0 || Index >= FCount) IndexError(Index, FCount - 1, "Rules");
  return FItems[Index];
}

void TRules::SetCount(int NewCount) {
  if (!(NewCount >= 0)) Assert(false, "TRules.SetCount: a count of at least 0");
  if (NewCount < FCount) {
    for (int I = NewCount; I < FCount; ++I) delete FItems[I];
  } else if (NewCount > FCount && NewCount >= FCapacity) {
    // A full list grows to the new count + 10; the storage beneath grows geometrically so that
    // filling millions of rules stays linear.
    FCapacity = NewCount + 10;
    if (static_cast<std::size_t>(FCapacity) > FItems.capacity())
      FItems.reserve(std::max<std::size_t>(static_cast<std::size_t>(FCapacity), FItems.capacity() * 3 / 2));
  }
  FItems.resize(static_cast<std::size_t>(NewCount), nullptr);
  FCount = NewCount;
}

void TRules::SetCapacity(int NewCapacity) {
  Assert(NewCapacity >= 0, "TRules.SetCapacity: a capacity of at least 0");
  if (NewCapacity < FCount) SetCount(NewCapacity);
  FCapacity = NewCapacity;
  if (static_cast<std::size_t>(NewCapacity) > FItems.capacity())
    FItems.reserve(static_cast<std::size_t>(NewCapacity));
}

void TRules::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRules*>(Dest);
  Assert(D != nullptr, "TRules.Assign: the target is a rule list");
  if (D == this) return;
  D->Clear();
  D->SetCapacity(FCapacity);
  for (int I = 0; I < FCount; ++I) D->Add()->Assign(FItems[I]);
}

// ---------------------------------------------------------------------------------------------
// TRuleNode, TRuleTree

TRuleNode::~TRuleNode() { Clear(); }

TRule* TRuleNode::Rules(int Index) const {
  if (Index < 0 || Index >= RuleCount()) IndexError(Index, RuleCount() - 1, "Rules");
  return FRules[static_cast<std::size_t>(Index)];
}

TRuleNode* TRuleNode::SubNodes(int Index) const {
  if (Index < 0 || Index >= SubNodeCount()) IndexError(Index, SubNodeCount() - 1, "SubNodes");
  return FSubNodes[static_cast<std::size_t>(Index)];
}

TRule* TRuleNode::AddRule(TRule* Rule) {
  FRules.push_back(Rule);
  return Rule;
}

void TRuleNode::DeleteRule(int Index) {
  if (Index < 0 || Index >= RuleCount()) IndexError(Index, RuleCount() - 1, "Rules");
  FRules.erase(FRules.begin() + Index);
}

TRuleNode* TRuleNode::AddSubNode() {
  auto* N = new TRuleNode(Owner);
  FSubNodes.push_back(N);
  return N;
}

void TRuleNode::Clear() {
  FRules.clear();
  for (TRuleNode* N : FSubNodes) delete N;
  FSubNodes.clear();
}

double TRuleNode::Support() const {
  Assert(ItemSet != nullptr && Owner != nullptr, "TRuleNode.Support: a node below the root");
  return PercentRatio(ItemSet->SupportCount, Owner->TranCount());
}

void TRuleNode::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRuleNode*>(Dest);
  if (D == nullptr) {
    TPersistent::AssignTo(Dest);
    return;
  }
  if (D == this) return;
  D->Clear();
  D->Owner = Owner;
  D->Level = Level;
  D->Item = Item;
  D->ItemSet = ItemSet;
  D->FRules = FRules;
  for (const TRuleNode* N : FSubNodes) {
    auto* C = new TRuleNode(Owner);
    D->FSubNodes.push_back(C);
    N->AssignTo(C);
  }
}

// The large item sets of each level as one array of items with a hash table over it, for the
// many lookups of rule generation and of the rule tree (a probe or two instead of a binary
// search through the item set objects). Of equal sets it finds the first, as the search does.
// Usable while Positions describe the sets; otherwise Find falls back to FindItemSet.
class TAssnRulesLevelIndex {
public:
  explicit TAssnRulesLevelIndex(const TAssociationRules& AMiner) : Miner(AMiner) {
    const TItemSets* L = AMiner.FLargeItemSets;
    Valid = AMiner.PositionsMatchSets();
    if (!Valid) return;
    const int N = L->Count();
    Levels.resize(AMiner.FPositions.size());
    for (std::size_t K = 0; K < Levels.size(); ++K) {
      TLevel& V = Levels[K];
      V.First = AMiner.FPositions[K];
      const int End = K + 1 < Levels.size() ? AMiner.FPositions[K + 1] : N;
      V.Count = End - V.First;
      V.Keys.reserve(static_cast<std::size_t>(V.Count) * (K + 1));
      for (int I = V.First; I < End; ++I) {
        const int* D = L->Items(I)->Data();
        V.Keys.insert(V.Keys.end(), D, D + K + 1);
      }
      std::size_t Size = 4;
      while (Size < static_cast<std::size_t>(V.Count) * 2) Size *= 2;
      V.Slots.assign(Size, -1);
      for (int I = 0; I < V.Count; ++I) {
        const int* Key = V.Keys.data() + static_cast<std::ptrdiff_t>(I) * static_cast<std::ptrdiff_t>(K + 1);
        std::size_t H = Hash(Key, static_cast<int>(K) + 1) & (Size - 1);
        while (V.Slots[H] >= 0) H = (H + 1) & (Size - 1);
        V.Slots[H] = I;
      }
    }
  }
  TItemSet* Find(const int* Items, int K) const {
    if (!Valid) return Miner.FindItemSet(Items, K);
    if (K <= 0 || K > static_cast<int>(Levels.size())) return nullptr;
    const TLevel& V = Levels[static_cast<std::size_t>(K - 1)];
    if (V.Count == 0) return nullptr;
    const std::size_t Mask = V.Slots.size() - 1;
    for (std::size_t H = Hash(Items, K) & Mask;; H = (H + 1) & Mask) {
      const int I = V.Slots[H];
      if (I < 0) return nullptr;
      if (CompareItems(V.Keys.data() + static_cast<std::ptrdiff_t>(I) * K, Items, K) == 0)
        return Miner.FLargeItemSets->Items(V.First + I);
    }
  }

private:
  struct TLevel {
    int First = 0, Count = 0;
    std::vector<int> Keys;   // the sets' items, Count x (level + 1)
    std::vector<int> Slots;  // open addressing by Hash: index into the level, -1 when empty
  };
  static std::size_t Hash(const int* Items, int K) {
    std::uint64_t H = 0x9E3779B97F4A7C15ull;
    for (int J = 0; J < K; ++J) H = (H ^ static_cast<std::uint32_t>(Items[J])) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(H ^ (H >> 31));
  }
  const TAssociationRules& Miner;
  bool Valid = false;
  std::vector<TLevel> Levels;
};

void TRuleNode::Expand(const TAssnRulesLevelIndex* Index, std::vector<int>& ChildOf) {
  const int P = Level + 1;
  // The articles that follow the prefix, ascending without duplicates, and their rule counts.
  std::vector<int> Next, Counts;
  for (const TRule* R : FRules) {
    if (R->Antecedent->Count() <= P) continue;
    const int X = R->Antecedent->Data()[P];
    if (static_cast<std::size_t>(X) >= ChildOf.size()) ChildOf.resize(static_cast<std::size_t>(X) + 1, -1);
    int& C = ChildOf[static_cast<std::size_t>(X)];
    if (C < 0) {
      C = static_cast<int>(Next.size());
      Next.push_back(X);
      Counts.push_back(0);
    }
    ++Counts[static_cast<std::size_t>(C)];
  }
  if (Next.empty()) return;
  std::vector<int> Order(Next.size());
  for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<int>(I);
  std::sort(Order.begin(), Order.end(), [&](int A, int B) {
    return Next[static_cast<std::size_t>(A)] < Next[static_cast<std::size_t>(B)];
  });
  for (int O : Order) {
    TRuleNode* N = AddSubNode();
    N->Item = Next[static_cast<std::size_t>(O)];
    N->Level = P;
    N->FRules.reserve(static_cast<std::size_t>(Counts[static_cast<std::size_t>(O)]));
    ChildOf[static_cast<std::size_t>(N->Item)] = SubNodeCount() - 1;
  }
  std::vector<TRule*> Stay;
  for (TRule* R : FRules) {
    if (R->Antecedent->Count() > P)
      FSubNodes[static_cast<std::size_t>(ChildOf[static_cast<std::size_t>(R->Antecedent->Data()[P])])]
          ->FRules.push_back(R);
    else
      Stay.push_back(R);
  }
  FRules.swap(Stay);
  for (int X : Next) ChildOf[static_cast<std::size_t>(X)] = -1;
  for (TRuleNode* N : FSubNodes) {
    const TItemSet* A = N->FRules.front()->Antecedent;
    N->ItemSet = Index != nullptr ? Index->Find(A->Data(), P + 1) : nullptr;
  }
  for (TRuleNode* N : FSubNodes) N->Expand(Index, ChildOf);
}

TRuleTree::TRuleTree(TAssociationRules* AOwner) : FOwner(AOwner), FRoot(new TRuleNode(AOwner)) {}

TRuleTree::~TRuleTree() { delete FRoot; }

void TRuleTree::Build(const TRules* Rules) {
  FRoot->Clear();
  FRoot->FRules.reserve(static_cast<std::size_t>(Rules->Count()));
  for (int I = 0; I < Rules->Count(); ++I) FRoot->AddRule(Rules->Rules(I));
  std::unique_ptr<TAssnRulesLevelIndex> Index;
  if (FOwner != nullptr) Index = std::make_unique<TAssnRulesLevelIndex>(*FOwner);
  std::vector<int> ChildOf;
  FRoot->Expand(Index.get(), ChildOf);
}

int TRuleTree::NodeCount() const {
  int N = 0;
  std::vector<const TRuleNode*> Stack{FRoot};
  while (!Stack.empty()) {
    const TRuleNode* Node = Stack.back();
    Stack.pop_back();
    N += Node->SubNodeCount();
    for (const TRuleNode* C : Node->FSubNodes) Stack.push_back(C);
  }
  return N;
}

void TRuleTree::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRuleTree*>(Dest);
  if (D == nullptr) {
    TPersistent::AssignTo(Dest);
    return;
  }
  D->FRoot->Assign(FRoot);
}

// ---------------------------------------------------------------------------------------------
// Links

TAssnRulesDataLink::~TAssnRulesDataLink() {
  if (FAssnRules != nullptr) FAssnRules->RemoveDataLink(this);
}

void TAssnRulesDataLink::SetAssnRules(TAssociationRules* AValue) {
  if (AValue == FAssnRules) return;
  if (FAssnRules != nullptr) FAssnRules->RemoveDataLink(this);
  FAssnRules = AValue;
  if (FAssnRules != nullptr) FAssnRules->AddDataLink(this);
}

TAssnRulesDataLinks::~TAssnRulesDataLinks() {
  for (TAssnRulesDataLink* L : FItems)
    if (L != nullptr) L->FAssnRules = nullptr;
}

TAssnRulesDataLink* TAssnRulesDataLinks::Items(int Index) const {
  Assert(Index >= 0 && Index < Count(), "TAssnRulesDataLinks.Items: index within the list");
  return FItems[static_cast<std::size_t>(Index)];
}

int TAssnRulesDataLinks::IndexOf(const TAssnRulesDataLink* Link) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Link);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TAssnRulesDataLinks::Remove(TAssnRulesDataLink* Link) {
  const int I = IndexOf(Link);
  if (I >= 0) FItems.erase(FItems.begin() + I);
}

void TAssnRulesDataLinks::RefreshPresentation() {
  // A view may detach while it refreshes: walk a copy, skipping links that left meanwhile.
  const std::vector<TAssnRulesDataLink*> Snapshot = FItems;
  for (TAssnRulesDataLink* L : Snapshot)
    if (L != nullptr && IndexOf(L) >= 0) L->RefreshPresentation();
}

// ---------------------------------------------------------------------------------------------
// The mining run

// The state of one MineRules run: the levels, the candidate list and the hash tree.
class TAssnRulesMiningRun {
public:
  explicit TAssnRulesMiningRun(TAssociationRules& AMiner) : Miner(AMiner), LIS(*AMiner.FLargeItemSets) {}

  void Run();

private:
  void Report(int Percent, const std::string& Text);
  bool Stop() const { return Miner.StopRequested(); }
  void FirstPass();
  void Join();
  void Prune();
  void BuildTree();
  void CountSupport();
  void Select();
  // Makes the sets added from now on the next level.
  void NextLevel();
  // The newest level holds a set equal to C's items without the one at position Q.
  bool LevelHoldsWithout(const int* C, int K, int Q) const;
  // Level 2, where the candidates are every pair of the large single articles: the join, prune
  // and tree build step through the pairs in their lexicographic order (the order of their
  // cells in a triangular array of counts) with the same reports and stop polls, and no
  // candidate object is made; the select takes the large pairs from the array. False when the
  // level loop is to be left.
  bool PairLevel();
  // Level 3 the same way: the candidates of large pairs (a, b) and (a, c), b < c, are numbered in
  // join order from the pairs' positions, so their counts and pruned flags are two arrays and a
  // transaction's triples are found through a table of the large pairs.
  bool TripleLevel();
  // Index in its level of the large pair (A, B), or -1 (level 3 only).
  int PairIndex(int A, int B) const;
  // Reports Total elements of one step, Percent = element x 100 div Total, polling the stop after
  // each; Each(element) runs before the element's report. False when stopped.
  template <class F>
  bool StepThrough(std::int64_t Total, const std::string& Text, F&& Each);
  bool StepThrough(std::int64_t Total, const std::string& Text) {
    return StepThrough(Total, Text, [](std::int64_t) {});
  }
  // StepThrough over the candidates of level 3, Each(candidate, I, J) with the pairs I and J (by
  // their index in the level) that it joins.
  template <class F>
  bool StepThroughTriples(const std::string& Text, F&& Each);

  TAssociationRules& Miner;
  TItemSets& LIS;
  TTransactions* Trans = nullptr;
  int ArticleCount = 0;  // of the train set
  int Level = 0;
  int LevelStart = 0;
  int ScanStart = 0;
  std::unique_ptr<TItemSets> Candidates;
  std::unique_ptr<THashTree> Tree;
  std::vector<unsigned char> Used;  // per article: part of a counted candidate of this level
  // The transactions in sorted order: their sizes, Done flags and objects, and the articles of
  // each that can still be part of a candidate (Flat[Starts[b] .. Starts[b] + Kept[b] - 1]).
  std::vector<int> Sizes, Kept, Flat;
  std::vector<std::int64_t> Starts;
  std::vector<unsigned char> Done;
  std::vector<TTransaction*> Sorted;
  // Levels 2 and 3: the manager of the candidates' counts (their own, so that the run's budget
  // applies and the room is fresh and zero-filled).
  std::unique_ptr<TBigBlockMemMgr> CountMemory;
  // Level 2: the rank of each article among the large singles (-1: none), per rank the offset
  // of its row in the array of pair counts, and the counts. A count is kept in 16 bits; each
  // time one wraps, its cell gains 65 536 in the spill table.
  std::vector<int> Rank;
  std::vector<std::int64_t> RowBase;
  std::uint16_t* PairCounts = nullptr;
  std::unordered_map<std::int64_t, int> PairSpill;
  std::vector<int> Ranks;  // of the articles of the transaction being counted
  // Level 3: per large pair (by its index in the level) the first candidate it begins and the end
  // of its group of pairs with the same first item; the candidates' counts and pruned flags; an
  // open-addressing table of the pairs (key, index in the level); the large pairs that one
  // article of the transaction being counted makes with its later articles.
  std::vector<std::int64_t> TripleStart;
  std::vector<int> PairGroupEnd;
  int* TripleCounts = nullptr;
  unsigned char* TriplePruned = nullptr;
  std::vector<std::uint64_t> PairKeys;
  std::vector<int> PairSlots;
  std::vector<int> RowPairs;
  std::vector<int> FirstPair;   // per article: the first large pair it begins, or -1
  std::vector<int> PairSecond;  // per large pair: its second item
};

void TAssnRulesMiningRun::Report(int Percent, const std::string& Text) {
  if (!(Percent >= 0 && Percent <= 100)) Assert(false, "TAssociationRules: a progress percent within 0..100");
  if (Miner.OnProgressMineRules) Miner.OnProgressMineRules(&Miner);
  if (Miner.OnProgress && Percent != Miner.FLastPercent) {
    Miner.FLastPercent = Percent;
    Miner.OnProgress(&Miner, Percent, Text);
  }
}

void TAssnRulesMiningRun::Run() {
  Trans = Miner.FTrainSet->Transactions();
  ArticleCount = Miner.FTrainSet->ArticleIDs()->Count();
  Level = 0;
  ScanStart = 0;
  Miner.FPositions.assign(1, 0);
  LevelStart = 0;
  Candidates = std::make_unique<TItemSets>();
  Tree = std::make_unique<THashTree>();
  FirstPass();
  while (!Stop()) {
    if (Level == 0 || Level == 1) {
      if (!(Level == 0 ? PairLevel() : TripleLevel())) break;
      continue;
    }
    Join();
    if (Stop() || Candidates->Count() == 0) break;
    Prune();
    if (Stop()) break;
    BuildTree();
    if (Stop()) break;
    CountSupport();
    Tree->FlushCounts();
    Tree->Clear();
    if (Stop()) break;
    NextLevel();
    Select();
  }
  Candidates.reset();
  Tree.reset();
}

void TAssnRulesMiningRun::FirstPass() {
  std::vector<int> Counter(static_cast<std::size_t>(ArticleCount), 0);
  const int N = Trans->Count();
  for (int I = 0; I < N; ++I) {
    TTransaction* T = Trans->Items(I);
    T->Done = false;
    const int* Items = T->Data();
    for (int J = 0, M = T->Count(); J < M; ++J) {
      if (!(Items[J] >= 0 && Items[J] < ArticleCount))
        Assert(false, "TAssociationRules: an article index within the article list");
      ++Counter[static_cast<std::size_t>(Items[J])];
    }
  }
  LIS.Clear();
  const int MaxSupportCount = SupportCountOf(Miner.FTranCount, Miner.FMaxSupport);
  for (int A = 0; A < ArticleCount; ++A) {
    const int C = Counter[static_cast<std::size_t>(A)];
    if (C >= Miner.FMinSupportCount && C <= MaxSupportCount) {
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
  std::vector<int> GroupEnd(static_cast<std::size_t>(N));
  long long Total = 0;
  for (int I = Count - 1; I >= LevelStart; --I) {
    int End = Count;
    if (I + 1 < Count) {
      const bool Same = Level == 0 || LIS.Items(I)->SamePrefix(LIS.Items(I + 1), Level);
      End = Same ? GroupEnd[static_cast<std::size_t>(I + 1 - LevelStart)] : I + 1;
    }
    GroupEnd[static_cast<std::size_t>(I - LevelStart)] = End;
    Total += End - I - 1;
  }
  std::vector<int> Work(static_cast<std::size_t>(K));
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
  for (int I = LevelStart; I < Count; ++I) {
    const TItemSet* A = LIS.Items(I);
    const int* AI = A->Data();
    const int Last = AI[K - 2];
    std::copy(AI, AI + K - 1, Work.begin());
    const int End = GroupEnd[static_cast<std::size_t>(I - LevelStart)];
    for (int J = I + 1; J < End; ++J) {
      const TItemSet* B = LIS.Items(J);
      const int BLast = B->Data()[K - 2];
      if (BLast > Last) {
        TItemSet* C = Candidates->Add();
        TMemMgrActivation Active(Candidates->MemoryManager());
        Work[static_cast<std::size_t>(K - 1)] = BLast;
        C->SetItems(Work.data(), K);
        C->SupportCount = A->SupportCount;
        C->Pruned = A->Pruned;
      }
    }
    if (Active) {
      // Event handlers run with no manager serving.
      Active.reset();
      Report(PercentOf(I - LevelStart, N), sJoinSetsProgressName);
      Active = std::make_unique<TMemMgrActivation>(Candidates->MemoryManager());
    } else {
      Report(PercentOf(I - LevelStart, N), sJoinSetsProgressName);
    }
    if (Stop()) break;
  }
}

bool TAssnRulesMiningRun::LevelHoldsWithout(const int* C, int K, int Q) const {
  // Binary search over the newest level, which is in lexicographic order.
  int Lo = LevelStart, Hi = LIS.Count();
  while (Lo < Hi) {
    const int Mid = Lo + (Hi - Lo) / 2;
    const int* S = LIS.Items(Mid)->Data();
    int Cmp = 0;
    for (int I = 0, J = 0; I < K - 1; ++I, ++J) {
      if (J == Q) ++J;
      if (S[I] != C[J]) {
        Cmp = S[I] < C[J] ? -1 : 1;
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

void TAssnRulesMiningRun::Prune() {
  const int N = Candidates->Count();
  const int K = Level + 2;
  for (int I = 0; I < N; ++I) {
    TItemSet* C = Candidates->Items(I);
    C->Pruned = false;
    // Without its last or second-last item a candidate is one of the two sets it was joined
    // from, both large: only the other positions need a search.
    const int* CI = C->Data();
    for (int Q = 0; Q < K - 2; ++Q)
      if (!LevelHoldsWithout(CI, K, Q)) {
        C->Pruned = true;
        break;
      }
    Report(PercentOf(I, N), sPruneItemsProgressName);
    if (Stop()) break;
  }
}

void TAssnRulesMiningRun::BuildTree() {
  const int N = Candidates->Count();
  const int K = Level + 2;
  // Only articles of counted candidates can make a transaction contain one.
  Used.assign(static_cast<std::size_t>(ArticleCount), 0);
  for (int I = 0; I < N; ++I) {
    TItemSet* C = Candidates->Items(I);
    if (!C->Pruned) {
      C->SupportCount = 0;
      Tree->Insert(C);
      const int* CI = C->Data();
      for (int J = 0; J < K; ++J) Used[static_cast<std::size_t>(CI[J])] = 1;
    }
    Report(PercentOf(I, N), sConstructTreeProgressName);
    if (Stop()) break;
  }
}

template <class F>
bool TAssnRulesMiningRun::StepThrough(std::int64_t Total, const std::string& Text, F&& Each) {
  // The percent changes only at the first element of each new value; in between it is known.
  int Percent = 0;
  std::int64_t NextChange = 0;
  for (std::int64_t I = 0; I < Total; ++I) {
    Each(I);
    if (I >= NextChange) {
      Percent = PercentOf(I, Total);
      // The first element whose percent is Percent + 1: ceil((Percent + 1) x Total / 100).
      NextChange = ((static_cast<std::int64_t>(Percent) + 1) * Total + 99) / 100;
    }
    Report(Percent, Text);
    if (Stop()) return false;
  }
  return true;
}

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
  Rank.assign(static_cast<std::size_t>(ArticleCount), -1);
  RowBase.assign(static_cast<std::size_t>(N), 0);
  for (int R = 0; R < N; ++R) {
    Rank[static_cast<std::size_t>(Single(R))] = R;
    // Cell of ranks (R, S), R < S: R x (2N - R - 1) / 2 + S - R - 1.
    RowBase[static_cast<std::size_t>(R)] =
        static_cast<std::int64_t>(R) * (2 * static_cast<std::int64_t>(N) - R - 1) / 2 - R - 1;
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
  const int MinCount = Miner.FMinSupportCount;
  TItemSet Pair;
  int Items[2];
  for (int R = 0; R < N; ++R) {
    Items[0] = Single(R);
    const std::int64_t Base = RowBase[static_cast<std::size_t>(R)];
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

namespace {
inline std::uint64_t PairKey(int A, int B) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(A)) << 32 | static_cast<std::uint32_t>(B);
}
inline std::size_t PairHash(std::uint64_t Key) {
  return static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> 20);
}
}  // namespace

int TAssnRulesMiningRun::PairIndex(int A, int B) const {
  const std::uint64_t Key = PairKey(A, B);
  const std::size_t Mask = PairSlots.size() - 1;
  for (std::size_t H = PairHash(Key) & Mask;; H = (H + 1) & Mask) {
    const int I = PairSlots[H];
    if (I < 0) return -1;
    if (PairKeys[H] == Key) return I;
  }
}

template <class F>
bool TAssnRulesMiningRun::StepThroughTriples(const std::string& Text, F&& Each) {
  int I = 0;  // the first pair of candidate C
  return StepThrough(TripleStart.back(), Text, [&](std::int64_t C) {
    while (TripleStart[static_cast<std::size_t>(I) + 1] <= C) ++I;
    Each(C, I, I + 1 + static_cast<int>(C - TripleStart[static_cast<std::size_t>(I)]));
  });
}

bool TAssnRulesMiningRun::TripleLevel() {
  const int Start = LevelStart;  // the large pairs are LIS[Start .. Start + N - 1]
  const int N = LIS.Count() - Start;
  auto Pair = [&](int I) { return LIS.Items(Start + I)->Data(); };
  // The pairs of one first item are contiguous: candidate (a, b, c) joins pair i = (a, b) with
  // pair j = (a, c), i < j within the group, and is candidate TripleStart[i] + j - i - 1.
  PairGroupEnd.assign(static_cast<std::size_t>(N), 0);
  TripleStart.assign(static_cast<std::size_t>(N) + 1, 0);
  for (int I = N - 1; I >= 0; --I) {
    const bool Same = I + 1 < N && Pair(I)[0] == Pair(I + 1)[0];
    PairGroupEnd[static_cast<std::size_t>(I)] = Same ? PairGroupEnd[static_cast<std::size_t>(I) + 1] : I + 1;
  }
  for (int I = 0; I < N; ++I)
    TripleStart[static_cast<std::size_t>(I) + 1] =
        TripleStart[static_cast<std::size_t>(I)] + (PairGroupEnd[static_cast<std::size_t>(I)] - I - 1);
  const std::int64_t Total = TripleStart[static_cast<std::size_t>(N)];
  CountMemory = std::make_unique<TBigBlockMemMgr>();
  if (Total > 0) {
    TripleCounts = static_cast<int*>(CountMemory->Allocate(sizeof(int) * static_cast<std::size_t>(Total)));
    TriplePruned = static_cast<unsigned char*>(CountMemory->Allocate(static_cast<std::size_t>(Total)));
  }
  // Join: one report per pair, after its candidates.
  if (!StepThrough(N, sJoinSetsProgressName)) return false;
  if (Total == 0) return false;
  // The pairs by their items, and each article's first pair.
  FirstPair.assign(static_cast<std::size_t>(ArticleCount), -1);
  PairSecond.assign(static_cast<std::size_t>(N), 0);
  for (int I = N - 1; I >= 0; --I) {
    FirstPair[static_cast<std::size_t>(Pair(I)[0])] = I;
    PairSecond[static_cast<std::size_t>(I)] = Pair(I)[1];
  }
  std::size_t Size = 16;
  while (Size < static_cast<std::size_t>(N) * 2) Size *= 2;
  PairKeys.assign(Size, 0);
  PairSlots.assign(Size, -1);
  for (int I = 0; I < N; ++I) {
    const std::uint64_t Key = PairKey(Pair(I)[0], Pair(I)[1]);
    std::size_t H = PairHash(Key) & (Size - 1);
    while (PairSlots[H] >= 0) H = (H + 1) & (Size - 1);
    PairKeys[H] = Key;
    PairSlots[H] = I;
  }
  // Prune: of a candidate's 2-item subsets only (b, c) is not one it was joined from.
  if (!StepThroughTriples(sPruneItemsProgressName, [&](std::int64_t C, int I, int J) {
        TriplePruned[C] = PairIndex(Pair(I)[1], Pair(J)[1]) < 0;
      }))
    return false;
  // Tree build: the articles of the candidates that are counted.
  Used.assign(static_cast<std::size_t>(ArticleCount), 0);
  if (!StepThroughTriples(sConstructTreeProgressName, [&](std::int64_t C, int I, int J) {
        if (TriplePruned[C]) return;
        Used[static_cast<std::size_t>(Pair(I)[0])] = Used[static_cast<std::size_t>(Pair(I)[1])] = 1;
        Used[static_cast<std::size_t>(Pair(J)[1])] = 1;
      }))
    return false;
  CountSupport();
  if (Stop()) return false;
  NextLevel();
  // Select, in candidate order, as the candidates would have been copied.
  const int MinCount = Miner.FMinSupportCount;
  TItemSet Triple;
  int Items[3];
  for (int I = 0; I < N; ++I) {
    Items[0] = Pair(I)[0];
    Items[1] = Pair(I)[1];
    for (int J = I + 1; J < PairGroupEnd[static_cast<std::size_t>(I)]; ++J) {
      const std::int64_t C = TripleStart[static_cast<std::size_t>(I)] + (J - I - 1);
      if (TriplePruned[C] || TripleCounts[C] < MinCount) continue;
      Items[2] = Pair(J)[1];
      Triple.SetItems(Items, 3);
      Triple.SupportCount = TripleCounts[C];
      LIS.AddCopy(&Triple);
    }
  }
  TripleCounts = nullptr;
  TriplePruned = nullptr;
  CountMemory.reset();
  return true;
}
void TAssnRulesMiningRun::CountSupport() {
  const int K = Level + 2;
  const int TranCount = Miner.FTranCount;
  if (K == 2) {
    ScanStart = TranCount;
    for (int B = 0; B < TranCount; ++B)
      if (Trans->SortedItems(B)->Count() >= 2) {
        ScanStart = B;
        break;
      }
    // The transactions in sorted order, their sizes and Done flags. Pairs are counted from the
    // transactions themselves.
    Sizes.assign(static_cast<std::size_t>(TranCount), 0);
    Done.assign(static_cast<std::size_t>(TranCount), 0);
    Sorted.assign(static_cast<std::size_t>(TranCount), nullptr);
    for (int B = 0; B < TranCount; ++B) {
      TTransaction* T = Trans->SortedItems(B);
      Sorted[static_cast<std::size_t>(B)] = T;
      Sizes[static_cast<std::size_t>(B)] = T->Count();
      Done[static_cast<std::size_t>(B)] = T->Done != 0;
    }
    Flat.clear();
    Starts.clear();
    Kept.clear();
  } else if (Starts.empty()) {
    // From level 3 on: one compact copy of the transactions still to be scanned, holding only
    // the articles of candidates; later levels shrink it in place (their articles are a subset).
    Starts.assign(static_cast<std::size_t>(TranCount) + 1, 0);
    Kept.assign(static_cast<std::size_t>(TranCount), 0);
    for (int B = 0; B < TranCount; ++B) {
      Starts[static_cast<std::size_t>(B)] = static_cast<std::int64_t>(Flat.size());
      if (B < ScanStart || Done[static_cast<std::size_t>(B)]) continue;
      const TTransaction* T = Sorted[static_cast<std::size_t>(B)];
      const int* Items = T->Data();
      for (int J = 0, M = T->Count(); J < M; ++J)
        if (Used[static_cast<std::size_t>(Items[J])]) Flat.push_back(Items[J]);
      Kept[static_cast<std::size_t>(B)] =
          static_cast<int>(Flat.size() - static_cast<std::size_t>(Starts[static_cast<std::size_t>(B)]));
    }
    Starts[static_cast<std::size_t>(TranCount)] = static_cast<std::int64_t>(Flat.size());
  }
  int NewStart = ScanStart;
  const long long Span = TranCount - ScanStart;
  for (int B = ScanStart; B < TranCount; ++B) {
    const std::size_t X = static_cast<std::size_t>(B);
    if (Sizes[X] == K) NewStart = B + 1;
    if (!Done[X]) {
      bool NoneCounted;
      if (K == 2) {
        // Every pair of large singles is a candidate: the transaction holds one when it has two
        // such articles.
        const TTransaction* T = Sorted[X];
        const int* TI = T->Data();
        const int M = T->Count();
        const int* RK = Rank.data();
        if (Ranks.size() < static_cast<std::size_t>(M)) Ranks.resize(static_cast<std::size_t>(M));
        int* RT = Ranks.data();
        int MF = 0;
        for (int J = 0; J < M; ++J)
          if (RK[TI[J]] >= 0) RT[MF++] = RK[TI[J]];
        const std::int64_t* Base = RowBase.data();
        for (int J = 0; J + 1 < MF; ++J) {
          std::uint16_t* Row = PairCounts + Base[RT[J]];
          for (int Q = J + 1; Q < MF; ++Q)
            if (++Row[RT[Q]] == 0) ++PairSpill[Base[RT[J]] + RT[Q]];
        }
        NoneCounted = MF < 2;
      } else {
        int* Items = Flat.data() + Starts[X];
        int MF = 0;
        for (int J = 0, M = Kept[X]; J < M; ++J)
          if (Used[static_cast<std::size_t>(Items[J])]) Items[MF++] = Items[J];
        Kept[X] = MF;
        if (K == 3 && TripleCounts != nullptr) {
          // A triple (a, b, c) of the transaction is a candidate when (a, b) and (a, c) are large
          // pairs and it was not pruned; each is met once, at its own three positions. The pairs
          // of a are found by walking their second items along the transaction's.
          NoneCounted = true;
          if (RowPairs.size() < static_cast<std::size_t>(MF)) RowPairs.resize(static_cast<std::size_t>(MF));
          int* Row = RowPairs.data();
          const std::int64_t* First = TripleStart.data();
          const int* Second = PairSecond.data();
          for (int A = 0; A + 2 < MF; ++A) {
            const int G0 = FirstPair[static_cast<std::size_t>(Items[A])];
            if (G0 < 0) continue;
            const int G1 = PairGroupEnd[static_cast<std::size_t>(G0)];
            const bool Search = G1 - G0 > 8 * (MF - A);
            int NV = 0;
            int J = G0;
            for (int Q = A + 1; Q < MF && J < G1; ++Q) {
              const int Item = Items[Q];
              if (Search)
                J = static_cast<int>(std::lower_bound(Second + J, Second + G1, Item) - Second);
              else
                while (J < G1 && Second[J] < Item) ++J;
              if (J < G1 && Second[J] == Item) Row[NV++] = J;
            }
            for (int U = 0; U + 1 < NV; ++U) {
              const std::int64_t Base = First[Row[U]] - Row[U] - 1;
              for (int W = U + 1; W < NV; ++W) {
                const std::int64_t Id = Base + Row[W];
                if (TriplePruned[Id]) continue;
                ++TripleCounts[Id];
                NoneCounted = false;
              }
            }
          }
        } else {
          NoneCounted = Tree->CountItems(Items, MF, K);
        }
      }
      // Holding no candidate of this level, the transaction holds none of a later one.
      if (NoneCounted) {
        Done[X] = 1;
        Sorted[X]->Done = true;
      }
    }
    Report(PercentOf(B - ScanStart, Span), sCountSupportProgressName);
    if (Stop()) return;
  }
  ScanStart = NewStart;
}

void TAssnRulesMiningRun::NextLevel() {
  ++Level;
  Miner.FPositions.push_back(LIS.Count());
  LevelStart = LIS.Count();
}

void TAssnRulesMiningRun::Select() {
  const int N = Candidates->Count();
  const int MinCount = Miner.FMinSupportCount;
  for (int I = 0; I < N; ++I) {
    TItemSet* C = Candidates->Items(I);
    if (!C->Pruned && C->SupportCount >= MinCount) LIS.AddCopy(C);
  }
}

// ---------------------------------------------------------------------------------------------
// TAssociationRules

TAssociationRules::TAssociationRules(TComponent* AOwner) : TComponent(AOwner) {
  FIfStr = sIfStrDefault;
  FAndStr = sAndStrDefault;
  FThenStr = sThenStrDefault;
  FTemplate = sTemplateDefault;
  FCommas = sCommasDefault;
  FLargeItemSets = new TItemSets();
  FRules = new TRules();
  FRuleTree = new TRuleTree(this);
  FDataLinks = new TAssnRulesDataLinks();
}

TAssociationRules::~TAssociationRules() {
  Destroying();
  delete FRuleTree;
  FRuleTree = nullptr;
  delete FRules;
  FRules = nullptr;
  delete FLargeItemSets;
  FLargeItemSets = nullptr;
  FAIDList.clear();
  TAssnRulesDataLinks* Links = FDataLinks;
  FDataLinks = nullptr;
  delete Links;
}

void TAssociationRules::SetThreshold(double& Field, double Value, const std::string& Name) {
  if (!(Value >= 0 && Value <= 100))
    throw Exception(Format(AssociationRulesTexts::msgOutOfRangeErrF, {Value, Name, 0.0, 100.0}));
  Field = Value;
}

void TAssociationRules::SetMinSupport(double Value) { SetThreshold(FMinSupport, Value, sMinSupportName); }
void TAssociationRules::SetMaxSupport(double Value) { SetThreshold(FMaxSupport, Value, sMaxSupportName); }
void TAssociationRules::SetMinConfidence(double Value) {
  SetThreshold(FMinConfidence, Value, sMinConfidenceName);
}
void TAssociationRules::SetMaxConfidence(double Value) {
  SetThreshold(FMaxConfidence, Value, sMaxConfidenceName);
}

void TAssociationRules::SetTrainSet(TDBAssociationRules* Value) {
  if (Value == FTrainSet) return;
  if (FTrainSet != nullptr) RemoveFreeNotification(FTrainSet);
  FTrainSet = Value;
  if (FTrainSet != nullptr) FreeNotification(FTrainSet);
}

void TAssociationRules::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && FTrainSet != nullptr &&
      AComponent == static_cast<TComponent*>(FTrainSet))
    FTrainSet = nullptr;
}

void TAssociationRules::SetString(std::string& Field, const std::string& Value) {
  if (Field == Value) return;
  Field = Value;
  RefreshPresentation();
}

void TAssociationRules::SetIfStr(const std::string& Value) { SetString(FIfStr, Value); }
void TAssociationRules::SetThenStr(const std::string& Value) { SetString(FThenStr, Value); }
void TAssociationRules::SetAndStr(const std::string& Value) { SetString(FAndStr, Value); }
void TAssociationRules::SetCommas(const std::string& Value) { SetString(FCommas, Value); }
void TAssociationRules::SetTemplate(const std::string& Value) { SetString(FTemplate, Value); }

void TAssociationRules::SetUseBrackets(bool Value) {
  if (Value == FUseBrackets) return;
  FUseBrackets = Value;
  RefreshPresentation();
}

void TAssociationRules::SetUseFieldName(bool Value) {
  if (Value == FUseFieldName) return;
  FUseFieldName = Value;
  RefreshPresentation();
}

void TAssociationRules::SetBuildTreeAutomatic(bool Value) {
  if (Value == FBuildTreeAutomatic) return;
  FBuildTreeAutomatic = Value;
  if (FBuildTreeAutomatic && FRulesMined) BuildRuleTree();
  RefreshPresentation();
}

int TAssociationRules::Positions(int Index) const {
  if (Index < 0 || Index >= PositionCount()) IndexError(Index, PositionCount() - 1, "Positions");
  return FPositions[static_cast<std::size_t>(Index)];
}

const std::string& TAssociationRules::GetAID(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FAIDList.size()))
    throw Exception(Format("List index out of bounds (%d)", {static_cast<long long>(Index)}));
  return FAIDList[static_cast<std::size_t>(Index)];
}

std::string TAssociationRules::ItemSetText(const TIndexSet* ItemSet) const {
  Assert(ItemSet != nullptr, "TAssociationRules.ItemSetText: an item set");
  std::string Result;
  const int N = ItemSet->Count();
  for (int I = 0; I < N; ++I) {
    std::string T = FCommas + GetAID(ItemSet->Items(I)) + FCommas;
    if (FUseFieldName) T = FFieldName + "=" + T;
    if (FUseBrackets) T = "(" + T + ")";
    Result += T;
    if (I < N - 1) Result += " " + FAndStr + " ";
  }
  return Result;
}

TItemSet* TAssociationRules::FindItemSet(const TIndexSet* Set) const {
  if (Set == nullptr) return nullptr;
  return FindItemSet(Set->Data(), Set->Count());
}

TItemSet* TAssociationRules::FindItemSet(const int* Items, int K) const {
  if (K <= 0 || K > PositionCount()) return nullptr;
  const int Lo0 = FPositions[static_cast<std::size_t>(K - 1)];
  const int Hi0 = K < PositionCount() ? FPositions[static_cast<std::size_t>(K)] : FLargeItemSets->Count();
  if (Lo0 < 0 || Hi0 > FLargeItemSets->Count() || Lo0 >= Hi0) return nullptr;
  if (!FLevelsOrdered) {
    for (int I = Lo0; I < Hi0; ++I) {
      TItemSet* S = FLargeItemSets->Items(I);
      if (S->Count() == K && CompareItems(S->Data(), Items, K) == 0) return S;
    }
    return nullptr;
  }
  int Lo = Lo0, Hi = Hi0;
  while (Lo < Hi) {
    const int Mid = Lo + (Hi - Lo) / 2;
    TItemSet* S = FLargeItemSets->Items(Mid);
    const int C = CompareItems(S->Data(), Items, K);
    if (C == 0) return S;
    if (C < 0)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  return nullptr;
}

int TAssociationRules::IndexOfItemSet(const TItemSet* ItemSet) const {
  if (ItemSet == nullptr) return -1;
  const int K = ItemSet->Count();
  const int Start = K >= 1 && K <= PositionCount() ? FPositions[static_cast<std::size_t>(K - 1)] : 0;
  for (int I = std::max(Start, 0); I < FLargeItemSets->Count(); ++I)
    if (FLargeItemSets->Items(I) == ItemSet) return I;
  return -1;
}

bool TAssociationRules::PositionsMatchSets() const {
  const int N = FLargeItemSets->Count();
  if (FPositions.empty()) return N == 0;
  if (FPositions[0] != 0) return false;
  for (std::size_t I = 0; I < FPositions.size(); ++I) {
    const int Lo = FPositions[I];
    const int Hi = I + 1 < FPositions.size() ? FPositions[I + 1] : N;
    if (Lo < 0 || Lo > Hi || Hi > N) return false;
    for (int J = Lo; J < Hi; ++J)
      if (FLargeItemSets->Items(J)->Count() != static_cast<int>(I) + 1) return false;
  }
  return true;
}

void TAssociationRules::LevelsChanged() {
  FLevelsOrdered = true;
  const int N = FLargeItemSets->Count();
  for (std::size_t I = 0; I < FPositions.size() && FLevelsOrdered; ++I) {
    const int Lo = FPositions[I];
    const int Hi = I + 1 < FPositions.size() ? FPositions[I + 1] : N;
    for (int J = std::max(Lo, 0) + 1; J < std::min(Hi, N); ++J) {
      const TItemSet* A = FLargeItemSets->Items(J - 1);
      const TItemSet* B = FLargeItemSets->Items(J);
      if (A->Count() != B->Count() || CompareItems(A->Data(), B->Data(), A->Count()) >= 0) {
        FLevelsOrdered = false;
        break;
      }
    }
  }
}

void TAssociationRules::GenerateRules() {
  FRules->Clear();
  const auto* IDs = FTrainSet->ArticleIDs();
  FAIDList.clear();
  FAIDList.reserve(static_cast<std::size_t>(IDs->Count()));
  for (int I = 0; I < IDs->Count(); ++I) FAIDList.push_back(IDs->Strings(I));
  const TDataSetFields* Fields = FTrainSet->Fields();
  const int AID = Fields->IndexOfAID();
  FFieldName = AID >= 0 ? Fields->Items(AID)->FieldName() : std::string();
  if (PositionCount() < 2) return;
  const TAssnRulesLevelIndex Index(*this);
  std::vector<int> Combo, X, Rest;
  for (int I = FPositions[1]; I < FLargeItemSets->Count(); ++I) {
    if (StopRequested()) break;
    TItemSet* L = FLargeItemSets->Items(I);
    const int N = L->Count();
    const int* LI = L->Data();
    for (int A = 1; A < N; ++A) {
      // The A-item subsets of L in lexicographic order.
      Combo.resize(static_cast<std::size_t>(A));
      for (int J = 0; J < A; ++J) Combo[static_cast<std::size_t>(J)] = J;
      X.resize(static_cast<std::size_t>(A));
      Rest.resize(static_cast<std::size_t>(N - A));
      for (;;) {
        for (int J = 0; J < A; ++J) X[static_cast<std::size_t>(J)] = LI[Combo[static_cast<std::size_t>(J)]];
        if (TItemSet* Ante = Index.Find(X.data(), A)) {
          const double Conf = PercentRatio(L->SupportCount, Ante->SupportCount);
          if (!(Conf < FMinConfidence || Conf > FMaxConfidence)) {
            int R = 0;
            for (int J = 0, C = 0; J < N; ++J) {
              if (C < A && Combo[static_cast<std::size_t>(C)] == J)
                ++C;
              else
                Rest[static_cast<std::size_t>(R++)] = LI[J];
            }
            if (TItemSet* Cons = Index.Find(Rest.data(), N - A)) {
              TRule* Rule = FRules->Add();
              Rule->Owner = this;
              Rule->ItemSet = L;
              Rule->Support = PercentRatio(L->SupportCount, FTranCount);
              Rule->Confidence = Conf;
              Rule->Antecedent = Ante;
              Rule->Consequent = Cons;
            }
          }
        }
        // Next combination.
        int J = A - 1;
        while (J >= 0 && Combo[static_cast<std::size_t>(J)] == N - A + J) --J;
        if (J < 0) break;
        ++Combo[static_cast<std::size_t>(J)];
        for (int Q = J + 1; Q < A; ++Q)
          Combo[static_cast<std::size_t>(Q)] = Combo[static_cast<std::size_t>(Q - 1)] + 1;
      }
    }
  }
}

void TAssociationRules::MineRules() {
  SetStopRequested(false);
  FRulesMined = false;
  FRules->Clear();
  FLargeItemSets->Clear();
  // Positions describe LargeItemSets, so they go with them.
  FPositions.clear();
  FRuleTree->Root()->Clear();
  FLevelsOrdered = true;
  RefreshPresentation();

  if (FTrainSet == nullptr) throw Exception(msgTrainSetIsNil);
  if (!FTrainSet->IsReady()) throw Exception(msgVerifyTrainSetErr);

  if (OnBeforeMineRules) OnBeforeMineRules(this);
  if (OnProgress) {
    FLastPercent = 0;
    OnProgress(this, 0, std::string());
  }

  FTranCount = FTrainSet->Transactions()->Count();
  FMinSupportCount = SupportCountOf(FTranCount, FMinSupport);
  if (FMinSupportCount <= 0) throw Exception(msgMinSupportCountLessNull);

  TAssnRulesHost& Host = AssnRulesHost();
  if (Host.ProcessMessages) Host.ProcessMessages();
  const TCursor OldCursor = Host.GetCursor ? Host.GetCursor() : crDefault;
  if (Host.SetCursor) Host.SetCursor(crAppStart);

  auto Restore = [&] {
    if (Host.SetCursor) Host.SetCursor(OldCursor);
    if (Host.ProcessMessages) Host.ProcessMessages();
    RefreshPresentation();
  };
  auto EndNotification = [&] {
    if (OnProgress) {
      FLastPercent = 100;
      OnProgress(this, 100, std::string());
    }
    if (OnAfterMineRules) OnAfterMineRules(this);
  };

  try {
    {
      TAssnRulesMiningRun Run(*this);
      Run.Run();
    }
    if (StopRequested()) {
      EndNotification();
      Restore();
    } else {
      FLargeItemSets->Pack();
      GenerateRules();
      FRulesMined = true;
      if (FBuildTreeAutomatic) BuildRuleTree();
      EndNotification();
    }
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
}

void TAssociationRules::BuildRuleTree() {
  if (!FRulesMined) throw Exception(msgNotRulesMined);
  FRuleTree->Build(FRules);
}

void TAssociationRules::ClearResults() {
  FAIDList.clear();
  FFieldName.clear();
  FLargeItemSets->Clear();
  FPositions.clear();
  FRules->Clear();
  FRuleTree->Root()->Clear();
  FRulesMined = false;
  SetStopRequested(false);
  FTranCount = 0;
  FLevelsOrdered = true;
  RefreshPresentation();
}

void TAssociationRules::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TAssociationRules*>(Source);
  if (S == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (S == this) return;
  FMinSupport = S->FMinSupport;
  FMaxSupport = S->FMaxSupport;
  FMinConfidence = S->FMinConfidence;
  FMaxConfidence = S->FMaxConfidence;
  SetTrainSet(S->FTrainSet);
  FAIDList = S->FAIDList;
  FBuildTreeAutomatic = S->FBuildTreeAutomatic;
  SetStopRequested(S->StopRequested());
  FRulesMined = S->FRulesMined;
  // The copy refers to its own item sets, rules and owner.
  FRuleTree->Root()->Clear();
  FRules->Clear();
  FLargeItemSets->Assign(S->FLargeItemSets);
  std::unordered_map<const TItemSet*, TItemSet*> SetMap;
  for (int I = 0; I < S->FLargeItemSets->Count(); ++I)
    SetMap[S->FLargeItemSets->Items(I)] = FLargeItemSets->Items(I);
  auto MapSet = [&](const TItemSet* X) -> TItemSet* {
    if (X == nullptr) return nullptr;
    const auto It = SetMap.find(X);
    return It == SetMap.end() ? nullptr : It->second;
  };
  std::unordered_map<const TRule*, TRule*> RuleMap;
  FRules->SetCapacity(S->FRules->Capacity());
  for (int I = 0; I < S->FRules->Count(); ++I) {
    const TRule* R = S->FRules->Rules(I);
    TRule* C = FRules->Add();
    C->Owner = this;
    C->ItemSet = MapSet(R->ItemSet);
    C->Antecedent = MapSet(R->Antecedent);
    C->Consequent = MapSet(R->Consequent);
    C->Support = R->Support;
    C->Confidence = R->Confidence;
    RuleMap[R] = C;
  }
  std::function<void(const TRuleNode*, TRuleNode*)> CopyNode = [&](const TRuleNode* From, TRuleNode* To) {
    To->Level = From->Level;
    To->Item = From->Item;
    To->ItemSet = MapSet(From->ItemSet);
    for (int I = 0; I < From->RuleCount(); ++I) {
      const auto It = RuleMap.find(From->Rules(I));
      To->AddRule(It == RuleMap.end() ? nullptr : It->second);
    }
    for (int I = 0; I < From->SubNodeCount(); ++I) CopyNode(From->SubNodes(I), To->AddSubNode());
  };
  CopyNode(S->FRuleTree->Root(), FRuleTree->Root());
  FPositions = S->FPositions;
  FLevelsOrdered = S->FLevelsOrdered;
  FIfStr = S->FIfStr;
  FThenStr = S->FThenStr;
  FAndStr = S->FAndStr;
  FCommas = S->FCommas;
  FTemplate = S->FTemplate;
  FUseBrackets = S->FUseBrackets;
  FUseFieldName = S->FUseFieldName;
  FFieldName = S->FFieldName;
  FTranCount = S->FTranCount;
  FMinSupportCount = S->FMinSupportCount;
  RefreshPresentation();
}

void TAssociationRules::AddDataLink(TAssnRulesDataLink* Link) {
  if (FDataLinks == nullptr || Link == nullptr) return;
  FDataLinks->Add(Link);
  if (!IsLoadingOrDestroying()) Link->RefreshPresentation();
}

void TAssociationRules::RemoveDataLink(TAssnRulesDataLink* Link) {
  if (FDataLinks != nullptr && FDataLinks->IndexOf(Link) >= 0) FDataLinks->Remove(Link);
}

void TAssociationRules::RefreshPresentation() {
  if (IsLoadingOrDestroying() || FDataLinks == nullptr) return;
  FDataLinks->RefreshPresentation();
  if (OnRefreshPresentation) OnRefreshPresentation(this);
}

void TAssociationRules::Localize(TLanguageSource* Source, const std::string& Section,
                                 const std::string& Prefix) {
  LocalizeAssociationRules(Source, Section, Prefix);
}

void TAssociationRules::LoadSettings(TSettingsStore* Store, const std::string& Section,
                                     const std::string& Prefix) {
  LoadAssociationRules(*this, *Store, Section, Prefix);
}

void TAssociationRules::SaveSettings(TSettingsStore* Store, const std::string& Section,
                                     const std::string& Prefix) {
  SaveAssociationRules(*this, *Store, Section, Prefix);
}
