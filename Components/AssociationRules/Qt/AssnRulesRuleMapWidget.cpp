/*
 * Draws a scatter map of rules by support and confidence, coloured by lift, and lets the mouse
 * explore it. FView holds the region shown together with the plot's pixel size; panning, zooming
 * and resetting pass a new one to SetView, which schedules a repaint. Render then draws the
 * points, axes, legend and selection in that order. The points come from a cached picture that is
 * reused while the view is equal to the one it was made for, so new map data has to drop the cache
 * explicitly. Mouse positions are in widget pixels and are shifted by the plot's corner before
 * they meet the view.
 */
#include "AssnRulesRuleMapWidget.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QSvgGenerator>
#include <QToolTip>
#include <QWheelEvent>

#include "SysUtils.h"

namespace {

// The margins of the plot: tick labels and titles left and below, the legend on the right.
constexpr int LeftMargin = 64, TopMargin = 14, RightMargin = 92, BottomMargin = 46;
constexpr int PointRadius = 2;  // a point covers 5 x 5 pixels without the corners
// The side, in pixels, of a square of the density grid; Density gets the same number that
// PointsPicture uses to place the squares, so the two stay in step.
constexpr int DensityCell = 4;
constexpr double HitRadius = 5;

QColor ToQColor(TMapColor C) { return QColor(C.R, C.G, C.B); }

QString Number(double Value, int Decimals) { return QString::fromStdString(FloatToStrF(Value, Decimals)); }

// Compares the ranges and the pixel size exactly, with no tolerance: the smallest pan makes a new
// picture, while repaints of an unchanged view reuse the old one.
bool SameView(const TRuleMapViewport& A, const TRuleMapViewport& B) {
  return A.Support == B.Support && A.Confidence == B.Confidence && A.Width == B.Width && A.Height == B.Height;
}

}  // namespace

// The rubber band is a child of the widget, which owns it. FView is set up here because the mouse
// handlers read it directly and PanBy divides by its width and height.
TAssnRulesRuleMapWidget::TAssnRulesRuleMapWidget(QWidget* Parent)
    : QWidget(Parent), FRubberBand(new QRubberBand(QRubberBand::Rectangle, this)) {
  setMouseTracking(true);
  setMinimumSize(360, 260);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  FView = ViewFor(PlotRect().size());
}

void TAssnRulesRuleMapWidget::SetMap(TRuleMap Map) {
  FMap = std::move(Map);
  // The cached picture is matched by view alone, so a new map with the same ranges and size would
  // otherwise show the old points.
  FPictureValid = false;
  // The selection is a rule index, not a point index, so it is looked up in the new map and
  // cleared when the rule has no point there.
  if (FMap.PointOfRule(FSelectedRule) < 0) FSelectedRule = -1;
  ResetZoom();
}

void TAssnRulesRuleMapWidget::SetSelectedRule(int Rule) {
  FSelectedRule = FMap.PointOfRule(Rule) >= 0 ? Rule : -1;
  update();
}

// The plot is what the margins leave, but at least 1 x 1, which keeps later divisions by its size
// away from zero. At the minimum widget size of 360 x 260 it is 204 x 200 pixels.
QRect TAssnRulesRuleMapWidget::PlotRect(QSize Size) {
  return QRect(LeftMargin, TopMargin, std::max(1, Size.width() - LeftMargin - RightMargin),
               std::max(1, Size.height() - TopMargin - BottomMargin));
}

// Gives the view for a plot of another size without changing FView: a zoomed map keeps its ranges
// and is stretched to the new size, an unzoomed one is fitted afresh. Render relies on this to
// draw at sizes other than the widget's.
TRuleMapViewport TAssnRulesRuleMapWidget::ViewFor(QSize Plot) const {
  TRuleMapViewport View = FZoomed ? FView : FMap.FullView(Plot.width(), Plot.height());
  View.Width = Plot.width();
  View.Height = Plot.height();
  return View;
}

void TAssnRulesRuleMapWidget::SetView(const TRuleMapViewport& View, bool Zoomed) {
  FView = View;
  FZoomed = Zoomed;
  update();
}

// Takes widget pixels, cuts them to the plot and makes them relative to its corner. What is left
// must be at least 3 x 3 pixels, or the view stays as it was.
void TAssnRulesRuleMapWidget::ZoomTo(const QRect& Pixels) {
  const QRect Part = Pixels.normalized().intersected(PlotRect()).translated(-PlotRect().topLeft());
  if (Part.width() < 3 || Part.height() < 3) return;
  // QRect::right() and bottom() name the last pixel inside, so 1 is added to reach the far edge: a
  // part starting at 10 and 20 wide has right() 29 and ends at 30.
  SetView(FView.Zoomed(Part.left(), Part.top(), Part.right() + 1, Part.bottom() + 1), true);
}

void TAssnRulesRuleMapWidget::PanBy(QPoint Pixels) {
  TRuleMapViewport View = FView;
  // Pixels become axis units by the range over the plot's size: with support 0 to 10 on 200
  // pixels, a drag of 20 to the right gives 1, and the range becomes -1 to 9. Confidence takes the
  // opposite sign because pixels grow downwards and confidence grows upwards.
  const double DS = Pixels.x() * (View.Support.Max - View.Support.Min) / View.Width;
  const double DC = Pixels.y() * (View.Confidence.Max - View.Confidence.Min) / View.Height;
  View.Support = {View.Support.Min - DS, View.Support.Max - DS};
  View.Confidence = {View.Confidence.Min + DC, View.Confidence.Max + DC};
  SetView(View, true);
}

void TAssnRulesRuleMapWidget::ResetZoom() {
  // Has to come before ViewFor, which would return the zoomed ranges again while the flag is set.
  FZoomed = false;
  SetView(ViewFor(PlotRect().size()), false);
}

// Uses the view on screen and cuts fractions off as PointsPicture does, so the result is the
// middle pixel of the drawn point. With a zoomed map it may lie outside the plot.
QPoint TAssnRulesRuleMapWidget::RulePosition(int Rule) const {
  const int I = FMap.PointOfRule(Rule);
  if (I < 0) return {-1, -1};
  const TRuleMapPoint& P = FMap.Points()[static_cast<std::size_t>(I)];
  const QRect Plot = PlotRect();
  return {Plot.left() + static_cast<int>(FView.PixelX(P.Support)),
          Plot.top() + static_cast<int>(FView.PixelY(P.Confidence))};
}

int TAssnRulesRuleMapWidget::RuleAt(QPoint Position) const {
  const QRect Plot = PlotRect();
  // The plot is widened by a point's radius, since a point at the very edge is centred there;
  // positions in the margins beyond that find nothing.
  if (!Plot.adjusted(-PointRadius, -PointRadius, PointRadius, PointRadius).contains(Position)) return -1;
  // The half pixel measures the distance from the middle of the pixel under the pointer.
  // NearestPoint gives an index into Points(), which is turned into the rule's index below.
  const int I =
      FMap.NearestPoint(FView, Position.x() - Plot.left() + 0.5, Position.y() - Plot.top() + 0.5, HitRadius);
  return I < 0 ? -1 : FMap.Points()[static_cast<std::size_t>(I)].Rule;
}

// Returns the cached picture or draws it again for View. Drawing in density mode also refreshes
// FDensityMax, which DrawLegend reads afterwards. There is one cached picture, so rendering at
// another size replaces it and the next repaint on screen draws it anew.
const QImage& TAssnRulesRuleMapWidget::PointsPicture(const TRuleMapViewport& View) {
  if (FPictureValid && SameView(View, FPictureView)) return FPicture;
  FPicture = QImage(View.Width, View.Height, QImage::Format_ARGB32_Premultiplied);
  FPicture.fill(Qt::transparent);
  const int W = View.Width, H = View.Height;
  if (FMap.DrawsDensity()) {
    const TDensityGrid Grid = FMap.Density(View, DensityCell);
    FDensityMax = Grid.MaxCount;
    QPainter Painter(&FPicture);
    // Empty cells are skipped and stay transparent, letting the background show through.
    for (int Row = 0; Row < Grid.Rows; ++Row)
      for (int Column = 0; Column < Grid.Columns; ++Column)
        if (const int N = Grid.Count(Column, Row))
          Painter.fillRect(Column * DensityCell, Row * DensityCell, DensityCell, DensityCell,
                           ToQColor(Grid.ColorOf(N)));
  } else {
    // Straight into the scan lines: a painter call per point would not keep up with a pan.
    auto* Bits = reinterpret_cast<QRgb*>(FPicture.bits());
    // The scan line length in pixels, taken from the image itself rather than from its width.
    const int Stride = static_cast<int>(FPicture.bytesPerLine() / 4);
    for (const TRuleMapPoint& P : FMap.Points()) {
      // The test is on the centre: a point centred just outside the view is left out whole, and
      // one just inside is cut at the edge by the bounds below.
      if (!View.Contains(P.Support, P.Confidence)) continue;
      const int X = static_cast<int>(View.PixelX(P.Support)), Y = static_cast<int>(View.PixelY(P.Confidence));
      const TMapColor C = FMap.ColorOf(P.Lift);
      // qRgb sets full opacity, for which the premultiplied form equals the plain colour, so the
      // value can be stored as it is.
      const QRgb Pixel = qRgb(C.R, C.G, C.B);
      for (int DY = -PointRadius; DY <= PointRadius; ++DY) {
        const int Row = Y + DY;
        if (Row < 0 || Row >= H) continue;
        const int Reach = std::abs(DY) == PointRadius ? PointRadius - 1 : PointRadius;
        QRgb* Line = Bits + static_cast<std::ptrdiff_t>(Row) * Stride;
        // The columns are cut to the image, as the rows are above, because these are raw memory
        // writes. For X = 0 the middle row fills columns 0 to 2, and the outermost rows, with a
        // reach of 1, fill 0 and 1.
        for (int Column = std::max(0, X - Reach); Column <= std::min(W - 1, X + Reach); ++Column)
          Line[Column] = Pixel;
      }
    }
  }
  FPictureView = View;
  FPictureValid = true;
  return FPicture;
}

// The counterpart of PointsPicture for vector output: one ellipse a point, 5 units across to match
// the 5 pixels on screen. Render has already moved the origin to the plot's corner.
void TAssnRulesRuleMapWidget::DrawPoints(QPainter& Painter, const TRuleMapViewport& View) const {
  Painter.setPen(Qt::NoPen);
  for (const TRuleMapPoint& P : FMap.Points()) {
    if (!View.Contains(P.Support, P.Confidence)) continue;
    Painter.setBrush(ToQColor(FMap.ColorOf(P.Lift)));
    Painter.drawEllipse(QPointF(View.PixelX(P.Support), View.PixelY(P.Confidence)), PointRadius + 0.5,
                        PointRadius + 0.5);
  }
}

void TAssnRulesRuleMapWidget::DrawAxes(QPainter& Painter, const QRect& Plot,
                                       const TRuleMapViewport& View) const {
  const QFontMetrics Metrics(Painter.font());
  Painter.setPen(palette().color(QPalette::Text));
  Painter.setBrush(Qt::NoBrush);
  // An outline drawn with drawRect reaches one pixel past the rectangle's width and height, so it
  // is shrunk by one to stay on the plot's edge.
  Painter.drawRect(Plot.adjusted(0, 0, -1, -1));
  // The number of ticks asked for follows the space: a plot of 204 x 200 asks for 2 across and 5
  // up, and never fewer than 2 on either axis.
  const std::vector<double> XTicks = AxisTicks(View.Support, std::max(2, Plot.width() / 70));
  const std::vector<double> YTicks = AxisTicks(View.Confidence, std::max(2, Plot.height() / 40));
  const int XDecimals = TickDecimals(XTicks), YDecimals = TickDecimals(YTicks);
  for (double T : XTicks) {
    const int X = Plot.left() + static_cast<int>(std::lround(View.PixelX(T)));
    Painter.drawLine(X, Plot.bottom(), X, Plot.bottom() + 4);
    const QString Label = Number(T, XDecimals);
    Painter.drawText(X - Metrics.horizontalAdvance(Label) / 2, Plot.bottom() + 6 + Metrics.ascent(), Label);
  }
  for (double T : YTicks) {
    const int Y = Plot.top() + static_cast<int>(std::lround(View.PixelY(T)));
    Painter.drawLine(Plot.left() - 4, Y, Plot.left(), Y);
    const QString Label = Number(T, YDecimals);
    Painter.drawText(Plot.left() - 7 - Metrics.horizontalAdvance(Label), Y + Metrics.ascent() / 2 - 1, Label);
  }
  const QString XTitle = QString::fromUtf8("Поддержка, %");
  Painter.drawText(Plot.center().x() - Metrics.horizontalAdvance(XTitle) / 2,
                   Plot.bottom() + 10 + Metrics.height() + Metrics.ascent(), XTitle);
  const QString YTitle = QString::fromUtf8("Достоверность, %");
  Painter.save();
  // The origin moves to half the title's length below the plot's middle, as the text runs upwards
  // after the turn by -90 degrees. The saved state is restored so that later drawing is not
  // turned.
  Painter.translate(4 + Metrics.ascent(), Plot.center().y() + Metrics.horizontalAdvance(YTitle) / 2);
  Painter.rotate(-90);
  Painter.drawText(0, 0, YTitle);
  Painter.restore();
}

void TAssnRulesRuleMapWidget::DrawLegend(QPainter& Painter, const QRect& Plot) const {
  const QFontMetrics Metrics(Painter.font());
  const QRect Bar = LegendBarRect(Plot);
  QLinearGradient Gradient(Bar.bottomLeft(), Bar.topLeft());
  for (int I = 0; I <= 16; ++I) Gradient.setColorAt(I / 16.0, ToQColor(PaletteColor(I / 16.0)));
  Painter.fillRect(Bar, Gradient);
  Painter.setPen(palette().color(QPalette::Text));
  Painter.drawRect(Bar.adjusted(0, 0, -1, -1));
  const bool Density = FMap.DrawsDensity();
  Painter.drawText(Bar.left() - 6, Plot.top() + Metrics.ascent(),
                   Density ? QString::fromUtf8("Правил") : QString::fromUtf8("Лифт"));
  // The lift's range, or the counts of a cell (on the logarithmic scale of the grid).
  std::vector<std::pair<double, QString>> Labels;
  if (Density) {
    // FDensityMax is current here because Render draws the points picture before the legend.
    Labels = {{0, QStringLiteral("1")}, {1, QString::number(std::max(1, FDensityMax))}};
  } else {
    const TValueRange Lift = FMap.LiftRange();
    if (Lift.Max > Lift.Min) {
      const std::vector<double> Ticks = AxisTicks(Lift, 5);
      const int Decimals = TickDecimals(Ticks);
      for (double T : Ticks) Labels.push_back({Lift.Fraction(T), Number(T, Decimals)});
    } else {
      // With a single lift value there is no range to place ticks on, so that value stands alone
      // at the middle of the bar.
      Labels.push_back({0.5, Number(Lift.Min, 2)});
    }
  }
  for (const auto& [Fraction, Text] : Labels) {
    // Fraction 0 falls on the bar's bottom pixel and 1 on its top one: for a height of 175 the
    // offset runs from 0 to 174, and 0.5 gives 87.
    const int Y = Bar.bottom() - static_cast<int>(std::lround(Fraction * (Bar.height() - 1)));
    Painter.drawLine(Bar.right() + 1, Y, Bar.right() + 4, Y);
    Painter.drawText(Bar.right() + 7, Y + Metrics.ascent() / 2 - 1, Text);
  }
}

QRect TAssnRulesRuleMapWidget::LegendBarRect(const QRect& Plot) const {
  const int Title = fontMetrics().height() + 6;
  return QRect(Plot.right() + 18, Plot.top() + Title, 14, std::max(20, Plot.height() - Title));
}

// Rings the selected point. A rule outside the view gets no ring but stays selected, so the ring
// returns when the point comes back into view.
void TAssnRulesRuleMapWidget::DrawSelection(QPainter& Painter, const QRect& Plot,
                                            const TRuleMapViewport& View) const {
  const int I = FMap.PointOfRule(FSelectedRule);
  if (I < 0) return;
  const TRuleMapPoint& P = FMap.Points()[static_cast<std::size_t>(I)];
  if (!View.Contains(P.Support, P.Confidence)) return;
  const QPointF Centre(Plot.left() + View.PixelX(P.Support), Plot.top() + View.PixelY(P.Confidence));
  Painter.setBrush(Qt::NoBrush);
  Painter.setRenderHint(QPainter::Antialiasing);
  // The white ring is 4 wide and the red one over it 2, which leaves a pixel of white on both
  // sides and keeps the mark visible on points of any colour.
  Painter.setPen(QPen(Qt::white, 4));
  Painter.drawEllipse(Centre, 7, 7);
  Painter.setPen(QPen(QColor(0xD0, 0x10, 0x10), 2));
  Painter.drawEllipse(Centre, 7, 7);
  Painter.setRenderHint(QPainter::Antialiasing, false);
}

// Not const, since it may redraw the cached picture. The background is filled first and covers the
// whole of Size, which SavePicture needs because its image starts with undefined pixels.
void TAssnRulesRuleMapWidget::Render(QPainter& Painter, QSize Size, bool VectorPoints) {
  const QRect Plot = PlotRect(Size);
  const TRuleMapViewport View = ViewFor(Plot.size());
  Painter.fillRect(QRect(QPoint(0, 0), Size), palette().color(QPalette::Base));
  Painter.save();
  Painter.setClipRect(Plot);
  Painter.translate(Plot.topLeft());
  // The density grid goes through the picture even for vector output; just the separate points are
  // drawn as shapes.
  if (VectorPoints && !FMap.DrawsDensity()) {
    Painter.setRenderHint(QPainter::Antialiasing);
    DrawPoints(Painter, View);
  } else {
    Painter.drawImage(0, 0, PointsPicture(View));
  }
  Painter.restore();
  DrawAxes(Painter, Plot, View);
  DrawLegend(Painter, Plot);
  DrawSelection(Painter, Plot, View);
}

bool TAssnRulesRuleMapWidget::SavePicture(const QString& Path) {
  if (Path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator Svg;
    Svg.setFileName(Path);
    Svg.setSize(size());
    Svg.setViewBox(rect());
    Svg.setTitle(QString::fromUtf8("Карта правил"));
    QPainter Painter;
    if (!Painter.begin(&Svg)) return false;
    Render(Painter, size(), true);
    return Painter.end();
  }
  QImage Picture(size(), QImage::Format_RGB32);
  QPainter Painter(&Picture);
  Render(Painter, size());
  // The painter is finished before the image is read for saving.
  Painter.end();
  return Picture.save(Path, "PNG");
}

void TAssnRulesRuleMapWidget::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Render(Painter, size());
}

// A zoomed map keeps its ranges and changes size only, while a whole map is fitted again. FView
// must follow the size at once, as the mouse handlers convert pixels with it.
void TAssnRulesRuleMapWidget::resizeEvent(QResizeEvent*) {
  const QRect Plot = PlotRect();
  FView.Width = Plot.width();
  FView.Height = Plot.height();
  if (!FZoomed) FView = ViewFor(Plot.size());
}

void TAssnRulesRuleMapWidget::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    FPressPosition = Event->position().toPoint();
    FRubberBand->setGeometry(QRect(FPressPosition, QSize()));
  } else if (Event->button() == Qt::RightButton) {
    FPanning = true;
    FPanPosition = Event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
  }
}

void TAssnRulesRuleMapWidget::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint Position = Event->position().toPoint();
  // Panning is tested first, so it wins when both buttons are held. The step is taken from the
  // last position, because PanBy shifts the view that is already shown.
  if (FPanning) {
    PanBy(Position - FPanPosition);
    FPanPosition = Position;
  } else if (Event->buttons() & Qt::LeftButton) {
    const QRect Band = QRect(FPressPosition, Position).normalized();
    // Small movements leave the band hidden and still count as a click: going 3 pixels to the
    // right makes the band 4 wide and shows it.
    if (Band.width() > 3 || Band.height() > 3) {
      FRubberBand->setGeometry(Band);
      FRubberBand->show();
    }
  }
}

void TAssnRulesRuleMapWidget::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::RightButton) {
    FPanning = false;
    unsetCursor();
  } else if (Event->button() == Qt::LeftButton) {
    // A visible band means the press became a drag, so it zooms; otherwise it was a click. The
    // selection is set before the signal, so receivers already see the new rule, and a click on
    // empty space keeps the old one.
    if (FRubberBand->isVisible()) {
      FRubberBand->hide();
      ZoomTo(FRubberBand->geometry());
    } else if (const int Rule = RuleAt(Event->position().toPoint()); Rule >= 0) {
      SetSelectedRule(Rule);
      emit RuleClicked(Rule);
    }
  }
}

void TAssnRulesRuleMapWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) ResetZoom();
}

void TAssnRulesRuleMapWidget::wheelEvent(QWheelEvent* Event) {
  const QRect Plot = PlotRect();
  const QPointF At = Event->position() - QPointF(Plot.topLeft());
  // The two factors are inverse, so a step in and a step out at the same place restore the ranges.
  const double Factor = Event->angleDelta().y() > 0 ? 0.8 : 1.25;
  const double S = FView.SupportAt(At.x()), C = FView.ConfidenceAt(At.y());
  TRuleMapViewport View = FView;
  // Both ends move towards or away from the value under the cursor, which stays in place: with 0
  // to 10, S = 4 and factor 0.8 the range becomes 0.8 to 8.8, and 4 is still at two fifths of it.
  View.Support = {S - (S - View.Support.Min) * Factor, S + (View.Support.Max - S) * Factor};
  View.Confidence = {C - (C - View.Confidence.Min) * Factor, C + (View.Confidence.Max - C) * Factor};
  SetView(View, true);
  Event->accept();
}

bool TAssnRulesRuleMapWidget::event(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    auto* Help = static_cast<QHelpEvent*>(Event);
    const int Rule = RuleAt(Help->pos());
    // The hint source is optional, and calling an empty std::function would throw, so it is tested
    // first.
    if (Rule >= 0 && FHint)
      QToolTip::showText(Help->globalPos(), FHint(Rule), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(Event);
}
