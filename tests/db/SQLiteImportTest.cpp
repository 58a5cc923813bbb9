// Reading SQLite databases made here: the rules of a table and a query against the purchase file of
// the same data, the text of values, errors, Cancel and the record limit.
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DatabaseImport.h"
#include "DatabaseTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and a Source that points to shop.db in it. The file itself appears
// with the first Execute, and the tests then read it through the helpers of the base class.
class SQLiteImportTest : public DatabaseReadTest {
protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    Dir = fs::temp_directory_path() / ("solvane_sqlite_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    Source.Database = (Dir / "shop.db").string();
  }
  void TearDown() override {
    std::error_code Ec;
    // The error code keeps a failed removal from throwing out of TearDown.
    fs::remove_all(Dir, Ec);
  }

  // Runs SQL statements on the test's database (made when missing).
  void Execute(const std::string& Sql) {
    sqlite3* Db = nullptr;
    sqlite3_open(Source.Database.c_str(), &Db);
    char* Message = nullptr;
    std::string Error;
    // The message is copied first, because SQLite's own text is freed and the database closed
    // before the throw. Freeing a null Message does nothing.
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Message) != SQLITE_OK) Error = Message;
    sqlite3_free(Message);
    sqlite3_close(Db);
    if (!Error.empty()) throw std::runtime_error(Error);
  }

  // A table "n" of Count rows (i, "row i").
  void MakeNumbers(int Count) {
    // The recursive part adds i + 1 while i is below Count, so 3 gives 1, 2, 3. The row 1 comes in
    // any case, so Count must be at least 1.
    Execute(
        "CREATE TABLE n(i INTEGER, t TEXT);"
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
        std::to_string(Count) + ") INSERT INTO n SELECT i, 'row ' || i FROM s;");
  }

  fs::path Dir;
};

}  // namespace

TEST_F(SQLiteImportTest, TableAndQueryGiveTheRulesOfTheTabFile) {
  const std::vector<TReceiptLine> Lines = RandomReceipts(20261219, 400);
  // One transaction spares a disk sync for each insert. COMMIT follows directly, so the text of
  // ReceiptsSql has to end its last statement with a semicolon.
  Execute("BEGIN;" + ReceiptsSql(Lines) + "COMMIT");
  ExpectRulesOfTabFile(Lines, (Dir / "receipts.txt").string());
}

TEST_F(SQLiteImportTest, ValuesAreReadAsTheirText) {
  const std::string Long(300, 'x');
  // The letter takes two bytes in UTF-8, so this is 300 characters in 600 bytes. The expected
  // value below is therefore cut at 2 * ImportFieldSize bytes, and that of the Latin text at
  // ImportFieldSize.
  const std::string Cyrillic300 = [] {
    std::string S;
    for (int i = 0; i < 300; ++i) S += "ж";
    return S;
  }();
  // Doubled quotes stand for one quote inside an SQL name, so the table is called Продажи "май".
  // The last column has no type and keeps NULL, text and blob as they are given, while the REAL
  // column turns the integer 3 into 3.0.
  Execute(
      "CREATE TABLE \"Продажи \"\"май\"\"\"(\"Чек\" INTEGER, \"Товар\" TEXT, \"Цена\" REAL, \"Примечание\");"
      "INSERT INTO \"Продажи \"\"май\"\"\" VALUES"
      " (1, 'Хлеб', 42.5, NULL), (-7, NULL, 3, 'скидка'), (NULL, '', 0.1, x'C0EFF0E5EBFC'),"
      " (2, '" +
      Cyrillic300 + "', 1e20, '" + Long + "')");
  ASSERT_TRUE(ReadTable("Продажи \"май\""));
  EXPECT_EQ(Labels(Table), (TNames{"Чек", "Товар", "Цена", "Примечание"}));
  // NULL and the empty text both read as an empty string. Real numbers keep a decimal point, as
  // 3.0 and 1.0e+20 show.
  EXPECT_EQ(
      Records(Table),
      (TRows{{"1", "Хлеб", "42.5", ""},
             {"-7", "", "3.0", "скидка"},
             {"", "", "0.1", "Апрель"},  // Windows-1251 bytes
             {"2", Cyrillic300.substr(0, 2 * ImportFieldSize), "1.0e+20", Long.substr(0, ImportFieldSize)}}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"begin", "text Загрузка даных", "end"}));
  // Progress comes once for each of the four records, in steps of 100 / 4 = 25.
  EXPECT_EQ(Log.Percents, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_TRUE(Log.Messages.empty());
}

TEST_F(SQLiteImportTest, ErrorsLeaveNoRecords) {
  MakeNumbers(3);
  Execute("CREATE TABLE one(a)");
  fs::create_directories(Dir / "folder");
  const std::string Missing = (Dir / "missing.db").string();
  const std::string Folder = (Dir / "folder").string();
  const std::string Fifo = (Dir / "fifo.db").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // An existing regular file whose content is not a database: it can be opened, and the error
  // comes from SQLite.
  const std::string Text = (Dir / "receipts.txt").string();
  WriteTabFile(Text, RandomReceipts(1, 10));
  // Each case fills either Table or Query, with the exact message expected. The DELETE has
  // RETURNING so that it gives two columns like a proper query, and it is the write itself that is
  // refused.
  struct TCase {
    const char* What;
    std::string Database, Table, Query, Message;
  } Cases[] = {
      {"no such file", Missing, "n", "",
       "Не удается открыть базу данных \"" + Missing + "\": No such file or directory"},
      {"a folder", Folder, "n", "", "Не удается открыть базу данных \"" + Folder + "\": Is a directory"},
      // Without a writer SQLite would wait on it for ever.
      {"a FIFO", Fifo, "n", "", "Файл " + Fifo + " не является обычным файлом"},
      {"no database", Text, "n", "",
       "Не удается открыть базу данных \"" + Text + "\": file is not a database"},
      {"no such table", Source.Database, "nope", "", "Ошибка базы данных: no such table: nope"},
      {"syntax error", Source.Database, "", "SELEC i, t FROM n",
       "Ошибка базы данных: near \"SELEC\": syntax error"},
      {"two statements", Source.Database, "", "SELECT i, t FROM n; SELECT t, i FROM n",
       "Запрос должен состоять из одной команды"},
      {"only comments", Source.Database, "", "-- nothing", "Не указана таблица или запрос"},
      {"neither table nor query", Source.Database, "", " ; ", "Не указана таблица или запрос"},
      {"one column", Source.Database, "one", "", "В результате запроса должно быть от 2 до 1024 столбцов"},
      {"a write", Source.Database, "", "DELETE FROM n RETURNING i, t",
       "Ошибка базы данных: attempt to write a readonly database"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // The case before has left its own path in Source, so the good database is set again.
    Source.Database = (Dir / "shop.db").string();
    ASSERT_TRUE(ReadTable("n"));  // something loaded before, that must go
    // Drops the events of the successful read, so that the first and last ones checked below
    // belong to the failing read.
    Log.Clear();
    Source.Database = C.Database;
    Source.Table = C.Table;
    Source.Query = C.Query;
    try {
      Read();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseSourceError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    // A failed read leaves the table open but empty, and its "begin" is still matched by an "end".
    EXPECT_EQ(Table.RecordCount(), 0);
    EXPECT_TRUE(Table.Active());
    ASSERT_FALSE(Log.Events.empty());
    EXPECT_EQ(Log.Events.front(), "begin");
    EXPECT_EQ(Log.Events.back(), "end");
  }
  Source.Database = (Dir / "shop.db").string();
  ASSERT_TRUE(ReadTable("n"));
  // All three rows are still there, so the DELETE case removed nothing.
  EXPECT_EQ(Table.RecordCount(), 3) << "the database is unchanged";
}

TEST_F(SQLiteImportTest, CancelDuringALongReadLeavesNoRecords) {
  MakeNumbers(50000);
  // Progress is reported for each record, so the cancel falls on the 20000th of 50000 and no
  // report follows it. The read returns false instead of throwing, and the columns stay while the
  // records go.
  Log.CancelAt = 20000;
  EXPECT_FALSE(ReadQuery("SELECT i, t FROM n"));
  EXPECT_EQ(Log.Percents.size(), 20000u);
  EXPECT_EQ(Table.RecordCount(), 0);
  EXPECT_EQ(Labels(Table), (TNames{"i", "t"}));
  EXPECT_EQ(Log.Events.back(), "end");
}

TEST_F(SQLiteImportTest, RecordLimitStopsTheReadAndSaysHowManyTheSourceHas) {
  MakeNumbers(12000);
  const std::string Cut =
      "В таблице не может быть больше 10000 записей!\nЗаписей в источнике: 12000, загружено: 10000";
  struct TCase {
    const char* What;
    std::string Table, Query;
    int Limit;
    int Loaded;
    long long InSource;
    std::vector<std::string> Messages;
  };
  // A PRAGMA cannot be wrapped in a count: its rest is stepped over.
  const TCase Cases[] = {
      {"table", "n", "", DefaultImportRecordLimit, 10000, 12000, {Cut}},
      {"query", "", "SELECT * FROM n", DefaultImportRecordLimit, 10000, 12000, {Cut}},
      {"exactly the limit",
       "",
       "SELECT * FROM n WHERE i <= 10000",
       DefaultImportRecordLimit,
       10000,
       10000,
       {}},
      {"no limit", "n", "", NoImportRecordLimit, 12000, 12000, {}},
      {"uncounted query",
       "",
       "PRAGMA table_info(n)",
       1,
       1,
       2,
       {"В таблице не может быть больше 1 записей!\nЗаписей в источнике: 2, загружено: 1"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Log.Clear();
    ASSERT_TRUE(C.Table.empty() ? ReadQuery(C.Query, C.Limit) : ReadTable(C.Table, C.Limit));
    EXPECT_EQ(Table.RecordCount(), C.Loaded);
    EXPECT_EQ(Log.Messages, C.Messages);
    EXPECT_EQ(Log.Read, C.Loaded);
    EXPECT_EQ(Log.InSource, C.InSource);
    // The progress counts toward the limit.
    if (C.Loaded >= 10000) {
      EXPECT_EQ(Log.Percents.at(static_cast<std::size_t>(C.Loaded / 2 - 1)), 50);
    }
  }
  ASSERT_TRUE(ReadTable("n", DefaultImportRecordLimit));
  // The last record kept is number 10000, so the cut takes the tail of the source.
  EXPECT_EQ(Records(Table).back(), (std::vector<std::string>{"10000", "row 10000"}));
}

TEST_F(SQLiteImportTest, TablesAreListedByName) {
  // Run for the opening alone, which makes a database file without tables.
  Execute("");
  EXPECT_EQ(DatabaseTables(Source), TNames{}) << "an empty database";
  // Made in the order Чеки, b, a, so a sorted list differs from the order of creation. The view is
  // listed like a table, the index is not.
  Execute(
      "CREATE TABLE \"Чеки\"(a, b); CREATE TABLE b(x INTEGER PRIMARY KEY AUTOINCREMENT, y);"
      "CREATE VIEW a AS SELECT * FROM b; CREATE INDEX i ON b(y)");
  // sqlite_sequence, made by AUTOINCREMENT, is SQLite's own.
  EXPECT_EQ(DatabaseTables(Source), (TNames{"a", "b", "Чеки"}));
  // No database name gives an empty list, whereas a name without a file is an error.
  Source.Database.clear();
  EXPECT_EQ(DatabaseTables(Source), TNames{});
  Source.Database = (Dir / "missing.db").string();
  try {
    DatabaseTables(Source);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseSourceError& E) {
    EXPECT_EQ(E.Message(),
              "Не удается открыть базу данных \"" + Source.Database + "\": No such file or directory");
  }
}
