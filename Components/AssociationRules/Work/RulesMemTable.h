// The small in-memory table the two rule datasets are made of: six fixed fields (two texts, three
// floating-point numbers and a whole number), records that are appended or emptied, a read-only flag, an
// active state, and bound views that can be suspended while the table is refilled. It also holds the way both
// datasets empty and refill themselves: their rows are the miner's rules themselves, each row's record made
// from its rule when it is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "QD_MemoryManager.h"

class TRule;
class TRules;

enum class TFieldType { ftString, ftFloat, ftInteger };

// The description of one field of the table.
struct TFieldDef {
  std::string FieldName;
  TFieldType DataType = TFieldType::ftString;
  int Size = 0;  // characters of a text field; 0 for numbers
  bool Required = false;
  std::string DisplayLabel;
  int DisplayWidth = 0;  // characters; 0 is the view's own choice
};

// One record: "ANTECEDENT", "CONSEQUENT", "SUPPORT", "CONFIDENCE", "LIFT", "COUNT" (the receipts
// that contain the rule).
struct TRuleRecord {
  std::string Antecedent;
  std::string Consequent;
  double Support = 0;
  double Confidence = 0;
  double Lift = 0;
  int Count = 0;
  bool operator==(const TRuleRecord&) const = default;
};

// The figure of a numeric field of a record (2 support, 3 confidence, 4 lift, 5 count).
double RecordFigure(const TRuleRecord& Record, int Field);

// The text a view shows for a field of a record: the texts as they are, the three percentages and
// the lift with two decimals and DecimalSeparator(), the count as a whole number.
std::string RuleRecordFieldText(const TRuleRecord& Record, int Field);

// The rows of Table (0 to RecordCount()-1) ordered by a field: the texts by their collation keys
// (CollationKey, letter case ignored), the numbers as numbers, ascending or descending. The sort
// is stable: rows that tie keep their table order in both directions. Field -1 gives the table
// order. A text is made and keyed once per distinct text (once per item set for rule rows), and
// the rows are then ordered by the texts' ranks. With a Stage of SortedRecordOrderSteps steps it
// steps that stage, and gives an empty order when the stage stopped.
class TRulesMemTable;
class TAssnRulesStageProgress;
std::vector<int> SortedRecordOrder(const TRulesMemTable& Table, int Field, bool Descending,
                                   TAssnRulesStageProgress* Stage = nullptr);
std::int64_t SortedRecordOrderSteps(const TRulesMemTable& Table, int Field);

// Raised by table operations that the table's state forbids.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

class TRulesMemTable : public TComponent {
public:
  // Field sizes of the two text fields, in characters.
  static constexpr int TextFieldSize = 1024;
  // The number of fields.
  static constexpr int FieldCount = 6;

  explicit TRulesMemTable(TComponent* AOwner = nullptr);
  ~TRulesMemTable() override;
  std::string ClassName() const override { return "TRulesMemTable"; }

  // The six fields in order; index 0 "ANTECEDENT" to 5 "COUNT".
  const std::vector<TFieldDef>& Fields() const { return FFields; }
  // Raises EDatabaseError naming the field when there is none of that name.
  TFieldDef& FieldByName(const std::string& Name);

  bool Active() const { return FActive; }
  // Opens (an empty table) or closes (dropping the records) the table.
  virtual void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  int RecordCount() const;
  // The record of a row: as appended, or made from the row's rule (appended records, then rules
  // appended one by one, then a whole rule list; a dataset has only one of them).
  TRuleRecord Records(int Index) const;
  // A figure of a row's record (Field 2 to 5, as RecordFigure), without making its texts.
  double Figure(int Index, int Field) const;
  // The rule a row is made from; nullptr for an appended record.
  const TRule* RuleOf(int Index) const;
  // Text as a text field holds it: cut to TextFieldSize characters.
  static std::string FitText(std::string Text);

  // Appends and posts a record; a text longer than its field is cut to the field's size (whole
  // characters). Raises EDatabaseError on a closed or read-only table.
  void Append(const TRuleRecord& Record);
  // Deletes every record; same conditions as Append.
  void EmptyTable();
  // Whether the last Append had to cut a text to the field size (rule rows are cut when read).
  bool LastAppendTruncated() const { return FLastAppendTruncated; }
  // Drops every row, telling the views: for a dataset whose rules changed under it while it does
  // not refill itself, as its rows are those rules.
  void RulesGone();

  // Bound views: each observer hears of every change of records, labels or state. While the
  // views are suspended (DisableControls more often than EnableControls) the changes are gathered
  // and told once when the last EnableControls resumes them.
  int AddObserver(std::function<void()> Observer);
  void RemoveObserver(int Id);
  void DisableControls() { ++FDisableCount; }
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  // Tells the observers that labels or layout changed (gathered while suspended).
  void DataChanged();

protected:
  // What the two rule datasets share. Both keep the table read-only for their users and lift the
  // flag only while they empty or fill it.
  // Display width of "ANTECEDENT" and "CONSEQUENT" once a dataset is opened, in characters.
  static constexpr int RuleTextDisplayWidth = 30;
  void SetRuleTextDisplayWidths();
  // Sets the six display labels, in field order, and tells the observers.
  void SetDisplayLabels(const std::string (&Labels)[FieldCount]);
  // Unless the dataset is being loaded or destroyed: opens the table if it is closed, deletes
  // every record and sets the read-only flag again.
  void ClearRecords();
  // Unless the dataset is being loaded or destroyed: on an open table, runs Fill with the
  // read-only flag lifted and the bound views suspended, then sets the flag again and resumes the
  // views (also when Fill raises), and returns true. A closed table is opened instead (its
  // activation refills it) and false returned.
  bool Refill(const std::function<void()>& Fill);
  // Appends a row of Rule, whose record is its two texts (cut as Append cuts them), its support
  // and confidence in percent and its lift rounded to two decimals, and its receipt count. The rule must
  // outlive the row.
  void AppendRule(const TRule& Rule);
  // Appends a row for every rule of Rules, in list order, without memory per row: the list is
  // read when a record is asked for and must keep its rules while the rows are there.
  void AppendRules(const TRules& Rules);

private:
  void ForgetRows();
  void CheckWritable() const;
  // The lift of a rule row from its miner's counts (0 without a miner or counts).
  static double LiftOf(const TRule& Rule);
  // A record with each text cut to the field size; Truncated tells whether one was.
  static TRuleRecord FitRecord(TRuleRecord Record, bool& Truncated);

  std::vector<TFieldDef> FFields;
  TBudgetVector<TRuleRecord> FRecords;
  TBudgetVector<const TRule*> FRuleRows;
  const TRules* FRuleList = nullptr;
  bool FActive = false;
  bool FReadOnly = false;
  bool FLastAppendTruncated = false;
  int FDisableCount = 0;
  bool FPendingChange = false;
  int FNextObserverId = 1;
  std::vector<std::pair<int, std::function<void()>>> FObservers;
};
