// What the database source tests share: a log of the reader's callbacks, the table's contents,
// receipts data and the rules mined from a table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseImport.h"
#include "MemoryTable.h"

using TRows = std::vector<std::vector<std::string>>;
using TNames = std::vector<std::string>;

// The callbacks of one read, logged; Cancel is pressed at the CancelAt-th progress report, and
// OnProgress (when set) runs at every report with their number.
struct TReadLog {
  std::vector<std::string> Events, Messages;
  std::vector<int> Percents;
  long long Read = -1, InSource = -1;  // as a complete read counted them
  int CancelAt = -1;
  bool Canceled = false;
  std::function<void(int Reports)> OnProgress;

  TDatabaseCallbacks Callbacks();
  void Clear();
};

TNames Labels(const TMemoryTable& Table);
TRows Records(const TMemoryTable& Table);

// One receipt line: the receipt number and the article bought.
struct TReceiptLine {
  int Receipt;
  std::string Article;
};
// Seeded random receipts over a dozen articles, Cyrillic names, quotes and commas among them.
std::vector<TReceiptLine> RandomReceipts(unsigned Seed, int Receipts);
// The articles RandomReceipts draws from.
const std::vector<std::string>& ReceiptArticles();
// The receipts as a TAB-separated purchase file with the header "Чек", "Товар".
void WriteTabFile(const std::string& Path, const std::vector<TReceiptLine>& Lines);
// Text as an SQL string literal of either engine.
std::string SqlString(const std::string& Text);
// SQL making the receipts twice, in either engine: a table "receipts" ("Чек", "Товар") as the file
// has them, and "lines" (receipt, article id) beside "articles" (id, name).
std::string ReceiptsSql(const std::vector<TReceiptLine>& Lines);

// The rules mined from Table (first column the transaction, second the article) at 2 % support and
// 10 % confidence, each as "antecedent => consequent (support; confidence)".
std::vector<std::string> MinedRules(TMemoryTable& Table);
// The same, of the purchase file Path.
std::vector<std::string> MinedRulesOfTabFile(const std::string& Path);

// A read of Source into Table, its callbacks logged.
class DatabaseReadTest : public ::testing::Test {
protected:
  virtual TDatabaseCallbacks Callbacks() { return Log.Callbacks(); }
  bool Read(int Limit = NoImportRecordLimit) { return ImportDatabase(Table, Source, Callbacks(), Limit); }
  bool ReadTable(const std::string& Name, int Limit = NoImportRecordLimit);
  bool ReadQuery(const std::string& Query, int Limit = NoImportRecordLimit);
  // The table and a query of ReceiptsSql(Lines), made beforehand, give the rules of the same
  // receipts as the TAB file TabPath.
  void ExpectRulesOfTabFile(const std::vector<TReceiptLine>& Lines, const std::string& TabPath);

  TDatabaseSource Source;
  TMemoryTable Table;
  TReadLog Log;
};
