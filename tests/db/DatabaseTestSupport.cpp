/*
 * Builds one set of receipts both as a tab-separated file and as SQL, and checks that a database
 * read leads to the same mined rules as the file. The lines from RandomReceipts go through
 * WriteTabFile and ReceiptsSql alike. ExpectRulesOfTabFile mines the file for its expectation,
 * then compares a whole-table read and a joined query with it, so the SQL must already have been
 * executed on the source. TReadLog records what a read reports and can cancel it or run a test's
 * hook at a chosen report.
 */
#include "DatabaseTestSupport.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MinedRun.h"
#include "TextFileImport.h"

// The lambdas hold a pointer to this log, so it must stay in place and outlive the callbacks made
// from it.
TDatabaseCallbacks TReadLog::Callbacks() {
  TDatabaseCallbacks C;
  C.BeginProcess = [this] { Events.push_back("begin"); };
  C.EndProcess = [this] { Events.push_back("end"); };
  C.ProgressText = [this](const std::string& T) { Events.push_back("text " + T); };
  C.Progress = [this](int P) {
    Percents.push_back(P);
    const int Reports = static_cast<int>(Percents.size());
    // Reports counts from 1, so the default CancelAt of -1 never matches. The flag is set before
    // the hook runs.
    if (Reports == CancelAt) Canceled = true;
    if (OnProgress) OnProgress(Reports);
  };
  C.ShowMessage = [this](const std::string& M) { Messages.push_back(M); };
  C.Canceled = [this] { return Canceled; };
  C.Counted = [this](long long R, long long N) {
    Read = R;
    InSource = N;
  };
  return C;
}

// CancelAt and OnProgress are kept, being a test's settings rather than results. The -1 tells a
// count that was not reported from a count of zero.
void TReadLog::Clear() {
  Events.clear();
  Messages.clear();
  Percents.clear();
  Read = InSource = -1;
  Canceled = false;
}

TNames Labels(const TMemoryTable& Table) {
  TNames L;
  for (int i = 0; i < Table.FieldCount(); ++i) L.push_back(Table.Fields(i)->DisplayLabel());
  return L;
}

TRows Records(const TMemoryTable& Table) {
  TRows R;
  for (int r = 0; r < Table.RecordCount(); ++r) {
    R.emplace_back();
    for (int f = 0; f < Table.FieldCount(); ++f) R.back().emplace_back(Table.Value(r, f));
  }
  return R;
}

const std::vector<std::string>& ReceiptArticles() {
  static const std::vector<std::string> Articles = {
      "Хлеб", "Молоко", "Кефир",   "Сыр \"Российский\"", "Масло сливочное", "Яйца", "Чай",
      "Кофе", "Сахар",  "Печенье", "Apple juice",        "Вода, 0.5 л"};
  return Articles;
}

std::vector<TReceiptLine> RandomReceipts(unsigned Seed, int Receipts) {
  std::mt19937 Random(Seed);
  const auto& Articles = ReceiptArticles();
  std::vector<TReceiptLine> Lines;
  for (int r = 1; r <= Receipts; ++r) {
    // A few favourites bought together often, so that there are rules to compare.
    std::vector<bool> Taken(Articles.size());
    const int Count = 1 + static_cast<int>(Random() % 5);
    for (int i = 0; i < Count; ++i) {
      // A third of the draws go to the first four articles alone, so each of those has about 1/12
      // + 1/18 = 5/36 of a draw against 2/36 for the others. Repeats are skipped, which leaves one
      // to five different articles on a receipt.
      std::size_t A = Random() % 3 == 0 ? Random() % 4 : Random() % Articles.size();
      if (Taken[A]) continue;
      Taken[A] = true;
      Lines.push_back({r, Articles[A]});
    }
  }
  return Lines;
}

void WriteTabFile(const std::string& Path, const std::vector<TReceiptLine>& Lines) {
  std::ofstream Out(Path, std::ios::binary);
  Out << "Чек\tТовар\r\n";
  for (const TReceiptLine& L : Lines) Out << L.Receipt << '\t' << L.Article << "\r\n";
}

std::string SqlString(const std::string& Text) {
  std::string Q = "'";
  for (char C : Text) Q += C == '\'' ? std::string("''") : std::string(1, C);
  return Q + "'";
}

std::string ReceiptsSql(const std::vector<TReceiptLine>& Lines) {
  std::string Sql =
      "CREATE TABLE receipts(\"Чек\" integer, \"Товар\" text);"
      "CREATE TABLE articles(id integer PRIMARY KEY, name text);"
      "CREATE TABLE lines(receipt integer, article integer);";
  for (std::size_t i = 0; i < ReceiptArticles().size(); ++i)
    Sql +=
        "INSERT INTO articles VALUES (" + std::to_string(i) + ", " + SqlString(ReceiptArticles()[i]) + ");";
  for (const TReceiptLine& L : Lines) {
    Sql += "INSERT INTO receipts VALUES (" + std::to_string(L.Receipt) + ", " + SqlString(L.Article) + ");";
    // The id is looked up by name, so an article outside ReceiptArticles would add no row to lines
    // and raise no error.
    Sql += "INSERT INTO lines SELECT " + std::to_string(L.Receipt) +
           ", id FROM articles WHERE name = " + SqlString(L.Article) + ";";
  }
  return Sql;
}

std::vector<std::string> MinedRules(TMemoryTable& Table) {
  TDBAssociationRules Source;
  TAssociationRules Miner;
  MineTable(&Table, &Source, &Miner, 2, 100, 10, 100);
  std::vector<std::string> Rules;
  for (int i = 0; i < Miner.Rules()->Count(); ++i) {
    const TRule* R = Miner.Rules()->Rules(i);
    char Figures[64];
    std::snprintf(Figures, sizeof Figures, " (%.6f; %.6f)", R->Support, R->Confidence);
    Rules.push_back(R->AntecedentText() + " => " + R->ConsequentText() + Figures);
  }
  return Rules;
}

std::vector<std::string> MinedRulesOfTabFile(const std::string& Path) {
  TMemoryTable Table;
  ImportTextFile(Table, Path, {}, NoImportRecordLimit);
  return MinedRules(Table);
}

bool DatabaseReadTest::ReadTable(const std::string& Name, int Limit) {
  Source.Table = Name;
  // The unused field is emptied because Source keeps its values between reads, and
  // ExpectRulesOfTabFile switches from a table to a query.
  Source.Query.clear();
  return Read(Limit);
}

bool DatabaseReadTest::ReadQuery(const std::string& Query, int Limit) {
  Source.Table.clear();
  Source.Query = Query;
  return Read(Limit);
}

void DatabaseReadTest::ExpectRulesOfTabFile(const std::vector<TReceiptLine>& Lines,
                                            const std::string& TabPath) {
  WriteTabFile(TabPath, Lines);
  const std::vector<std::string> Expected = MinedRulesOfTabFile(TabPath);
  // Two empty rule lists would compare equal, so the data must first prove rich enough to yield
  // more than ten rules.
  ASSERT_GT(Expected.size(), 10u);
  for (const bool WholeTable : {true, false}) {
    SCOPED_TRACE(WholeTable ? "table" : "query");
    // The query returns the receipts in descending order and ends in a semicolon and a comment,
    // yet must give the same rules in the same sequence.
    ASSERT_TRUE(WholeTable ? ReadTable("receipts")
                           : ReadQuery("SELECT l.receipt AS \"Чек\", a.name AS \"Товар\"\n"
                                       "FROM lines l JOIN articles a ON a.id = l.article\n"
                                       "ORDER BY l.receipt DESC; -- the latest first\n"));
    EXPECT_EQ(Labels(Table), (TNames{"Чек", "Товар"}));
    EXPECT_EQ(Table.RecordCount(), static_cast<int>(Lines.size()));
    EXPECT_EQ(MinedRules(Table), Expected);
  }
}
