/*
 * Builds a filled transaction source from lists of article indexes, and supplies the ids,
 * percentages and sample run that go with it. MakeTrainSet writes the records to a table and lets
 * the source read them. It then adjusts the transactions the source holds: the padding one is
 * removed, the empty ones are added and all are sorted by size.
 */
#include "TestTrainSet.h"

#include <cstdio>

#include "MemoryTable.h"

std::vector<int> ItemsOf(const TIndexSet* S) { return std::vector<int>(S->begin(), S->end()); }

// Pct(3, 5) gives 60; B must not be 0.
double Pct(int A, int B) { return static_cast<double>(static_cast<long double>(A) / B * 100.0L); }

const TTestTransactions WorkedRun = {{0, 1, 2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2, 3}};

std::string TestArticleID(int Index) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "A%05d", Index);
  return Buffer;
}

namespace {
std::string TransactionID(int Index) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "T%05d", Index);
  return Buffer;
}

// The count of A is taken from that of B, so larger sets sort before smaller ones: counts 3 and 2
// give -1.
int BySize(const TPersistent* A, const TPersistent* B) {
  return static_cast<const TIndexSet*>(B)->Count() - static_cast<const TIndexSet*>(A)->Count();
}
}  // namespace

std::unique_ptr<TDBAssociationRules> MakeTrainSet(const TTestTransactions& Transactions, int ArticleCount,
                                                  TComponent* Owner, const std::vector<std::string>& IDs) {
  auto Source = std::make_unique<TDBAssociationRules>(Owner);
  // The table belongs to the source and goes with it.
  auto* Table = new TMemoryTable(Source.get());
  Table->AddField("TID", "");
  Table->AddField("Field1", "");
  Table->Open();
  auto Record = [&](const std::string& T, const std::string& A) {
    Table->Append();
    Table->Fields(0)->SetAsString(T);
    Table->Fields(1)->SetAsString(A);
    Table->Post();
  };
  auto ID = [&](int I) { return IDs.empty() ? TestArticleID(I) : IDs[static_cast<std::size_t>(I)]; };
  std::vector<bool> Used(static_cast<std::size_t>(ArticleCount), false);
  // Counts the non-empty transactions only, so their ids run without gaps.
  int Stored = 0;
  for (const auto& Items : Transactions) {
    if (Items.empty()) continue;
    for (int I : Items) {
      Record(TransactionID(Stored), ID(I));
      Used[static_cast<std::size_t>(I)] = true;
    }
    ++Stored;
  }
  // Articles no transaction names come in through one extra transaction, removed after filling,
  // so that every article index of the test is a position of the source's article list.
  bool Padded = false;
  for (int I = 0; I < ArticleCount; ++I)
    if (!Used[static_cast<std::size_t>(I)]) {
      Record("PAD", ID(I));
      Padded = true;
    }
  Source->SetDataSet(Table);
  Source->AddFields();
  Source->FillTransactions();
  TTransactions* T = Source->Transactions();
  // The padding records were written last, so theirs is the last transaction; its articles stay in
  // the article list.
  if (Padded) T->Delete(T->Count() - 1);
  for (const auto& Items : Transactions)
    if (Items.empty()) T->Add();
  T->Sort(&BySize);
  return Source;
}
