/*
 * Turns per-article transaction counts into support percentages and then into the content of a bar
 * chart. Of tallies a transaction source and passes the counts to the constructor, and FirstBy
 * ranks a sorted copy in either direction. MakeFrequencyChart takes one of these rankings and
 * fixes the ticks and AxisMax, which the pixel methods then divide by.
 */
#include "ArticleFrequencies.h"

#include <algorithm>
#include <cmath>

#include "AssnRulesItemSets.h"
#include "DBAssociationRules.h"

TArticleFrequencies::TArticleFrequencies(std::vector<std::string> Articles, const std::vector<int>& Counts,
                                         int TranCount)
    : FTranCount(TranCount) {
  FAll.reserve(Articles.size());
  for (std::size_t I = 0; I < Articles.size(); ++I) {
    // An article past the end of Counts gets 0, and without transactions the support is 0 instead
    // of a division by zero.
    const int N = I < Counts.size() ? Counts[I] : 0;
    FAll.push_back({std::move(Articles[I]), N, TranCount > 0 ? PercentRatio(N, TranCount) : 0});
  }
}

TArticleFrequencies TArticleFrequencies::Of(const TDBAssociationRules& Source) {
  const THashedTextList& IDs = *Source.ArticleIDs();
  std::vector<int> Counts(static_cast<std::size_t>(IDs.Count()), 0);
  const TTransactions& Transactions = *Source.Transactions();
  // Article numbers index Counts directly, so they must be below IDs.Count(). An article listed
  // twice in one transaction would count twice.
  for (int T = 0; T < Transactions.Count(); ++T)
    for (int Article : *Transactions.Items(T)) ++Counts[static_cast<std::size_t>(Article)];
  return TArticleFrequencies(IDs.Texts(), Counts, Transactions.Count());
}

std::vector<TArticleFrequency> TArticleFrequencies::MostFrequent(int N) const { return FirstBy(N, true); }

std::vector<TArticleFrequency> TArticleFrequencies::LeastFrequent(int N) const { return FirstBy(N, false); }

std::vector<TArticleFrequency> TArticleFrequencies::FirstBy(int N, bool Descending) const {
  std::vector<TArticleFrequency> Sorted = FAll;
  std::stable_sort(Sorted.begin(), Sorted.end(),
                   [Descending](const TArticleFrequency& A, const TArticleFrequency& B) {
                     return Descending ? A.Count > B.Count : A.Count < B.Count;
                   });
  // The clamp comes before the cast, as a negative N would become a huge size; an N above the
  // number of articles keeps them all.
  Sorted.resize(std::min(Sorted.size(), static_cast<std::size_t>(std::max(0, N))));
  return Sorted;
}

int TFrequencyChart::BarLength(int Index, int Width) const {
  // With AxisMax 50 and Width 400, a support of 25 gives 200 pixels.
  return static_cast<int>(std::lround(Bars[static_cast<std::size_t>(Index)].Support / AxisMax * Width));
}

std::optional<int> TFrequencyChart::MinSupportX(int Width) const {
  if (!MinSupport) return std::nullopt;
  return static_cast<int>(std::lround(*MinSupport / AxisMax * Width));
}

bool TFrequencyChart::CanTakePart(int Index) const {
  return !MinSupport || Bars[static_cast<std::size_t>(Index)].Count >= MinSupportCount;
}

TFrequencyChart MakeFrequencyChart(const TArticleFrequencies& Frequencies, bool Least,
                                   std::optional<double> MinSupport, int Count) {
  TFrequencyChart Chart;
  Chart.Bars = Least ? Frequencies.LeastFrequent(Count) : Frequencies.MostFrequent(Count);
  Chart.MinSupport = MinSupport;
  if (MinSupport) Chart.MinSupportCount = SupportCountOf(Frequencies.TranCount(), *MinSupport);
  double Longest = MinSupport.value_or(0);
  for (const TArticleFrequency& Bar : Chart.Bars) Longest = std::max(Longest, Bar.Support);
  // With no bars, or all at zero, the axis still needs a length above zero for BarLength to divide
  // by.
  if (Longest <= 0) Longest = 1;
  Chart.Ticks = AxisTicks({0, Longest}, 6);
  // The last tick may fall short of the longest bar: ticks 0, 10, 20 with a longest bar of 23 get
  // a further tick at 30. The step is taken from the first two ticks.
  if (Chart.Ticks.back() < Longest)
    Chart.Ticks.push_back(Chart.Ticks.back() + (Chart.Ticks[1] - Chart.Ticks[0]));
  Chart.AxisMax = Chart.Ticks.back();
  return Chart;
}
