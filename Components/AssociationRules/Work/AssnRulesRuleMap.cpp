/*
 * Places rules as points on a support and confidence plane and answers what a drawing of them
 * needs. The TRuleMap constructor sorts the points by lift, takes the ranges of the three
 * measures, records where each rule landed and last fills the bucket grid, which relies on both
 * the ranges and the final order. NearestPoint then reads only the buckets around a position,
 * while Density passes over all the points. Both go through a viewport, whose pixel formulas
 * divide by the widths of its ranges.
 */
#include "AssnRulesRuleMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "AssociationRules.h"
#include "SysUtils.h"

namespace {

// viridis at 0, 1/8, ..., 1.
constexpr TMapColor Viridis[9] = {{0x44, 0x01, 0x54}, {0x47, 0x2D, 0x7B}, {0x3B, 0x52, 0x8B},
                                  {0x2C, 0x72, 0x8E}, {0x21, 0x90, 0x8C}, {0x27, 0xAD, 0x81},
                                  {0x5D, 0xC8, 0x63}, {0xAA, 0xDC, 0x32}, {0xFD, 0xE7, 0x25}};

// B - A is an int, so a channel that falls from A to B works too; T within 0..1 keeps the result
// between them.
std::uint8_t Mix(std::uint8_t A, std::uint8_t B, double T) {
  return static_cast<std::uint8_t>(std::lround(A + (B - A) * T));
}

// Starts from the first point, not from 0, so that 0 enters the range only when a point has it. No
// points give 0..0.
TValueRange RangeOf(const std::vector<TRuleMapPoint>& Points, double TRuleMapPoint::*Field) {
  if (Points.empty()) return {};
  TValueRange R{Points.front().*Field, Points.front().*Field};
  for (const TRuleMapPoint& P : Points) {
    R.Min = std::min(R.Min, P.*Field);
    R.Max = std::max(R.Max, P.*Field);
  }
  return R;
}

// Range widened by a twentieth on each side (by 1 for a single value), within 0..100.
TValueRange Padded(TValueRange R) {
  // A viewport needs ranges of some width: a lone 100 becomes 99..100 and a lone 0 becomes 0..1.
  const double Pad = R.Max > R.Min ? (R.Max - R.Min) / 20 : 1;
  return {std::max(0.0, R.Min - Pad), std::min(100.0, R.Max + Pad)};
}

// Reached at 4 x 1024 x 1024 = 4194304 points; beyond that the buckets just hold more points each.
constexpr int MaxBucketsAcross = 1024;

}  // namespace

TMapColor PaletteColor(double T) {
  // NaN is replaced first, as clamp would let it through to the conversion to int.
  T = std::clamp(std::isnan(T) ? 0.0 : T, 0.0, 1.0);
  const double Pos = T * 8;
  // T = 1 gives Pos = 8; held at 7, it mixes the last two colours with F = 1, which is the last
  // colour itself.
  const int I = std::min(7, static_cast<int>(Pos));
  const double F = Pos - I;
  const TMapColor& A = Viridis[I];
  const TMapColor& B = Viridis[I + 1];
  return {Mix(A.R, B.R, F), Mix(A.G, B.G, F), Mix(A.B, B.B, F)};
}

double RuleLift(const TRule& Rule, int TranCount) {
  if (TranCount <= 0 || Rule.Consequent == nullptr || Rule.Consequent->SupportCount <= 0) return 0;
  return Rule.Confidence / PercentRatio(Rule.Consequent->SupportCount, TranCount);
}

double TValueRange::Fraction(double Value) const {
  // Written as a negation so that a NaN bound also ends here.
  if (!(Max > Min)) return 0.5;
  return std::clamp((Value - Min) / (Max - Min), 0.0, 1.0);
}

std::vector<double> AxisTicks(TValueRange Range, int MaxCount) {
  if (!(Range.Max > Range.Min)) return {Range.Min};
  // At least 2, as the next line divides by MaxCount - 1.
  MaxCount = std::max(2, MaxCount);
  const double Raw = (Range.Max - Range.Min) / (MaxCount - 1);
  // For 0..23 and 6 ticks Raw is 4.6 and Power 1, so the step is 5 and the ticks are 0, 5, 10, 15,
  // 20.
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  double Step = Power * 10;
  for (double M : {1.0, 2.0, 5.0, 10.0})
    if (M * Power >= Raw) {
      Step = M * Power;
      break;
    }
  std::vector<double> Ticks;
  // The tolerance keeps a tick at either end despite rounding. Ticks are multiples of Step, not
  // running sums, so errors do not add up; a negative zero is stored as 0.
  for (double K = std::ceil(Range.Min / Step - 1e-9); K * Step <= Range.Max + Step * 1e-9; K += 1)
    Ticks.push_back(K * Step == 0 ? 0.0 : K * Step);
  // A step can fit only once: 3..8 with 2 ticks has step 5 and the single tick 5, so the ends are
  // returned instead.
  if (Ticks.size() < 2) return {Range.Min, Range.Max};
  return Ticks;
}

int TickDecimals(const std::vector<double>& Ticks) {
  for (int D = 0; D < 4; ++D) {
    const double Scale = std::pow(10.0, D);
    if (std::all_of(Ticks.begin(), Ticks.end(),
                    [&](double T) { return std::abs(T * Scale - std::round(T * Scale)) < 1e-6; }))
      return D;
  }
  return 4;
}

TRuleMapViewport TRuleMapViewport::Zoomed(double X0, double Y0, double X1, double Y1) const {
  TRuleMapViewport V = *this;
  V.Support = {SupportAt(std::min(X0, X1)), SupportAt(std::max(X0, X1))};
  // Pixels count downwards, so the larger Y is the lower confidence.
  V.Confidence = {ConfidenceAt(std::max(Y0, Y1)), ConfidenceAt(std::min(Y0, Y1))};
  return V;
}

TMapColor TDensityGrid::ColorOf(int N) const {
  // The logarithm of 1 is 0 and cannot be divided by. Otherwise, with MaxCount 100, a count of 10
  // lies at 0.5.
  if (MaxCount <= 1) return PaletteColor(1);
  return PaletteColor(std::log(static_cast<double>(std::max(1, N))) /
                      std::log(static_cast<double>(MaxCount)));
}

TRuleMap::TRuleMap(std::vector<TRuleMapPoint> Points) : FPoints(std::move(Points)) {
  std::stable_sort(FPoints.begin(), FPoints.end(),
                   [](const TRuleMapPoint& A, const TRuleMapPoint& B) { return A.Lift < B.Lift; });
  FLift = RangeOf(FPoints, &TRuleMapPoint::Lift);
  FSupport = RangeOf(FPoints, &TRuleMapPoint::Support);
  FConfidence = RangeOf(FPoints, &TRuleMapPoint::Confidence);
  // Runs after the sort, since the positions stored are those of the drawing order. Indexes
  // without a point stay -1.
  for (int I = 0; I < Count(); ++I) {
    const int Rule = FPoints[static_cast<std::size_t>(I)].Rule;
    if (Rule < 0) continue;
    if (Rule >= static_cast<int>(FPointOfRule.size()))
      FPointOfRule.resize(static_cast<std::size_t>(Rule) + 1, -1);
    FPointOfRule[static_cast<std::size_t>(Rule)] = I;
  }
  BuildBuckets();
}

TRuleMap TRuleMap::OfMiner(const TAssociationRules& Miner, const std::vector<int>* Shown) {
  const TRules* Rules = Miner.Rules();
  std::vector<TRuleMapPoint> Points;
  auto Add = [&](int Index) {
    const TRule* R = Rules->Rules(Index);
    Points.push_back({R->Support, R->Confidence, RuleLift(*R, Miner.TranCount()), Index});
  };
  // An empty Shown list gives an empty map; only a null one means every rule.
  if (Shown) {
    Points.reserve(Shown->size());
    for (int Index : *Shown) Add(Index);
  } else if (Rules) {
    Points.reserve(static_cast<std::size_t>(Rules->Count()));
    for (int I = 0; I < Rules->Count(); ++I) Add(I);
  }
  return TRuleMap(std::move(Points));
}

TRuleMapViewport TRuleMap::FullView(int Width, int Height) const {
  return {Padded(FSupport), Padded(FConfidence), Width, Height};
}

int TRuleMap::PointOfRule(int Rule) const {
  if (Rule < 0 || Rule >= static_cast<int>(FPointOfRule.size())) return -1;
  return FPointOfRule[static_cast<std::size_t>(Rule)];
}

int TRuleMap::BucketColumn(double S) const {
  // Values outside the data's range fall into the edge buckets, which NearestPoint relies on; the
  // maximum itself gives FBucketsAcross and is brought back to the last column.
  const int C = static_cast<int>(FSupport.Fraction(S) * FBucketsAcross);
  return std::clamp(C, 0, FBucketsAcross - 1);
}

int TRuleMap::BucketRow(double C) const {
  const int R = static_cast<int>(FConfidence.Fraction(C) * FBucketsAcross);
  return std::clamp(R, 0, FBucketsAcross - 1);
}

// About four points a bucket, counted then placed (a counting sort keeps the drawing order).
void TRuleMap::BuildBuckets() {
  // 100 points give 5 x 5 buckets; no points still give one.
  FBucketsAcross = std::clamp(static_cast<int>(std::sqrt(Count() / 4.0)), 1, MaxBucketsAcross);
  const std::size_t Buckets =
      static_cast<std::size_t>(FBucketsAcross) * static_cast<std::size_t>(FBucketsAcross);
  std::vector<int> BucketOf(FPoints.size());
  FBucketStart.assign(Buckets + 1, 0);
  for (std::size_t I = 0; I < FPoints.size(); ++I) {
    BucketOf[I] = BucketRow(FPoints[I].Confidence) * FBucketsAcross + BucketColumn(FPoints[I].Support);
    // Counted one place further on, so that the running sum yields starts: counts 2, 0, 3 are held
    // as 0, 2, 0, 3 and become 0, 2, 2, 5.
    ++FBucketStart[static_cast<std::size_t>(BucketOf[I]) + 1];
  }
  std::partial_sum(FBucketStart.begin(), FBucketStart.end(), FBucketStart.begin());
  std::vector<int> Next(FBucketStart.begin(), FBucketStart.end() - 1);
  FBucketPoints.resize(FPoints.size());
  for (std::size_t I = 0; I < FPoints.size(); ++I)
    FBucketPoints[static_cast<std::size_t>(Next[static_cast<std::size_t>(BucketOf[I])]++)] =
        static_cast<int>(I);
}

int TRuleMap::NearestPoint(const TRuleMapViewport& View, double X, double Y, double Radius) const {
  if (FPoints.empty() || View.Width <= 0 || View.Height <= 0) return -1;
  const double S0 = View.SupportAt(X - Radius), S1 = View.SupportAt(X + Radius);
  const double C0 = View.ConfidenceAt(Y + Radius), C1 = View.ConfidenceAt(Y - Radius);
  // Away from the data the clamped buckets would be searched for nothing.
  if (S1 < FSupport.Min || S0 > FSupport.Max || C1 < FConfidence.Min || C0 > FConfidence.Max) return -1;
  int Best = -1;
  double BestDistance = Radius * Radius;
  for (int Row = BucketRow(C0); Row <= BucketRow(C1); ++Row)
    for (int Column = BucketColumn(S0); Column <= BucketColumn(S1); ++Column) {
      const std::size_t B = static_cast<std::size_t>(Row * FBucketsAcross + Column);
      for (int K = FBucketStart[B]; K < FBucketStart[B + 1]; ++K) {
        const int I = FBucketPoints[static_cast<std::size_t>(K)];
        const TRuleMapPoint& P = FPoints[static_cast<std::size_t>(I)];
        const double DX = View.PixelX(P.Support) - X, DY = View.PixelY(P.Confidence) - Y;
        const double D = DX * DX + DY * DY;
        // A point at exactly Radius still counts, since Best starts at -1. Buckets are not visited
        // in drawing order, so ties are settled by the higher index.
        if (D < BestDistance || (D == BestDistance && I > Best)) {
          BestDistance = D;
          Best = I;
        }
      }
    }
  return Best;
}

TDensityGrid TRuleMap::Density(const TRuleMapViewport& View, int CellSize) const {
  TDensityGrid Grid;
  Grid.CellSize = std::max(1, CellSize);
  Grid.Columns = std::max(1, (View.Width + Grid.CellSize - 1) / Grid.CellSize);
  Grid.Rows = std::max(1, (View.Height + Grid.CellSize - 1) / Grid.CellSize);
  Grid.Counts.assign(static_cast<std::size_t>(Grid.Columns) * static_cast<std::size_t>(Grid.Rows), 0);
  for (const TRuleMapPoint& P : FPoints) {
    if (!View.Contains(P.Support, P.Confidence)) continue;
    // A point on the right edge has PixelX equal to Width: with 100 pixels and cells of 4 that is
    // column 25 of 0..24, hence the limit.
    const int Column = std::min(Grid.Columns - 1, static_cast<int>(View.PixelX(P.Support)) / Grid.CellSize);
    const int Row = std::min(Grid.Rows - 1, static_cast<int>(View.PixelY(P.Confidence)) / Grid.CellSize);
    int& N = Grid.Counts[static_cast<std::size_t>(Row * Grid.Columns + Column)];
    Grid.MaxCount = std::max(Grid.MaxCount, ++N);
  }
  return Grid;
}

std::string RuleMapHint(const TAssociationRules& Miner, int Rule) {
  const TRule* R = Miner.Rules()->Rules(Rule);
  return R->AntecedentText() + " → " + R->ConsequentText() + "\nПоддержка = " + FloatToStrF(R->Support, 2) +
         "%\nДостоверность = " + FloatToStrF(R->Confidence, 2) +
         "%\nЛифт = " + FloatToStrF(RuleLift(*R, Miner.TranCount()), 2);
}
