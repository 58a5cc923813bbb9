/*
 * Lays out and paints the chart inside whatever size it is given. AxisRect derives the plot area
 * from the label width, the margins and the number of bars, BarRect splits that area into rows,
 * and Render draws from these rectangles. paintEvent merely runs Render with the widget's own
 * size, so a caller with another painter can draw the chart at another size. SetChart replaces the
 * data on which all these measures depend.
 */
#include "AssnRulesArticleChartWidget.h"

#include <algorithm>

#include <QPainter>

#include "SysUtils.h"

namespace {

constexpr int TopMargin = 8, RightMargin = 56, BottomMargin = 40, MaxLabelWidth = 220;

QString Percent(double Value, int Decimals) { return QString::fromStdString(FloatToStrF(Value, Decimals)); }

}  // namespace

TAssnRulesArticleChartWidget::TAssnRulesArticleChartWidget(QWidget* Parent) : QWidget(Parent) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void TAssnRulesArticleChartWidget::SetChart(TFrequencyChart Chart) {
  FChart = std::move(Chart);
  // The size hint grows with the number of bars, so the surrounding layout has to ask for it
  // again.
  updateGeometry();
  update();
}

int TAssnRulesArticleChartWidget::RowHeight() const { return fontMetrics().height() + 4; }

int TAssnRulesArticleChartWidget::LabelWidth() const {
  int Width = 40;
  for (const TArticleFrequency& Bar : FChart.Bars)
    Width = std::max(Width, fontMetrics().horizontalAdvance(QString::fromStdString(Bar.Article)));
  // Names between 40 and 220 pixels wide set the width themselves: a longest name of 300 gives 220
  // + 12 = 232, and no bars at all give 52.
  return std::min(Width, MaxLabelWidth) + 12;
}

QRect TAssnRulesArticleChartWidget::AxisRect(QSize Size) const {
  const int Left = LabelWidth();
  // Bars at most twice a line high: a short list stays at the top.
  const int Bars = std::max<int>(1, static_cast<int>(FChart.Bars.size()));
  const int Height = std::min(Size.height() - TopMargin - BottomMargin, Bars * 2 * RowHeight());
  return QRect(Left, TopMargin, std::max(1, Size.width() - Left - RightMargin), std::max(1, Height));
}

QRect TAssnRulesArticleChartWidget::BarRect(int Index, QSize Size) const {
  const QRect Axis = AxisRect(Size);
  const int Count = std::max<int>(1, static_cast<int>(FChart.Bars.size()));
  // For an axis 120 high with three bars, Row is 40 and Gap 8, so each bar is 32 high and starts 4
  // below the top of its row. Pixels left over by the division stay below the last row.
  const int Row = Axis.height() / Count;
  const int Gap = std::max(1, Row / 5);
  return QRect(Axis.left(), Axis.top() + Index * Row + Gap / 2, FChart.BarLength(Index, Axis.width()),
               std::max(1, Row - Gap));
}

QColor TAssnRulesArticleChartWidget::BarColor(bool CanTakePart) {
  // The palette's blue-green for articles that can take part in rules, grey for the others.
  return CanTakePart ? QColor(0x2C, 0x72, 0x8E) : QColor(0xB4, 0xB4, 0xB4);
}

void TAssnRulesArticleChartWidget::Render(QPainter& Painter, QSize Size) const {
  Painter.fillRect(QRect(QPoint(0, 0), Size), palette().color(QPalette::Base));
  const QFontMetrics Metrics(Painter.font());
  const QRect Axis = AxisRect(Size);
  const QColor Text = palette().color(QPalette::Text);
  for (int I = 0; I < static_cast<int>(FChart.Bars.size()); ++I) {
    const TArticleFrequency& Bar = FChart.Bars[static_cast<std::size_t>(I)];
    const QRect R = BarRect(I, Size);
    Painter.fillRect(R, BarColor(FChart.CanTakePart(I)));
    Painter.setPen(Text);
    const int Baseline = R.center().y() + Metrics.ascent() / 2 - 1;
    // The name ends 6 pixels left of the axis, so eliding it to Axis.left() - 8 keeps its start at
    // least 2 pixels inside the picture.
    const QString Name =
        Metrics.elidedText(QString::fromStdString(Bar.Article), Qt::ElideRight, Axis.left() - 8);
    Painter.drawText(Axis.left() - 6 - Metrics.horizontalAdvance(Name), Baseline, Name);
    Painter.drawText(R.right() + 4, Baseline, Percent(Bar.Support, 2));
  }
  Painter.setPen(Text);
  Painter.drawLine(Axis.bottomLeft(), Axis.bottomRight());
  Painter.drawLine(Axis.topLeft(), Axis.bottomLeft());
  const int Decimals = TickDecimals(FChart.Ticks);
  for (double T : FChart.Ticks) {
    // The tick's share of the axis maximum, in pixels: 10 on an axis to 40 that is 300 wide lies
    // at 75.
    const int X = Axis.left() + static_cast<int>(T / FChart.AxisMax * Axis.width());
    Painter.drawLine(X, Axis.bottom(), X, Axis.bottom() + 4);
    const QString Label = Percent(T, Decimals);
    Painter.drawText(X - Metrics.horizontalAdvance(Label) / 2, Axis.bottom() + 6 + Metrics.ascent(), Label);
  }
  const QString Title = QString::fromUtf8("Поддержка, %");
  Painter.drawText(Axis.center().x() - Metrics.horizontalAdvance(Title) / 2,
                   Axis.bottom() + 8 + Metrics.height() + Metrics.ascent(), Title);
  // Drawn last, so that the dashed line lies over the bars; without a value there is no line.
  if (const std::optional<int> X = FChart.MinSupportX(Axis.width())) {
    Painter.setPen(QPen(QColor(0xD0, 0x10, 0x10), 2, Qt::DashLine));
    Painter.drawLine(Axis.left() + *X, Axis.top(), Axis.left() + *X, Axis.bottom());
  }
}

QSize TAssnRulesArticleChartWidget::sizeHint() const {
  // One line height per bar is the compact form; given more room, AxisRect lets the rows grow to
  // twice that.
  return QSize(
      560, TopMargin + BottomMargin + RowHeight() * std::max<int>(1, static_cast<int>(FChart.Bars.size())));
}

void TAssnRulesArticleChartWidget::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Render(Painter, size());
}
