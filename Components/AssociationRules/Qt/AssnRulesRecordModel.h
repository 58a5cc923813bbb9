// An item model over a rule record table (the rule table dataset or the tree-node rule dataset)
// for ordinary table views: one row per record, the six fields as columns titled with their
// display labels, read-only. The model follows every refill of the table and forgets the table
// when it is destroyed. It can be sorted by a column (a header click with sorting enabled): it
// keeps a permutation of the table's rows, made again after each refill. The rules of its rows
// can be written by the rule writers (a copy of the selected rows). A long sort reports its
// progress and can be stopped through the sort hooks; a stopped sort leaves the order it had (a
// refill's sort the table order).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include "RuleExport.h"
#include "RulesMemTable.h"

class TAssnRulesRecordModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit TAssnRulesRecordModel(TRulesMemTable* Table, QObject* Parent = nullptr);
  ~TAssnRulesRecordModel() override;

  TRulesMemTable* Table() const { return FTable; }
  // A column title that replaces the field's display label (an empty title gives the label back).
  void SetColumnTitle(int Column, const QString& Title);
  // The text a view shows for a field of a record (RuleRecordFieldText).
  static QString FieldText(const TRuleRecord& Record, int Column);
  // The table row shown at a row of the model.
  int SourceRow(int Row) const;
  // The model row that shows a table row (its inverse).
  int RowOf(int SourceRow) const;
  // The table rows in the order the model shows them.
  std::vector<int> SourceRows() const;
  // The rules of model rows Rows, in the order given, as one text of a rule writer; rows without
  // a rule (appended records) are left out, and no rule gives an empty text.
  std::string RowsText(const std::vector<int>& Rows, TRuleExportFormat Format,
                       const TRuleExportSettings& Settings = {}) const;
  // Orders the rows by a column (stable, see SortedRecordOrder); column -1 gives the table order.
  void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;
  // The column the rows are ordered by (-1: the table order) and in which direction.
  int SortColumn() const { return FSortColumn; }
  Qt::SortOrder SortOrder() const { return FSortOrder; }

  // The sort hooks, each unset by default: OnBeforeSort and OnAfterSort bracket every sort (also
  // that of a refill), OnSortProgress hears its percent and stage text, SortStopped tells it to
  // stop.
  std::function<void()> OnBeforeSort, OnAfterSort;
  std::function<void(int Percent, const std::string& Text)> OnSortProgress;
  std::function<bool()> SortStopped;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
  class TTableWatch;
  class TSortBracket;
  void TableChanged();
  void TableGone();
  // The rows ordered by the sort column, with progress; nothing when the sort was stopped.
  std::optional<std::vector<int>> SortedOrder();

  TRulesMemTable* FTable;
  int FObserver = 0;
  std::unique_ptr<TTableWatch> FWatch;
  QStringList FTitles;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  std::vector<int> FOrder;  // empty: the table order
};
