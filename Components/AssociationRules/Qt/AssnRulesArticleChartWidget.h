// The article frequency chart on screen: a horizontal bar per article of a TFrequencyChart, its
// name on the left and its support in percent at the end of the bar, the value axis below and the
// minimum support as a dashed line. Bars of articles below the minimum are drawn grey.
#pragma once

#include <QWidget>

#include "ArticleFrequencies.h"

class TAssnRulesArticleChartWidget : public QWidget {
  Q_OBJECT

public:
  explicit TAssnRulesArticleChartWidget(QWidget* Parent = nullptr);

  void SetChart(TFrequencyChart Chart);
  const TFrequencyChart& Chart() const { return FChart; }

  // The rectangle of the bars' axis in a picture of Size: bar I is drawn from its left edge.
  QRect AxisRect(QSize Size) const;
  QRect BarRect(int Index, QSize Size) const;
  // The colours of a bar that can take part in rules and of one that cannot.
  static QColor BarColor(bool CanTakePart);

  void Render(QPainter& Painter, QSize Size) const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  int LabelWidth() const;
  int RowHeight() const;

  TFrequencyChart FChart;
};
