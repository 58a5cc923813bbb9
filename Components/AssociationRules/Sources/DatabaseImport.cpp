/*
 * Streams the rows of an SQLite or PostgreSQL result into the in-memory table, reporting through
 * callbacks. ImportDatabase empties the table, opens a row reader for the engine and passes it to
 * FillTable, which makes a text field of each column and a record of each row. A failed or
 * cancelled read ends with an open table without records. DatabaseTables runs catalogue queries
 * through the same readers. The message texts are global variables whose addresses
 * LocalizeDatabaseImport hands to the language routine.
 */
#include "DatabaseImport.h"

#include <exception>
#include <new>
#include <vector>

#include "DatabaseReaders.h"
#include "QD_Text.h"

std::string msgDatabaseOpenError = "Не удается открыть базу данных \"%s\": %s";
std::string msgDatabaseConnectError = "Не удалось подключиться к серверу PostgreSQL: %s";
std::string msgDatabaseError = "Ошибка базы данных: %s";
std::string msgDatabaseNoQuery = "Не указана таблица или запрос";
std::string msgDatabaseOneStatement = "Запрос должен состоять из одной команды";
std::string msgDatabaseColumnCount = "В результате запроса должно быть от 2 до %d столбцов";
std::string msgDatabaseRecordsLoaded = "Записей в источнике: %d, загружено: %d";
std::string msgDatabaseClientMissing = "Не удается загрузить клиентскую библиотеку PostgreSQL: %s";

void LocalizeDatabaseImport(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "DatabaseImport",
                    {{"msgDatabaseOpenError", &msgDatabaseOpenError, false},
                     {"msgDatabaseConnectError", &msgDatabaseConnectError, false},
                     {"msgDatabaseError", &msgDatabaseError, false},
                     {"msgDatabaseNoQuery", &msgDatabaseNoQuery, false},
                     {"msgDatabaseOneStatement", &msgDatabaseOneStatement, false},
                     {"msgDatabaseColumnCount", &msgDatabaseColumnCount, false},
                     {"msgDatabaseRecordsLoaded", &msgDatabaseRecordsLoaded, false},
                     {"msgDatabaseClientMissing", &msgDatabaseClientMissing, false}});
}

void InitializeDatabaseImport() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  RegisterTextTable(&LocalizeDatabaseImport);
}

namespace {

// Registers the texts during static initialization. The strings stand above it in the same file
// and are therefore constructed before it.
const bool GInitialized = (InitializeDatabaseImport(), true);

// A value of a connection string: quoted when it is empty or holds a blank, a quote or a backslash.
std::string ConnectionValue(const std::string& Value) {
  // A plain value passes unchanged; my db becomes 'my db', and it's becomes 'it\'s'.
  if (!Value.empty() && Value.find_first_of(" \t\n\r\f\v'\\") == std::string::npos) return Value;
  std::string Quoted = "'";
  for (char C : Value) {
    if (C == '\'' || C == '\\') Quoted += '\\';
    Quoted += C;
  }
  return Quoted + "'";
}

int Percent(long long Count, long long Expected) {
  if (Expected <= 0) return 0;
  if (Count >= Expected) return 100;
  // Half of Expected is added to round to the nearest: 2 of 3 gives (200 + 1) / 3 = 67. An
  // estimate that proves too low stays at 100, an unknown one at 0.
  return static_cast<int>((Count * 100 + Expected / 2) / Expected);
}

// Room for the expected records at the width of the first ones, so that the columns are not
// copied while they grow (as the text importer reserves by the file's size). Only a hint.
void ReserveRoom(TMemoryTable& Table, long long Expected, std::size_t SampleBytes, int SampleRows) {
  if (Expected > 0x7FFFFFFF) Expected = 0x7FFFFFFF;
  // Bytes for one column, with half as much again and 4096 to spare. For 20480 bytes in 1024 rows,
  // 100000 expected rows and 4 fields: 20 * 100000 / 4 * 1.5 + 4096 = 754096.
  const double Bytes = static_cast<double>(SampleBytes) / SampleRows * static_cast<double>(Expected) /
                           Table.FieldCount() * 1.5 +
                       4096;
  try {
    // From 4 GiB per column on nothing is reserved, and a failed allocation is ignored, since the
    // rows can still be appended without the hint.
    if (Bytes < static_cast<double>(1ULL << 32))
      Table.Reserve(static_cast<int>(Expected), static_cast<std::size_t>(Bytes));
  } catch (const std::bad_alloc&) {
  }
}

// Replaces Table's fields by the result's columns and appends the rows until the last, the record
// limit or Cancel. False when cancelled.
bool FillTable(TMemoryTable& Table, TRowReader& Rows, const TDatabaseCallbacks& Callbacks, int RecordLimit) {
  auto Canceled = [&] { return Callbacks.Canceled && Callbacks.Canceled(); };
  const int NFields = Rows.ColumnCount();
  // Checked before the table's fields are touched, so a refused result does not replace them.
  if (NFields < 2 || NFields > MaxImportColumns)
    throw EDatabaseSourceError(Format(msgDatabaseColumnCount, {static_cast<long long>(MaxImportColumns)}));
  Table.Close();
  Table.ClearFields();
  // The names come from the column number, so equal column names in a result do not clash; the
  // result's own name is only the label.
  for (int i = 0; i < NFields; ++i)
    Table.AddField("Field" + std::to_string(i), Utf8Left(Rows.ColumnName(i), ImportFieldSize),
                   ImportFieldSize);
  Table.Open();

  std::vector<TMemoryField*> Fields(static_cast<std::size_t>(NFields));
  for (int i = 0; i < NFields; ++i) Fields[static_cast<std::size_t>(i)] = Table.Fields(i);
  long long Expected = Rows.ExpectedRows();
  // Progress runs to the limit: with 5000 rows expected and a limit of 1000, row 1000 is 100
  // percent.
  if (RecordLimit > 0 && Expected > RecordLimit) Expected = RecordLimit;
  constexpr int SampleRows = 1024;
  std::size_t SampleBytes = 0;
  int Count = 0;
  long long InSource = 0;  // the rows of the result, counted on past the limit
  // Cancel is asked first, so that no further row is fetched after it.
  while (!Canceled() && Rows.Next()) {
    Table.Append();
    for (int i = 0; i < NFields; ++i) {
      const std::string_view Value = Rows.Value(i);
      if (Count < SampleRows) SampleBytes += Value.size();
      Fields[static_cast<std::size_t>(i)]->SetAsString(Value);
    }
    Table.Post();
    ++Count;
    ++InSource;
    // True at row 1024 only, so room is reserved at most once and short results skip it.
    if (Count == SampleRows && Expected > Count) ReserveRoom(Table, Expected, SampleBytes, SampleRows);
    if (RecordLimit > 0 && Count >= RecordLimit) {
      // CountRest must be the reader's last call, hence the break. With a limit of 10 and 25 rows,
      // InSource becomes 10 + 15 = 25.
      InSource += Rows.CountRest();
      break;
    }
    if (Callbacks.Progress) Callbacks.Progress(Percent(Count, Expected));
  }
  // The loop ends alike for a cancel and for the last row, so the question is asked again.
  if (Canceled()) return false;
  if (InSource > Count && Callbacks.ShowMessage)
    Callbacks.ShowMessage(RecordLimitMessage(RecordLimit, InSource, msgDatabaseRecordsLoaded));
  if (Callbacks.Counted) Callbacks.Counted(Count, InSource);
  return true;
}

}  // namespace

std::string PostgresConnectionString(const std::string& Host, const std::string& Port,
                                     const std::string& Database, const std::string& User) {
  std::string Result;
  const std::pair<const char*, const std::string*> Parts[] = {
      {"host", &Host}, {"port", &Port}, {"dbname", &Database}, {"user", &User}};
  for (const auto& [Key, Value] : Parts) {
    if (Value->empty()) continue;
    if (!Result.empty()) Result += ' ';
    Result += Key;
    Result += '=';
    Result += ConnectionValue(*Value);
  }
  return Result;
}

std::string SelectAll(const std::string& QuotedTable) { return "SELECT * FROM " + QuotedTable; }

std::string QueryBody(const std::string& Query) {
  // "SELECT 1; ;" becomes "SELECT 1", while semicolons inside the text stay; a text of blanks and
  // semicolons alone gives an empty string.
  std::size_t End = Query.find_last_not_of(" \t\n\r\f\v;");
  return End == std::string::npos ? std::string() : Query.substr(0, End + 1);
}

bool ImportDatabase(TMemoryTable& Table, const TDatabaseSource& Source, const TDatabaseCallbacks& Callbacks,
                    int RecordLimit) {
  // Returns before BeginProcess, so no EndProcess is owed.
  if (Source.Engine == TDatabaseEngine::SQLite && Source.Database.empty()) return false;
  if (Callbacks.BeginProcess) Callbacks.BeginProcess();
  bool Result = false;
  std::exception_ptr Failure;
  try {
    if (!Table.Active()) Table.Open();
    Table.EmptyTable();
    if (Source.Table.empty() && QueryBody(Source.Query).empty())
      throw EDatabaseSourceError(msgDatabaseNoQuery);
    if (Callbacks.ProgressText) Callbacks.ProgressText(sImportProgress);
    std::unique_ptr<TRowReader> Rows =
        Source.Engine == TDatabaseEngine::SQLite ? OpenSQLite(Source) : OpenPostgres(Source, Callbacks);
    // No reader means that the password was declined: Result stays false and no exception is kept.
    if (Rows) Result = FillTable(Table, *Rows, Callbacks, RecordLimit);
  } catch (...) {
    // The exception is held back so that EndProcess and the emptying below run before the caller
    // sees it.
    Failure = std::current_exception();
  }
  // The finishing step, on every way out; nothing of a failed or cancelled read stays.
  if (Callbacks.EndProcess) Callbacks.EndProcess();
  if (!Result) {
    // FillTable closes the table to replace its fields, and an error there may leave it closed.
    if (!Table.Active()) Table.Open();
    Table.EmptyTable();
  }
  if (Failure) std::rethrow_exception(Failure);
  return Result;
}

std::vector<std::string> DatabaseTables(const TDatabaseSource& Source, const TDatabaseCallbacks& Callbacks) {
  std::vector<std::string> Names;
  if (Source.Engine == TDatabaseEngine::SQLite && Source.Database.empty()) return Names;
  TDatabaseSource Catalogue{Source.Engine, Source.Database, "", ""};
  std::unique_ptr<TRowReader> Rows;
  if (Source.Engine == TDatabaseEngine::SQLite) {
    // The underscore is a wildcard in LIKE, so it is escaped; otherwise a user's table named
    // sqlitedata would be left out too.
    Catalogue.Query =
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY name";
    Rows = OpenSQLite(Catalogue);
  } else {
    // The kinds are ordinary tables, views, materialized views, partitioned tables and foreign
    // tables. Visible ones can be named without their schema.
    Catalogue.Query =
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace "
        "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND pg_catalog.pg_table_is_visible(c.oid) "
        "AND n.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY 1";
    Rows = OpenPostgres(Catalogue, Callbacks);
  }
  while (Rows && Rows->Next()) Names.emplace_back(Rows->Value(0));
  return Names;
}
