// The content of the rule map and of the article frequency chart: palette, lift, axis ticks,
// the region shown, the nearest rule and the density grid (both against brute force on seeded
// random points), the article counts against the purchases and the bars of the chart.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "ArticleFrequencies.h"
#include "AssnRulesRuleMap.h"
#include "MinedRun.h"
#include "SysUtils.h"

// Readable failures of the frequency lists.
void PrintTo(const TArticleFrequency& F, std::ostream* Out) {
  *Out << F.Article << ":" << F.Count << ":" << F.Support;
}

namespace {

TEST(RuleMapPalette, SamplesViridisAndClamps) {
  struct TCase {
    double T;
    TMapColor Expected;
  };
  // Values outside 0..1 take the colour of the nearer end. NaN has no nearer end, since every
  // comparison with it is false, and is expected to give the first colour.
  const TCase Cases[] = {{0, {0x44, 0x01, 0x54}},           {0.5, {0x21, 0x90, 0x8C}},
                         {1, {0xFD, 0xE7, 0x25}},           {1.0 / 16, {0x46, 0x17, 0x68}},
                         {-3, {0x44, 0x01, 0x54}},          {7, {0xFD, 0xE7, 0x25}},
                         {std::nan(""), {0x44, 0x01, 0x54}}};
  for (const TCase& C : Cases) EXPECT_EQ(PaletteColor(C.T), C.Expected) << C.T;
}

TEST(RuleMapPalette, GetsLighterAlongTheScale) {
  // The weights are the Rec. 709 luma coefficients, which add up to 1. Twenty steps of 0.05 must
  // each be strictly lighter, so brightness alone tells a higher value from a lower one.
  auto Luma = [](TMapColor C) { return 0.2126 * C.R + 0.7152 * C.G + 0.0722 * C.B; };
  for (int I = 0; I < 20; ++I)
    EXPECT_LT(Luma(PaletteColor(I / 20.0)), Luma(PaletteColor((I + 1) / 20.0))) << I;
}

TEST(RuleMapAxis, TicksAreRoundAndWithinTheRange) {
  struct TCase {
    TValueRange Range;
    int MaxCount;
    std::vector<double> Expected;
  };
  // The finest round step that stays within MaxCount is expected. For 38..103 with at most 5 ticks
  // a step of 10 would give 7 ticks, so the step is 20 and the ticks are 40, 60, 80 and 100. A
  // range of a single value gets one tick at that value.
  const TCase Cases[] = {{{0, 100}, 6, {0, 20, 40, 60, 80, 100}},
                         {{0.3, 2.7}, 6, {0.5, 1, 1.5, 2, 2.5}},
                         {{38, 103}, 5, {40, 60, 80, 100}},
                         {{-0.2, 0.2}, 3, {-0.2, 0, 0.2}},
                         {{5, 5}, 6, {5}},
                         {{1.01, 1.02}, 2, {1.01, 1.02}}};
  for (const TCase& C : Cases) {
    const std::vector<double> Ticks = AxisTicks(C.Range, C.MaxCount);
    ASSERT_EQ(Ticks.size(), C.Expected.size()) << C.Range.Min << ".." << C.Range.Max;
    // Multiples of steps such as 0.1 are not exact in binary, hence the tolerance.
    for (std::size_t I = 0; I < Ticks.size(); ++I) EXPECT_NEAR(Ticks[I], C.Expected[I], 1e-9);
  }
  // The decimals are as many as the ticks need: none for 20, one for 0.5, two for 1.01. A third
  // never ends, which shows the cap of 4.
  EXPECT_EQ(TickDecimals({0, 20, 40}), 0);
  EXPECT_EQ(TickDecimals(AxisTicks({0.3, 2.7}, 6)), 1);
  EXPECT_EQ(TickDecimals(AxisTicks({1.01, 1.02}, 2)), 2);
  EXPECT_EQ(TickDecimals({1.0 / 3}), 4);
}

TEST(RuleMapMiner, PointsCarryTheRulesFiguresInAscendingLift) {
  const TPurchases Purchases = WorkedPurchases();
  TMinedRun Mined(Purchases, 40, 60);
  const TAssociationRules& Miner = *Mined.Miner;
  // The map orders its points by lift, not by rule number, so each point carries the index of its
  // rule and the checks go through P.Rule instead of I.
  const TRuleMap Map = TRuleMap::OfMiner(Miner);
  ASSERT_EQ(Map.Count(), Miner.Rules()->Count());
  std::set<int> Seen;
  for (int I = 0; I < Map.Count(); ++I) {
    const TRuleMapPoint& P = Map.Points()[static_cast<std::size_t>(I)];
    const TRule* R = Miner.Rules()->Rules(P.Rule);
    // The consequent's support counted in the purchases.
    int Containing = 0;
    // An independent count: a purchase counts only if it holds every article of the consequent.
    // The miner's item numbers are turned back into article IDs because the purchases hold texts.
    for (const auto& Purchase : Purchases) {
      bool All = true;
      for (int Item : *R->Consequent) {
        const std::string& ID = Miner.TrainSet()->ArticleIDs()->Strings(Item);
        All = All && std::find(Purchase.begin(), Purchase.end(), ID) != Purchase.end();
      }
      Containing += All;
    }
    EXPECT_EQ(P.Support, R->Support);
    EXPECT_EQ(P.Confidence, R->Confidence);
    // Lift is the confidence divided by the consequent's support, both in percent. A confidence of
    // 66.67 % with a consequent in 80 % of the purchases gives 0.83, so the antecedent makes it
    // less likely.
    EXPECT_NEAR(P.Lift, R->Confidence / (100.0 * Containing / Purchases.size()), 1e-9) << R->ConsequentText();
    // PointOfRule must be the exact inverse of P.Rule.
    EXPECT_EQ(Map.PointOfRule(P.Rule), I);
    // Equal lifts may be neighbours, so the order is checked as not falling rather than as
    // strictly rising.
    if (I > 0) {
      EXPECT_LE(Map.Points()[static_cast<std::size_t>(I) - 1].Lift, P.Lift);
    }
    Seen.insert(P.Rule);
  }
  // No rule appears twice; as the map has as many points as the miner has rules, each rule has
  // exactly one point.
  EXPECT_EQ(static_cast<int>(Seen.size()), Map.Count());
  EXPECT_EQ(Map.PointOfRule(Map.Count()), -1);

  // A map of some rules keeps their numbers from the miner's list: rule 4 is found under 4
  // although the map has only two points, and rule 0, which was left out, gives -1.
  const std::vector<int> Shown = {4, 1};
  const TRuleMap Part = TRuleMap::OfMiner(Miner, &Shown);
  ASSERT_EQ(Part.Count(), 2);
  EXPECT_EQ(Part.PointOfRule(0), -1);
  EXPECT_NE(Part.PointOfRule(4), -1);
  EXPECT_NE(Part.PointOfRule(1), -1);
}

TEST(RuleMapMiner, HintNamesTheRuleAndItsFigures) {
  TMinedRun Mined(WorkedPurchases(), 40, 60);
  // The separator is a global setting. It is changed only around the call that formats the hint
  // and set to a point before the check, so later tests do not see the comma.
  SetDecimalSeparator(',');
  const std::string Hint = RuleMapHint(*Mined.Miner, 6);
  SetDecimalSeparator('.');
  EXPECT_EQ(Hint, "X И Y → Z\nПоддержка = 40,00%\nДостоверность = 66,67%\nЛифт = 0,83");
}

TEST(RuleMapRanges, LegendAndFullViewFollowTheData) {
  // Each point is given as support, confidence, lift and rule number, here not in the order of
  // lift.
  const TRuleMap Map({{10, 50, 1.5, 0}, {30, 90, 0.8, 1}, {20, 70, 3.2, 2}});
  EXPECT_EQ(Map.LiftRange(), (TValueRange{0.8, 3.2}));
  EXPECT_EQ(Map.ColorOf(0.8), PaletteColor(0));
  EXPECT_EQ(Map.ColorOf(3.2), PaletteColor(1));
  // The colour follows the position in the lift range: (2.0 - 0.8) / (3.2 - 0.8) = 0.5.
  EXPECT_EQ(Map.ColorOf(2.0), PaletteColor(0.5));
  const TRuleMapViewport View = Map.FullView(400, 300);
  // The view adds 5 % of the span on each side: supports 10..30 widen by 1 and confidences 50..90
  // by 2, so that the outermost points do not sit on the edge.
  EXPECT_EQ(View.Support, (TValueRange{9, 31}));
  EXPECT_EQ(View.Confidence, (TValueRange{48, 92}));

  // Padding stays within 0..100; one value gets 1 on each side.
  const TRuleMap Edge({{0.5, 100, 2, 0}, {0.5, 100, 2, 1}});
  // 0.5 - 1 would be negative and is cut to 0, while the upper end becomes 1.5.
  EXPECT_EQ(Edge.FullView(10, 10).Support, (TValueRange{0, 1.5}));
  EXPECT_EQ(Edge.FullView(10, 10).Confidence, (TValueRange{99, 100}));
  // All lifts are equal, so there is no span to divide by; the middle colour is used.
  EXPECT_EQ(Edge.ColorOf(2), PaletteColor(0.5));
  EXPECT_EQ(TRuleMap().Count(), 0);
}

TEST(RuleMapViewport, PixelsRoundTripAndZoomKeepsThePixels) {
  const TRuleMapViewport View{{0, 50}, {40, 100}, 500, 300};
  // Support 25 is half of 0..50, so it lies at half of the 500 pixels. Pixel rows run downwards,
  // hence the highest confidence is at 0 and the lowest at 300.
  EXPECT_DOUBLE_EQ(View.PixelX(25), 250);
  EXPECT_DOUBLE_EQ(View.PixelY(100), 0);
  EXPECT_DOUBLE_EQ(View.PixelY(40), 300);
  EXPECT_DOUBLE_EQ(View.SupportAt(View.PixelX(12.5)), 12.5);
  EXPECT_DOUBLE_EQ(View.ConfidenceAt(View.PixelY(77)), 77);
  // The two corners may come in either order; here the right one is first. Columns 100 and 300
  // give 100 / 500 * 50 = 10 and 30, rows 150 and 0 give 100 - 150 / 300 * 60 = 70 and 100.
  const TRuleMapViewport Zoom = View.Zoomed(300, 150, 100, 0);
  EXPECT_EQ(Zoom.Support, (TValueRange{10, 30}));
  EXPECT_EQ(Zoom.Confidence, (TValueRange{70, 100}));
  EXPECT_EQ(Zoom.Width, 500);
  EXPECT_EQ(Zoom.Height, 300);
}

std::vector<TRuleMapPoint> RandomPoints(std::mt19937& Random, int N) {
  std::uniform_real_distribution<double> Support(0.1, 8), Confidence(30, 100), Lift(0.5, 6);
  std::vector<TRuleMapPoint> Points;
  for (int I = 0; I < N; ++I) {
    // Some points share a place, as rules of equal counts do.
    if (I > 0 && I % 7 == 0) {
      // The twin copies the lift too, so both place and lift tie and only the rule number differs.
      // The test for I > 0 above keeps the remainder from being taken by an empty list's size.
      TRuleMapPoint Twin = Points[static_cast<std::size_t>(Random() % Points.size())];
      Twin.Rule = I;
      Points.push_back(Twin);
    } else {
      // Inside braces the values are drawn from left to right, which keeps the sequence of draws
      // for a seed fixed.
      Points.push_back({Support(Random), Confidence(Random), Lift(Random), I});
    }
  }
  return Points;
}

// The reference for NearestPoint: it measures in pixels, not in percent, and returns -1 if no
// point lies within the radius.
int BruteNearest(const TRuleMap& Map, const TRuleMapViewport& View, double X, double Y, double Radius) {
  int Best = -1;
  double BestDistance = Radius * Radius;
  for (int I = 0; I < Map.Count(); ++I) {
    const TRuleMapPoint& P = Map.Points()[static_cast<std::size_t>(I)];
    const double DX = View.PixelX(P.Support) - X, DY = View.PixelY(P.Confidence) - Y;
    // With <= a point exactly at the radius still counts, and of several equally near points the
    // last index wins. If points 5 and 9 share a place, the answer is 9.
    if (DX * DX + DY * DY <= BestDistance) {
      BestDistance = DX * DX + DY * DY;
      Best = I;
    }
  }
  return Best;
}

TEST(RuleMapHitTest, NearestPointMatchesBruteForce) {
  std::mt19937 Random(20261219);
  for (int N : {1, 40, 3000}) {
    const TRuleMap Map(RandomPoints(Random, N));
    const TRuleMapViewport Full = Map.FullView(640, 480);
    // The last view stretches a corner of 5 by 5 pixels over the full 640 by 480, so most
    // distances grow about a hundredfold and points may lie far outside the view.
    const TRuleMapViewport Views[] = {Full, Full.Zoomed(200, 100, 260, 160), Full.Zoomed(0, 0, 5, 5)};
    // Queries reach 20 pixels beyond the view on every side, since a point near the edge can still
    // be within the radius of a place outside.
    std::uniform_real_distribution<double> X(-20, 660), Y(-20, 500);
    for (const TRuleMapViewport& View : Views)
      for (double Radius : {0.5, 4.0, 30.0})
        for (int Q = 0; Q < 300; ++Q) {
          const double PX = X(Random), PY = Y(Random);
          ASSERT_EQ(Map.NearestPoint(View, PX, PY, Radius), BruteNearest(Map, View, PX, PY, Radius))
              << N << " points at " << PX << "," << PY << " radius " << Radius;
        }
    // Exactly on a point: that point, or the one drawn over it.
    const TRuleMapPoint& P = Map.Points().back();
    // The last point is at distance 0 and has the highest index, so it wins even if a twin shares
    // its place.
    EXPECT_EQ(Map.NearestPoint(Full, Full.PixelX(P.Support), Full.PixelY(P.Confidence), 3), Map.Count() - 1);
  }
  EXPECT_EQ(TRuleMap().NearestPoint({{0, 1}, {0, 1}, 10, 10}, 5, 5, 10), -1);
}

TEST(RuleMapDensity, CountsMatchBruteForce) {
  std::mt19937 Random(7);
  const TRuleMap Map(RandomPoints(Random, 5000));
  // Neither side is a multiple of the cell size 4: 203 / 4 = 50.75 needs 51 columns and 150 / 4 =
  // 37.5 needs 38 rows, the last ones only partly filled.
  const TRuleMapViewport Full = Map.FullView(203, 150);
  for (const TRuleMapViewport& View : {Full, Full.Zoomed(50, 20, 120, 90)}) {
    const TDensityGrid Grid = Map.Density(View, 4);
    ASSERT_EQ(Grid.Columns, 51);
    ASSERT_EQ(Grid.Rows, 38);
    std::vector<int> Expected(Grid.Counts.size(), 0);
    for (const TRuleMapPoint& P : Map.Points()) {
      // Points on the border of the view count; those beyond it must not be pushed into the outer
      // cells.
      if (P.Support < View.Support.Min || P.Support > View.Support.Max ||
          P.Confidence < View.Confidence.Min || P.Confidence > View.Confidence.Max)
        continue;
      // The index is capped at the last column, and at the last row below, so a point on the far
      // edge cannot fall outside the grid.
      const int C = std::min(50, static_cast<int>(std::floor(View.PixelX(P.Support) / 4)));
      const int R = std::min(37, static_cast<int>(std::floor(View.PixelY(P.Confidence) / 4)));
      // Cells are stored row by row, so the last one, row 37 and column 50, has index 37 * 51 + 50
      // = 1937.
      ++Expected[static_cast<std::size_t>(R * 51 + C)];
    }
    EXPECT_EQ(Grid.Counts, Expected);
    EXPECT_EQ(Grid.MaxCount, *std::max_element(Expected.begin(), Expected.end()));
  }
  TDensityGrid Grid;
  Grid.MaxCount = 100;
  // The scale is logarithmic: with a maximum of 100 a cell of 10 points gets log 10 / log 100 =
  // 0.5, and a cell of one point the first colour. Sparse cells thus stay distinct beside crowded
  // ones.
  EXPECT_EQ(Grid.ColorOf(1), PaletteColor(0));
  EXPECT_EQ(Grid.ColorOf(10), PaletteColor(0.5));
  EXPECT_EQ(Grid.ColorOf(100), PaletteColor(1));
}

TEST(ArticleFrequencies, CountsTransactionsAsThePurchasesHoldThem) {
  // W once; a purchase that names Y twice counts once.
  const TPurchases Purchases = {{"X", "Y", "Z"}, {"X", "Y", "Y"}, {"X"}, {"Y", "Z"}, {"X", "Y", "Z", "W"}};
  TMinedRun Mined(Purchases, 40, 60);
  const TArticleFrequencies Frequencies = TArticleFrequencies::Of(*Mined.Source);
  EXPECT_EQ(Frequencies.TranCount(), 5);
  // Y is in four of the five purchases, which makes 80 %; its second mention in one purchase adds
  // nothing. The full list is in the order of the articles.
  const std::vector<TArticleFrequency> Expected = {{"W", 1, 20}, {"X", 4, 80}, {"Y", 4, 80}, {"Z", 3, 60}};
  EXPECT_EQ(Frequencies.All(), Expected);
  // X and Y tie at 4 and keep the order of the articles.
  EXPECT_EQ(Frequencies.MostFrequent(3),
            (std::vector<TArticleFrequency>{Expected[1], Expected[2], Expected[3]}));
  EXPECT_EQ(Frequencies.LeastFrequent(2), (std::vector<TArticleFrequency>{Expected[0], Expected[3]}));
  // Asking for more articles than there are gives all of them.
  EXPECT_EQ(Frequencies.MostFrequent(30).size(), 4u);
}

TEST(ArticleFrequencies, ChartScalesTheBarsAndPlacesTheMinimumSupport) {
  // 200 transactions: supports 45 %, 30 %, 12 %, 0.5 % and 0 %.
  const TArticleFrequencies Frequencies({"a", "b", "c", "d", "e"}, {90, 60, 24, 1, 0}, 200);
  const TFrequencyChart Most = MakeFrequencyChart(Frequencies, false, std::nullopt, 3);
  ASSERT_EQ(Most.Bars.size(), 3u);
  EXPECT_EQ(Most.Bars[0].Article, "a");
  // The longest bar is 45 %, and the axis ends at the next round value, 50.
  EXPECT_EQ(Most.AxisMax, 50);
  EXPECT_EQ(Most.Ticks, (std::vector<double>{0, 10, 20, 30, 40, 50}));
  // Lengths are relative to the axis end, not to the longest bar: 45 / 50 * 500 = 450 and 12 / 50
  // * 500 = 120.
  EXPECT_EQ(Most.BarLength(0, 500), 450);
  EXPECT_EQ(Most.BarLength(2, 500), 120);
  // Without a minimum support there is no line to place, and no article is held back.
  EXPECT_FALSE(Most.MinSupportX(500));
  EXPECT_TRUE(Most.CanTakePart(2));

  // A minimum above every bar widens the axis; 0.75 % of 200 is 1.5, rounded to 2 receipts.
  const TFrequencyChart High = MakeFrequencyChart(Frequencies, false, 62.0, 2);
  EXPECT_EQ(High.AxisMax, 80);
  // 62 / 80 * 400 = 310, measured on the same axis as the bars.
  EXPECT_EQ(High.MinSupportX(400), 310);
  const TFrequencyChart Least = MakeFrequencyChart(Frequencies, true, 0.75);
  EXPECT_EQ(Least.MinSupportCount, 2);
  ASSERT_EQ(Least.Bars.size(), 5u);
  EXPECT_EQ(Least.Bars[0].Article, "e");
  EXPECT_EQ(Least.Bars[1].Article, "d");
  // Articles e and d have 0 and 1 receipts, below the 2 required; c with 24 may take part.
  EXPECT_FALSE(Least.CanTakePart(0));
  EXPECT_FALSE(Least.CanTakePart(1));
  EXPECT_TRUE(Least.CanTakePart(2));

  const TFrequencyChart Empty = MakeFrequencyChart(TArticleFrequencies({}, {}, 0), false, std::nullopt);
  EXPECT_TRUE(Empty.Bars.empty());
  // Without data the axis still ends at 1, so that lengths are not divided by zero.
  EXPECT_EQ(Empty.AxisMax, 1);
}

}  // namespace
