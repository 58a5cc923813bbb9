/*
 * Lays a tooltip-like label over the grid cell under the mouse when the cell's text does not fit.
 * ShowCellHint finds the cell from the cursor position at the time of the call. When it has
 * nothing to show it returns without touching the label, so an earlier hint stays until
 * HideCellHint is called.
 */
#include "GrdLineHinter.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QTableView>

TDBGridHinter::TDBGridHinter(QObject* Owner) : QObject(Owner) {
  // A top-level label without a parent, which is why the destructor has to delete it.
  FHintWindow = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  FHintWindow->setObjectName(QStringLiteral("GridHintWindow"));
  FHintWindow->setForegroundRole(QPalette::ToolTipText);
  FHintWindow->setBackgroundRole(QPalette::ToolTipBase);
  FHintWindow->setAutoFillBackground(true);
  FHintWindow->setFrameShape(QFrame::Box);
  FHintWindow->setMargin(1);
}

TDBGridHinter::~TDBGridHinter() { delete FHintWindow; }

void TDBGridHinter::ShowCellHint() {
  if (!Grid || !Grid->model()) return;
  // Only data cells answer: the title row and the row indicator lie outside the viewport.
  QWidget* Viewport = Grid->viewport();
  const QPoint Pos = Viewport->mapFromGlobal(QCursor::pos());
  if (!Viewport->rect().contains(Pos)) return;
  const QModelIndex Index = Grid->indexAt(Pos);
  if (!Index.isValid()) return;
  const QString Text = Index.data(Qt::DisplayRole).toString();
  const QRect Cell = Grid->visualRect(Index);
  const int TextWidth = QFontMetrics(Grid->font()).horizontalAdvance(Text);
  if (TextWidth <= Cell.width()) return;
  const QPoint TopLeft = Viewport->mapToGlobal(Cell.topLeft());
  FHintWindow->setFont(Grid->font());
  FHintWindow->setText(Text);
  // Starts at the cell's corner and keeps its height, so the hint covers the cell and grows to the
  // right.
  FHintWindow->setGeometry(TopLeft.x(), TopLeft.y(), TextWidth + 15, Cell.height());
  FHintWindow->show();
}

void TDBGridHinter::HideCellHint() { FHintWindow->hide(); }
