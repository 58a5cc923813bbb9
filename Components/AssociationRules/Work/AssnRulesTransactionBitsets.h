// The transactions still to scan in vertical form for the dense levels: per article the
// transactions that hold it, as a bit row (bit t set when transaction t holds it) or, for an
// article in few of them, as the list of their numbers, whichever is smaller. The transactions of
// a set are the intersection of its articles' transactions, again a bit row or a list; they are
// made along the sets of a level in their lexicographic order, so that consecutive sets share the
// intersections of their common prefix. The candidates of a set (the set and one more article)
// are counted by the popcount of one AND or the bits of one list each; where the set's
// transactions are a short list, against the lists of the sets of its group (made together) or
// all in one pass over those transactions' articles (kept here horizontally as well where most
// articles are lists), whichever costs least.
#pragma once

#include <cstdint>
#include <vector>

#include "QD_MemoryManager.h"

class TTransactionBitsets {
public:
  // Empty rows over Count transactions; Occurrences[A] is the number of them that will be added
  // holding article A (0: A gets no row).
  void Reset(int Count, const std::vector<int>& Occurrences);
  // Adds transaction Tid (0 .. Count - 1, each once, ascending) holding Items[0..M-1]
  // (ascending); articles without a row are skipped.
  void Add(int Tid, const int* Items, int M);
  // Makes the rows once all transactions are added (what Add was given may be gone).
  void Finish();

  // Forgets which transactions held a counted set (the start of a level's count).
  void ClearHeld();
  // Makes Items[0..K-1] (articles with rows, ascending) the selected set.
  void Select(const int* Items, int K);
  // Counts[i] = the number of transactions of the selected set that hold Articles[i] too
  // (Articles[0..N-1] ascending, each after the set's items); the transactions that hold one of
  // them are marked as having held a counted set.
  void CountEach(const int* Articles, int N, int* Counts);
  // Selects Items[0..K-2] (K >= 2): the sets selected next are those items and one of
  // Lasts[0..M-1] (ascending, after them), whose transactions are then made for all of them; the
  // candidates of one of them that end in another's last article are counted against those.
  void Expect(const int* Items, int K, const int* Lasts, int M);
  bool Held(int Tid) const { return Bit(FHeld.data(), static_cast<std::uint32_t>(Tid)); }

private:
  static bool Bit(const std::uint64_t* Row, std::uint32_t T) { return (Row[T >> 6] >> (T & 63)) & 1u; }
  void MarkHeld(std::uint32_t T) { FHeld[T >> 6] |= std::uint64_t{1} << (T & 63); }
  // A set of transactions: the bit row Row, or the list List[0..Size - 1] (ascending) when Row
  // is null.
  struct TTids {
    const std::uint64_t* Row = nullptr;
    const std::uint32_t* List = nullptr;
    std::size_t Size = 0;
  };
  // An article's transactions; Listed or Bits false: no row.
  struct TColumn {
    bool Bits = false;
    bool Listed = false;
    std::size_t Begin = 0;  // the row's first word or the list's first number
    std::size_t Size = 0;
  };
  TTids TidsOf(const TColumn& C) const;
  static std::size_t Coded(const std::vector<int>& Occurrences);
  void AllocateRows();
  void AddToRows(std::uint32_t T, int Article);
  // The transactions of prefix D - 1 that hold Article, kept at depth D where they must be
  // stored.
  TTids Intersect(int D, int Article);
  // The transactions of prefix D (a row or a list) also in list or row Of, to To (room for the
  // longer list, see Intersect); returns their number.
  std::size_t IntersectList(int D, const TTids& Of, std::uint32_t* To);
  // The transactions of prefix D also in Of, marked held: their number.
  int CountWith(int D, const TTids& Of);
  // Each(i, t) for each transaction t of list P and article Articles[i] (ascending) it holds,
  // through the transactions' articles; its cost (infinite where it cannot), and that of a walk
  // of Of against P, in steps of a walk.
  template <class F>
  void Along(const TTids& P, const int* Articles, int N, F&& Each);
  double AlongCost(const TTids& P) const;
  static double WalkCost(const TTids& P, const TTids& Of);
  // The expected set ending in Article (-1: none), and its transactions.
  int Member(int Article) const;
  TTids MemberTids(int J) const;
  static std::size_t Filter(const std::uint32_t* List, std::size_t Size, const std::uint64_t* Row,
                            std::uint32_t* To);
  // Whether the shorter of two lists is searched in the other rather than tested in a row.
  static bool Searched(const TTids& P, const TTids& Of);
  // Prefix D as a row: its own, or its list's bits set in its row slot (until Forget(D)).
  const std::uint64_t* RowAt(int D);
  void Forget(int D);

  std::size_t FWords = 0;         // per row
  std::vector<TColumn> FColumns;  // per article
  TBudgetVector<std::uint64_t> FRows;
  TBudgetVector<std::uint32_t> FLists;
  std::size_t FWordsNeeded = 0, FNumbersNeeded = 0;
  // Where FStaged (until Finish) or FAlong, per transaction the codes of its articles with rows:
  // FItems[FItemStart[t] .. FItemStart[t + 1] - 1].
  bool FStaged = false;
  bool FAlong = false;
  std::vector<std::uint16_t> FCode;  // per article (0: none)
  std::vector<int> FArticle;         // per code
  TBudgetVector<std::uint16_t> FItems;
  TBudgetVector<std::uint32_t> FItemStart;
  std::vector<int> FSlot;  // per code: its place in the articles being counted along, or -1
  // The transactions of the prefixes of the selected set: FPath[d] those of its first d + 1
  // articles FPathItems, their rows or lists stored at depth d where they are not an article's.
  std::vector<TTids> FPath;
  TBudgetVector<std::uint64_t> FPathRows;  // FWords per depth
  // Per depth what its row slot holds: zeros, the AND of prefix D, or prefix D's list's bits.
  enum : unsigned char { RowZero, RowAnd, RowScattered };
  std::vector<unsigned char> FRowState;
  std::vector<TBudgetVector<std::uint32_t>> FPathLists;
  std::vector<int> FPathItems;
  int FPathDepth = 0;
  // The transactions of the expected sets (FNextTids[FNextStart[j] .. FNextEnd[j] - 1] those of
  // the one ending in FNextArticles[j]), for depth FNextDepth while the prefix before it stays
  // (else -1).
  int FNextDepth = -1;
  std::vector<int> FNextArticles;
  std::vector<std::size_t> FNextStart, FNextEnd;
  TBudgetVector<std::uint32_t> FNextTids;
  TBudgetVector<std::uint64_t> FHeld;
};
