// solvane-mine end to end on database sources: the rules of an SQLite and a PostgreSQL table and
// query against those of the same records as a purchase file, the errors on standard error, and
// the password asked on the terminal without echo.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <random>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "PostgresTestServer.h"

// Runs solvane-mine as a child process and compares its exit status, standard output and standard
// error with what each test expects. The base fixture writes generated receipts to a tab-separated
// file and mines it once; that output is the reference the database runs must match byte for byte.
// The derived fixtures load the same receipts, by one SQL script, into an SQLite file or a
// PostgreSQL test server. A variable a test sets reaches the next run, since the child gets the
// process's environment. The terminal test forks by itself, as its child needs a controlling
// terminal.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Status stays -1 when the program did not start or a signal ended it, so it equals no exit code a
// test expects.
struct TRun {
  int Status = -1;
  std::string Out, Err;
};

std::string ReadAll(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// One receipt line: date, receipt, article.
struct TLine {
  std::string Day;
  int Receipt;
  std::string Article;
};

// The same lines on every call: the seed is fixed, and % reduces the engine's numbers because the
// standard fixes the sequence of mt19937 but not the results of the library's distributions.
std::vector<TLine> Receipts() {
  const char* const Articles[] = {"Хлеб", "Молоко", "Кефир", "Сыр", "Чай", "Кофе", "Сахар", "Печенье"};
  std::mt19937 Random(7);
  std::vector<TLine> Lines;
  for (int r = 1; r <= 200; ++r) {
    const std::string Day = "2026-12-0" + std::to_string(1 + r % 9);
    std::vector<bool> Taken(8);
    // One to four draws; an article drawn again is left out, so a receipt may have fewer lines
    // than draws but has at least one.
    for (int i = 0, n = 1 + static_cast<int>(Random() % 4); i < n; ++i) {
      // Half of the draws take one of the first three articles, which gives each of these a chance
      // of 1/6 + 1/16, about 23 %, against 1/16, about 6 %, for each of the other five.
      const std::size_t A = Random() % 2 ? Random() % 3 : Random() % 8;
      if (!Taken[A]) Lines.push_back({Day, r, Articles[A]});
      Taken[A] = true;
    }
  }
  return Lines;
}

std::string Quoted(const std::string& Text) { return "'" + Text + "'"; }

class MineDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("solvane_minedb_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    Tab = (Dir / "receipts.txt").string();
    std::ofstream Out(Tab, std::ios::binary);
    Out << "Дата\tЧек\tТовар\r\n";
    for (const TLine& L : Lines) Out << L.Day << '\t' << L.Receipt << '\t' << L.Article << "\r\n";
    // Closing writes out the buffered lines before the child process reads the file.
    Out.close();
    Expected = Mine({Tab});
    ASSERT_EQ(Expected.Status, 0) << Expected.Err;
  }
  void TearDown() override {
    // With an error code remove_all does not throw. After a skipped PostgreSQL test Dir is still
    // empty and nothing is removed.
    std::error_code Ec;
    fs::remove_all(Dir, Ec);
  }

  // solvane-mine with the thresholds and roles of every run and Args after them.
  TRun Mine(const std::vector<std::string>& Args) const {
    std::vector<std::string> All = {SOLVANE_MINE, "--tid",         "Чек", "--aid",
                                    "Товар",      "--min-support", "5",   "--min-confidence",
                                    "30",         "--format",      "tsv"};
    All.insert(All.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    // Argv points into the strings of All, so All must not change from here until the program is
    // spawned.
    for (std::string& A : All) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, 0, "/dev/null", O_RDONLY, 0);
    const std::string Out = (Dir / "out").string(), Err = (Dir / "err").string();
    // Each run truncates both files, so they are read into Run before the next one. Files, unlike
    // pipes, cannot fill up and block the child.
    posix_spawn_file_actions_addopen(&Files, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&Files, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TRun Run;
    pid_t Pid;
    if (posix_spawn(&Pid, Argv[0], &Files, nullptr, Argv.data(), environ) == 0) {
      int Status;
      // A signal may interrupt the wait; without the retry Status would be read before it is set.
      while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
      }
      Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }
    posix_spawn_file_actions_destroy(&Files);
    Run.Out = ReadAll(Out);
    Run.Err = ReadAll(Err);
    return Run;
  }

  // The receipts' table and query of a database give the rules of the file.
  void ExpectRulesOfTheFile(const std::string& EngineOption, const std::string& Database) const;

  const std::vector<TLine> Lines = Receipts();
  fs::path Dir;
  std::string Tab;
  TRun Expected;
};

// The two SQL sources of the receipts: a table as the file has it, and a query over the lines
// kept apart from the articles, its columns in another order.
const char* const QueryOfLines =
    "SELECT l.receipt AS \"Чек\", a.name AS \"Товар\", l.day AS \"Дата\"\n"
    "FROM lines l JOIN articles a ON a.id = l.article ORDER BY l.receipt DESC";

std::string ReceiptsSql(const std::vector<TLine>& Lines) {
  std::string Sql =
      "CREATE TABLE receipts(\"Дата\" text, \"Чек\" integer, \"Товар\" text);"
      "CREATE TABLE lines(day text, receipt integer, article integer);"
      "CREATE TABLE articles(id integer PRIMARY KEY, name text);";
  std::vector<std::string> Names;
  for (const TLine& L : Lines) {
    // The position in Names is the article's id. A new article gives Id == Names.size(), just the
    // place push_back fills: with two names known, the third gets id 2 and its articles row, once.
    std::size_t Id = std::find(Names.begin(), Names.end(), L.Article) - Names.begin();
    if (Id == Names.size()) {
      Names.push_back(L.Article);
      Sql += "INSERT INTO articles VALUES (" + std::to_string(Id) + ", " + Quoted(L.Article) + ");";
    }
    Sql += "INSERT INTO receipts VALUES (" + Quoted(L.Day) + ", " + std::to_string(L.Receipt) + ", " +
           Quoted(L.Article) + ");";
    Sql += "INSERT INTO lines VALUES (" + Quoted(L.Day) + ", " + std::to_string(L.Receipt) + ", " +
           std::to_string(Id) + ");";
  }
  return Sql;
}

void MineDatabaseTest::ExpectRulesOfTheFile(const std::string& EngineOption,
                                            const std::string& Database) const {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{EngineOption, Database, "--table", "receipts"},
        std::vector<std::string>{EngineOption, Database, "--query", QueryOfLines}}) {
    SCOPED_TRACE(Args[2]);
    const TRun Run = Mine(Args);
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Err, "");
    // The query returns the receipts in descending order and the columns in another order; equal
    // output shows that columns are found by name and row order does not matter.
    EXPECT_EQ(Run.Out, Expected.Out);
  }
}

class MineSQLiteTest : public MineDatabaseTest {
protected:
  void SetUp() override {
    MineDatabaseTest::SetUp();
    Db = (Dir / "shop.db").string();
    sqlite3* D = nullptr;
    sqlite3_open(Db.c_str(), &D);
    // One transaction for the whole script; otherwise SQLite would commit each INSERT to disk by
    // itself.
    ASSERT_EQ(sqlite3_exec(D, ("BEGIN;" + ReceiptsSql(Lines) + "COMMIT").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(D);
  }
  std::string Db;
};

// Each test starts a server of its own. PGPASSFILE names a file that is never created and
// PGPASSWORD is cleared before and after, so a password comes only from the test.
class MinePostgresTest : public MineDatabaseTest {
protected:
  void SetUp() override {
    if (TPostgresTestServer::BinDir().empty())
      GTEST_SKIP() << "PostgreSQL server not installed (no initdb, pg_ctl and postgres under "
                      "/usr/lib/postgresql/*/bin): the PostgreSQL tests are skipped";
    MineDatabaseTest::SetUp();
    Server = std::make_unique<TPostgresTestServer>();
    Server->Execute(ReceiptsSql(Lines));
    ::unsetenv("PGPASSWORD");
    ::setenv("PGPASSFILE", (Dir / "no-passfile").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("PGPASSWORD");
    MineDatabaseTest::TearDown();
  }
  std::string ConnectionFailed(const std::string& Reason) const {
    return "solvane-mine: Не удалось подключиться к серверу PostgreSQL: connection to server at "
           "\"127.0.0.1\", "
           "port " +
           std::to_string(Server->Port()) + " failed: " + Reason + "\n";
  }
  std::unique_ptr<TPostgresTestServer> Server;
};

}  // namespace

TEST_F(MineSQLiteTest, TableAndQueryGiveTheRulesOfTheFile) { ExpectRulesOfTheFile("--sqlite", Db); }

// The first two messages carry SQLite's own text. The last two come from the column check: table
// lines has day, receipt and article, and the query renames receipt but returns no \"Товар\".
TEST_F(MineSQLiteTest, ErrorsEndTheRunWithTheirMessage) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;
  } Cases[] = {
      {{"--sqlite", Db, "--table", "nope"}, "solvane-mine: Ошибка базы данных: no such table: nope\n"},
      {{"--sqlite", Db, "--query", "SELEC 1"},
       "solvane-mine: Ошибка базы данных: near \"SELEC\": syntax error\n"},
      {{"--sqlite", Db, "--table", "lines"},
       "solvane-mine: no column \"Чек\" in the columns of table \"lines\"\n"},
      {{"--sqlite", Db, "--query", "SELECT day, receipt AS \"Чек\" FROM lines"},
       "solvane-mine: no column \"Товар\" in the columns of the query\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Err);
    const TRun Run = Mine(C.Args);
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(Run.Err, C.Err);
    EXPECT_EQ(Run.Out, "");
  }
}

TEST_F(MinePostgresTest, TableAndQueryGiveTheRulesOfTheFile) {
  ::setenv("PGPASSWORD", TPostgresTestServer::Password, 1);
  ExpectRulesOfTheFile("--postgres", Server->ConnectionString());
}

TEST_F(MinePostgresTest, PasswordFromTheEnvironmentOrNone) {
  const std::vector<std::string> Args = {"--postgres", Server->ConnectionString(), "--table", "receipts"};
  ::setenv("PGPASSWORD", "wrong", 1);
  TRun Run = Mine(Args);
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Err, ConnectionFailed("FATAL:  password authentication failed for user \"solvane\""));
  // No terminal to ask on: the server's refusal is the message.
  ::unsetenv("PGPASSWORD");
  Run = Mine(Args);
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Err, ConnectionFailed("fe_sendauth: no password supplied"));
}

TEST_F(MinePostgresTest, PasswordAskedOnTheTerminalIsNotEchoed) {
  int Master = -1, Slave = -1;
  ASSERT_EQ(::openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
  const std::string Out = (Dir / "out").string();
  std::string Connection = Server->ConnectionString();
  const pid_t Pid = ::fork();
  // setsid has to come first: only a session leader without a controlling terminal can take one
  // with TIOCSCTTY. _exit is reached only if execl fails, and skips the cleanup of the test
  // process that fork copied.
  if (Pid == 0) {
    // The pseudo terminal becomes the controlling terminal; the streams stay files.
    ::setsid();
    ::ioctl(Slave, TIOCSCTTY, 0);
    ::close(Master);
    int Null = ::open("/dev/null", O_RDWR);
    // Standard error shares the file with standard output, so a message of the program would also
    // break the comparison with Expected.Out at the end.
    int File = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(Null, 0);
    ::dup2(File, 1);
    ::dup2(File, 2);  // the slave stays open: the terminal lives as long as the program
    ::execl(SOLVANE_MINE, SOLVANE_MINE, "--tid", "Чек", "--aid", "Товар", "--min-support", "5",
            "--min-confidence", "30", "--format", "tsv", "--postgres", Connection.c_str(), "--table",
            "receipts", nullptr);
    ::_exit(127);
  }
  ::close(Slave);
  // Everything the terminal shows, until the program closes it.
  std::string Screen;
  bool Answered = false;
  for (;;) {
    pollfd P{Master, POLLIN, 0};
    // Thirty seconds without output end the loop, so a program that never prompts leaves Answered
    // false.
    if (::poll(&P, 1, 30000) <= 0) break;
    char Buf[256];
    const ssize_t N = ::read(Master, Buf, sizeof Buf);
    // The parent has closed its own slave descriptor; while it was open, the end of the program
    // would not show here and only the timeout would end the loop.
    if (N <= 0) break;  // EIO once the program has ended
    // The prompt may arrive in pieces, so it is searched for in all the text so far.
    Screen.append(Buf, static_cast<std::size_t>(N));
    if (!Answered && Screen.find("Password for solvane@127.0.0.1: ") != std::string::npos) {
      // Once the prompt shows, the echo is off (the master reads the terminal's settings), so
      // that the answer typed at once is neither echoed nor flushed.
      termios Settings{};
      EXPECT_EQ(::tcgetattr(Master, &Settings), 0);
      EXPECT_FALSE(Settings.c_lflag & ECHO) << "the prompt showed before the echo went off";
      const std::string Typed = std::string(TPostgresTestServer::Password) + "\n";
      ASSERT_EQ(::write(Master, Typed.data(), Typed.size()), static_cast<ssize_t>(Typed.size()));
      Answered = true;
    }
  }
  ::close(Master);
  int Status;
  ::waitpid(Pid, &Status, 0);
  EXPECT_TRUE(Answered) << Screen;
  EXPECT_EQ(Screen.find(TPostgresTestServer::Password), std::string::npos) << Screen;
  EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 0);
  EXPECT_EQ(ReadAll(Out), Expected.Out);
}
