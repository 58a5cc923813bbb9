/*
 * Checks a data source for association rules that turns a table of text columns into column
 * descriptors with roles, then into a sorted list of article texts and transactions held as sets
 * of positions in that list. The usual path is to load an in-memory table, let AddFields describe
 * its columns and hand out default roles, fill the transactions from the table or from a record
 * reader, and read the lists back. The fixture tests share one table and one source bound to it,
 * under Russian collation. Random-data tests compare the results with a reference computed in the
 * test, or one way of filling with another. Further tests cover settings storage, localized texts,
 * copying, and the list classes by themselves.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "QD_SettingsStore.h"
#include "QD_Text.h"
#include "RecordingLanguageSource.h"
#include "SettingsGuards.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A table of text columns named Field0, Field1, ... with the given labels and records.
void Fill(TMemoryTable& T, const std::vector<std::string>& Labels, const Rows& Records) {
  // The table is closed and its fields dropped first, so one test can load several tables in turn
  // through the same bound object. Columns are defined before Open and records appended after it.
  // A record shorter than the labels leaves its last columns unassigned; it must not be longer,
  // since column R.size() - 1 has to exist.
  T.Close();
  T.ClearFields();
  for (std::size_t i = 0; i < Labels.size(); ++i) T.AddField("Field" + std::to_string(i), Labels[i]);
  T.Open();
  for (const auto& R : Records) {
    T.Append();
    for (std::size_t i = 0; i < R.size(); ++i) T.Fields(static_cast<int>(i))->SetAsString(R[i]);
    T.Post();
  }
}

// Turns a failure into a text, so a single comparison checks both that the call raised and which
// message it gave. Exceptions of a type not derived from Exception pass through and fail the test.
std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "no error";
}

// Keeps the iteration order and does not sort, so comparing the result with an ascending list also
// checks the order inside the set.
std::vector<int> Members(const TIndexSet* S) { return std::vector<int>(S->begin(), S->end()); }

// Lists the roles by position, so a comparison also shows whether a change on one descriptor
// disturbed the others. Each position must hold a descriptor: an empty one would be dereferenced
// as null.
std::vector<TDataSetFieldType> Roles(const TDBAssociationRules& R) {
  std::vector<TDataSetFieldType> V;
  for (int i = 0; i < R.Fields()->Count(); ++i) V.push_back(R.Fields()->Items(i)->FieldType());
  return V;
}

// Members are built in the order Locale, Table, Source and destroyed in reverse, so the source
// goes before the table it is bound to, and the collation guard outlives both. Expected article
// orders depend on that collation.
class DBAssociationRulesTest : public ::testing::Test {
protected:
  DBAssociationRulesTest() : Locale("ru") { Source.SetDataSet(&Table); }
  CollationLocaleGuard Locale;
  TMemoryTable Table;
  TDBAssociationRules Source;
};

// Raised by a single descriptor that refuses a role, while the next message comes from AddFields
// when it cannot give out both default roles.
const std::string MissedMsg = "Нельзя использовать поле, из-за пропущенных значений";
const std::string NoDefaultMsg = "Нельзя использовать источник данных из-за пропущенных значений";

}  // namespace

// ---- Roles ----

TEST_F(DBAssociationRulesTest, RoleRuleReleasesTheOldHolder) {
  Fill(Table, {"a", "b", "c", "d"}, {{"1", "x", "y", "z"}});
  Source.AddFields();
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftTID, dftAID, dftNotUsed, dftNotUsed}));

  TDataSetField* C = Source.Fields()->Items(2);
  int Notified = 0;
  // The handler found here is what moves roles between descriptors. The counting wrapper has to
  // call it; with the handler merely replaced, column a would keep dftTID next to column c.
  TNotifyEvent Rule = C->OnChange;
  C->OnChange = [&](TObject* S) {
    ++Notified;
    Rule(S);
  };
  C->SetFieldType(dftTID);
  // Counts the notifications of column c alone, as the wrapper sits on no other descriptor. Taking
  // dftTID away from column a must not come back to c as a second notification.
  EXPECT_EQ(Notified, 1);
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftNotUsed, dftAID, dftTID, dftNotUsed}));
  C->SetFieldType(dftTID);  // the same role: no notification
  EXPECT_EQ(Notified, 1);

  // Giving up a role hands it to no other column: the search for the article column now finds
  // nothing and returns -1, while the transaction column stays at 2.
  Source.Fields()->Items(1)->SetFieldType(dftNotUsed);
  EXPECT_EQ(Source.Fields()->IndexOfAID(), -1);
  EXPECT_EQ(Source.Fields()->IndexOfTID(), 2);
}

TEST_F(DBAssociationRulesTest, ColumnWithMissingValuesCanOnlyBeUnused) {
  // One empty text in one record is enough to mark column c as having missing values.
  Fill(Table, {"a", "b", "c"}, {{"1", "x", ""}, {"2", "y", "z"}});
  Source.AddFields();
  TDataSetField* C = Source.Fields()->Items(2);
  EXPECT_TRUE(C->HasMissed());
  EXPECT_EQ(ErrorOf([&] { C->SetFieldType(dftTID); }), MissedMsg);
  EXPECT_EQ(ErrorOf([&] { C->SetFieldType(dftAID); }), MissedMsg);
  // A refused change leaves the whole set of roles as it was; columns a and b must not have been
  // released on the way to the error.
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftTID, dftAID, dftNotUsed}));
  C->SetFieldType(dftNotUsed);  // the role it has: no error
  // A role it already has is no change, even with missing values.
  C->SetFieldTypeDirect(dftAID);
  // SetFieldTypeDirect has just set dftAID past the missing-value check. If the setter made that
  // check before comparing with the current role, this call would raise.
  C->SetFieldType(dftAID);
  EXPECT_EQ(C->FieldType(), dftAID);
}

TEST_F(DBAssociationRulesTest, DefaultRolesSkipColumnsWithMissingValues) {
  // Column A has an empty value, so the roles go to the next complete columns: B becomes the
  // transaction column, C the article column, and D is left unused.
  Fill(Table, {"A", "B", "C", "D"}, {{"", "1", "2", "3"}});
  Source.AddFields();
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftNotUsed, dftTID, dftAID, dftNotUsed}));

  Fill(Table, {"A", "B", "C"}, {{"", "1", ""}});
  // B is the single complete column here, so dftTID finds a place and dftAID does not. The error
  // comes after the roles were handed out, which is why B still holds dftTID below.
  EXPECT_EQ(ErrorOf([&] { Source.AddFields(); }), NoDefaultMsg);
  ASSERT_EQ(Source.Fields()->Count(), 3);  // the descriptors stay
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftNotUsed, dftTID, dftNotUsed}));

  Fill(Table, {"A", "B"}, {{"", ""}});
  EXPECT_EQ(ErrorOf([&] { Source.AddFields(); }), NoDefaultMsg);
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftNotUsed, dftNotUsed}));
}

TEST(DataSetFields, ItemsOutsideTheListNameTheList) {
  TDataSetFields L;
  // The upper bound in the message is Count() - 1, which gives -1 for an empty list and 2 for the
  // three descriptors added below.
  EXPECT_EQ(ErrorOf([&] { L.Items(0); }),
            "Индекс 0 выходит за диапазон допустимых значений [0; -1] объекта(массива) DataSetFields");
  for (int i = 0; i < 3; ++i) L.Add();
  EXPECT_EQ(ErrorOf([&] { L.Items(3); }),
            "Индекс 3 выходит за диапазон допустимых значений [0; 2] объекта(массива) DataSetFields");
  EXPECT_EQ(ErrorOf([&] { L.Items(-1); }),
            "Индекс -1 выходит за диапазон допустимых значений [0; 2] объекта(массива) DataSetFields");
  // Shrinking drops the descriptors at positions 1 and 2, and growing again does not bring them
  // back: the new positions are null. Code that enlarges the list has to expect null from Items,
  // as the role searches do when they pass over these positions to return -1.
  L.SetCount(1);
  EXPECT_EQ(L.Count(), 1);
  L.SetCount(3);
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(L.Items(2), nullptr);  // an empty position
  EXPECT_EQ(L.IndexOfTID(), 0);    // a new descriptor starts as dftTID
  EXPECT_EQ(L.IndexOfAID(), -1);
}

TEST(DataSetFields, CopiesTakeEveryMemberAndTheReceiver) {
  TDataSetFields A, B;
  TDataSetField* F = A.Add();
  F->SetFieldName("Field1");
  F->SetCaption("Товар");
  F->SetFieldIndex(1);
  F->SetIndex(0);
  F->SetHasMissed(true);
  F->SetFieldTypeDirect(dftNotUsed);
  int Calls = 0;
  F->OnChange = [&](TObject*) { ++Calls; };
  // Two descriptors are put into B beforehand to show that Assign replaces the contents: the count
  // afterwards is 1, not 3.
  B.Add();
  B.Add();
  B.Assign(&A);
  ASSERT_EQ(B.Count(), 1);
  TDataSetField* G = B.Items(0);
  EXPECT_NE(G, F);
  EXPECT_EQ(G->FieldName(), "Field1");
  EXPECT_EQ(G->Caption(), "Товар");
  EXPECT_EQ(G->FieldIndex(), 1);
  EXPECT_TRUE(G->HasMissed());
  EXPECT_EQ(G->FieldType(), dftNotUsed);
  // The copied flag has to be cleared first, or the change to dftAID would be refused because of
  // missing values and the handler would not run.
  G->SetHasMissed(false);
  G->SetFieldType(dftAID);
  EXPECT_EQ(Calls, 1);  // the copy notifies the same receiver
}

// ---- AddFields ----

TEST_F(DBAssociationRulesTest, AddFieldsDescribesColumnsAndReportsProgress) {
  Fill(Table, {"Чек", "", "Товар"}, {{"1", "", "хлеб"}, {"2", "x", "молоко"}});
  // Events and progress go into one log, so their order relative to each other is checked too.
  std::vector<std::string> Log;
  Source.OnProgress = [&](TObject* S, int P, const std::string& T) {
    EXPECT_EQ(S, &Source);
    Log.push_back(std::to_string(P) + " " + T);
  };
  Source.OnBeforeFieldsAdd = [&](TObject*) { Log.push_back("before"); };
  Source.OnAfterFieldAdd = [&](TObject*) { Log.push_back("field"); };
  Source.OnAfterFieldsAdd = [&](TObject*) { Log.push_back("after"); };
  Source.AddFields();
  // The percent is the truncated k * 100 / 3 for column k: 0, 33, 66. The 0 stands twice because
  // one is reported before the loop over the columns and one for column 0; the final 100 follows
  // the last column.
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "0 Добавление полей", "0 Добавление полей", "field",
                                           "33 Добавление полей", "field", "66 Добавление полей", "field",
                                           "100 Добавление полей", "after"}));
  ASSERT_EQ(Source.Fields()->Count(), 3);
  const TDataSetField* F = Source.Fields()->Items(1);
  EXPECT_EQ(F->FieldName(), "Field1");
  EXPECT_EQ(F->Caption(), "Field1");  // no label: the field name
  EXPECT_EQ(Source.Fields()->Items(2)->Caption(), "Товар");
  EXPECT_EQ(F->FieldIndex(), 1);
  EXPECT_EQ(F->Index(), 1);
  // A pointer comparison: the descriptor refers to the table's own field object.
  EXPECT_EQ(F->Field(), Table.Fields(1));
  EXPECT_TRUE(F->HasMissed());
  EXPECT_FALSE(Source.Fields()->Items(0)->HasMissed());
  // The middle column has an empty value in the first record, so the article role passes over it
  // to the third column.
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftTID, dftNotUsed, dftAID}));
}

TEST_F(DBAssociationRulesTest, AddFieldsRefusesWhatItCannotDescribe) {
  TDBAssociationRules Unbound;
  EXPECT_EQ(ErrorOf([&] { Unbound.AddFields(); }), "Не указан источник данных");
  Fill(Table, {"a", "b"}, {{"1", "2"}});
  Source.AddFields();
  Table.Close();
  EXPECT_EQ(ErrorOf([&] { Source.AddFields(); }), "Источник данных закрыт");
  // Fill opens the table again, so this refusal is caused by the number of columns and not by the
  // closed table of the step before.
  Fill(Table, {"only"}, {{"1"}});
  EXPECT_EQ(ErrorOf([&] { Source.AddFields(); }), "Количество полей должно быть >= 2");
  // These refusals keep the two descriptors of the last successful call, unlike the error about
  // default roles, which leaves the newly made descriptors in place.
  EXPECT_EQ(Source.Fields()->Count(), 2);  // as before the call
}

// ---- FillTransactions ----

TEST_F(DBAssociationRulesTest, FillTransactionsGroupsRecordsByTransaction) {
  // The last record returns to transaction 1 after transaction 2 has begun and repeats its article
  // B. Grouping therefore cannot rely on neighbouring records, and the repeat must not add a
  // member.
  Fill(Table, {"tid", "aid"}, {{"1", "B"}, {"1", "A"}, {"2", "a"}, {"2", "C"}, {"1", "B"}});
  Source.AddFields();
  EXPECT_FALSE(Source.IsReady());
  Source.FillTransactions();
  EXPECT_TRUE(Source.Filled());
  EXPECT_TRUE(Source.IsReady());
  // The list is sorted although B was read first, and it holds "A" because that form came before
  // "a". Transaction 1 has B, A and B again, giving {0, 1}; transaction 2 has a and C, giving {0,
  // 2}.
  EXPECT_EQ(Source.ArticleIDs()->Texts(), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(Source.Transactions()->Count(), 2);
  EXPECT_EQ(Members(Source.Transactions()->Items(0)), (std::vector<int>{0, 1}));
  EXPECT_EQ(Members(Source.Transactions()->Items(1)), (std::vector<int>{0, 2}));
  // Packed to size, in the list's arena.
  EXPECT_EQ(Source.Transactions()->Items(0)->Capacity(), 2);
  EXPECT_TRUE(Source.Transactions()->MemoryManager()->Owns(Source.Transactions()->Items(0)));
  EXPECT_TRUE(Source.Transactions()->MemoryManager()->Owns(Source.Transactions()->Items(0)->Data()));
  // The arena's activation has to end with the filling, so that allocations made later do not go
  // into this list's memory.
  EXPECT_FALSE(Source.Transactions()->MemoryManager()->Active());
  EXPECT_EQ(Source.ArticleIDs()->IndexOf("b"), 1);

  // Readiness takes in the current roles and not just the earlier filling, so losing the
  // transaction column ends it.
  Source.Fields()->Items(0)->SetFieldType(dftNotUsed);
  EXPECT_FALSE(Source.IsReady());
}

TEST_F(DBAssociationRulesTest, IdentifiersIgnoreCaseInEveryScript) {
  Fill(Table, {"Чек", "Товар"},
       {{"чек-1", "Ёлка"},
        {"ЧЕК-1", "ёлка"},
        {"Чек-1", "хлеб"},
        {"x2", "ХЛЕБ"},
        {"X2", "елка"},
        {"x2", "Apple"}});
  Source.AddFields();
  Source.FillTransactions();
  // The first form met is kept; Cyrillic comes before Latin in Russian order, е before ё.
  EXPECT_EQ(Source.ArticleIDs()->Texts(), (std::vector<std::string>{"елка", "Ёлка", "хлеб", "Apple"}));
  ASSERT_EQ(Source.Transactions()->Count(), 2);
  // The positions are those of the sorted list, not of the order of reading. The first transaction
  // holds Ёлка (1) and хлеб (2); the second holds ХЛЕБ, which is the same article 2, елка (0) and
  // Apple (3).
  EXPECT_EQ(Members(Source.Transactions()->Items(0)), (std::vector<int>{1, 2}));
  EXPECT_EQ(Members(Source.Transactions()->Items(1)), (std::vector<int>{0, 2, 3}));
}

TEST_F(DBAssociationRulesTest, SortedItemsAscendBySizeLatestFirstOnTies) {
  Fill(Table, {"tid", "aid"},
       {{"t1", "a"}, {"t1", "b"}, {"t1", "c"}, {"t2", "a"}, {"t3", "a"}, {"t3", "b"}, {"t4", "c"}});
  Source.AddFields();
  Source.FillTransactions();
  TTransactions* T = Source.Transactions();
  ASSERT_EQ(T->Count(), 4);
  std::vector<TTransaction*> Sorted;
  for (int i = 0; i < 4; ++i) Sorted.push_back(T->SortedItems(i));
  // The sizes are t1 = 3, t2 = 1, t3 = 2 and t4 = 1. Among the two of size 1 the later t4 comes
  // first, so the stored positions run 3, 1, 2, 0.
  EXPECT_EQ(Sorted, (std::vector<TTransaction*>{T->Items(3), T->Items(1), T->Items(2), T->Items(0)}));
}

TEST_F(DBAssociationRulesTest, FillTransactionsProgressAndEvents) {
  Fill(Table, {"tid", "aid"}, {{"1", "a"}, {"1", "b"}, {"2", "a"}, {"3", "c"}});
  Source.AddFields();
  std::vector<std::string> Log;
  int PerRecord = 0;
  Source.OnProgress = [&](TObject*, int P, const std::string& T) {
    EXPECT_EQ(T, "Заполнение транзакций");
    Log.push_back(std::to_string(P));
  };
  Source.OnBeforeFillTransactions = [&](TObject*) { Log.push_back("before"); };
  Source.OnAfterFillTransaction = [&](TObject*) { ++PerRecord; };
  Source.OnAfterFillTransactions = [&](TObject*) { Log.push_back("after"); };
  Source.FillTransactions();
  // Filling makes two passes over the four records, so there are 8 steps and step k reports the
  // truncated k * 100 / 8: 12, 25, 37 and so on to 100. The leading 0 comes before the first step,
  // and the second 100 closes the filling.
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "0", "12", "25", "37", "50", "62", "75", "87", "100",
                                           "100", "after"}));
  // The per-record event is raised once per record in each of the two passes: 2 * 4 = 8.
  EXPECT_EQ(PerRecord, 8);

  // No records: empty lists, 0 then 100, filled.
  Fill(Table, {"tid", "aid"}, {});
  // The handler expects the filling text and would fail on the progress AddFields reports under
  // another text, so it is taken off for that call and put back afterwards.
  auto Progress = Source.OnProgress;
  Source.OnProgress = nullptr;
  Source.AddFields();
  Source.OnProgress = Progress;
  Log.clear();
  Source.FillTransactions();
  // With no records there are no steps to report, and the closing 100 must still arrive so that a
  // progress display finishes.
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "0", "100", "after"}));
  EXPECT_EQ(Source.Transactions()->Count(), 0);
  EXPECT_EQ(Source.ArticleIDs()->Count(), 0);
  EXPECT_TRUE(Source.Filled());
}

TEST_F(DBAssociationRulesTest, FillTransactionsNeedsBothRoles) {
  Fill(Table, {"tid", "aid"}, {{"1", "a"}});
  Source.AddFields();
  // This filling succeeds on purpose: the refused one below then has old transactions and ids to
  // clear, and the zero counts prove that it cleared them.
  Source.FillTransactions();
  Source.Fields()->Items(1)->SetFieldType(dftNotUsed);
  EXPECT_EQ(ErrorOf([&] { Source.FillTransactions(); }),
            "Не выбрано поле, данные которого являются идентификаторами товаров");
  EXPECT_FALSE(Source.Filled());
  EXPECT_EQ(Source.Transactions()->Count(), 0);
  EXPECT_EQ(Source.ArticleIDs()->Count(), 0);
  Source.Fields()->Items(0)->SetFieldType(dftNotUsed);
  // Both roles are missing now and the message names the transaction column, so that role is
  // checked before the article role.
  EXPECT_EQ(ErrorOf([&] { Source.FillTransactions(); }),
            "Не выбрано поле, данные которого являются идентификаторами транзакций");
}

TEST_F(DBAssociationRulesTest, FillTransactionsMatchesAReferenceOnRandomData) {
  // The fixed seed gives the same records on every run of one build, so a failing round can be
  // repeated.
  std::mt19937 Rng(2024);
  const std::vector<std::string> Words = {"хлеб", "Хлеб", "ХЛЕБ", "ёж",  "Ёж",     "еж",      "milk",
                                          "Milk", "MILK", "a b",  "A B", "straße", "STRASSE", "10",
                                          "9",    "x-1",  "X-1",  "Ω",   "ω",      ""};
  for (int Round = 0; Round < 20; ++Round) {
    Rows Records;
    int N = std::uniform_int_distribution<int>(0, 300)(Rng);
    for (int r = 0; r < N; ++r) {
      std::string Tid = (Rng() % 2 ? "t" : "T") + std::to_string(Rng() % 40);
      // The modulus leaves out the last word, the empty one. An empty article would count as a
      // missing value, bar the column from the article role and make AddFields raise.
      std::string Aid = Words[Rng() % (Words.size() - 1)] + (Rng() % 3 == 0 ? std::to_string(Rng() % 5) : "");
      Records.push_back({Tid, Aid});
    }
    Fill(Table, {"tid", "aid"}, Records);
    Source.AddFields();
    Source.FillTransactions();

    // Reference: first forms by folding, ordered by ICU, sets per transaction in order of first occurrence.
    std::map<std::string, std::string> FirstForm;
    std::vector<std::string> TidOrder;
    std::map<std::string, std::set<std::string>> Bought;
    for (const auto& R : Records) {
      // emplace does nothing when the folded key is already there, so the form met first is kept.
      FirstForm.emplace(FoldCase(R[1]), R[1]);
      std::string T = FoldCase(R[0]);
      // The test for a new transaction has to come before Bought[T], which creates the entry; the
      // other way round no transaction would look new and TidOrder would stay empty.
      if (!Bought.count(T)) TidOrder.push_back(T);
      Bought[T].insert(FoldCase(R[1]));
    }
    std::vector<std::string> Ids;
    for (const auto& [K, V] : FirstForm) Ids.push_back(V);
    std::sort(Ids.begin(), Ids.end(), [](const std::string& A, const std::string& B) {
      int C = CompareTextCIByIcu(A, B);
      // Comparing bytes when ICU reports equality keeps the order strict and the expected list
      // independent of how std::sort treats ties.
      return C != 0 ? C < 0 : A < B;
    });
    ASSERT_EQ(Source.ArticleIDs()->Texts(), Ids) << Round;
    ASSERT_EQ(Source.Transactions()->Count(), static_cast<int>(TidOrder.size()));
    for (std::size_t t = 0; t < TidOrder.size(); ++t) {
      std::vector<int> Expected;
      for (const auto& K : Bought[TidOrder[t]])
        Expected.push_back(static_cast<int>(std::find(Ids.begin(), Ids.end(), FirstForm[K]) - Ids.begin()));
      // The std::set runs in the order of the folded keys, which need not be that of the article
      // list, so the positions found are sorted before the comparison.
      std::sort(Expected.begin(), Expected.end());
      ASSERT_EQ(Members(Source.Transactions()->Items(static_cast<int>(t))), Expected) << Round << " " << t;
    }
    // Checks no more than that sizes do not decrease; the order among equal sizes has a test of
    // its own.
    for (int i = 1; i < Source.Transactions()->Count(); ++i)
      ASSERT_LE(Source.Transactions()->SortedItems(i - 1)->Count(),
                Source.Transactions()->SortedItems(i)->Count());
  }
}

namespace {
// Records handed over directly, as a basket reader does.
enum class TKeying {
  None,       // the source looks up every text
  Some,       // each article text is numbered by its first occurrence, for every third record not
  AllAtOnce,  // every text numbered, all numbers handed over at once (contiguous records only)
};

// Serves rows held in memory as a record reader. It keeps a reference to the rows, which must
// outlive it, and it cannot be rewound: Next only moves forward and TakeKeys gives its vectors
// away. Each filling that reads records therefore needs a new object.
class TVectorRecords : public TTransactionRecords {
public:
  TVectorRecords(const Rows& ARecords, bool AContiguous = false, TKeying AKeying = TKeying::None)
      : Records(ARecords), Contiguous(AContiguous), Keying(AKeying) {
    for (std::size_t R = 0; R < Records.size(); ++R) {
      auto Text = std::find(Texts.begin(), Texts.end(), Records[R][1]);
      // insert returns the position of the new text, which stays valid even if the vector moved
      // its storage, so the key can be computed from it. Texts are matched by their exact bytes:
      // "milk" and "Milk" get different keys, and joining them is left to the source.
      if (Text == Texts.end()) Text = Texts.insert(Text, Records[R][1]);
      Keys.push_back(static_cast<int>(Text - Texts.begin()));
      // A transaction starts where the id differs from that of the previous record: ids 1, 1, 2
      // give starts 0 and 2. An id that returned later would start a second entry, which is why
      // handing over these starts requires contiguous records.
      if (R == 0 || Records[R][0] != Records[R - 1][0]) Starts.push_back(static_cast<int>(R));
    }
  }
  bool TransactionsContiguous() const override { return Contiguous; }
  int ArticleKey() const override {
    // Read has already advanced Next, so the current record is Next - 1 and a successful Read must
    // come first. A result of -1 means that no key is given and the text has to be looked up; with
    // Some, that is the third, sixth, ninth record and so on.
    if (Keying == TKeying::None || (Keying == TKeying::Some && Next % 3 == 0)) return -1;
    return Keys[Next - 1];
  }
  // Moves both vectors out, so it can deliver them once, and ArticleKey has nothing to index
  // afterwards. Texts stays behind, so KeyText still resolves the keys that were handed over.
  bool TakeKeys(std::vector<int>& OfRecord, std::vector<int>& FirstRecord) override {
    if (Keying != TKeying::AllAtOnce) return false;
    OfRecord = std::move(Keys);
    FirstRecord = std::move(Starts);
    return true;
  }
  // The view points into Texts, which does not change after the constructor, so it holds as long
  // as this object does.
  std::string_view KeyText(int Key) const override { return Texts[static_cast<std::size_t>(Key)]; }
  int Count() const override { return static_cast<int>(Records.size()); }
  // The views point into the caller's rows and no text is copied. At the end both outputs are left
  // untouched, so the caller must look at the result before using them.
  bool Read(std::string_view& TID, std::string_view& AID) override {
    if (Next >= Records.size()) return false;
    TID = Records[Next][0];
    AID = Records[Next][1];
    ++Next;
    return true;
  }

private:
  const Rows& Records;
  bool Contiguous;
  TKeying Keying;
  std::size_t Next = 0;
  std::vector<int> Keys, Starts;   // per record its text's number; transactions' first records
  std::vector<std::string> Texts;  // by number
};

// Everything a filling leaves and tells: the ids, the sets by stored and by sorted position, and
// the events with their percents.
struct TFillResult {
  std::vector<std::string> Ids;
  std::vector<std::vector<int>> Stored, Sorted;
  std::vector<std::string> Log;
  // The defaulted comparison covers every member, so one equality checks ids, sets and events
  // together, and a member added later is included without further work.
  bool operator==(const TFillResult&) const = default;
};

// Runs one filling with its own handlers and returns what was left and reported. Handlers set by
// the caller are replaced and not put back.
TFillResult FillAndRecord(TDBAssociationRules& Source, const std::function<void()>& Fill) {
  TFillResult R;
  Source.OnProgress = [&](TObject*, int P, const std::string& T) {
    R.Log.push_back(std::to_string(P) + " " + T);
  };
  Source.OnBeforeFillTransactions = [&](TObject*) { R.Log.push_back("before"); };
  Source.OnAfterFillTransaction = [&](TObject*) { R.Log.push_back("record"); };
  Source.OnAfterFillTransactions = [&](TObject*) { R.Log.push_back("after"); };
  Fill();
  R.Ids = Source.ArticleIDs()->Texts();
  for (int i = 0; i < Source.Transactions()->Count(); ++i) {
    // Members are copied out as numbers because two sources hold different set objects, whose
    // addresses could not be compared.
    R.Stored.push_back(Members(Source.Transactions()->Items(i)));
    R.Sorted.push_back(Members(Source.Transactions()->SortedItems(i)));
  }
  // The handlers refer to the local R, so they have to go before the function returns; a later
  // filling would otherwise write into a destroyed object.
  Source.OnProgress = nullptr;
  Source.OnBeforeFillTransactions = Source.OnAfterFillTransaction = Source.OnAfterFillTransactions = nullptr;
  return R;
}
}  // namespace

TEST_F(DBAssociationRulesTest, FillingFromRecordsEqualsFillingFromTheTable) {
  // Case variants in every script, repeated articles, transactions whose records are not
  // contiguous, and empty inputs: the records handed over give what the table of them gives. In
  // the odd rounds the records of each transaction are contiguous and their ids distinct, and
  // the records say so; in half of the rounds the records number their article texts, in some
  // of the contiguous ones handing all numbers over at once. The last rounds fill thousands of
  // transactions, so that the memory of the records already read goes back as they are filled.
  std::mt19937 Rng(77);
  const std::vector<std::string> Words = {"хлеб", "Хлеб", "ХЛЕБ", "ёж",     "Ёж",      "еж",
                                          "milk", "Milk", "MILK", "straße", "STRASSE", "10",
                                          "9",    "x-1",  "X-1",  "Ω",      "ω"};
  for (int Round = 0; Round < 28; ++Round) {
    Rows Records;
    // Rounds 25, 26 and 27 are the large ones. By the choice of keying below, 25 looks up every
    // text, 26 gives some keys with scattered records, and 27 hands over all keys at once.
    const bool Large = Round >= 25;
    const int N = Round == 0 ? 0 : Large ? 40000 : std::uniform_int_distribution<int>(1, 400)(Rng);
    const bool Contiguous = Round % 2 == 1;
    const unsigned Tids = Large ? 9000 : 50;
    int Line = 0;
    for (int r = 0; r < N; ++r) {
      // Line never goes back, so an id that has ended does not return. It advances for about one
      // record in four, which makes about four records to a transaction. The ids are digits only,
      // so no two of them differ just by case.
      if (Contiguous && Rng() % 4 == 0) ++Line;
      std::string Tid = Contiguous ? std::to_string(Line + 1)
                                   : std::string(Rng() % 2 ? "t" : "T").append(std::to_string(Rng() % Tids));
      std::string Aid = Words[Rng() % Words.size()] + (Rng() % 3 == 0 ? std::to_string(Rng() % 7) : "");
      Records.push_back({Tid, Aid});
    }
    Fill(Table, {"tid", "aid"}, Records);
    Source.AddFields();
    const TFillResult FromTable = FillAndRecord(Source, [&] { Source.FillTransactions(); });
    ASSERT_TRUE(Source.Filled());

    // A second source starts with empty lists, so nothing from filling by the table can hide a
    // difference. It still needs the table and AddFields, because the roles are required even when
    // the records come from a reader.
    TDBAssociationRules Direct;
    Direct.SetDataSet(&Table);
    Direct.AddFields();
    // Handing over all keys needs contiguous records, hence the odd multiples of three: 3, 9, 15,
    // 21 and 27. Of the other rounds, those with a remainder of 2 or 3 by four number part of
    // their texts, such as 2, 6 and 7.
    const TKeying Keying = Contiguous && Round % 3 == 0 ? TKeying::AllAtOnce
                           : Round % 4 >= 2             ? TKeying::Some
                                                        : TKeying::None;
    TVectorRecords Given(Records, Contiguous, Keying);
    const TFillResult FromRecords = FillAndRecord(Direct, [&] { Direct.FillTransactionsFrom(Given); });
    ASSERT_TRUE(Direct.Filled());
    // The comparison takes in the log, so both ways must raise the same events with the same
    // percents in the same order.
    ASSERT_EQ(FromRecords, FromTable) << "round " << Round;
  }
}

TEST_F(DBAssociationRulesTest, FillingFromRecordsNeedsBothRoles) {
  Fill(Table, {"tid", "aid"}, {{"1", "a"}});
  Source.AddFields();
  // A named variable and not a temporary, since the reader keeps a reference to the rows.
  const Rows Records = {{"1", "a"}};
  TVectorRecords Given(Records);
  Source.FillTransactionsFrom(Given);
  EXPECT_TRUE(Source.Filled());
  Source.Fields()->Items(1)->SetFieldType(dftNotUsed);
  // The first reader was read to its end by the successful filling, so the next call gets a new
  // one.
  TVectorRecords Again(Records);
  EXPECT_EQ(ErrorOf([&] { Source.FillTransactionsFrom(Again); }),
            "Не выбрано поле, данные которого являются идентификаторами товаров");
  EXPECT_FALSE(Source.Filled());
  EXPECT_EQ(Source.Transactions()->Count(), 0);
  EXPECT_EQ(Source.ArticleIDs()->Count(), 0);
  Source.Fields()->Items(0)->SetFieldType(dftNotUsed);
  EXPECT_EQ(ErrorOf([&] { Source.FillTransactionsFrom(Again); }),
            "Не выбрано поле, данные которого являются идентификаторами транзакций");
}

// A stop requested while the transactions are filled (here from the per-record event, at points
// in the first pass, the second and at its very end) ends the filling with nothing filled; the
// next filling starts afresh and fills everything.
TEST_F(DBAssociationRulesTest, StopRequestedEndsTheFillingWithNothingFilled) {
  Rows Records;
  // Four neighbouring records make a transaction, giving 20000 / 4 = 5000 transactions over 97
  // different articles.
  for (int r = 0; r < 20000; ++r) Records.push_back({std::to_string(r / 4), std::to_string(r % 97)});
  Fill(Table, {"tid", "aid"}, Records);
  Source.AddFields();
  const TFillResult Whole = FillAndRecord(Source, [&] { Source.FillTransactions(); });
  ASSERT_TRUE(Source.Filled());
  ASSERT_EQ(Whole.Stored.size(), 5000u);
  for (int From : {0, 1, 2}) {  // the table, records, records with all their keys at once
    const bool FromRecords = From > 0;
    const TKeying Keying = From == 2 ? TKeying::AllAtOnce : TKeying::None;
    // Each pass raises 20000 per-record events, 40000 in all. The first three points lie in the
    // first pass, 20001 is the first event of the second, and 40000 is the very last, where the
    // data is complete but the stop must still count.
    for (int StopAt : {1, 9000, 19999, 20001, 33000, 40000}) {
      SCOPED_TRACE(testing::Message() << From << " " << StopAt);
      TVectorRecords Given(Records, true, Keying);
      auto Fill = [&] {
        if (FromRecords)
          Source.FillTransactionsFrom(Given);
        else
          Source.FillTransactions();
      };
      // A request left over from before must not end the new filling; if it did, Seen would stay 0
      // and the check against StopAt would fail.
      Source.SetStopRequested(true);  // cleared as the filling starts
      int Seen = 0;
      bool After = false;
      Source.OnAfterFillTransaction = [&](TObject*) {
        if (++Seen == StopAt) Source.SetStopRequested(true);
      };
      Source.OnAfterFillTransactions = [&](TObject*) { After = true; };
      Fill();
      // At least StopAt and not exactly that many: the filling may go on for some records before
      // it notices the request.
      EXPECT_GE(Seen, StopAt);
      EXPECT_FALSE(Source.Filled());
      // The closing event announces a finished filling, so a stopped one must not raise it.
      EXPECT_FALSE(After);
      EXPECT_EQ(Source.Transactions()->Count(), 0);
      EXPECT_EQ(Source.ArticleIDs()->Count(), 0);
      // The stopped filling has used up part of Given, so the repeat gets a new reader.
      // FillAndRecord also replaces the handler that asks for the stop, so the repeat runs to its
      // end.
      TVectorRecords Again(Records, true, Keying);
      EXPECT_EQ(
          FillAndRecord(
              Source, [&] { FromRecords ? Source.FillTransactionsFrom(Again) : Source.FillTransactions(); }),
          Whole);
      EXPECT_TRUE(Source.Filled());
    }
  }
}

// ---- Lifecycle ----

TEST_F(DBAssociationRulesTest, RemovingTheTableUnbindsIt) {
  auto* T = new TMemoryTable();
  TDBAssociationRules R;
  R.SetDataSet(T);
  Fill(*T, {"tid", "aid"}, {{"1", "a"}});
  R.AddFields();
  R.FillTransactions();
  // The table is destroyed while the source is still bound to it. The source has to drop its
  // pointer, and also the descriptors, which refer to the table's fields, and the transactions
  // built from them.
  delete T;
  EXPECT_EQ(R.DataSet(), nullptr);
  EXPECT_EQ(R.Fields()->Count(), 0);
  EXPECT_EQ(R.Transactions()->Count(), 0);
  EXPECT_FALSE(R.IsReady());
}

TEST_F(DBAssociationRulesTest, AssignCopiesTransactionsFieldsAndIds) {
  Fill(Table, {"tid", "aid", "x"}, {{"1", "a", "p"}, {"1", "b", "q"}, {"2", "a", "r"}});
  Source.AddFields();
  Source.FillTransactions();
  // A value that filling does not produce here, so finding 7 in the copy shows that the member
  // itself was carried over.
  Source.Transactions()->Items(0)->Done = 7;
  TDBAssociationRules Copy;
  Copy.Assign(&Source);
  EXPECT_TRUE(Copy.Filled());
  ASSERT_EQ(Copy.Transactions()->Count(), 2);
  EXPECT_NE(Copy.Transactions()->Items(0), Source.Transactions()->Items(0));
  EXPECT_EQ(Members(Copy.Transactions()->Items(0)), (std::vector<int>{0, 1}));
  EXPECT_EQ(Copy.Transactions()->Items(0)->Done, 7);
  // The transactions have 2 and 1 members, so the second comes first in size order. The sorted
  // view of the copy must lead to the copy's own objects, not to those of the source.
  EXPECT_EQ(Copy.Transactions()->SortedItems(0), Copy.Transactions()->Items(1));
  EXPECT_EQ(Copy.ArticleIDs()->Texts(), (std::vector<std::string>{"a", "b"}));
  // The copies follow the copy's role rule, not the source's.
  Copy.Fields()->Items(2)->SetFieldType(dftTID);
  // Column x takes dftTID from column tid inside the copy. Had the copied descriptors kept the
  // handler of the source, which a plain descriptor list does keep on Assign, the rule would have
  // worked on the wrong component.
  EXPECT_EQ(Roles(Copy), (std::vector<TDataSetFieldType>{dftNotUsed, dftAID, dftTID}));
  EXPECT_EQ(Roles(Source), (std::vector<TDataSetFieldType>{dftTID, dftAID, dftNotUsed}));

  TDataSetFields Other;
  EXPECT_THROW(Copy.Assign(&Other), EConvertError);
}

// ---- Named texts ----

TEST(DBAssociationRulesTexts, TableIsRegisteredAndReadInOrder) {
  const auto& Tables = QDLocalization()->TextTables();
  auto Own = std::find(Tables.begin(), Tables.end(), &LocalizeDBAssociationRules);
  auto BigSet = std::find(Tables.begin(), Tables.end(), &LocalizeQD_BigSet);
  ASSERT_NE(Own, Tables.end());
  // The table of the set classes must be registered earlier. If it were absent, its search would
  // give end(), which lies behind Own, and this check would fail as well.
  EXPECT_LT(BigSet, Own);

  // sFieldAdd is shared by the whole program, and other tests compare progress texts with its
  // default, so the guard puts the old text back when the test ends.
  TRestoreGuard FieldAddText(sFieldAdd);
  TRecordingLanguageSource Src;
  Src.Answers["P.sFieldAdd"] = "Fields";
  TDBAssociationRules R;
  R.Localize(&Src, "", "P.");
  EXPECT_EQ(sFieldAdd, "Fields");
  const std::vector<std::string> Names = {"msgDatasetClosed",  "msgDatasetMissed",   "msgNoSetDefaultTypes",
                                          "msgFieldHasMissed", "msgIndexError",      "msgOutOfRangeErrI",
                                          "msgOutOfRangeErrF", "msgFieldCountLess2", "msgFieldNotFound",
                                          "msgTIDNotSet",      "msgAIDNotSet",       "sFieldAdd",
                                          "sTempTableCreate",  "sFillTransaction",   "sStoreTransaction",
                                          "sSaveToFile",       "sLoadFromFile"};
  // The sizes must agree before the loop indexes both lists. The keys are compared position by
  // position, so the order of reading is checked too; a full key looks like
  // "DBAssociationRules/P.sFieldAdd".
  ASSERT_EQ(Src.Keys.size(), Names.size());
  for (std::size_t i = 0; i < Names.size(); ++i) EXPECT_EQ(Src.Keys[i], "DBAssociationRules/P." + Names[i]);
}

// ---- Persistence ----

namespace {
// Logs every write as "section|ident=value".
struct LoggingStore : TSettingsStore {
  std::vector<std::string> Writes;
  // Writes are logged and then passed on to this store, and reads are answered from it, so the
  // logging store still behaves as a working one.
  TMemorySettingsStore Inner;
  bool ReadBool(const std::string& S, const std::string& I, bool D) override {
    return Inner.ReadBool(S, I, D);
  }
  double ReadFloat(const std::string& S, const std::string& I, double D) override {
    return Inner.ReadFloat(S, I, D);
  }
  int ReadInteger(const std::string& S, const std::string& I, int D) override {
    return Inner.ReadInteger(S, I, D);
  }
  std::string ReadString(const std::string& S, const std::string& I, const std::string& D) override {
    return Inner.ReadString(S, I, D);
  }
  void WriteBool(const std::string& S, const std::string& I, bool V) override {
    Writes.push_back(S + "|" + I + "=" + (V ? "1" : "0"));
    Inner.WriteBool(S, I, V);
  }
  void WriteFloat(const std::string& S, const std::string& I, double V) override {
    // std::to_string prints six decimals, so 1.5 is logged as 1.500000.
    Writes.push_back(S + "|" + I + "=" + std::to_string(V));
    Inner.WriteFloat(S, I, V);
  }
  void WriteInteger(const std::string& S, const std::string& I, int V) override {
    Writes.push_back(S + "|" + I + "=" + std::to_string(V));
    Inner.WriteInteger(S, I, V);
  }
  void WriteString(const std::string& S, const std::string& I, const std::string& V) override {
    Writes.push_back(S + "|" + I + "=" + V);
    Inner.WriteString(S, I, V);
  }
};
}  // namespace

TEST_F(DBAssociationRulesTest, SaveWritesEveryDescriptorInOrder) {
  // The third column has neither a label nor a value, so its caption falls back to the field name
  // and its missing-value flag is saved as 1.
  Fill(Table, {"Чек", "Товар", ""}, {{"1", "a", ""}});
  Source.AddFields();
  LoggingStore Store;
  std::vector<std::string> Log;
  Source.OnProgress = [&](TObject*, int P, const std::string& T) {
    Log.push_back(std::to_string(P) + " " + T);
  };
  Source.OnBeforeSave = [&](TObject*) { Log.push_back("before"); };
  Source.OnProgressSave = [&](TObject*) { Log.push_back("step"); };
  Source.OnAfterSave = [&](TObject*) { Log.push_back("after"); };
  Source.SaveSettings(&Store, "Proj", "");
  const std::string S = "Proj\\DBAssnR\\DataFields|";
  // The count comes first, then five values per descriptor under its position: 1 + 3 * 5 = 16
  // writes. The roles are saved as numbers, 0 for dftTID, 1 for dftAID and 2 for dftNotUsed, so
  // renumbering the enumeration would change the meaning of settings already saved.
  EXPECT_EQ(Store.Writes,
            (std::vector<std::string>{S + "Number=3", S + "0\\N=Field0", S + "0\\C=Чек", S + "0\\M=0",
                                      S + "0\\I=0", S + "0\\T=0", S + "1\\N=Field1", S + "1\\C=Товар",
                                      S + "1\\M=0", S + "1\\I=1", S + "1\\T=1", S + "2\\N=Field2",
                                      S + "2\\C=Field2", S + "2\\M=1", S + "2\\I=2", S + "2\\T=2"}));
  // The percent follows the step event, as k * 100 / 3 after descriptor k. The third one already
  // gives 100, and it is not reported again at the end.
  EXPECT_EQ(Log,
            (std::vector<std::string>{"before", "0 Сохранение в файл", "step", "33 Сохранение в файл", "step",
                                      "66 Сохранение в файл", "step", "100 Сохранение в файл", "after"}));

  LoggingStore Prefixed, Slashed;
  Source.SaveSettings(&Prefixed, "Proj", "X");
  // The prefix becomes a further level in front of the key; the section itself stays the same.
  EXPECT_EQ(Prefixed.Writes[0], S + "X\\Number=3");
  EXPECT_EQ(Prefixed.Writes[1], S + "X\\0\\N=Field0");
  // A section name that already ends with a backslash must not get a second one, so the writes
  // equal those without it.
  Source.SaveSettings(&Slashed, "Proj\\", "");
  EXPECT_EQ(Slashed.Writes, Store.Writes);
}

TEST_F(DBAssociationRulesTest, LoadRestoresDescriptorsAndUnfills) {
  Fill(Table, {"a", "b", "c"}, {{"1", "x", "y"}, {"2", "z", ""}});
  Source.AddFields();
  Source.Fields()->Items(2)->SetFieldType(dftNotUsed);
  // Column b takes dftTID from column a, and then a takes the free dftAID. The two roles are now
  // the reverse of the defaults, so a load that merely gave out default roles would be noticed.
  Source.Fields()->Items(1)->SetFieldType(dftTID);
  Source.Fields()->Items(0)->SetFieldType(dftAID);
  Source.FillTransactions();
  TMemorySettingsStore Store;
  Source.SaveSettings(&Store, "S", "P");

  // AddFields is not called on this source: loading alone has to create the descriptors and
  // connect them to the fields of the table.
  TDBAssociationRules Other;
  Other.SetDataSet(&Table);
  std::vector<std::string> Log;
  Other.OnProgress = [&](TObject*, int P, const std::string& T) {
    Log.push_back(std::to_string(P) + " " + T);
  };
  Other.OnProgressLoad = [&](TObject*) { Log.push_back("step"); };
  Other.OnAfterLoad = [&](TObject*) { Log.push_back("after"); };
  Other.LoadSettings(&Store, "S", "P");
  EXPECT_EQ(Log,
            (std::vector<std::string>{"0 Загрузка из файла", "step", "33 Загрузка из файла", "step",
                                      "66 Загрузка из файла", "step", "100 Загрузка из файла", "after"}));
  EXPECT_EQ(Roles(Other), (std::vector<TDataSetFieldType>{dftAID, dftTID, dftNotUsed}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Other.Fields()->Items(i)->Field(), Table.Fields(i));
    EXPECT_EQ(Other.Fields()->Items(i)->FieldIndex(), i);
    EXPECT_EQ(Other.Fields()->Items(i)->Caption(), Source.Fields()->Items(i)->Caption());
  }
  EXPECT_TRUE(Other.Fields()->Items(2)->HasMissed());
  EXPECT_FALSE(Other.Filled());
  // The loaded descriptors follow this component's role rule.
  Other.Fields()->Items(0)->SetFieldType(dftTID);
  // Column a leaves dftAID for dftTID, and column b loses dftTID. Roles are not swapped, so no
  // column holds dftAID afterwards.
  EXPECT_EQ(Roles(Other), (std::vector<TDataSetFieldType>{dftTID, dftNotUsed, dftNotUsed}));

  // Loading into the filled source clears its transactions and ids.
  Source.LoadSettings(&Store, "S", "P");
  // The transactions were built under the previous descriptors, so they must not stay once others
  // are loaded.
  EXPECT_FALSE(Source.Filled());
  EXPECT_EQ(Source.Transactions()->Count(), 0);
  EXPECT_EQ(Source.ArticleIDs()->Count(), 0);
}

TEST_F(DBAssociationRulesTest, LoadEdgeCases) {
  Fill(Table, {"a", "b"}, {{"1", "x"}});
  Source.AddFields();
  TMemorySettingsStore Empty;
  // Without a stored count the number of descriptors is taken as 0: the old ones are removed and
  // no error is raised.
  Source.LoadSettings(&Empty, "S", "");
  EXPECT_EQ(Source.Fields()->Count(), 0);
  EXPECT_FALSE(Source.Filled());

  // A descriptor without its "M" key has missing values.
  TMemorySettingsStore Store;
  Store.WriteInteger("S\\DBAssnR\\DataFields", "Number", 1);
  Store.WriteString("S\\DBAssnR\\DataFields", "0\\N", "Field1");
  Store.WriteInteger("S\\DBAssnR\\DataFields", "0\\T", 2);
  Source.LoadSettings(&Store, "S", "");
  ASSERT_EQ(Source.Fields()->Count(), 1);
  EXPECT_TRUE(Source.Fields()->Items(0)->HasMissed());
  // No field index was stored; 1 comes from finding "Field1" in the table, while Index is the
  // descriptor's place in the list, here 0.
  EXPECT_EQ(Source.Fields()->Items(0)->FieldIndex(), 1);
  EXPECT_EQ(Source.Fields()->Items(0)->Index(), 0);
  // The table has no empty value in this column, yet the role is refused: the loaded flag decides,
  // not the present contents of the table.
  EXPECT_EQ(ErrorOf([&] { Source.Fields()->Items(0)->SetFieldType(dftTID); }), MissedMsg);

  // A stored field the table lacks.
  Store.WriteInteger("S\\DBAssnR\\DataFields", "Number", 2);
  Store.WriteString("S\\DBAssnR\\DataFields", "1\\N", "Field7");
  bool After = false;
  Source.OnAfterLoad = [&](TObject*) { After = true; };
  EXPECT_EQ(ErrorOf([&] { Source.LoadSettings(&Store, "S", ""); }), "Не найдено поле в наборе данных");
  // The list holds the good descriptor and the one whose field was not found, so code that catches
  // this error is left with a partly loaded list and without the closing event.
  EXPECT_EQ(Source.Fields()->Count(), 2);  // what was read so far stays
  EXPECT_FALSE(After);

  // A closed table: nothing changes.
  Table.Close();
  EXPECT_EQ(ErrorOf([&] { Source.LoadSettings(&Empty, "S", ""); }), "Источник данных закрыт");
  // Loading the empty store would have brought the count to 0, so the closed table is noticed
  // before the list is touched.
  EXPECT_EQ(Source.Fields()->Count(), 2);
}

// ---- Transaction list ----

TEST(Transactions, SizeOrderByCountingEqualsTheMergeSort) {
  std::mt19937 Rng(5);
  for (int Round = 0; Round < 30; ++Round) {
    TTransactions A, B;
    const int N = std::uniform_int_distribution<int>(0, 200)(Rng);
    for (int i = 0; i < N; ++i) {
      // Every third round draws sizes from 0 to 2, which forces many ties; the order among equal
      // sizes is where two sorting methods are most likely to differ.
      const int Size = std::uniform_int_distribution<int>(0, Round % 3 == 0 ? 2 : 40)(Rng);
      TTransaction* TA = A.Add();
      TTransaction* TB = B.Add();
      // The members of a set must come from the arena of its own list. AB takes over before B's
      // set is filled, and both activations end with the loop body, in reverse order.
      TMemMgrActivation AA(A.MemoryManager());
      for (int k = 0; k < Size; ++k) TA->Include(k * 3);
      TMemMgrActivation AB(B.MemoryManager());
      for (int k = 0; k < Size; ++k) TB->Include(k * 3);
    }
    // The result is positive when X has fewer members: sizes 1 and 3 give 2. The casts hold
    // because the list contains nothing but transactions, which are index sets.
    A.Sort([](const TPersistent* X, const TPersistent* Y) {
      return static_cast<const TIndexSet*>(Y)->Count() - static_cast<const TIndexSet*>(X)->Count();
    });
    B.SortBySize();
    ASSERT_EQ(A.Sorted(), B.Sorted()) << Round;
    // The index is compared as positions, since the transactions of A and B are different objects
    // with different addresses.
    ASSERT_EQ(std::vector<int>(A.SortIndex(), A.SortIndex() + A.SortIndexCount()),
              std::vector<int>(B.SortIndex(), B.SortIndex() + B.SortIndexCount()))
        << Round;
    if (N > 0) {
      EXPECT_TRUE(B.MemoryManager()->Owns(B.SortIndex()));
    }
  }
}

TEST(Transactions, SetMembersReplacesTheSetInTheArena) {
  TTransactions L;
  TTransaction* T = L.Add();
  const int V[] = {1, 4, 9};
  {
    TMemMgrActivation A(L.MemoryManager());
    // Member 2 is there to be replaced: were SetMembers to add to the set, it would show up
    // between 1 and 4.
    T->Include(2);
    T->SetMembers(V, 3);
  }
  EXPECT_EQ(Members(T), (std::vector<int>{1, 4, 9}));
  EXPECT_EQ(T->Capacity(), 3);
  EXPECT_TRUE(L.MemoryManager()->Owns(T->Data()));
  // The arena is no longer activated from outside here. The capacity already equals the three
  // members, so packing has nothing to shorten.
  L.Pack();
  EXPECT_EQ(T->Capacity(), 3);
}

// ---- The list of identifier texts ----

TEST(HashedTextList, SortOfDigitTextsMatchesTheCollation) {
  // Digit texts (leading zeros, repeats, different lengths) are sorted without the collation
  // where it orders them as their bytes; the order must be the collation's, ties by position.
  for (const std::string Locale : {"ru", "en_US", "de"}) {
    CollationLocaleGuard G(Locale);
    // The quicker way of sorting digits depends on this condition. If it were false, the
    // comparison below could still succeed without having exercised that way.
    EXPECT_TRUE(DigitsCollateAsBytes()) << Locale;
    std::mt19937 Rng(5);
    for (int Round = 0; Round < 20; ++Round) {
      THashedTextList L;
      const int N = 1 + static_cast<int>(Rng() % 300);
      for (int i = 0; i < N; ++i) {
        std::string T;
        // k starts between 0 and 5 and runs down to 0, so a text has 1 to 6 digits and is never
        // empty.
        for (int k = static_cast<int>(Rng() % 6); k >= 0; --k) T += static_cast<char>('0' + Rng() % 10);
        L.Add(Round % 2 == 0 && i % 5 == 0 ? "0" + T : T);
      }
      const std::vector<std::string> Before = L.Texts();
      std::vector<int> Expected(Before.size());
      for (std::size_t i = 0; i < Expected.size(); ++i) Expected[i] = static_cast<int>(i);
      std::sort(Expected.begin(), Expected.end(), [&](int A, int B) {
        const int C =
            CompareTextCIByIcu(Before[static_cast<std::size_t>(A)], Before[static_cast<std::size_t>(B)]);
        // Falling back to the position makes equal texts keep their original order, as a stable
        // sort would.
        return C != 0 ? C < 0 : A < B;
      });
      // Sort returns the new position for each old one, the inverse of Expected. For the texts 3,
      // 1, 2 the expected order of old positions is 1, 2, 0 and Moved is 2, 0, 1, so
      // Moved[Expected[i]] is i.
      const std::vector<int> Moved = L.Sort();
      for (std::size_t i = 0; i < Expected.size(); ++i)
        ASSERT_EQ(Moved[static_cast<std::size_t>(Expected[i])], static_cast<int>(i))
            << Locale << " " << Round;
    }
  }
  EXPECT_TRUE(IsDecimalDigits("0123456789"));
  // Letters, a sign, a decimal point and a leading space are refused, and so is U+0661, a digit
  // outside ASCII, whose bytes the ordering by bytes does not cover.
  for (const char* Other : {"12a", "-1", "1.5", "\u0661", " 1"})
    EXPECT_FALSE(IsDecimalDigits(Other)) << Other;
}

TEST(HashedTextList, LookupMatchesAReferenceOnRandomData) {
  std::mt19937 Rng(77);
  // Short and long ASCII, Cyrillic, and characters whose folding is ASCII (KELVIN SIGN, long s).
  const std::vector<std::string> Parts = {
      "a", "A", "k", "K", "\u212A", "s", "S", "\u017F", "ж", "Ж", "7", "-", "longer-part-", "LONGER-PART-",
      "x"};
  THashedTextList L;
  std::map<std::string, int> Reference;  // folding -> first position
  for (int n = 0; n < 20000; ++n) {
    std::string T;
    // One text in seven may have up to 12 parts and the others up to 4, so short and long texts
    // both occur.
    for (int i = 1 + Rng() % (n % 7 == 0 ? 12 : 4); i > 0; --i) T += Parts[Rng() % Parts.size()];
    // A text whose folding is known keeps its first position; a new one gets the next free
    // position, which is the count before it is added. So the value has to be taken before the
    // call.
    const int Expected = Reference.count(FoldCase(T)) ? Reference[FoldCase(T)] : L.Count();
    if (Rng() % 4 == 0) {
      // About a quarter of the steps just look up. An unknown text must give -1 and must not be
      // added, or the later counts would no longer match.
      ASSERT_EQ(L.IndexOf(T), Reference.count(FoldCase(T)) ? Expected : -1) << T;
    } else {
      ASSERT_EQ(L.AddIfNew(T), Expected) << T;
      Reference.emplace(FoldCase(T), Expected);
    }
  }
  ASSERT_EQ(L.Count(), static_cast<int>(Reference.size()));
  EXPECT_EQ(L.IndexOf("\u212A"), L.IndexOf("k"));
  // Add keeps duplicates; IndexOf finds the first.
  const int First = L.IndexOf("k");
  // Add appends even when an equal text is present, so the list now holds a duplicate on purpose
  // for the checks after sorting.
  const int Dup = L.Add("K");
  EXPECT_EQ(Dup, L.Count() - 1);
  EXPECT_EQ(L.IndexOf("k"), First);
  // After sorting every text is found at its new position.
  CollationLocaleGuard G("ru");
  const std::vector<std::string> Before = L.Texts();
  const std::vector<int> Moved = L.Sort();
  for (std::size_t i = 0; i < Before.size(); ++i) {
    EXPECT_EQ(L.Strings(Moved[i]), Before[i]);
    // The lookup ignores case and returns the first match, so for the added K it may find another
    // form at an earlier place. Hence the checks ask for an equal text at or before the new
    // position, not for the same position.
    const int Found = L.IndexOf(Before[i]);
    EXPECT_TRUE(SameTextCI(L.Strings(Found), Before[i]));
    EXPECT_LE(Found, Moved[i]);
  }
}
