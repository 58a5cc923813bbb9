#include "RulesMemTable.h"

#include "AssociationRules.h"
#include "QD_Text.h"
#include "QD_Utils.h"

TRulesMemTable::TRulesMemTable(TComponent* AOwner) : TComponent(AOwner) {
  FFields = {
      {"ANTECEDENT", TFieldType::ftString, TextFieldSize, false, "ANTECEDENT", 0},
      {"CONSEQUENT", TFieldType::ftString, TextFieldSize, false, "CONSEQUENT", 0},
      {"SUPPORT", TFieldType::ftFloat, 0, false, "SUPPORT", 0},
      {"CONFIDENCE", TFieldType::ftFloat, 0, false, "CONFIDENCE", 0},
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
  return FitRecord({Rule.AntecedentText(), Rule.ConsequentText(), RoundToDigits(Rule.Support, 2),
                    RoundToDigits(Rule.Confidence, 2)},
                   Truncated);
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
