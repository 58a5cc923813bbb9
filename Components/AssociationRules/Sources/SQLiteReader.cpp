#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

#include "DatabaseReaders.h"
#include "QD_Text.h"
#include "QD_UserFile.h"

namespace {

struct TCloseDatabase {
  void operator()(sqlite3* Db) const { sqlite3_close(Db); }
};
struct TFinalize {
  void operator()(sqlite3_stmt* Statement) const { sqlite3_finalize(Statement); }
};
using TDatabase = std::unique_ptr<sqlite3, TCloseDatabase>;
using TStatement = std::unique_ptr<sqlite3_stmt, TFinalize>;

std::string QuotedIdentifier(const std::string& Name) {
  std::string Quoted = "\"";
  for (char C : Name) {
    if (C == '"') Quoted += '"';
    Quoted += C;
  }
  return Quoted + "\"";
}

class TSQLiteReader : public TRowReader {
public:
  explicit TSQLiteReader(const TDatabaseSource& Source) {
    Open(Source.Database);
    // One read transaction, so that the count and the rows see the same data.
    Execute("BEGIN");
    const bool WholeTable = !Source.Table.empty();
    const std::string Select = WholeTable ? SelectAll(QuotedIdentifier(Source.Table)) : Source.Query;
    FStatement = Prepare(Select);
    FColumns = sqlite3_column_count(FStatement.get());
    FCount = CountRows(WholeTable ? "SELECT count(*) FROM " + QuotedIdentifier(Source.Table)
                                  : "SELECT count(*) FROM (" + QueryBody(Source.Query) + "\n)");
  }

  int ColumnCount() const override { return FColumns; }
  std::string ColumnName(int Column) const override {
    const char* Name = sqlite3_column_name(FStatement.get(), Column);
    return Name != nullptr ? Name : std::string();
  }
  long long ExpectedRows() const override { return FCount.value_or(0); }

  bool Next() override {
    int Rc = sqlite3_step(FStatement.get());
    if (Rc == SQLITE_ROW) {
      ++FRead;
      return true;
    }
    if (Rc == SQLITE_DONE) return false;
    Fail();
  }

  long long CountRest() override {
    // The count of the same read transaction, where there is one; else the rows are stepped over.
    if (FCount) return std::max(*FCount - FRead, 0LL);
    long long Rest = 0;
    while (Next()) ++Rest;
    return Rest;
  }

  std::string_view Value(int Column) override {
    sqlite3_stmt* S = FStatement.get();
    if (sqlite3_column_type(S, Column) == SQLITE_NULL) return {};
    const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(S, Column));
    std::string_view Bytes(Text != nullptr ? Text : "",
                           static_cast<std::size_t>(sqlite3_column_bytes(S, Column)));
    // Text that is not UTF-8 came from a program that wrote Windows-1251, as purchase files may be.
    if (IsAscii(Bytes) || IsValidUtf8(Bytes)) return Bytes;
    FDecoded = Cp1251ToUtf8(Bytes);
    return FDecoded;
  }

private:
  [[noreturn]] static void OpenError(const std::string& FileName, const std::string& Reason) {
    throw EDatabaseSourceError(Format(msgDatabaseOpenError, {FileName, Reason}));
  }

  void Open(const std::string& FileName) {
    // The user's file check first: SQLite says "unable to open database file" for a missing file
    // and a folder alike, and would wait on a FIFO without a writer.
    int Fd = -1;
    try {
      Fd = OpenUserFile(FileName);
    } catch (const ENotRegularFile& E) {
      throw EDatabaseSourceError(E.Message());
    }
    if (Fd < 0) OpenError(FileName, std::strerror(errno));
    ::close(Fd);
    sqlite3* Db = nullptr;
    int Rc = sqlite3_open_v2(FileName.c_str(), &Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    FDb.reset(Db);
    // The header is read at once, so that a file that is no database is refused as such.
    if (Rc == SQLITE_OK) Rc = sqlite3_exec(Db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) OpenError(FileName, Db != nullptr ? sqlite3_errmsg(Db) : sqlite3_errstr(Rc));
    sqlite3_busy_timeout(Db, 5000);  // a writer of another program may hold the file a moment
  }

  [[noreturn]] void Fail() const {
    throw EDatabaseSourceError(Format(msgDatabaseError, {std::string(sqlite3_errmsg(FDb.get()))}));
  }

  void Execute(const char* Sql) {
    if (sqlite3_exec(FDb.get(), Sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }

  // The one statement of Sql; what follows it may only be blanks, semicolons and comments.
  TStatement Prepare(const std::string& Sql) {
    sqlite3_stmt* S = nullptr;
    const char* Tail = nullptr;
    if (sqlite3_prepare_v2(FDb.get(), Sql.c_str(), static_cast<int>(Sql.size()), &S, &Tail) != SQLITE_OK)
      Fail();
    TStatement Statement(S);
    if (!Statement) throw EDatabaseSourceError(msgDatabaseNoQuery);
    sqlite3_stmt* Next = nullptr;
    const int Rest = static_cast<int>(Sql.size() - static_cast<std::size_t>(Tail - Sql.c_str()));
    if (sqlite3_prepare_v2(FDb.get(), Tail, Rest, &Next, nullptr) != SQLITE_OK || Next != nullptr) {
      sqlite3_finalize(Next);
      throw EDatabaseSourceError(msgDatabaseOneStatement);
    }
    return Statement;
  }

  // The count of a statement that SQLite cannot wrap (a PRAGMA, say) stays unknown.
  std::optional<long long> CountRows(const std::string& Sql) {
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(FDb.get(), Sql.c_str(), static_cast<int>(Sql.size()), &S, nullptr) != SQLITE_OK)
      return std::nullopt;
    TStatement Statement(S);
    if (S == nullptr || sqlite3_step(S) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(S, 0);
  }

  TDatabase FDb;
  TStatement FStatement;  // declared after FDb: finalized before the database is closed
  int FColumns = 0;
  std::optional<long long> FCount;  // the rows of the result, when SQLite could count them
  long long FRead = 0;              // the rows handed out
  std::string FDecoded;
};

}  // namespace

std::unique_ptr<TRowReader> OpenSQLite(const TDatabaseSource& Source) {
  return std::make_unique<TSQLiteReader>(Source);
}
