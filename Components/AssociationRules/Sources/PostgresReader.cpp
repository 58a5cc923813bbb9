#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DatabaseReaders.h"
#include "PostgresLibrary.h"

namespace {

const TPostgresLibrary& Pq() { return PostgresLibrary(); }

struct TFinish {
  void operator()(PGconn* Connection) const { Pq().PQfinish(Connection); }
};
struct TClear {
  void operator()(PGresult* Result) const { Pq().PQclear(Result); }
};
using TConnection = std::unique_ptr<PGconn, TFinish>;
using TResult = std::unique_ptr<PGresult, TClear>;

// Rows per FETCH: large enough that round trips do not count, small enough to stay a buffer.
constexpr int BatchSize = 10000;

std::string WithoutFinalBlanks(const char* Text) {
  std::string S = Text != nullptr ? Text : "";
  S.erase(S.find_last_not_of(" \t\n\r") + 1);
  return S;
}

// The connection string is expanded in place of dbname: a timeout before it is its default,
// the client encoding after it is fixed (the table holds UTF-8).
TConnection Connect(const std::string& ConnectionString, const char* Password) {
  const char* Keys[] = {"connect_timeout", "dbname", "client_encoding",
                        Password != nullptr ? "password" : nullptr, nullptr};
  const char* Values[] = {"10", ConnectionString.c_str(), "UTF8", Password, nullptr};
  TConnection Connection(Pq().PQconnectdbParams(Keys, Values, 1));
  if (!Connection) throw std::bad_alloc();
  return Connection;
}

class TPostgresReader : public TRowReader {
public:
  TPostgresReader(TConnection Connection, const TDatabaseSource& Source)
      : FConnection(std::move(Connection)) {
    // A user's query may raise notices; they are not the reader's to print.
    Pq().PQsetNoticeProcessor(
        FConnection.get(), [](void*, const char*) {}, nullptr);
    Execute("BEGIN READ ONLY");
    const std::string Select =
        Source.Table.empty() ? QueryBody(Source.Query) : SelectAll(QuotedIdentifier(Source.Table));
    FExpected = EstimateRows(Select);
    Execute("DECLARE solvane_rows NO SCROLL CURSOR FOR " + Select);
    Fetch();  // the first batch also describes the columns
  }

  int ColumnCount() const override { return Pq().PQnfields(FBatch.get()); }
  std::string ColumnName(int Column) const override { return Pq().PQfname(FBatch.get(), Column); }
  long long ExpectedRows() const override { return FExpected; }

  bool Next() override {
    if (++FRow < Pq().PQntuples(FBatch.get())) return true;
    if (Pq().PQntuples(FBatch.get()) < BatchSize) return false;  // a short batch was the last
    Fetch();
    FRow = 0;
    return Pq().PQntuples(FBatch.get()) > 0;
  }

  std::string_view Value(int Column) override {
    if (Pq().PQgetisnull(FBatch.get(), FRow, Column)) return {};
    return std::string_view(Pq().PQgetvalue(FBatch.get(), FRow, Column),
                            static_cast<std::size_t>(Pq().PQgetlength(FBatch.get(), FRow, Column)));
  }

  long long CountRest() override {
    // The rows of the batch not yet handed out, and those the cursor still holds: MOVE counts
    // them on the server without sending any.
    long long Rest = std::max(Pq().PQntuples(FBatch.get()) - FRow - 1, 0);
    if (Pq().PQntuples(FBatch.get()) == BatchSize) {
      const TResult Moved = Run("MOVE FORWARD ALL IN solvane_rows", PGRES_COMMAND_OK);
      Rest += std::strtoll(Pq().PQcmdTuples(Moved.get()), nullptr, 10);
    }
    return Rest;
  }

private:
  [[noreturn]] void Fail(const PGresult* Result) const {
    // The server's own words; when the connection itself failed, libpq's.
    const char* Primary =
        Result != nullptr ? Pq().PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw EDatabaseSourceError(Format(
        msgDatabaseError, {Primary != nullptr ? std::string(Primary)
                                              : WithoutFinalBlanks(Pq().PQerrorMessage(FConnection.get()))}));
  }

  // One statement only (the extended protocol refuses more), so that nothing of a query runs
  // outside the read-only transaction and its cursor.
  TResult Run(const std::string& Sql, ExecStatusType Expected) {
    TResult Result(
        Pq().PQexecParams(FConnection.get(), Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (Pq().PQresultStatus(Result.get()) != Expected) Fail(Result.get());
    return Result;
  }
  void Execute(const std::string& Sql) { Run(Sql, PGRES_COMMAND_OK); }

  void Fetch() {
    FBatch = Run("FETCH " + std::to_string(BatchSize) + " FROM solvane_rows", PGRES_TUPLES_OK);
    FRow = -1;
  }

  std::string QuotedIdentifier(const std::string& Name) const {
    char* Quoted = Pq().PQescapeIdentifier(FConnection.get(), Name.data(), Name.size());
    if (Quoted == nullptr) Fail(nullptr);
    std::string Result = Quoted;
    Pq().PQfreemem(Quoted);
    return Result;
  }

  // The planner's estimate of the rows, from the top node of the plan.
  long long EstimateRows(const std::string& Select) {
    TResult Plan = Run("EXPLAIN (FORMAT JSON) " + Select, PGRES_TUPLES_OK);
    if (Pq().PQntuples(Plan.get()) < 1) return 0;
    const char* Rows = std::strstr(Pq().PQgetvalue(Plan.get(), 0, 0), "\"Plan Rows\":");
    return Rows != nullptr ? std::strtoll(Rows + std::strlen("\"Plan Rows\":"), nullptr, 10) : 0;
  }

  TConnection FConnection;
  TResult FBatch;  // declared after the connection: cleared first
  int FRow = -1;
  long long FExpected = 0;
};

}  // namespace

std::unique_ptr<TRowReader> OpenPostgres(const TDatabaseSource& Source, const TDatabaseCallbacks& Callbacks) {
  TConnection Connection = Connect(Source.Database, nullptr);
  if (Pq().PQstatus(Connection.get()) != CONNECTION_OK && Pq().PQconnectionNeedsPassword(Connection.get()) &&
      Callbacks.AskPassword) {
    const char* Host = Pq().PQhost(Connection.get());
    std::string Password;
    const bool Given =
        Callbacks.AskPassword(Pq().PQuser(Connection.get()), Host != nullptr ? Host : "", Password);
    if (Given) Connection = Connect(Source.Database, Password.c_str());
    explicit_bzero(Password.data(), Password.size());
    if (!Given) return nullptr;
  }
  if (Pq().PQstatus(Connection.get()) != CONNECTION_OK)
    throw EDatabaseSourceError(
        Format(msgDatabaseConnectError, {WithoutFinalBlanks(Pq().PQerrorMessage(Connection.get()))}));
  return std::make_unique<TPostgresReader>(std::move(Connection), Source);
}
