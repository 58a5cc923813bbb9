// The content of the rule map: every shown rule a point at (support, confidence) coloured by its
// lift on a sequential palette, the region shown and its pixels, the legend's range, the axis
// ticks, the nearest rule to a position and the density grid drawn in place of the points when
// there are too many of them. Toolkit-free: the widgets only draw what is computed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAssociationRules;
class TRule;

// An opaque colour of the palette.
struct TMapColor {
  std::uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TMapColor&) const = default;
};

// The sequential palette, readable by colour-blind users (viridis sampled at nine points and
// interpolated linearly): 0 is dark violet, 1 yellow; T is clamped to 0..1.
TMapColor PaletteColor(double T);

// Confidence divided by the consequent's support (both in percent); 0 when the consequent has no
// support or there are no transactions.
double RuleLift(const TRule& Rule, int TranCount);

// A closed range of values; Min == Max for a single value.
struct TValueRange {
  double Min = 0, Max = 0;
  bool operator==(const TValueRange&) const = default;
  // Where Value lies between Min and Max, 0..1 (0.5 for a single value).
  double Fraction(double Value) const;
};

// Evenly spaced round values (steps of 1, 2 or 5 times a power of ten) within Range, at most
// MaxCount of them and at least two when the range is not a single value.
std::vector<double> AxisTicks(TValueRange Range, int MaxCount);
// The fewest decimals (at most 4) that write every tick exactly.
int TickDecimals(const std::vector<double>& Ticks);

// One rule on the map. Rule is its index in the miner's rule list.
struct TRuleMapPoint {
  double Support = 0, Confidence = 0, Lift = 0;
  int Rule = -1;
  bool operator==(const TRuleMapPoint&) const = default;
};

// The region of the map that is shown (support across, confidence up, both in percent) and the
// pixels of the plot it is drawn on: pixel (0, 0) is the top left corner.
struct TRuleMapViewport {
  TValueRange Support, Confidence;
  int Width = 0, Height = 0;
  double PixelX(double S) const { return (S - Support.Min) / (Support.Max - Support.Min) * Width; }
  double PixelY(double C) const { return (Confidence.Max - C) / (Confidence.Max - Confidence.Min) * Height; }
  double SupportAt(double X) const { return Support.Min + X / Width * (Support.Max - Support.Min); }
  double ConfidenceAt(double Y) const {
    return Confidence.Max - Y / Height * (Confidence.Max - Confidence.Min);
  }
  bool Contains(double S, double C) const {
    return S >= Support.Min && S <= Support.Max && C >= Confidence.Min && C <= Confidence.Max;
  }
  // The part between two pixel positions, in any order, on the same pixels.
  TRuleMapViewport Zoomed(double X0, double Y0, double X1, double Y1) const;
};

// Point counts per square cell of the plot, row by row from the top.
struct TDensityGrid {
  int Columns = 0, Rows = 0, CellSize = 1;
  std::vector<int> Counts;
  int MaxCount = 0;
  int Count(int Column, int Row) const { return Counts[static_cast<std::size_t>(Row * Columns + Column)]; }
  // The palette on a logarithmic scale of the count, 1 .. MaxCount; nothing drawn for 0.
  TMapColor ColorOf(int Count) const;
};

class TRuleMap {
public:
  // Above this many shown points the map draws the density grid: measured as the count at which
  // one frame of single points no longer draws within a frame of a fluid pan (see the bench).
  static constexpr int DensityThreshold = 200000;

  TRuleMap() = default;
  explicit TRuleMap(std::vector<TRuleMapPoint> Points);
  // The miner's rules, or only those of Shown (indexes into its rule list) when given.
  static TRuleMap OfMiner(const TAssociationRules& Miner, const std::vector<int>* Shown = nullptr);

  // In drawing order: ascending lift (equal lifts in rule order), so the strong rules lie on top.
  const std::vector<TRuleMapPoint>& Points() const { return FPoints; }
  int Count() const { return static_cast<int>(FPoints.size()); }
  bool DrawsDensity() const { return Count() > DensityThreshold; }
  // The legend's range: the lowest and the highest lift.
  TValueRange LiftRange() const { return FLift; }
  TValueRange SupportRange() const { return FSupport; }
  TValueRange ConfidenceRange() const { return FConfidence; }
  TMapColor ColorOf(double Lift) const { return PaletteColor(FLift.Fraction(Lift)); }

  // The whole map on Width x Height pixels: the data's ranges widened by a twentieth on each
  // side, within 0..100, and by 1 on each side for a single value.
  TRuleMapViewport FullView(int Width, int Height) const;
  // The position in Points of the rule with index Rule in the miner's list, or -1.
  int PointOfRule(int Rule) const;
  // The point nearest to pixel (X, Y) of View within Radius pixels, or -1; of equally near points
  // the one drawn last (on top).
  int NearestPoint(const TRuleMapViewport& View, double X, double Y, double Radius) const;
  // The points within View counted per cell of CellSize pixels.
  TDensityGrid Density(const TRuleMapViewport& View, int CellSize) const;

private:
  void BuildBuckets();
  int BucketColumn(double S) const;
  int BucketRow(double C) const;

  std::vector<TRuleMapPoint> FPoints;
  std::vector<int> FPointOfRule;
  TValueRange FLift, FSupport, FConfidence;
  // A grid of buckets over the data's ranges, each listing its points in drawing order (CSR).
  int FBucketsAcross = 1;
  std::vector<int> FBucketStart, FBucketPoints;
};

// The hint of a rule on the map: "condition → consequence" and its support, confidence and lift,
// one per line, with the locale's decimal separator.
std::string RuleMapHint(const TAssociationRules& Miner, int Rule);
