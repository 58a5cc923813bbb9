// Shows, in a small hint window, the whole text of a grid cell that is too narrow for it.
#pragma once

#include <QObject>

class QLabel;
class QTableView;

class TDBGridHinter : public QObject {
  Q_OBJECT

public:
  explicit TDBGridHinter(QObject* Owner = nullptr);
  ~TDBGridHinter() override;

  // The grid whose cells are explained; none while no grid page is shown.
  QTableView* Grid = nullptr;

  // Shows the hint over the data cell under the mouse when its text is wider than the cell.
  void ShowCellHint();
  // Hides the hint window.
  void HideCellHint();

  // The hint window (for tests: its visibility, text and geometry).
  QLabel* HintWindow() const { return FHintWindow; }

private:
  QLabel* FHintWindow;
};
