/*
 * Presents association rules as rows of a six-field table and works out sorted row orders for it.
 * A row index runs through three stores in turn: appended records, single rules, then one borrowed
 * rule list; RuleOf decides which store answers, and Records and Figure build on it. Row changes
 * end in DataChanged, which calls the observers or, while they are suspended, notes that a call is
 * due. Appending needs an open table with the read-only flag off, so ClearRecords and Refill lift
 * that flag and set it afterwards. SortedRecordOrder moves no rows: it returns their indexes,
 * ranking texts by collation key and numbers by value.
 */
#include "RulesMemTable.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "AssnRulesStageProgress.h"
#include "AssociationRules.h"
#include "QD_Text.h"
#include "QD_Utils.h"
#include "RuleExportFields.h"
#include "SysUtils.h"

TRulesMemTable::TRulesMemTable(TComponent* AOwner) : TComponent(AOwner) {
  // The position in this list is the field number that Figure, RuleRecordFieldText,
  // SetDisplayLabels and the sort functions use, so reordering the entries means changing those
  // too.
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
  // The new state is set before the observers are told, so they already see it. Rows are dropped
  // on opening as well as on closing.
  FActive = Value;
  ForgetRows();
  DataChanged();
}

// With 2 records, 3 single rules and a list, index 1 is a record (nullptr), index 4 is the single
// rule 4 - 2 = 2, and index 6 gives Row 4 and so list entry 4 - 3 = 1.
const TRule* TRulesMemTable::RuleOf(int Index) const {
  Assert(Index >= 0 && Index < RecordCount(), "record index inside the table");
  const auto At = static_cast<std::size_t>(Index);
  if (At < FRecords.size()) return nullptr;
  const std::size_t Row = At - FRecords.size();
  return Row < FRuleRows.size() ? FRuleRows[Row] : FRuleList->Rules(static_cast<int>(Row - FRuleRows.size()));
}

TRuleRecord TRulesMemTable::Records(int Index) const {
  const TRule* Rule = RuleOf(Index);
  if (Rule == nullptr) return FRecords[static_cast<std::size_t>(Index)];
  // Texts are cut here, at reading, since a rule row stores nothing but a pointer. The count
  // passes through Figure as a double, which holds any 32-bit whole number exactly, so the cast
  // back loses nothing.
  return {FitText(Rule->AntecedentText()),
          FitText(Rule->ConsequentText()),
          Figure(Index, 2),
          Figure(Index, 3),
          Figure(Index, 4),
          static_cast<int>(Figure(Index, 5))};
}

double TRulesMemTable::Figure(int Index, int Field) const {
  const TRule* Rule = RuleOf(Index);
  if (Rule == nullptr) return RecordFigure(FRecords[static_cast<std::size_t>(Index)], Field);
  switch (Field) {
    case 2: return RoundToDigits(Rule->Support, 2);
    case 3: return RoundToDigits(Rule->Confidence, 2);
    case 4: return RoundToDigits(LiftOf(*Rule), 2);
  }
  // Field 5, and any other number the switch does not name, ends here.
  return Rule->ItemSet->SupportCount;
}

double RecordFigure(const TRuleRecord& Record, int Field) {
  switch (Field) {
    case 2: return Record.Support;
    case 3: return Record.Confidence;
    case 4: return Record.Lift;
  }
  return Record.Count;
}

// The zero checks keep the division in RuleLift defined. With 20 receipts holding the rule, 40 the
// antecedent, 50 the consequent and 200 in all, the lift is 20 * 200 / (40 * 50) = 2.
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

std::string TRulesMemTable::FitText(std::string Text) {
  // The limit counts characters, not bytes, so the string may be longer than TextFieldSize in
  // bytes.
  if (Utf8Length(Text) > static_cast<std::size_t>(TextFieldSize)) Text = Utf8Left(Text, TextFieldSize);
  return Text;
}

TRuleRecord TRulesMemTable::FitRecord(TRuleRecord Record, bool& Truncated) {
  Truncated = false;
  for (std::string* Text : {&Record.Antecedent, &Record.Consequent}) {
    // The byte length is taken before the text is moved away; a cut removes at least one
    // character, so a changed length shows it.
    const std::size_t Length = Text->size();
    *Text = FitText(std::move(*Text));
    Truncated = Truncated || Text->size() != Length;
  }
  return Record;
}

void TRulesMemTable::CheckWritable() const {
  if (!FActive) throw EDatabaseError("Cannot perform this operation on a closed dataset");
  if (FReadOnly) throw EDatabaseError("Cannot modify a read-only dataset");
}

void TRulesMemTable::Append(const TRuleRecord& Record) {
  CheckWritable();
  // Records come before rule rows in the index, so a record appended after rules would shift the
  // index of each rule row.
  FRecords.push_back(FitRecord(Record, FLastAppendTruncated));
  DataChanged();
}

void TRulesMemTable::EmptyTable() {
  CheckWritable();
  ForgetRows();
  DataChanged();
}

// Unlike EmptyTable this skips CheckWritable, so it also works while the table is read-only or
// closed.
void TRulesMemTable::RulesGone() {
  ForgetRows();
  DataChanged();
}

void TRulesMemTable::ForgetRows() {
  FRecords.clear();
  FRuleRows = {};
  // Dropping the list pointer is also what lets AppendRules accept a list again.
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
  // A surplus call is ignored, so the count never goes below zero. After two DisableControls and
  // three changes, the first EnableControls stays silent and the second tells the observers once.
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0 && FPendingChange) DataChanged();
}

void TRulesMemTable::DataChanged() {
  if (FDisableCount > 0) {
    FPendingChange = true;
    return;
  }
  // Cleared before the calls, so that a change an observer makes under a new suspension is noted
  // and not wiped out afterwards.
  FPendingChange = false;
  auto Observers = FObservers;  // an observer may unbind itself
  for (auto& Entry : Observers)
    if (Entry.second) Entry.second();
}

void TRulesMemTable::SetRuleTextDisplayWidths() {
  FieldByName("ANTECEDENT").DisplayWidth = RuleTextDisplayWidth;
  FieldByName("CONSEQUENT").DisplayWidth = RuleTextDisplayWidth;
}

void TRulesMemTable::SetDisplayLabels(const std::string (&Labels)[FieldCount]) {
  for (int I = 0; I < FieldCount; ++I) FFields[static_cast<std::size_t>(I)].DisplayLabel = Labels[I];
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

// Removes no rows itself: Fill has to call EmptyTable first when old rows must go, and must do so
// before AppendRules if a list is already held.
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
  // Runs on return and when Fill throws. The flag is set before the views resume, so observers
  // called by EnableControls find the table read-only again.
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
  // The row index has room for one list after the single rules; a second would replace the first
  // and its rows.
  Assert(FRuleList == nullptr, "one rule list per table");
  FRuleList = &Rules;
  DataChanged();
}

namespace {

// The collation keys of the texts of a text field, each distinct text's once, and for each row the
// index of its text's key. A rule row's key is made once per item set (the rules of a table share
// few item sets); an appended record brings its own text.
struct TFieldKeys {
  std::vector<std::string> Keys;
  std::vector<int> RowKey;
};

// Stage, when given, steps once per row; false when it stopped.
bool FieldKeys(const TRulesMemTable& Table, int Field, TFieldKeys& F, TAssnRulesStageProgress* Stage) {
  const int N = Table.RecordCount();
  F.RowKey.resize(static_cast<std::size_t>(N));
  // Keyed by the item set's address. Two item sets with equal texts get a key each, and KeyRanks
  // then gives both the same rank.
  std::unordered_map<const TItemSet*, int> SetKey;
  for (int I = 0; I < N; ++I) {
    if (Stage != nullptr && !Stage->Step(I)) return false;
    int& Key = F.RowKey[static_cast<std::size_t>(I)];
    const TRule* Rule = Table.RuleOf(I);
    if (Rule == nullptr) {
      const TRuleRecord R = Table.Records(I);
      Key = static_cast<int>(F.Keys.size());
      F.Keys.push_back(CollationKey(Field == 0 ? R.Antecedent : R.Consequent));
      continue;
    }
    // The index offered is the size of Keys before the push below, which is where a new key lands;
    // for an item set seen before, the stored index stays.
    auto [At, Added] =
        SetKey.try_emplace(Field == 0 ? Rule->Antecedent : Rule->Consequent, static_cast<int>(F.Keys.size()));
    if (Added)
      F.Keys.push_back(CollationKey(
          TRulesMemTable::FitText(Field == 0 ? Rule->AntecedentText() : Rule->ConsequentText())));
    Key = At->second;
  }
  return true;
}

// The first sixteen bytes of a key as two numbers that compare as the bytes do: comparing those
// first keeps most comparisons inside the array being sorted.
struct TKeyPrefix {
  // The defaulted comparison goes in declaration order, so High has to come first.
  std::uint64_t High = 0, Low = 0;
  auto operator<=>(const TKeyPrefix&) const = default;
};

// The first byte goes to the top of the number, and missing bytes count as zero: "AB" gives High
// 0x4142000000000000 and Low 0. The cast to unsigned char keeps bytes from 0x80 up above ASCII, as
// string comparison orders them.
TKeyPrefix KeyPrefix(const std::string& Key) {
  auto Word = [&Key](std::size_t From) {
    std::uint64_t W = 0;
    for (std::size_t I = From; I < From + 8; ++I)
      W = W << 8 | (I < Key.size() ? static_cast<unsigned char>(Key[I]) : 0u);
    return W;
  };
  return {Word(0), Word(8)};
}

// The rank of each key, from 0; equal keys (texts differing only in letter case, say) share a
// rank. RankCount is the number of ranks.
std::vector<int> KeyRanks(const std::vector<std::string>& Keys, int& RankCount) {
  struct TKeyed {
    TKeyPrefix Prefix;
    int Key;
  };
  const std::size_t N = Keys.size();
  std::vector<TKeyed> Sorted(N);
  for (std::size_t I = 0; I < N; ++I) Sorted[I] = {KeyPrefix(Keys[I]), static_cast<int>(I)};
  auto Full = [&Keys](const TKeyed& T) -> const std::string& {
    return Keys[static_cast<std::size_t>(T.Key)];
  };
  // Equal prefixes of keys shorter than sixteen bytes mean equal keys: the full compare settles it.
  std::sort(Sorted.begin(), Sorted.end(), [&Full](const TKeyed& A, const TKeyed& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
    return Full(A) < Full(B);
  });
  std::vector<int> Ranks(N);
  RankCount = 0;
  for (std::size_t I = 0; I < N; ++I) {
    // RankCount serves as the current rank during the loop and becomes a count after it. Sorted
    // keys a, a, b, c get ranks 0, 0, 1, 2, and the final step makes RankCount 3; without keys it
    // stays 0.
    if (I > 0 && Full(Sorted[I]) != Full(Sorted[I - 1])) ++RankCount;
    Ranks[static_cast<std::size_t>(Sorted[I].Key)] = RankCount;
  }
  if (N > 0) ++RankCount;
  return Ranks;
}

// The rows ordered by the rank of their key (a counting sort, stable): the lowest rank first, or
// the highest when Descending.
std::vector<int> OrderByKeyRank(const TFieldKeys& F, const std::vector<int>& KeyRank, int RankCount,
                                bool Descending) {
  auto RankOf = [&](int Row) {
    const int Rank = KeyRank[static_cast<std::size_t>(F.RowKey[static_cast<std::size_t>(Row)])];
    // Mirroring the rank instead of reversing the result keeps tied rows in table order when
    // descending.
    return static_cast<std::size_t>(Descending ? RankCount - 1 - Rank : Rank);
  };
  const auto N = static_cast<int>(F.RowKey.size());
  std::vector<int> Start(static_cast<std::size_t>(RankCount) + 1, 0);
  // Counting one slot further on makes the running sum give each rank's first position. Rows with
  // ranks 1, 0, 1 give counts 0, 1, 2 and sums 0, 1, 3, so the order becomes 1, 0, 2.
  for (int Row = 0; Row < N; ++Row) ++Start[RankOf(Row) + 1];
  std::partial_sum(Start.begin(), Start.end(), Start.begin());
  std::vector<int> Order(static_cast<std::size_t>(N));
  for (int Row = 0; Row < N; ++Row) Order[static_cast<std::size_t>(Start[RankOf(Row)]++)] = Row;
  return Order;
}

// Empty when Stage, which steps once per row and then once per comparison, stopped.
std::vector<int> OrderByNumber(const TRulesMemTable& Table, int Field, bool Descending,
                               TAssnRulesStageProgress* Stage) {
  struct TKeyedRow {
    double Key;
    int Row;
  };
  const int N = Table.RecordCount();
  std::vector<TKeyedRow> Rows(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) {
    if (Stage != nullptr && !Stage->Step(I)) return {};
    // Figures are fetched once per row up front, so that comparisons need not go back to the rule
    // and round again.
    Rows[static_cast<std::size_t>(I)] = {Table.Figure(I, Field), I};
  }
  auto Sort = [](auto First, auto Last, auto Less) { std::stable_sort(First, Last, Less); };
  auto Ordered = [&](auto Less) {
    if (Stage == nullptr) {
      Sort(Rows.begin(), Rows.end(), Less);
      return true;
    }
    return SortInStage(*Stage, N, Rows.begin(), Rows.end(), Less, Sort);
  };
  // Descending has its own comparison, as reversing an ascending result would also reverse tied
  // rows.
  if (!(Descending ? Ordered([](const auto& A, const auto& B) { return A.Key > B.Key; })
                   : Ordered([](const auto& A, const auto& B) { return A.Key < B.Key; })))
    return {};
  std::vector<int> Order(Rows.size());
  for (std::size_t I = 0; I < Rows.size(); ++I) Order[I] = Rows[I].Row;
  return Order;
}

}  // namespace

std::int64_t SortedRecordOrderSteps(const TRulesMemTable& Table, int Field) {
  const auto N = static_cast<std::size_t>(Table.RecordCount());
  // Text fields count the row steps alone, because ranking and ordering their keys does not step
  // the stage.
  return static_cast<std::int64_t>(N) + (Field >= 2 ? SortSteps(N) : 0);
}

std::vector<int> SortedRecordOrder(const TRulesMemTable& Table, int Field, bool Descending,
                                   TAssnRulesStageProgress* Stage) {
  if (Field >= 2 && Field < TRulesMemTable::FieldCount) return OrderByNumber(Table, Field, Descending, Stage);
  // Any field number outside 0 to 5 gives the table order, not just -1.
  if (Field < 0 || Field >= TRulesMemTable::FieldCount) {
    std::vector<int> Order(static_cast<std::size_t>(Table.RecordCount()));
    std::iota(Order.begin(), Order.end(), 0);
    return Order;
  }
  TFieldKeys Keys;
  // An empty table also yields an empty order, so a caller that must tell it from a stopped stage
  // has to look at the record count or the stage.
  if (!FieldKeys(Table, Field, Keys, Stage)) return {};
  int RankCount = 0;
  const std::vector<int> Ranks = KeyRanks(Keys.Keys, RankCount);
  return OrderByKeyRank(Keys, Ranks, RankCount, Descending);
}
