/*
 * Keeps each column as one long text plus the end offset of every posted record, so a cell is a
 * slice between two neighbouring offsets. Append marks where the new record starts in each column,
 * SetAsString writes behind that mark, and Post records the new ends or Cancel cuts back to the
 * mark. The fields can change only while the table is closed, which keeps all columns at the same
 * number of records.
 */
#include "MemoryTable.h"

#include "QD_Text.h"
#include "SysUtils.h"

TMemoryField::TMemoryField(TMemoryTable* Table, std::string Name, std::string Label, int Size, int Index)
    : FTable(Table),
      FFieldName(std::move(Name)),
      FDisplayLabel(std::move(Label)),
      FSize(Size),
      FIndex(Index) {}

// Cutting back to FPending first makes a second call replace the text set earlier for this record.
// The limit counts characters: with Size 3, three two-byte letters make 6 bytes but are kept
// whole.
void TMemoryField::SetAsString(std::string_view Value) {
  if (!FTable->FAppending) throw Exception("Dataset not in edit or insert mode");
  // A text of at most Size bytes has at most Size characters: no counting needed.
  FData.resize(FPending);
  if (Value.size() > static_cast<std::size_t>(FSize) && Utf8Length(Value) > static_cast<std::size_t>(FSize))
    FData += Utf8Left(Value, static_cast<std::size_t>(FSize));
  else
    FData.append(Value.data(), Value.size());
}

TMemoryTable::TMemoryTable(TComponent* AOwner) : TComponent(AOwner) {}

TMemoryTable::~TMemoryTable() { Destroying(); }

void TMemoryTable::CheckActive() const {
  if (!FActive) throw Exception("Cannot perform this operation on a closed dataset");
}

void TMemoryTable::CheckInactive() const {
  if (FActive) throw Exception("Cannot perform this operation on an open dataset");
}

void TMemoryTable::Open() {
  FActive = true;
  FRecNo = 0;
}

void TMemoryTable::Close() {
  EmptyTable();
  FActive = false;
}

void TMemoryTable::EmptyTable() {
  FAppending = false;
  for (auto& F : FFields) {
    // Swapping with an empty temporary releases the storage, which clear() would keep.
    decltype(F->FData)().swap(F->FData);
    decltype(F->FEnds)().swap(F->FEnds);
    F->FPending = 0;
  }
  FRecordCount = 0;
  FRecNo = 0;
}

void TMemoryTable::ClearFields() {
  CheckInactive();
  // Destroys the field objects, so pointers obtained from AddField, Fields or FindField become
  // invalid.
  FFields.clear();
  FRecordCount = 0;
  FRecNo = 0;
}

TMemoryField* TMemoryTable::AddField(const std::string& FieldName, const std::string& DisplayLabel,
                                     int Size) {
  CheckInactive();
  Assert(Size > 0, "TMemoryTable.AddField: field size must be positive");
  // Each field has its own allocation, so its address stays valid while FFields grows.
  FFields.push_back(std::unique_ptr<TMemoryField>(
      new TMemoryField(this, FieldName, DisplayLabel, Size, static_cast<int>(FFields.size()))));
  return FFields.back().get();
}

TMemoryField* TMemoryTable::Fields(int Index) const {
  Assert(Index >= 0 && Index < FieldCount(), "TMemoryTable.Fields: index out of range");
  return FFields[static_cast<std::size_t>(Index)].get();
}

TMemoryField* TMemoryTable::FindField(std::string_view Name) const {
  for (const auto& F : FFields)
    if (F->FFieldName == Name) return F.get();
  return nullptr;
}

void TMemoryTable::Append() {
  CheckActive();
  if (FAppending) Post();
  for (auto& F : FFields) F->FPending = F->FData.size();
  FAppending = true;
}

void TMemoryTable::Post() {
  CheckActive();
  if (!FAppending) return;
  // A field that was not set gets the same end as before and so reads as empty. Texts "ab", "" and
  // "cde" give ends 2, 2, 5, and the third record spans [2, 5).
  for (auto& F : FFields) F->FEnds.push_back(F->FData.size());
  FAppending = false;
  FRecNo = FRecordCount;
  ++FRecordCount;
}

void TMemoryTable::Cancel() {
  if (!FAppending) return;
  for (auto& F : FFields) F->FData.resize(F->FPending);
  FAppending = false;
}

void TMemoryTable::First() {
  CheckActive();
  if (FAppending) Post();
  FRecNo = 0;
}

void TMemoryTable::Next() {
  CheckActive();
  // The implicit Post puts the cursor on the new last record, so the step below then reaches Eof.
  if (FAppending) Post();
  if (FRecNo < FRecordCount) ++FRecNo;
}

std::string_view TMemoryTable::Value(int Record, int Field) const {
  // Only posted records count; text still being appended cannot be read here.
  Assert(Record >= 0 && Record < FRecordCount, "TMemoryTable.Value: record out of range");
  const TMemoryField& F = *Fields(Field);
  std::size_t Begin = Record == 0 ? 0 : F.FEnds[static_cast<std::size_t>(Record) - 1];
  return std::string_view(F.FData.data() + Begin, F.FEnds[static_cast<std::size_t>(Record)] - Begin);
}

void TMemoryTable::Reserve(int Records, std::size_t TextBytes) {
  for (auto& F : FFields) {
    if (Records > 0) F->FEnds.reserve(static_cast<std::size_t>(Records));
    F->FData.reserve(TextBytes);
  }
}
