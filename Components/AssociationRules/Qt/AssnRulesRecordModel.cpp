#include "AssnRulesRecordModel.h"

#include <cstdio>

#include "SysUtils.h"

// Hears of the table's destruction.
class TAssnRulesRecordModel::TTableWatch : public TComponent {
public:
  explicit TTableWatch(TAssnRulesRecordModel* AModel) : FModel(AModel) {}
  ~TTableWatch() override { Destroying(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == TOperation::opRemove && AComponent == FModel->FTable) FModel->TableGone();
  }

private:
  TAssnRulesRecordModel* FModel;
};

TAssnRulesRecordModel::TAssnRulesRecordModel(TRulesMemTable* Table, QObject* Parent)
    : QAbstractTableModel(Parent), FTable(Table), FWatch(std::make_unique<TTableWatch>(this)) {
  for (int I = 0; I < TRulesMemTable::FieldCount; ++I) FTitles << QString();
  if (FTable != nullptr) {
    FTable->FreeNotification(FWatch.get());
    FObserver = FTable->AddObserver([this] { TableChanged(); });
  }
}

TAssnRulesRecordModel::~TAssnRulesRecordModel() {
  if (FTable != nullptr) {
    FTable->RemoveObserver(FObserver);
    FTable->RemoveFreeNotification(FWatch.get());
  }
}

void TAssnRulesRecordModel::TableChanged() {
  beginResetModel();
  endResetModel();
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TAssnRulesRecordModel::TableGone() {
  beginResetModel();
  FTable = nullptr;
  endResetModel();
}

void TAssnRulesRecordModel::SetColumnTitle(int Column, const QString& Title) {
  if (Column < 0 || Column >= FTitles.size()) return;
  FTitles[Column] = Title;
  emit headerDataChanged(Qt::Horizontal, Column, Column);
}

QString TAssnRulesRecordModel::FieldText(const TRuleRecord& Record, int Column) {
  switch (Column) {
    case 0: return QString::fromStdString(Record.Antecedent);
    case 1: return QString::fromStdString(Record.Consequent);
    case 2:
    case 3: {
      char Buffer[64];
      std::snprintf(Buffer, sizeof Buffer, "%.15g", Column == 2 ? Record.Support : Record.Confidence);
      QString Text = QString::fromLatin1(Buffer);
      Text.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
      return Text;
    }
  }
  return QString();
}

int TAssnRulesRecordModel::rowCount(const QModelIndex& Parent) const {
  if (Parent.isValid() || FTable == nullptr) return 0;
  return FTable->RecordCount();
}

int TAssnRulesRecordModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : TRulesMemTable::FieldCount;
}

QVariant TAssnRulesRecordModel::data(const QModelIndex& Index, int Role) const {
  if (FTable == nullptr || !Index.isValid() || Index.row() >= FTable->RecordCount()) return {};
  const TRuleRecord R = FTable->Records(Index.row());
  switch (Role) {
    case Qt::DisplayRole: return FieldText(R, Index.column());
    case Qt::EditRole:
      if (Index.column() == 2) return R.Support;
      if (Index.column() == 3) return R.Confidence;
      return FieldText(R, Index.column());
    case Qt::TextAlignmentRole:
      return Index.column() >= 2 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                 : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

QVariant TAssnRulesRecordModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Section < 0 || Section >= TRulesMemTable::FieldCount)
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  if (Role != Qt::DisplayRole) return {};
  if (!FTitles[Section].isEmpty()) return FTitles[Section];
  if (FTable == nullptr) return {};
  return QString::fromStdString(FTable->Fields()[static_cast<std::size_t>(Section)].DisplayLabel);
}

Qt::ItemFlags TAssnRulesRecordModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
