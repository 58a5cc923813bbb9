#include "RulesMemTable.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "AssociationRules.h"
#include "QD_Text.h"
#include "QD_Utils.h"
#include "RuleExportFields.h"
#include "SysUtils.h"

TRulesMemTable::TRulesMemTable(TComponent* AOwner) : TComponent(AOwner) {
  FFields = {
      {"ANTECEDENT", TFieldType::ftString, TextFieldSize, false, "ANTECEDENT", 0},
      {"CONSEQUENT", TFieldType::ftString, TextFieldSize, false, "CONSEQUENT", 0},
      {"SUPPORT", TFieldType::ftFloat, 0, false, "SUPPORT", 0},
      {"CONFIDENCE", TFieldType::ftFloat, 0, false, "CONFIDENCE", 0},
      {"LIFT", TFieldType::ftFloat, 0, false, "LIFT", 0},
      {"COUNT", TFieldType::ftInteger, 0, false, "COUNT", 0},
  };
}

TRulesMemTable::~TRulesMemTable() { Destroying(); }

TFieldDef& TRulesMemTable::FieldByName(const std::string& Name) {
  for (auto& Field : FFields)
    if (Field.FieldName == Name) return Field;
  throw EDatabaseError(Format("Field '%s' not found", {Name}));
}

void TRulesMemTable::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  ForgetRows();
  DataChanged();
}

TRuleRecord TRulesMemTable::Records(int Index) const {
  Assert(Index >= 0 && Index < RecordCount(), "record index inside the table");
  const auto At = static_cast<std::size_t>(Index);
  if (At < FRecords.size()) return FRecords[At];
  const std::size_t Row = At - FRecords.size();
  const TRule& Rule =
      Row < FRuleRows.size() ? *FRuleRows[Row] : *FRuleList->Rules(static_cast<int>(Row - FRuleRows.size()));
  bool Truncated = false;
  return FitRecord(
      {Rule.AntecedentText(), Rule.ConsequentText(), RoundToDigits(Rule.Support, 2),
       RoundToDigits(Rule.Confidence, 2), RoundToDigits(LiftOf(Rule), 2), Rule.ItemSet->SupportCount},
      Truncated);
}

double TRulesMemTable::LiftOf(const TRule& Rule) {
  const int TranCount = Rule.Owner != nullptr ? Rule.Owner->TranCount() : 0;
  if (TranCount == 0 || Rule.Antecedent->SupportCount == 0 || Rule.Consequent->SupportCount == 0) return 0;
  return RuleLift(Rule.ItemSet->SupportCount, Rule.Antecedent->SupportCount, Rule.Consequent->SupportCount,
                  TranCount);
}

std::string RuleRecordFieldText(const TRuleRecord& Record, int Field) {
  switch (Field) {
    case 0: return Record.Antecedent;
    case 1: return Record.Consequent;
    case 2: return FloatToStrF(Record.Support, 2);
    case 3: return FloatToStrF(Record.Confidence, 2);
    case 4: return FloatToStrF(Record.Lift, 2);
    case 5: return std::to_string(Record.Count);
  }
  return {};
}

TRuleRecord TRulesMemTable::FitRecord(TRuleRecord Record, bool& Truncated) {
  Truncated = false;
  for (std::string* Text : {&Record.Antecedent, &Record.Consequent})
    if (Utf8Length(*Text) > static_cast<std::size_t>(TextFieldSize)) {
      *Text = Utf8Left(*Text, TextFieldSize);
      Truncated = true;
    }
  return Record;
}

void TRulesMemTable::CheckWritable() const {
  if (!FActive) throw EDatabaseError("Cannot perform this operation on a closed dataset");
  if (FReadOnly) throw EDatabaseError("Cannot modify a read-only dataset");
}

void TRulesMemTable::Append(const TRuleRecord& Record) {
  CheckWritable();
  FRecords.push_back(FitRecord(Record, FLastAppendTruncated));
  DataChanged();
}

void TRulesMemTable::EmptyTable() {
  CheckWritable();
  ForgetRows();
  DataChanged();
}

void TRulesMemTable::RulesGone() {
  ForgetRows();
  DataChanged();
}

void TRulesMemTable::ForgetRows() {
  FRecords.clear();
  FRuleRows = {};
  FRuleList = nullptr;
}

int TRulesMemTable::RecordCount() const {
  return static_cast<int>(FRecords.size() + FRuleRows.size()) +
         (FRuleList != nullptr ? FRuleList->Count() : 0);
}

int TRulesMemTable::AddObserver(std::function<void()> Observer) {
  FObservers.emplace_back(FNextObserverId, std::move(Observer));
  return FNextObserverId++;
}

void TRulesMemTable::RemoveObserver(int Id) {
  std::erase_if(FObservers, [Id](const auto& Entry) { return Entry.first == Id; });
}

void TRulesMemTable::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0 && FPendingChange) DataChanged();
}

void TRulesMemTable::DataChanged() {
  if (FDisableCount > 0) {
    FPendingChange = true;
    return;
  }
  FPendingChange = false;
  auto Observers = FObservers;  // an observer may unbind itself
  for (auto& Entry : Observers)
    if (Entry.second) Entry.second();
}

void TRulesMemTable::SetRuleTextDisplayWidths() {
  FieldByName("ANTECEDENT").DisplayWidth = RuleTextDisplayWidth;
  FieldByName("CONSEQUENT").DisplayWidth = RuleTextDisplayWidth;
}

void TRulesMemTable::SetDisplayLabels(const std::string& Antecedent, const std::string& Consequent,
                                      const std::string& Support, const std::string& Confidence) {
  FieldByName("ANTECEDENT").DisplayLabel = Antecedent;
  FieldByName("CONSEQUENT").DisplayLabel = Consequent;
  FieldByName("SUPPORT").DisplayLabel = Support;
  FieldByName("CONFIDENCE").DisplayLabel = Confidence;
  FieldByName("LIFT").DisplayLabel = "Лифт";
  FieldByName("COUNT").DisplayLabel = "Чеков";
  DataChanged();
}

void TRulesMemTable::ClearRecords() {
  if (IsLoadingOrDestroying()) return;
  SetReadOnly(false);
  if (!Active()) {
    Open();  // the activation refills and sets the flag again; the records go below
    SetReadOnly(false);
  }
  EmptyTable();
  SetReadOnly(true);
}

bool TRulesMemTable::Refill(const std::function<void()>& Fill) {
  if (IsLoadingOrDestroying()) return false;
  SetReadOnly(false);
  if (!Active()) {
    // Opening refills the now active table through the activation.
    Open();
    SetReadOnly(true);
    return false;
  }
  DisableControls();
  struct Resume {
    TRulesMemTable* T;
    ~Resume() {
      T->SetReadOnly(true);
      T->EnableControls();
    }
  } R{this};
  Fill();
  return true;
}

void TRulesMemTable::AppendRule(const TRule& Rule) {
  CheckWritable();
  FRuleRows.push_back(&Rule);
  DataChanged();
}

void TRulesMemTable::AppendRules(const TRules& Rules) {
  CheckWritable();
  Assert(FRuleList == nullptr, "one rule list per table");
  FRuleList = &Rules;
  DataChanged();
}

namespace {

// A row with its key, or for a text the key's first sixteen bytes as numbers: comparing those
// first keeps most comparisons inside the array being sorted.
template <typename TKey>
struct TKeyedRow {
  TKey Key;
  int Row;
};

template <typename TKey, typename TLess>
std::vector<int> StableOrder(std::vector<TKeyedRow<TKey>> Rows, TLess Less, bool Descending) {
  if (Descending)
    std::stable_sort(Rows.begin(), Rows.end(), [&Less](const auto& A, const auto& B) { return Less(B, A); });
  else
    std::stable_sort(Rows.begin(), Rows.end(), Less);
  std::vector<int> Order(Rows.size());
  for (std::size_t I = 0; I < Rows.size(); ++I) Order[I] = Rows[I].Row;
  return Order;
}

// The first sixteen bytes of a key as two numbers that compare as the bytes do.
struct TKeyPrefix {
  std::uint64_t High = 0, Low = 0;
  auto operator<=>(const TKeyPrefix&) const = default;
};

TKeyPrefix KeyPrefix(const std::string& Key) {
  auto Word = [&Key](std::size_t From) {
    std::uint64_t W = 0;
    for (std::size_t I = From; I < From + 8; ++I)
      W = W << 8 | (I < Key.size() ? static_cast<unsigned char>(Key[I]) : 0u);
    return W;
  };
  return {Word(0), Word(8)};
}

double NumberOf(const TRuleRecord& R, int Field) {
  switch (Field) {
    case 2: return R.Support;
    case 3: return R.Confidence;
    case 4: return R.Lift;
  }
  return R.Count;
}

}  // namespace

std::vector<int> SortedRecordOrder(const TRulesMemTable& Table, int Field, bool Descending) {
  const auto N = static_cast<std::size_t>(Table.RecordCount());
  if (Field < 0 || Field >= TRulesMemTable::FieldCount) {
    std::vector<int> Order(N);
    std::iota(Order.begin(), Order.end(), 0);
    return Order;
  }
  if (Field <= 1) {
    std::vector<std::string> Keys(N);
    std::vector<TKeyedRow<TKeyPrefix>> Rows(N);
    for (std::size_t I = 0; I < N; ++I) {
      const TRuleRecord R = Table.Records(static_cast<int>(I));
      Keys[I] = CollationKey(Field == 0 ? R.Antecedent : R.Consequent);
      Rows[I] = {KeyPrefix(Keys[I]), static_cast<int>(I)};
    }
    // Equal prefixes of keys shorter than sixteen bytes mean equal keys: the full compare settles it.
    auto Less = [&Keys](const auto& A, const auto& B) {
      if (A.Key != B.Key) return A.Key < B.Key;
      return Keys[static_cast<std::size_t>(A.Row)] < Keys[static_cast<std::size_t>(B.Row)];
    };
    return StableOrder(std::move(Rows), Less, Descending);
  }
  std::vector<TKeyedRow<double>> Rows(N);
  for (std::size_t I = 0; I < N; ++I)
    Rows[I] = {NumberOf(Table.Records(static_cast<int>(I)), Field), static_cast<int>(I)};
  return StableOrder(
      std::move(Rows), [](const auto& A, const auto& B) { return A.Key < B.Key; }, Descending);
}
