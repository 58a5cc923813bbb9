// The transaction source: TDBAssociationRules describes the columns of a table and their roles
// (one transaction column, one article column, the rest not used) and turns the table's records
// into transactions, each the set of article indexes bought in it. An article's index is its
// position in the sorted ArticleIDs.
//
// Identity of article and transaction ids ignores letter case for every script (ICU case
// folding; the first form met is kept); ArticleIDs is sorted by the case-insensitive collation
// of CollationLocale() (QD_Text.h). Lookups are hashed, so both passes of FillTransactions are
// linear in the number of records.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "MemoryTable.h"
#include "QD_BigSet.h"
#include "QD_LangFile.h"
#include "QD_PersistentList.h"
#include "QD_SettingsStore.h"
#include "QD_Types.h"
#include "SysUtils.h"

// ---- The unit's named texts (section "DBAssociationRules"), in their order of registration ----
extern std::string msgDatasetClosed;
extern std::string msgDatasetMissed;
extern std::string msgNoSetDefaultTypes;
extern std::string msgFieldHasMissed;
extern std::string msgIndexError;
extern std::string msgOutOfRangeErrI;
extern std::string msgOutOfRangeErrF;
extern std::string msgFieldCountLess2;
extern std::string msgFieldNotFound;
extern std::string msgTIDNotSet;
extern std::string msgAIDNotSet;
extern std::string sFieldAdd;
extern std::string sTempTableCreate;
extern std::string sFillTransaction;
extern std::string sStoreTransaction;
extern std::string sSaveToFile;
extern std::string sLoadFromFile;

// The unit's table routine.
void LocalizeDBAssociationRules(TLanguageSource* Source, const std::string& Section,
                                const std::string& Prefix);
// Registers the unit's table routine after those of the units it uses (idempotent).
void InitializeDBAssociationRules();

// ---- Dataset fields and roles ----

// The role of a column, stored as one byte.
enum TDataSetFieldType : std::uint8_t { dftTID = 0, dftAID = 1, dftNotUsed = 2 };

// Describes one column of the table and its role.
class TDataSetField : public TPersistent {
public:
  std::string ClassName() const override { return "TDataSetField"; }
  // Takes every member from Source (a TDataSetField), OnChange included.
  void Assign(const TPersistent* Source) override;

  TDataSetFieldType FieldType() const { return FFieldType; }
  // Changes the role: nothing happens when V is the current role; a column with missing values
  // can only be dftNotUsed (msgFieldHasMissed, the role stays); then OnChange(this).
  void SetFieldType(TDataSetFieldType V);
  // Sets the role without the missing-value test and without notification.
  void SetFieldTypeDirect(TDataSetFieldType V) { FFieldType = V; }

  // The column's field name in the table; the transaction source finds the column by it.
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& V) { FFieldName = V; }
  // The column's display name (label, or field name when the label is empty).
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  // The column itself (not owned).
  TMemoryField* Field() const { return FField; }
  void SetField(TMemoryField* V) { FField = V; }
  // The column's position in the table.
  int FieldIndex() const { return FFieldIndex; }
  void SetFieldIndex(int V) { FFieldIndex = V; }
  // This descriptor's position in its list.
  int Index() const { return FIndex; }
  void SetIndex(int V) { FIndex = V; }
  // Called after FieldType has changed, with the descriptor as sender.
  TNotifyEvent OnChange;
  // True when at least one record has no value in this column.
  bool HasMissed() const { return FHasMissed; }
  void SetHasMissed(bool V) { FHasMissed = V; }

private:
  TDataSetFieldType FFieldType = dftTID;
  std::string FFieldName;
  std::string FCaption;
  TMemoryField* FField = nullptr;
  int FFieldIndex = 0;
  int FIndex = 0;
  bool FHasMissed = false;
};

// The ordered list of descriptors; owns them.
class TDataSetFields : public TPersistent {
public:
  TDataSetFields() = default;
  ~TDataSetFields() override;
  TDataSetFields(const TDataSetFields&) = delete;
  TDataSetFields& operator=(const TDataSetFields&) = delete;
  std::string ClassName() const override { return "TDataSetFields"; }

  // Grows the list by one and creates a new descriptor at the end.
  virtual TDataSetField* Add();
  // Frees every descriptor; the list becomes empty.
  virtual void Clear();

  int Count() const { return static_cast<int>(FItems.size()); }
  // The descriptor at Index; outside 0 .. Count - 1 raises msgIndexError (Index, 0, Count - 1,
  // "DataSetFields").
  TDataSetField* Items(int Index) const;
  // Frees the descriptors from N on, or adds empty positions (no descriptor) up to N.
  void SetCount(int N);
  // Position of the first dftTID / dftAID descriptor, or -1.
  int IndexOfTID() const { return IndexOfType(dftTID); }
  int IndexOfAID() const { return IndexOfType(dftAID); }

  // This list's descriptors become copies of Source's (a TDataSetFields), in order.
  void Assign(const TPersistent* Source) override;

private:
  int IndexOfType(TDataSetFieldType T) const;
  std::vector<std::unique_ptr<TDataSetField>> FItems;
};

// ---- Transactions ----

// The set of article indexes bought in one transaction, and a word that belongs to the miner.
class TTransaction : public TIndexSet {
public:
  std::string ClassName() const override { return "TTransaction"; }
  // Copies the members and, from a TTransaction, Done.
  void Assign(const TPersistent* Source) override;
  // Makes the set hold exactly the N strictly increasing Values, with capacity N (storage from
  // the serving arena, like every capacity change).
  void SetMembers(const int* Values, int N);

  std::int32_t Done = 0;
};

// The transactions, created in the list's arena.
class TTransactions : public TPersistentList {
public:
  std::string ClassName() const override { return "TTransactions"; }
  TPersistent* CreateItem() override;

  TTransaction* Add() { return static_cast<TTransaction*>(TPersistentList::Add()); }
  // By stored position: the order in which the transactions were created.
  TTransaction* Items(int Index) const { return static_cast<TTransaction*>(TPersistentList::Items(Index)); }
  // In sorted order (the list must be sorted).
  TTransaction* SortedItems(int Index) const {
    return static_cast<TTransaction*>(TPersistentList::SortedItems(Index));
  }
  // The base's Pack, then every transaction's storage shrunk to its number of articles.
  void Pack();
  // The same sort index as Sort with the comparison "number of articles of the second minus that
  // of the first" (ascending by size, equal sizes latest-stored first), by counting.
  void SortBySize();
};

// ---- The list of identifier texts ----

// True when Text holds only the ASCII digits 0-9 (the empty text too).
bool IsDecimalDigits(std::string_view Text);
// True when CompareTextCI orders texts of ASCII digits as their bytes do (std::string's order),
// as it does in the locales whose ASCII fast path ranks the digits in ascending order.
bool DigitsCollateAsBytes();

// A list of texts with hashed lookup that ignores letter case (ICU case folding). IndexOf
// finds the first text of the same folding.
class THashedTextList {
public:
  int Count() const { return static_cast<int>(FTexts.size()); }
  // The text at Index; outside 0 .. Count - 1 fails a consistency check.
  const std::string& Strings(int Index) const;
  const std::string& operator[](int Index) const { return Strings(Index); }
  // Position of the first text equal to Text without regard to case, or -1.
  int IndexOf(std::string_view Text) const;
  // Appends Text and returns its position.
  int Add(std::string_view Text);
  // Position of Text, appending it first when the list has none like it.
  int AddIfNew(std::string_view Text);
  void Clear();
  // Sorts by the case-insensitive collation (ties, which only texts the collation cannot tell
  // apart make, by their bytes). Returns for every old position its new one.
  std::vector<int> Sort();
  const std::vector<std::string>& Texts() const { return FTexts; }

private:
  // A slot carries the upper half of the key's hash (the lower picks the slot) and, for keys of
  // up to 7 bytes, the key itself with its length, so most lookups touch no other memory.
  struct TSlot {
    std::uint64_t Short;
    std::uint32_t Tag;
    int Index;  // -1: empty
  };
  // The folded key of Text, in Small (at least SmallKey bytes) for short ASCII texts or in
  // FScratch, and its hash.
  static constexpr std::size_t SmallKey = 32;
  std::string_view FoldKey(std::string_view Text, char* Small, std::uint64_t& Hash) const;
  int Find(std::uint64_t Hash, std::string_view Key) const;
  void Insert(int Index);
  void Rehash(std::size_t Slots);
  int Append(std::string_view Text, std::string_view Key, std::uint64_t Hash, bool Known);

  std::vector<std::string> FTexts;
  std::vector<std::string> FKeys;  // the foldings
  std::vector<std::uint64_t> FHashes;
  std::vector<TSlot> FSlots;  // a power of two in size
  mutable std::string FScratch;
};

// ---- Records to fill from ----

// The records a transaction source fills its transactions from, in order: each names one article
// bought in one transaction by the two id texts. The source's table is read as such records;
// other readers (a basket file) hand theirs over directly.
class TTransactionRecords {
public:
  virtual ~TTransactionRecords() = default;
  // The number of records.
  virtual int Count() const = 0;
  // The next record's ids (the first on the first call); false after the last. The texts stay
  // valid until the next call.
  virtual bool Read(std::string_view& TID, std::string_view& AID) = 0;
  // True when the records of each transaction are contiguous and no two transactions have ids
  // that are equal ignoring case (line numbers, say): each change of the id then begins the next
  // transaction, and the ids need not be looked up.
  virtual bool TransactionsContiguous() const { return false; }
  // A number for the text of the last record's article, the same for the same bytes (the index
  // of the text among the records' distinct texts, say), or -1 when the records keep none: the
  // source then looks up each text once.
  virtual int ArticleKey() const { return -1; }
  // Contiguous records that number every article text may hand all numbers over at once, moved
  // out of them: per record the number of its text (Count() of them), per transaction its first
  // record (ascending, the first 0). The source then reads no record one by one. False when they
  // do not.
  virtual bool TakeKeys(std::vector<int>& /*OfRecord*/, std::vector<int>& /*FirstRecord*/) { return false; }
  // The text that number Key stands for (after TakeKeys).
  virtual std::string_view KeyText(int /*Key*/) const { return {}; }
};

// ---- The transaction source ----

class TDBAssociationRules : public TComponent, public IStorable, public ILocalizable {
public:
  explicit TDBAssociationRules(TComponent* AOwner = nullptr);
  ~TDBAssociationRules() override;
  std::string ClassName() const override { return "TDBAssociationRules"; }

  // Copies Transactions, ArticleIDs, Fields (each copy's OnChange bound to this component's
  // role rule) and Filled from another TDBAssociationRules; any other class raises EConvertError.
  void Assign(const TPersistent* Source) override;

  // The source table (not owned). Setting it stores the reference; nothing else is cleared.
  TMemoryTable* DataSet() const { return FDataSet; }
  void SetDataSet(TMemoryTable* Value);

  TDataSetFields* Fields() const { return FFields.get(); }
  TTransactions* Transactions() const { return FTransactions.get(); }
  // The distinct article identifiers, sorted; an article's index is its position.
  THashedTextList* ArticleIDs() const { return FArticleIDs.get(); }
  bool Filled() const { return FFilled; }

  // No DataSet: msgDatasetMissed; DataSet closed: msgDatasetClosed; otherwise true.
  virtual bool CheckDataSet();
  // Gives the first column without missing values the role dftTID and the next one dftAID
  // (msgNoSetDefaultTypes when there is none).
  virtual void SetDefaultTypes();
  // The role rule bound to every descriptor's OnChange: a role taken by Sender is released by
  // every other descriptor that held it.
  void FieldTypeChanged(TObject* Sender);

  // Describes every column of DataSet, finds the columns with missing values, chooses roles.
  void AddFields();
  // Collects ArticleIDs and builds the transactions, ordered by size.
  void FillTransactions();
  // The same from Records instead of the table (the ids' identity, the order of ArticleIDs and
  // of the transactions, the events and reports are those of FillTransactions over a table of
  // these records); the roles must be chosen, the table is not read.
  void FillTransactionsFrom(TTransactionRecords& Records);
  // Filled and both a transaction and an article column chosen.
  bool IsReady() const;
  // A stop of the filling, polled every few thousand records: the filling then ends at once and
  // leaves neither transactions nor article ids (Filled false, OnAfterFillTransactions not
  // fired). Every filling clears it before OnBeforeFillTransactions. May be set from a signal
  // handler (a lock-free atomic flag).
  bool StopRequested() const { return FStopRequested.load(std::memory_order_relaxed); }
  void SetStopRequested(bool Value) { FStopRequested.store(Value, std::memory_order_relaxed); }

  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;
  // The descriptors, in section Section + "DBAssnR\DataFields" (keys begin with Prefix).
  void LoadSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) override;
  void SaveSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) override;

  TPercentProgressEvent OnProgress;
  TNotifyEvent OnBeforeFieldsAdd;
  TNotifyEvent OnAfterFieldAdd;
  TNotifyEvent OnAfterFieldsAdd;
  TNotifyEvent OnBeforeFillTransactions;
  TNotifyEvent OnAfterFillTransaction;
  TNotifyEvent OnAfterFillTransactions;
  TNotifyEvent OnBeforeSave;
  TNotifyEvent OnProgressSave;
  TNotifyEvent OnAfterSave;
  TNotifyEvent OnBeforeLoad;
  TNotifyEvent OnProgressLoad;
  TNotifyEvent OnAfterLoad;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // Fires OnProgress whether or not Percent differs from the last one reported (the start and
  // end of an operation); Percent becomes the last one.
  void Report(int Percent, const std::string& Text);
  // The progress after Records of Total records of a pass: Start + Records x 50 div Total.
  void FillProgress(int Records, int Total, int Start) {
    if (OnProgress || OnAfterFillTransaction) ReportFillProgress(Records, Total, Start);
  }
  void ReportFillProgress(int Records, int Total, int Start);
  void ProgressStep(int Percent, const std::string& Text, const TNotifyEvent& Event);
  void BindField(TDataSetField* F);
  // The role checks that begin every filling (msgTIDNotSet, msgAIDNotSet).
  void BeginFill();
  // The two passes over Records, after the start notification.
  void FillFrom(TTransactionRecords& Records);
  // True, with the partial results dropped, when a stop was requested; asked at record R.
  bool StopFilling(int R);

  TMemoryTable* FDataSet = nullptr;
  std::unique_ptr<TDataSetFields> FFields;
  std::unique_ptr<TTransactions> FTransactions;
  bool FFilled = false;
  std::unique_ptr<THashedTextList> FArticleIDs;
  int FLastPercent = 0;
  std::atomic<bool> FStopRequested{false};
};
