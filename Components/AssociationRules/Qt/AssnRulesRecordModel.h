// An item model over a rule record table (the rule table dataset or the tree-node rule dataset)
// for ordinary table views: one row per record, the four fields as columns titled with their
// display labels, read-only. The model follows every refill of the table and forgets the table
// when it is destroyed.
#pragma once

#include <memory>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include "RulesMemTable.h"

class TAssnRulesRecordModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit TAssnRulesRecordModel(TRulesMemTable* Table, QObject* Parent = nullptr);
  ~TAssnRulesRecordModel() override;

  TRulesMemTable* Table() const { return FTable; }
  // A column title that replaces the field's display label (an empty title gives the label back).
  void SetColumnTitle(int Column, const QString& Title);
  // The text a view shows for a field of a record: the text fields as they are, the numbers in
  // their shortest form with the locale's decimal separator (66.67 as "66,67" for a comma).
  static QString FieldText(const TRuleRecord& Record, int Column);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
  class TTableWatch;
  void TableChanged();
  void TableGone();

  TRulesMemTable* FTable;
  int FObserver = 0;
  std::unique_ptr<TTableWatch> FWatch;
  QStringList FTitles;
};
