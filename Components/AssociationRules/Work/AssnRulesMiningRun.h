// One MineRules run: the large item sets found level by level. The first pass counts the single
// articles; levels 2 and 3 count every candidate pair and triple in arrays
// (AssnRulesMiningRunPairs.cpp); every later level joins, prunes and counts its candidates in
// one pass with the transactions in vertical form, or, on inputs too large for that, with the
// hash tree or the candidate prefix tree (AssnRulesMiningRun.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AssnRulesHashTree.h"
#include "AssnRulesItemSets.h"
#include "AssnRulesLevelIndex.h"
#include "AssnRulesPrefixTree.h"
#include "AssnRulesStepReports.h"
#include "AssnRulesTransactionBitsets.h"
#include "AssnRulesTransactionGroups.h"
#include "AssociationRules.h"
#include "QD_MemoryManager.h"

class TTransaction;
class TTransactions;

class TAssnRulesMiningRun {
public:
  // The run fills Sets with the large item sets of Miner's train set, level after level, and
  // Positions with the index in Sets where each level starts; the progress goes to Miner.
  TAssnRulesMiningRun(TAssociationRules& AMiner, TItemSets& ASets, std::vector<int>& APositions)
      : Miner(AMiner), LIS(ASets), Positions(APositions) {}

  void Run();

  // The most transactions still to scan that a level from 4 on counts in vertical form; above
  // it the trees count. (Tests lower it to cover both.)
  static int VerticalLimit;
  // The most places of transactions' tails that level 3 sorts by article at a time (tests lower
  // it to cover several blocks).
  static int TripleBlockPlaces;

private:
  // The reports of a step of Total elements.
  TStepReports StepReports(const std::string& Text, std::int64_t Total) { return {Miner, Text, Total}; }
  bool Stop() const { return Miner.StopRequested(); }
  void FirstPass();
  // The levels after the first pass.
  void MineLevels();
  // Marks the transactions found done in their objects (Done), once the levels are left.
  void MarkDoneTransactions();
  void Join();
  void Prune();
  void BuildTree();
  void CountSupport();
  void Select();
  // Makes the sets added from now on the next level.
  void NextLevel();
  // Indexes the newest level (sets of K items) for the prune step.
  void IndexLevel(int K);

  // Before the count of level 2: the transactions in sorted order, their Done flags and where
  // each size ends, and ScanStart at the first that has two articles.
  void SortTransactions();
  // The ScanStart of the level after that of K articles: past the last transaction of K articles
  // (none of them holds a candidate of K + 1).
  int ScanStartAfter(int K) const;
  // Before the count of level 2: one compact copy of the transactions to be scanned, holding
  // only the large single articles; later levels shrink it in place (their articles are a
  // subset). Where at most half of them are distinct, identical ones share one copy.
  void CompactTransactions();
  // Each(B, Items, M) for each transaction B (in sorted order) to copy, in memory order, until
  // one returns false; false then.
  template <class F>
  bool ForEachToCopy(F&& Each);
  // Writes to Out the articles of Items[0..M-1] that are Used; returns their number.
  int CopyKept(const int* Items, int M, int* Out) const;
  // The copy of each transaction to scan; of each distinct one, unless more than half are
  // distinct (false then, and no copy is made).
  void CopyEach();
  bool CopyDistinct();
  void ReleaseCopy();
  // The copy's slot of transaction B (in sorted order), its articles and their number.
  int SlotOf(int B) const { return Slots.empty() ? B : Slots[static_cast<std::size_t>(B)]; }
  int* ItemsOf(int B) { return Flat.data() + Starts[static_cast<std::size_t>(SlotOf(B))]; }
  int KeptOf(int B) const { return Kept[static_cast<std::size_t>(SlotOf(B))]; }
  // Transaction B in sorted order.
  TTransaction* SortedTransaction(int B) const;
  // Keeps the articles of candidates of transaction B (in sorted order), of slot S, of every
  // transaction to scan; returns their number.
  int KeepUsed(int B) { return KeepUsedAt(static_cast<std::size_t>(SlotOf(B))); }
  int KeepUsedAt(std::size_t S);
  void KeepUsedEverywhere();
  // The counting methods of CountSupport, each for one transaction Items[0..M-1] (its articles
  // of candidates) that Weight transactions hold; true when it holds no candidate. Level 2: every
  // pair of large singles. Level 3: the triples. Later levels: the prefix tree. CountDistinct
  // calls the one of the level; CountGroup calls it once per group of identical transactions.
  // THashTree::CountItems counts the others one transaction at a time.
  bool CountPairs(const int* Items, int M, int Weight);
  bool CountTriples(const int* Items, int M, int Weight);
  // Level 3: counts the candidates that begin with Items[0]; true when there was one.
  bool CountTriplesOf(const int* Items, int M, int Weight);
  // Level 3 without groups: counts every transaction to scan article by article and sets
  // TripleNone; false (nothing counted) when the compact copy is too long for it.
  bool CountTriplesByArticle();
  // Level 3: indexes the N large pairs by their singles' ranks when that is no larger than the
  // Triples candidates' counts; FindPairs writes the large pairs (Items[A], Items[Q > A]) to Row,
  // in order, and returns their number.
  void IndexPairsByRank(int N, std::int64_t Triples);
  int FindPairs(const int* Items, int M, int A, int* Row) const;
  bool CountDistinct(const int* Items, int M, int Weight);
  bool CountGroup(int B);
  // Levels 2 and 3: whether at most half of the transactions to scan are distinct.
  bool MostlyRepeated();

  // Per article its code in the prefix tree: its rank among the large singles by ascending
  // support, ties by article index; -1 for the others.
  std::vector<int> FrequencyCodes() const;
  // Before a count with the prefix tree: the transactions to scan kept to the articles of
  // candidates and grouped.
  void GroupTransactions();
  // Adds the counts of the level's structure to the candidates and empties it.
  void TakeCounts();

  // Level 2, where the candidates are every pair of the large single articles: the join, prune
  // and tree build step through the pairs in their lexicographic order (the order of their
  // cells in a triangular array of counts) with the same reports and stop polls, and no
  // candidate object is made; the select takes the large pairs from the array. False when the
  // level loop is to be left.
  bool PairLevel();
  // Level 3 the same way: the candidates of large pairs (a, b) and (a, c), b < c, are numbered in
  // join order from the pairs' positions, so their counts and pruned flags are two arrays and a
  // transaction's triples are found by walking the large pairs of its articles.
  bool TripleLevel();
  // The levels from 4 on where the transactions to scan are few enough: the candidates are
  // joined, pruned and counted in one pass over the newest level with the transactions in
  // vertical form (Bits), then the steps' reports are made as the separate steps make them, the
  // count's setting the Done flags. False when the level loop is to be left.
  bool VerticalLevel();
  // Whether the levels from this one on are counted in vertical form; on the first true, makes
  // the rows of the transactions still to scan.
  bool ChooseVertical();
  // The count step's reports and Done flags after a vertical count.
  bool MarkVerticalDone();
  // Adds the large set Items[0..K-1] with its support count to the newest level.
  void AddLarge(const int* Items, int K, int SupportCount);
  // Reports Total elements of one step, Percent = element x 100 div Total, polling the stop after
  // each; Each(element) runs before the element's report. False when stopped.
  template <class F>
  bool StepThrough(std::int64_t Total, const std::string& Text, F&& Each);
  bool StepThrough(std::int64_t Total, const std::string& Text);
  // StepThrough over the candidates of level 3, Each(candidate, I, J) with the pairs I and J (by
  // their index in the level) that it joins.
  template <class F>
  bool StepThroughTriples(const std::string& Text, F&& Each);

  TAssociationRules& Miner;
  TItemSets& LIS;
  std::vector<int>& Positions;
  TTransactions* Trans = nullptr;
  int ArticleCount = 0;  // of the train set
  int Level = 0;
  int LevelStart = 0;
  int ScanStart = 0;
  std::unique_ptr<TItemSets> Candidates;
  std::unique_ptr<THashTree> Tree;
  // From level 4 on the candidates are counted in the prefix tree instead of the hash tree where
  // that is faster. With the prefix tree (and at levels 2 and 3 where many repeat) identical
  // transactions are counted once (Groups; per slot of the copy its group; per group -1 until
  // counted, then whether it held no candidate).
  bool PrefixTreeCounts = false;
  std::unique_ptr<TCandidatePrefixTree> Prefix;
  std::vector<int> PrefixItems;  // the counted candidates' items, K each
  TTransactionGroups Groups;
  std::vector<int> GroupOf;
  std::vector<signed char> GroupNone;
  // The transactions the next level has to scan, distinct ones where the prefix tree counted the
  // level: what decides the next level's structure.
  std::int64_t DistinctToScan = 0;
  std::vector<unsigned char> Used;  // per article: part of a counted candidate of this level
  // The transactions in sorted order: per size the last of that size (or -1), their Done flags,
  // and the articles of each that can still be part of a candidate, in the copy's slot
  // s = SlotOf(b): Flat[Starts[s] .. Starts[s] + Kept[s] - 1]. Without Slots each transaction
  // has its own slot; with them identical transactions share one.
  std::vector<int> LastOfSize, Slots, Kept, Flat;
  std::vector<std::int64_t> Starts;
  std::vector<unsigned char> Done;
  std::vector<int> SortedPlace;  // per transaction of the list, its place in sorted order
  // Whether at most half of the transactions to scan at level 2 are distinct (CompactTransactions
  // found that out).
  bool RepeatedAtPairs = false;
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
  // of its group of pairs with the same first item; the candidates' counts; the
  // large pairs that one article of the transaction being counted makes with its later articles.
  std::vector<std::int64_t> TripleStart;
  std::vector<int> PairGroupEnd;
  // A pruned candidate's count is marked negative, so counting reads one cell per triple.
  static constexpr int PrunedTriple = -1;
  int* TripleCounts = nullptr;
  bool Pruned(std::int64_t C) const { return TripleCounts[C] < 0; }
  std::vector<int> RowPairs;
  std::vector<unsigned char> TripleNone;  // per sorted transaction: it held no candidate
  std::vector<int> FirstPair;             // per article: the first large pair it begins, or -1
  std::vector<int> PairSecond;            // per large pair: its second item
  std::vector<int> PairOfCell;            // per level-2 cell: its large pair, or -1 (empty: not indexed)
  // From level 4 on: the newest level by its sets' items (the prune step's lookups).
  TLevelIndex LevelIndex;
  // The vertical levels: the transactions to scan when they began (per sorted transaction its
  // row bit, or -1), and per frequent candidate of the level its first set (by index in the
  // newest level), its last article and its count.
  bool Vertical = false;
  TTransactionBitsets Bits;
  std::vector<int> TidOf;
  struct TFrequentCandidate {
    int Set;
    int Last;
    int Count;
  };
  TBudgetVector<TFrequentCandidate> Frequent;
};

template <class F>
bool TAssnRulesMiningRun::StepThrough(std::int64_t Total, const std::string& Text, F&& Each) {
  TStepReports Reports = StepReports(Text, Total);
  for (std::int64_t I = 0; I < Total;) {
    // Without a step handler the elements before the next change of the percent report nothing:
    // they run in one go, with one stop poll after them.
    const std::int64_t Quiet = Reports.StepAttached() ? I : std::min(Total, Reports.NextChange());
    if (Quiet > I) {
      for (; I < Quiet; ++I) Each(I);
      if (Stop()) return false;
      if (I == Total) break;
    }
    Each(I);
    Reports.Report(I);
    if (Stop()) return false;
    ++I;
  }
  return true;
}
