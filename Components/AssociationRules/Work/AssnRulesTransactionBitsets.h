// The transactions still to scan in vertical form for the dense levels: per article the
// transactions that hold it, as a bit row (bit t set when transaction t holds it) or, for an
// article in few of them, as the list of their numbers, whichever is smaller. The transactions of
// a set are the AND of its articles' rows; they are made along the sets of a level in their
// lexicographic order, so that consecutive sets share the rows of their common prefix, and a
// candidate (a set and one more article) is counted by the popcount of one AND or the bits of
// one list.
#pragma once

#include <cstdint>
#include <vector>

#include "QD_MemoryManager.h"

class TTransactionBitsets {
public:
  // Empty rows over Count transactions; Occurrences[A] is the number of them that will be added
  // holding article A (0: A gets no row).
  void Reset(int Count, const std::vector<int>& Occurrences);
  // Adds transaction Tid (0 .. Count - 1, ascending) holding Items[0..M-1]; articles without a
  // row are skipped.
  void Add(int Tid, const int* Items, int M);

  // Forgets which transactions held a counted set (the start of a level's count).
  void ClearHeld();
  // Makes Items[0..K-1] (articles with rows) the selected set.
  void Select(const int* Items, int K);
  // The transactions of the selected set that hold Article too: their number; they are marked
  // as having held a counted set.
  int CountWith(int Article);
  bool Held(int Tid) const { return Bit(FHeld.data(), Tid); }

private:
  static bool Bit(const std::uint64_t* Row, std::uint32_t T) { return (Row[T >> 6] >> (T & 63)) & 1u; }
  // An article's transactions: a bit row when Bits, the list List[0..Size - 1] when Listed, none
  // for an article without a row.
  struct TColumn {
    bool Bits = false;
    bool Listed = false;
    std::size_t Begin = 0;  // the row's first word or the list's first number
    std::size_t Size = 0;
  };
  const std::uint64_t* RowOf(const TColumn& C) const { return FRows.data() + C.Begin; }
  const std::uint32_t* ListOf(const TColumn& C) const { return FLists.data() + C.Begin; }
  std::uint64_t* Depth(int D) { return FPath.data() + static_cast<std::size_t>(D - 1) * FWords; }
  // To = From AND the transactions of C (From null: all transactions).
  void Intersect(const std::uint64_t* From, const TColumn& C, std::uint64_t* To) const;

  std::size_t FWords = 0;         // per row
  std::vector<TColumn> FColumns;  // per article
  TBudgetVector<std::uint64_t> FRows;
  TBudgetVector<std::uint32_t> FLists;
  // The rows of the prefixes of the selected set: depth d (1 ..) is the AND of its first d
  // articles' rows; FPathItems are those articles.
  TBudgetVector<std::uint64_t> FPath;
  std::vector<int> FPathItems;
  int FPathDepth = 0;
  TBudgetVector<std::uint64_t> FHeld;
};
