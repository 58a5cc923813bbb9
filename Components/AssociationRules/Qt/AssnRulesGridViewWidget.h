// The rule cross table on screen: a fixed article column beside the scrolling rule columns,
// a three-line header whose sections are aligned and coloured one by one, per-cell colours and
// centred pictures, all as TAssnRulesGridView says; texts are measured with the real fonts.
#pragma once

#include <memory>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include "AssnRulesGridView.h"

class QTableView;
class TAssnRulesGridViewWidget;

// The cells of one part of the table: the fixed article column, or the rule columns.
class TAssnRulesGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  TAssnRulesGridModel(TAssnRulesGridView& View, bool Fixed, QObject* Parent = nullptr);
  // The view's column of a column of this model.
  int ViewColumn(int Column) const { return FFixed ? Column : Column + 1; }
  TAssnRulesGridView& View() const { return FView; }
  void Reset();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
  TAssnRulesGridView& FView;
  bool FFixed;
};

// The three-line header: line 0 the rule number (the "№" caption over the article column),
// line 1 the support, line 2 the confidence.
class TAssnRulesGridHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit TAssnRulesGridHeader(QWidget* Parent = nullptr);
  int LineHeight() const;
  // The rectangle of one line of a section drawn in Rect.
  static QRect LineRect(const QRect& Rect, int Line);
  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
};

class TAssnRulesGridViewWidget : public QWidget, public TGridViewControl {
  Q_OBJECT
public:
  explicit TAssnRulesGridViewWidget(QWidget* Parent = nullptr);
  ~TAssnRulesGridViewWidget() override;

  // The content logic; set its miner and settings through it.
  TAssnRulesGridView& View() { return *FView; }
  // The standard pictures, 12 x 12 pixels: 0 marks an antecedent cell, 1 a consequent cell.
  static QList<QPixmap> StandardPictures();

  // The grid's pictures; an empty list means none.
  void SetPictures(const QList<QPixmap>& Pictures);
  const QList<QPixmap>& Pictures() const { return FPictures; }

  QTableView* FixedTable() const { return FFixedTable; }
  QTableView* RulesTable() const { return FRulesTable; }
  // The screen rectangle (in this widget's coordinates) of a cell and of a header line, by the
  // view's column numbers.
  QRect CellRect(int Column, int Row) const;
  QRect HeaderLineRect(int Column, int Line) const;

  // TGridViewControl
  int TextWidth(const TFont& Font, const std::string& Text) override;
  void StructureChanged() override;
  void Repaint() override;

private:
  QTableView* TableOf(int Column) const { return Column == 0 ? FFixedTable : FRulesTable; }
  int ModelColumn(int Column) const { return Column == 0 ? 0 : Column - 1; }

  std::unique_ptr<TAssnRulesGridView> FView;
  TAssnRulesGridModel* FFixedModel;
  TAssnRulesGridModel* FRulesModel;
  QTableView* FFixedTable;
  QTableView* FRulesTable;
  QList<QPixmap> FPictures;
  TGridImages FImages;
};
