// The in-memory table of text columns that holds an imported purchase file: fields with a name,
// a display label and a width in characters, records in the order they were posted, a cursor
// (First / Next / Eof) and the editing triple Append / set field texts / Post. An empty text is
// "no value". Closing the table discards its records; its fields stay until ClearFields.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "QD_MemoryManager.h"

class TMemoryTable;

// One text column of a TMemoryTable, owned by it.
class TMemoryField {
public:
  const std::string& FieldName() const { return FFieldName; }
  const std::string& DisplayLabel() const { return FDisplayLabel; }
  // The display label, or the field name when the label is empty.
  const std::string& DisplayName() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  // Width in characters; a longer text is cut to its first Size characters when it is set.
  int Size() const { return FSize; }
  // Position of the field in its table (0-based).
  int Index() const { return FIndex; }
  TMemoryTable* DataSet() const { return FTable; }

  // The field's text in the current record (the record being appended while one is, otherwise
  // the record under the cursor; empty when there is none). The view lasts until the table changes.
  inline std::string_view AsText() const;
  std::string AsString() const { return std::string(AsText()); }
  // True when the field has no value in the current record (its text is empty).
  bool IsNull() const { return AsText().empty(); }
  // Sets the field's text in the record being appended (Append ... Post).
  void SetAsString(std::string_view Value);

private:
  friend class TMemoryTable;
  TMemoryField(TMemoryTable* Table, std::string Name, std::string Label, int Size, int Index);

  TMemoryTable* FTable;
  std::string FFieldName;
  std::string FDisplayLabel;
  int FSize;
  int FIndex;
  // The column: every record's text back to back; record r spans [Ends[r-1], Ends[r]). The text
  // of the record being appended follows from FPending on. Both grow with the data, so they draw
  // on the memory budget.
  std::basic_string<char, std::char_traits<char>, TBudgetAllocator<char>> FData;
  TBudgetVector<std::size_t> FEnds;
  std::size_t FPending = 0;
};

class TMemoryTable : public TComponent {
public:
  explicit TMemoryTable(TComponent* AOwner = nullptr);
  ~TMemoryTable() override;
  std::string ClassName() const override { return "TMemoryTable"; }

  // Open makes the records readable and writable; Close discards all records (fields stay).
  void Open();
  void Close();
  bool Active() const { return FActive; }

  // Removes all records, keeping the fields; the table stays open or closed as it was.
  void EmptyTable();
  // Removes every field (and so every record). The table must be closed.
  void ClearFields();
  // Adds a text field at the end. The table must be closed. Names need not be unique, but
  // FindField finds the first field of a name.
  TMemoryField* AddField(const std::string& FieldName, const std::string& DisplayLabel, int Size = 256);

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  // The field at Index (0 .. FieldCount - 1); an index outside fails a consistency check.
  TMemoryField* Fields(int Index) const;
  // The first field whose name equals Name, or nullptr.
  TMemoryField* FindField(std::string_view Name) const;

  // Starts a new record at the end with every field empty; set the fields, then Post.
  void Append();
  // Stores the record being appended; the cursor moves to it.
  void Post();
  // Drops the record being appended.
  void Cancel();
  bool Appending() const { return FAppending; }

  void First();
  void Next();
  // True when the cursor is past the last record (at once for a table without records).
  bool Eof() const { return FRecNo >= FRecordCount; }
  // The cursor's record (0-based).
  int RecNo() const { return FRecNo; }
  int RecordCount() const { return FRecordCount; }

  // A hint: room for Records records of TextBytes bytes per field, so that filling a large table
  // does not copy its columns as they grow. Changes nothing visible.
  void Reserve(int Records, std::size_t TextBytes);

  // The text of field Field in record Record, without moving the cursor.
  std::string_view Value(int Record, int Field) const;

private:
  friend class TMemoryField;
  void CheckActive() const;
  void CheckInactive() const;

  std::vector<std::unique_ptr<TMemoryField>> FFields;
  bool FActive = false;
  bool FAppending = false;
  int FRecNo = 0;
  int FRecordCount = 0;
};

inline std::string_view TMemoryField::AsText() const {
  if (FTable->FAppending) return std::string_view(FData.data() + FPending, FData.size() - FPending);
  int R = FTable->FRecNo;
  if (R < 0 || R >= FTable->FRecordCount) return {};
  std::size_t Begin = R == 0 ? 0 : FEnds[static_cast<std::size_t>(R) - 1];
  return std::string_view(FData.data() + Begin, FEnds[static_cast<std::size_t>(R)] - Begin);
}
