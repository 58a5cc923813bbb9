// Reading from a PostgreSQL server of the test's own: the rules of a table and a query against the
// purchase file of the same data, the text of values, batches, passwords, server errors, a server
// that goes away in the middle of a read, and Cancel.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DatabaseImport.h"
#include "DatabaseTestSupport.h"
#include "PostgresTestServer.h"

namespace {

namespace fs = std::filesystem;

// Runs the shared read helpers against a server owned by the fixture. GoogleTest makes a new
// fixture for each test, so tables, settings and a stopped server do not carry over to the next
// one.
class PostgresImportTest : public DatabaseReadTest {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test reaches the null Server.
    if (TPostgresTestServer::BinDir().empty())
      GTEST_SKIP() << "PostgreSQL server not installed (no initdb, pg_ctl and postgres under "
                      "/usr/lib/postgresql/*/bin): the PostgreSQL tests are skipped";
    Server = std::make_unique<TPostgresTestServer>();
    // Only what a test gives reaches the connection: no password of the environment or the home.
    ::unsetenv("PGPASSWORD");
    ::setenv("PGPASSFILE", (fs::path(Server->Folder()) / "no-passfile").c_str(), 1);
    Source.Engine = TDatabaseEngine::PostgreSQL;
    Source.Database = Server->ConnectionString();
  }

  // The password is given when asked (and the asking logged), unless a test says otherwise.
  TDatabaseCallbacks Callbacks() override {
    // AnswerPassword is consulted when the callbacks are made, that is, once per read, while
    // GivenPassword is looked up when the question comes. With AnswerPassword off, AskPassword
    // stays unset, which stands for a caller that cannot ask. An empty GivenPassword returns
    // false, meaning the user declined.
    TDatabaseCallbacks C = Log.Callbacks();
    if (AnswerPassword)
      C.AskPassword = [this](const std::string& User, const std::string& Host, std::string& Password) {
        Log.Events.push_back("password for " + User + "@" + Host);
        Password = GivenPassword;
        return !GivenPassword.empty();
      };
    return C;
  }
  // The message of the EDatabaseSourceError the read raises ("" when it raises none), after which the
  // table must have no records.
  std::string ReadError() {
    // Another type of exception passes through and fails the test. The last event must be "end"
    // even when the read throws, and the log must hold at least one event for back() to be valid.
    std::string Message;
    try {
      Read();
    } catch (const EDatabaseSourceError& E) {
      Message = E.Message();
    }
    EXPECT_EQ(Table.RecordCount(), 0);
    EXPECT_EQ(Log.Events.back(), "end");
    return Message;
  }
  // The framing text is followed by libpq's own wording for a TCP connection to 127.0.0.1. Port()
  // is also asked after StopImmediately, so it has to keep its value once the server is down.
  std::string ConnectionFailed(const std::string& Reason) const {
    return "Не удалось подключиться к серверу PostgreSQL: connection to server at \"127.0.0.1\", port " +
           std::to_string(Server->Port()) + " failed: " + Reason;
  }

  std::unique_ptr<TPostgresTestServer> Server;
  bool AnswerPassword = true;
  std::string GivenPassword = TPostgresTestServer::Password;
};

}  // namespace

TEST_F(PostgresImportTest, TableAndQueryGiveTheRulesOfTheTabFile) {
  // The fixed seed repeats the same receipts on each run, and the tables must exist before the
  // comparison reads them.
  const std::vector<TReceiptLine> Lines = RandomReceipts(20261219, 400);
  Server->Execute(ReceiptsSql(Lines));
  ExpectRulesOfTabFile(Lines, Server->Folder() + "/receipts.txt");
}

TEST_F(PostgresImportTest, ValuesAreReadAsTheirText) {
  // Each "ж" takes two bytes in UTF-8, so the 300 letters make 600 bytes. The expected cut at 2 *
  // ImportFieldSize bytes therefore means ImportFieldSize whole characters.
  std::string Long;
  for (int i = 0; i < 300; ++i) Long += "ж";
  Server->Execute(
      "CREATE TABLE \"Продажи \"\"май\"\"\"(\"Чек\" bigint, \"Товар\" varchar(400), \"Цена\" numeric(8,2),"
      " \"Вес\" double precision, \"Акция\" boolean, \"Дата\" date);"
      "INSERT INTO \"Продажи \"\"май\"\"\" VALUES"
      " (1, 'Хлеб', 42.5, 0.25, true, '2026-12-19'), (-7, NULL, NULL, NULL, NULL, NULL),"
      " (9000000000, '', 3, 1e20, false, '2027-01-01'), (2, " +
      SqlString(Long) + ", 0, -1.5, NULL, NULL)");
  // The name is passed as it reads, without SQL quoting; the doubled quotes appear only in the
  // CREATE and INSERT statements.
  ASSERT_TRUE(ReadTable("Продажи \"май\""));
  EXPECT_EQ(Labels(Table), (TNames{"Чек", "Товар", "Цена", "Вес", "Акция", "Дата"}));
  // NULL and the empty string both arrive as "". The column's scale shows in the text, 42.5
  // becoming 42.50 under numeric(8,2), and 9000000000 would not fit a 32-bit integer.
  EXPECT_EQ(Records(Table), (TRows{{"1", "Хлеб", "42.50", "0.25", "t", "2026-12-19"},
                                   {"-7", "", "", "", "", ""},
                                   {"9000000000", "", "3.00", "1e+20", "f", "2027-01-01"},
                                   {"2", Long.substr(0, 2 * ImportFieldSize), "0.00", "-1.5", "", ""}}));
}

TEST_F(PostgresImportTest, EveryRowOfEveryBatchArrivesInOrder) {
  // Batches of 10000 rows: none, one short, exactly one, one and a row, several.
  for (const int Count : {0, 1, 10000, 10001, 25000}) {
    SCOPED_TRACE(Count);
    // Percents would otherwise add up over the counts and break the check of one report per row.
    Log.Clear();
    ASSERT_TRUE(
        ReadQuery("SELECT i, 'row ' || i AS t FROM generate_series(1, " + std::to_string(Count) + ") AS i"));
    EXPECT_EQ(Labels(Table), (TNames{"i", "t"}));
    ASSERT_EQ(Table.RecordCount(), Count);
    // One flag gathers the whole comparison, so a misplaced row gives one failure instead of
    // thousands. The count asserted just before keeps each row index in range.
    bool InOrder = true;
    for (int r = 0; r < Count; ++r)
      InOrder = InOrder && Table.Value(r, 0) == std::to_string(r + 1) &&
                Table.Value(r, 1) == "row " + std::to_string(r + 1);
    EXPECT_TRUE(InOrder);
    EXPECT_EQ(Log.Percents.size(), static_cast<std::size_t>(Count));
  }
}

TEST_F(PostgresImportTest, RecordLimitStopsTheReadAndSaysHowManyTheSourceHas) {
  // The rest is counted past a batch boundary, in the batch the limit fell in, and not at all.
  struct TCase {
    int Rows, Limit;
    std::vector<std::string> Messages;
  };
  const TCase Cases[] = {
      {25003,
       DefaultImportRecordLimit,
       {"В таблице не может быть больше 10000 записей!\nЗаписей в источнике: 25003, загружено: 10000"}},
      {12000,
       7000,
       {"В таблице не может быть больше 7000 записей!\nЗаписей в источнике: 12000, загружено: 7000"}},
      {10000, DefaultImportRecordLimit, {}},
  };
  // A source of exactly 10000 rows meets the default limit without exceeding it, so no message is
  // expected. Where the limit cuts in, the last record proves that the first rows were kept: with
  // a limit of 7000 it is 7000 and 14000.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Rows);
    Log.Clear();
    ASSERT_TRUE(
        ReadQuery("SELECT i, i * 2 FROM generate_series(1, " + std::to_string(C.Rows) + ") AS i", C.Limit));
    EXPECT_EQ(Table.RecordCount(), C.Limit);
    EXPECT_EQ(Records(Table).back(),
              (std::vector<std::string>{std::to_string(C.Limit), std::to_string(C.Limit * 2)}));
    EXPECT_EQ(Log.Messages, C.Messages);
    EXPECT_EQ(Log.Read, C.Limit);
    EXPECT_EQ(Log.InSource, C.Rows);
  }
}

TEST_F(PostgresImportTest, PasswordsComeFromTheUserThePasswordFileOrTheEnvironment) {
  Server->Execute("CREATE TABLE t(a integer, b text); INSERT INTO t VALUES (1, 'x')");
  const std::string PassFile = Server->Folder() + "/pgpass";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // used. The asterisk matches any database. The mode 0600 set next matters because libpq ignores
  // a password file that group or others can access.
  std::ofstream(PassFile) << "127.0.0.1:" << Server->Port() << ":*:solvane:" << TPostgresTestServer::Password
                          << "\n";
  ::chmod(PassFile.c_str(), 0600);
  // Copied into a string because the later setenv calls may invalidate the pointer getenv returns.
  // SetUp has set the variable, so it is not null here.
  const std::string NoPassFile = std::getenv("PGPASSFILE");

  // An empty Asked means that no question may be asked. Loaded false with an empty Error is the
  // declined case, where Read returns false instead of throwing.
  struct TCase {
    const char* What;
    bool Answer;
    std::string Given, PassFile, Environment;
    bool Loaded;
    std::string Asked, Error;
  } Cases[] = {
      {"asked and given", true, TPostgresTestServer::Password, NoPassFile, "", true,
       "password for solvane@127.0.0.1", ""},
      {"asked and declined", true, "", NoPassFile, "", false, "password for solvane@127.0.0.1", ""},
      {"wrong", true, "пароль", NoPassFile, "", false, "password for solvane@127.0.0.1",
       ConnectionFailed("FATAL:  password authentication failed for user \"solvane\"")},
      {"nobody to ask", false, "", NoPassFile, "", false, "",
       ConnectionFailed("fe_sendauth: no password supplied")},
      {"the password file", true, "", PassFile, "", true, "", ""},
      {"PGPASSWORD", true, "", NoPassFile, TPostgresTestServer::Password, true, "", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Log.Clear();
    AnswerPassword = C.Answer;
    GivenPassword = C.Given;
    ::setenv("PGPASSFILE", C.PassFile.c_str(), 1);
    if (C.Environment.empty())
      ::unsetenv("PGPASSWORD");
    else
      ::setenv("PGPASSWORD", C.Environment.c_str(), 1);
    Source.Table = "t";
    std::string Error;
    bool Loaded = false;
    try {
      Loaded = Read();
    } catch (const EDatabaseSourceError& E) {
      Error = E.Message();
    }
    EXPECT_EQ(Loaded, C.Loaded);
    EXPECT_EQ(Error, C.Error);
    // The table is shared by the cases, so the zero expected after "asked and declined" also shows
    // that the record loaded by the case before it is gone.
    EXPECT_EQ(Table.RecordCount(), C.Loaded ? 1 : 0);
    const bool Asked = std::find(Log.Events.begin(), Log.Events.end(), C.Asked) != Log.Events.end();
    EXPECT_TRUE(C.Asked.empty() || Asked);
    // A read without a question logs three events and a question adds one. A wrong password must
    // thus not lead to a second question, which would make five.
    EXPECT_EQ(Log.Events.size(), C.Asked.empty() ? 3u : 4u);
  }
  ::unsetenv("PGPASSWORD");
}

TEST_F(PostgresImportTest, ServerErrorsAreFramedAndLeaveNoRecords) {
  Server->Execute("CREATE TABLE t(a integer, b text); INSERT INTO t VALUES (1, 'x'); CREATE SEQUENCE s");
  struct TCase {
    const char* What;
    std::string Table, Query, Message;
  } Cases[] = {
      {"no such table", "nope", "", "Ошибка базы данных: relation \"nope\" does not exist"},
      {"a quoted name is not folded", "T", "", "Ошибка базы данных: relation \"T\" does not exist"},
      {"syntax error", "", "SELEC a, b FROM t", "Ошибка базы данных: syntax error at or near \"SELEC\""},
      {"two statements", "", "SELECT a, b FROM t; SELECT b, a FROM t",
       "Ошибка базы данных: cannot insert multiple commands into a prepared statement"},
      {"a way out of the transaction", "", "SELECT 1, 2; COMMIT; CREATE TABLE u(a integer)",
       "Ошибка базы данных: cannot insert multiple commands into a prepared statement"},
      {"a write", "", "SELECT nextval('s'), a FROM t",
       "Ошибка базы данных: cannot execute nextval() in a read-only transaction"},
      {"a failure while rows arrive", "", "SELECT a, 1 / (a - 1) FROM t",
       "Ошибка базы данных: division by zero"},
      {"one column", "", "SELECT a FROM t", "В результате запроса должно быть от 2 до 1024 столбцов"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // Loads the one row of t first, so that the zero records checked in ReadError show that the
    // failed read emptied the table. The log is then cleared so that its last event belongs to the
    // failing read.
    ASSERT_TRUE(ReadTable("t"));
    Log.Clear();
    // Each case fills just one of the two fields. In "a failure while rows arrive" the row has a =
    // 1, so 1 / (a - 1) divides by zero only when that row is computed.
    Source.Table = C.Table;
    Source.Query = C.Query;
    EXPECT_EQ(ReadError(), C.Message);
  }
  // Table u would exist if the text after COMMIT had run, so the error from this SELECT proves
  // that it did not.
  EXPECT_THROW(Server->Execute("SELECT a FROM u"), std::runtime_error) << "nothing ran outside the cursor";
}

TEST_F(PostgresImportTest, NoServerIsAConnectionError) {
  Server->StopImmediately();
  Source.Table = "t";
  EXPECT_EQ(ReadError(),
            ConnectionFailed("Connection refused\n\tIs the server running on that host and accepting "
                             "TCP/IP connections?"));
}

TEST_F(PostgresImportTest, ServerGoingAwayInTheMiddleOfAReadLeavesNoRecords) {
  // The hook runs inside the read, at row 5000, when the whole first batch has already arrived.
  // The other 5000 rows of that batch are still reported, and the loss shows only when the next
  // batch is fetched.
  Log.OnProgress = [this](int Reports) {
    if (Reports == 5000) Server->StopImmediately();
  };
  Source.Query = "SELECT i, 'row ' || i FROM generate_series(1, 30000) AS i";
  EXPECT_EQ(
      ReadError(),
      "Ошибка базы данных: server closed the connection unexpectedly\n"
      "\tThis probably means the server terminated abnormally\n\tbefore or while processing the request.");
  EXPECT_EQ(Log.Percents.size(), 10000u) << "the first batch was read";
}

TEST_F(PostgresImportTest, CancelDuringALongReadLeavesNoRecords) {
  // Falls in the middle of the second batch, so the exact count below shows that the read stops at
  // that row and not at a batch boundary. The records are dropped but the column labels stay;
  // "?column?" is PostgreSQL's name for an unnamed expression.
  Log.CancelAt = 15000;
  EXPECT_FALSE(ReadQuery("SELECT i, 'row ' || i FROM generate_series(1, 100000) AS i"));
  EXPECT_EQ(Log.Percents.size(), 15000u);
  EXPECT_EQ(Table.RecordCount(), 0);
  EXPECT_EQ(Labels(Table), (TNames{"i", "?column?"}));
  EXPECT_EQ(Log.Events.back(), "end");
}

TEST_F(PostgresImportTest, TablesOfTheSearchPathAreListedByName) {
  // The view is listed along with the tables, while the sequence and the table in schema hidden
  // are not. The names are created in another order than the sorted one expected.
  Server->Execute(
      "CREATE TABLE \"Чеки\"(a int, b text); CREATE TABLE b(x int); CREATE VIEW a AS SELECT * FROM b;"
      "CREATE SCHEMA hidden; CREATE TABLE hidden.c(x int); CREATE SEQUENCE s");
  EXPECT_EQ(DatabaseTables(Source, Callbacks()), (TNames{"a", "b", "Чеки"}));
  // Listing logs the password question alone, without the "begin" and "end" of a read. Declining
  // it gives an empty list, not an exception.
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"password for solvane@127.0.0.1"}));
  GivenPassword.clear();  // declined
  EXPECT_EQ(DatabaseTables(Source, Callbacks()), TNames{});
}
