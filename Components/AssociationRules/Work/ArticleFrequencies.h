// How often each article is bought: the share of transactions that contain it, in percent as the
// miner computes supports, and the content of the bar chart of the most or the least frequent
// articles with the minimum support drawn as a line. Toolkit-free.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AssnRulesRuleMap.h"

class TDBAssociationRules;

struct TArticleFrequency {
  std::string Article;
  int Count = 0;       // transactions that contain the article
  double Support = 0;  // percent of all transactions
  bool operator==(const TArticleFrequency&) const = default;
};

class TArticleFrequencies {
public:
  // Counts[i] transactions of TranCount contain Articles[i].
  TArticleFrequencies(std::vector<std::string> Articles, const std::vector<int>& Counts, int TranCount);
  // The articles of a filled transaction source.
  static TArticleFrequencies Of(const TDBAssociationRules& Source);

  int TranCount() const { return FTranCount; }
  const std::vector<TArticleFrequency>& All() const { return FAll; }
  // The N most frequent, by descending support; the N least frequent, by ascending support. Equal
  // supports keep the articles' order.
  std::vector<TArticleFrequency> MostFrequent(int N) const;
  std::vector<TArticleFrequency> LeastFrequent(int N) const;

private:
  // The first N by count, in stable order.
  std::vector<TArticleFrequency> FirstBy(int N, bool Descending) const;

  std::vector<TArticleFrequency> FAll;
  int FTranCount = 0;
};

// The horizontal bar chart: one bar per article from the top, the value axis from 0 to AxisMax
// percent (a round value at or above the longest bar and the minimum support).
struct TFrequencyChart {
  static constexpr int BarCount = 30;

  std::vector<TArticleFrequency> Bars;
  std::optional<double> MinSupport;
  // The miner's threshold as a count: MinSupport of the transactions, to the nearest whole one.
  int MinSupportCount = 0;
  double AxisMax = 1;
  std::vector<double> Ticks;

  // The length in pixels of bar Index on an axis Width pixels long.
  int BarLength(int Index, int Width) const;
  // The position of the minimum-support line on that axis, when it is set.
  std::optional<int> MinSupportX(int Width) const;
  // True when the article of bar Index is in at least MinSupportCount transactions (or no minimum
  // is set), so it can take part in rules.
  bool CanTakePart(int Index) const;
};

TFrequencyChart MakeFrequencyChart(const TArticleFrequencies& Frequencies, bool Least,
                                   std::optional<double> MinSupport, int Count = TFrequencyChart::BarCount);
