/*
 * Presents a TRulesMemTable to Qt views in an order of its own, without moving the table's
 * records. FOrder holds the table row for each model row, and an empty FOrder means the table
 * order; SourceRow and RowOf translate between the two. An observer on the table leads to
 * TableChanged, which resets the model and sorts again, and a destruction notice leads to
 * TableGone, after which the model is empty. Both sorting paths get a complete order from
 * SortedOrder before they install it, so a stopped sort never leaves a half-made one.
 */
#include "AssnRulesRecordModel.h"

#include <algorithm>
#include <numeric>

#include "AssnRulesItemSets.h"
#include "AssnRulesStageProgress.h"
#include "AssociationRules.h"
#include "SysUtils.h"

// Runs the sort hooks' bracket around a sort.
class TAssnRulesRecordModel::TSortBracket {
public:
  explicit TSortBracket(TAssnRulesRecordModel* AModel) : FModel(AModel) {
    if (FModel->OnBeforeSort) FModel->OnBeforeSort();
  }
  // Being a destructor, this runs OnAfterSort on every way out of the sort, also the early return
  // of a stopped one.
  ~TSortBracket() {
    if (FModel->OnAfterSort) FModel->OnAfterSort();
  }
  TSortBracket(const TSortBracket&) = delete;
  TSortBracket& operator=(const TSortBracket&) = delete;

private:
  TAssnRulesRecordModel* FModel;
};

// Hears of the table's destruction.
class TAssnRulesRecordModel::TTableWatch : public TComponent {
public:
  explicit TTableWatch(TAssnRulesRecordModel* AModel) : FModel(AModel) {}
  ~TTableWatch() override { Destroying(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // Only the removal of the watched table counts; notices about other components are ignored.
    if (Operation == TOperation::opRemove && AComponent == FModel->FTable) FModel->TableGone();
  }

private:
  TAssnRulesRecordModel* FModel;
};

TAssnRulesRecordModel::TAssnRulesRecordModel(TRulesMemTable* Table, QObject* Parent)
    : QAbstractTableModel(Parent), FTable(Table), FWatch(std::make_unique<TTableWatch>(this)) {
  // One empty title per field, so that headerData can index the list by any valid section.
  for (int I = 0; I < TRulesMemTable::FieldCount; ++I) FTitles << QString();
  if (FTable != nullptr) {
    FTable->FreeNotification(FWatch.get());
    FObserver = FTable->AddObserver([this] { TableChanged(); });
  }
}

TAssnRulesRecordModel::~TAssnRulesRecordModel() {
  // Both registrations refer to this object and have to be undone while the table lives; after
  // TableGone there is nothing left to undo.
  if (FTable != nullptr) {
    FTable->RemoveObserver(FObserver);
    FTable->RemoveFreeNotification(FWatch.get());
  }
}

void TAssnRulesRecordModel::TableChanged() {
  beginResetModel();
  // The old permutation may name rows that the refilled table no longer has, so it is dropped
  // inside the reset.
  FOrder.clear();
  endResetModel();
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (FSortColumn < 0) return;
  // Sorted after the reset, so that what the events handled during the sort show is whole.
  const TSortBracket Bracket(this);
  std::optional<std::vector<int>> Order = SortedOrder();
  if (!Order) {
    // The rows now stand in table order, and SortColumn has to say so; the next refill will not
    // sort either.
    FSortColumn = -1;
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  FOrder = std::move(*Order);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Has three outcomes: an empty vector when no column is chosen, a full permutation after a sort,
// and nullopt when the sort was stopped. Needs a table whenever a column is set.
std::optional<std::vector<int>> TAssnRulesRecordModel::SortedOrder() {
  if (FSortColumn < 0) return std::vector<int>();
  const bool Descending = FSortOrder == Qt::DescendingOrder;
  // With neither hook set, the sort runs without the progress object.
  if (!OnSortProgress && !SortStopped) return SortedRecordOrder(*FTable, FSortColumn, Descending);
  TAssnRulesStageProgress Stage(OnSortProgress, SortStopped, AssociationRulesTexts::sSortTableProgressName,
                                SortedRecordOrderSteps(*FTable, FSortColumn));
  std::vector<int> Order = SortedRecordOrder(*FTable, FSortColumn, Descending, &Stage);
  if (Stage.Stopped()) return std::nullopt;
  Stage.Finish();
  return Order;
}

void TAssnRulesRecordModel::TableGone() {
  beginResetModel();
  FTable = nullptr;
  FOrder.clear();
  endResetModel();
}

int TAssnRulesRecordModel::SourceRow(int Row) const {
  return FOrder.empty() ? Row : FOrder[static_cast<std::size_t>(Row)];
}

int TAssnRulesRecordModel::RowOf(int Source) const {
  if (FOrder.empty()) return Source;
  // A linear search; a table row that is not in the order gives FOrder.size(), one past the last
  // row. With the order 2, 0, 1, table row 0 is found at model row 1.
  return static_cast<int>(std::find(FOrder.begin(), FOrder.end(), Source) - FOrder.begin());
}

std::vector<int> TAssnRulesRecordModel::SourceRows() const {
  if (!FOrder.empty()) return FOrder;
  std::vector<int> Rows(static_cast<std::size_t>(rowCount()));
  std::iota(Rows.begin(), Rows.end(), 0);
  return Rows;
}

std::string TAssnRulesRecordModel::RowsText(const std::vector<int>& Rows, TRuleExportFormat Format,
                                            const TRuleExportSettings& Settings) const {
  std::vector<const TRule*> Rules;
  for (int Row : Rows)
    if (const TRule* Rule = FTable != nullptr ? FTable->RuleOf(SourceRow(Row)) : nullptr)
      Rules.push_back(Rule);
  if (Rules.empty() || Rules.front()->Owner == nullptr) return {};
  // One writer serves the whole text and is built on the owner of the first rule, so the rows
  // should come from one owner.
  TRuleExporter Writer(*Rules.front()->Owner, Format, Settings);
  std::string Text;
  Writer.Begin(Text);
  for (const TRule* Rule : Rules) Writer.Add(Text, *Rule);
  Writer.End(Text);
  return Text;
}

void TAssnRulesRecordModel::sort(int Column, Qt::SortOrder Order) {
  if (Column >= TRulesMemTable::FieldCount) return;
  // Kept so that a stopped sort can put back the column and direction that match the unchanged
  // FOrder.
  const int OldColumn = FSortColumn;
  const Qt::SortOrder OldOrder = FSortOrder;
  FSortColumn = Column < 0 ? -1 : Column;
  FSortOrder = Order;
  // Without a table the choice of column is only remembered.
  if (FTable == nullptr) return;
  const TSortBracket Bracket(this);
  // Runs before layoutAboutToBeChanged, so hooks called during a long sort meet a model in a
  // consistent state, and a stopped sort announces no change at all.
  std::optional<std::vector<int>> Sorted = SortedOrder();
  if (!Sorted) {
    FSortColumn = OldColumn;
    FSortOrder = OldOrder;
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList Before = persistentIndexList();
  std::vector<int> SourceRows;
  // Has to happen before FOrder is replaced, since SourceRow reads the old order here.
  for (const QModelIndex& I : Before) SourceRows.push_back(SourceRow(I.row()));
  FOrder = std::move(*Sorted);
  // Persistent indexes (the current row, the selection) stay on their records.
  std::vector<int> RowOf(FOrder.size());
  for (std::size_t R = 0; R < FOrder.size(); ++R)
    RowOf[static_cast<std::size_t>(FOrder[R])] = static_cast<int>(R);
  QModelIndexList After;
  for (qsizetype K = 0; K < Before.size(); ++K) {
    const int Source = SourceRows[static_cast<std::size_t>(K)];
    // An empty order has no inverse to look in; there the table row is the model row.
    After << index(FOrder.empty() ? Source : RowOf[static_cast<std::size_t>(Source)], Before[K].column());
  }
  changePersistentIndexList(Before, After);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TAssnRulesRecordModel::SetColumnTitle(int Column, const QString& Title) {
  if (Column < 0 || Column >= FTitles.size()) return;
  FTitles[Column] = Title;
  emit headerDataChanged(Qt::Horizontal, Column, Column);
}

QString TAssnRulesRecordModel::FieldText(const TRuleRecord& Record, int Column) {
  return QString::fromStdString(RuleRecordFieldText(Record, Column));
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
  const TRuleRecord R = FTable->Records(SourceRow(Index.row()));
  switch (Role) {
    case Qt::DisplayRole: return FieldText(R, Index.column());
    // Columns 2 to 5 give their numbers here instead of the display text, so a reader can compute
    // with them or compare them.
    case Qt::EditRole:
      if (Index.column() == 2) return R.Support;
      if (Index.column() == 3) return R.Confidence;
      if (Index.column() == 4) return R.Lift;
      if (Index.column() == 5) return R.Count;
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
  // A title set by SetColumnTitle wins; an empty one falls through to the field's own label.
  if (!FTitles[Section].isEmpty()) return FTitles[Section];
  if (FTable == nullptr) return {};
  return QString::fromStdString(FTable->Fields()[static_cast<std::size_t>(Section)].DisplayLabel);
}

Qt::ItemFlags TAssnRulesRecordModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  // Without the editable flag, views offer no editor even though data answers EditRole.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
