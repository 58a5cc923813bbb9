// The rule map on screen: the points of a TRuleMap (or its density grid when there are too many)
// in a plot with Russian axis titles and a lift legend; hovering shows the rule's hint, a click
// picks a rule, the left button's rubber band zooms, the right button pans, the wheel zooms about
// the cursor and a double click shows the whole map again. The points are drawn into a picture
// of the plot's pixels that is kept until the region shown or the size changes.
#pragma once

#include <functional>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "AssnRulesRuleMap.h"

class QRubberBand;

class TAssnRulesRuleMapWidget : public QWidget {
  Q_OBJECT

public:
  explicit TAssnRulesRuleMapWidget(QWidget* Parent = nullptr);

  // Shows Map whole; the selection is kept when its rule is still on the map.
  void SetMap(TRuleMap Map);
  const TRuleMap& Map() const { return FMap; }
  // The hint shown on hovering the point of a rule (by its index in the miner's list).
  void SetHintSource(std::function<QString(int Rule)> Source) { FHint = std::move(Source); }

  // The rule marked on the map, -1 for none; setting it emits nothing.
  int SelectedRule() const { return FSelectedRule; }
  void SetSelectedRule(int Rule);

  // The plot's rectangle in a picture of Size, and the region shown on it.
  static QRect PlotRect(QSize Size);
  QRect PlotRect() const { return PlotRect(size()); }
  // The colour bar of the legend beside Plot: the scale's low end at the bottom.
  QRect LegendBarRect(const QRect& Plot) const;
  const TRuleMapViewport& Viewport() const { return FView; }
  void ZoomTo(const QRect& Pixels);
  // Moves the map by Pixels with the pointer (right is towards higher support shown on the left).
  void PanBy(QPoint Pixels);
  void ResetZoom();
  bool Zoomed() const { return FZoomed; }
  // The widget position of a rule's point, or (-1, -1) when it is not on the map.
  QPoint RulePosition(int Rule) const;
  // The rule whose point is nearest to Position (within a few pixels), or -1.
  int RuleAt(QPoint Position) const;

  // Draws the whole picture in a rectangle of Size at the painter's origin. VectorPoints draws each
  // point as a shape (for SVG files) instead of through the picture of the plot's pixels.
  void Render(QPainter& Painter, QSize Size, bool VectorPoints = false);
  // Writes the picture at the widget's size as PNG, or as SVG when Path ends in ".svg"; false when
  // the file cannot be written.
  bool SavePicture(const QString& Path);

signals:
  void RuleClicked(int Rule);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  void SetView(const TRuleMapViewport& View, bool Zoomed);
  TRuleMapViewport ViewFor(QSize Plot) const;
  const QImage& PointsPicture(const TRuleMapViewport& View);
  void DrawPoints(QPainter& Painter, const TRuleMapViewport& View) const;
  void DrawAxes(QPainter& Painter, const QRect& Plot, const TRuleMapViewport& View) const;
  // The legend of the picture drawn last (its density grid's highest count).
  void DrawLegend(QPainter& Painter, const QRect& Plot) const;
  void DrawSelection(QPainter& Painter, const QRect& Plot, const TRuleMapViewport& View) const;

  TRuleMap FMap;
  TRuleMapViewport FView;
  bool FZoomed = false;
  int FSelectedRule = -1;
  std::function<QString(int)> FHint;
  QImage FPicture;
  TRuleMapViewport FPictureView;
  bool FPictureValid = false;
  int FDensityMax = 0;
  QRubberBand* FRubberBand;
  QPoint FPressPosition;
  QPoint FPanPosition;
  bool FPanning = false;
};
