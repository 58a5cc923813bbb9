// One read of a purchase source into the in-memory table, as a whole command for timing the
// sources against each other (bench/db-read.sh), and the SQLite copy of a purchase file.
//
//   db_read tab FILE                     the TAB import of FILE, no record limit
//   db_read sqlite FILE TABLE            the table of an SQLite database
//   db_read postgres CONNINFO TABLE      the table on a PostgreSQL server
//   db_read make-sqlite TABFILE DBFILE TABLE   copies a purchase file into a new SQLite table
// A read prints the number of records read.
#include <cstdio>
#include <sqlite3.h>
#include <string>

#include "DatabaseImport.h"
#include "MemoryTable.h"
#include "TextFileImport.h"

namespace {

int MakeSQLite(const std::string& TabFile, const std::string& DbFile, const std::string& TableName) {
  TMemoryTable Table;
  ImportTextFile(Table, TabFile, {}, NoImportRecordLimit);
  sqlite3* Db = nullptr;
  if (sqlite3_open(DbFile.c_str(), &Db) != SQLITE_OK) return 1;
  std::string Create = "CREATE TABLE \"" + TableName + "\"(",
              Insert = "INSERT INTO \"" + TableName + "\" VALUES(";
  for (int f = 0; f < Table.FieldCount(); ++f) {
    Create += (f > 0 ? ", \"" : "\"") + Table.Fields(f)->DisplayLabel() + "\" TEXT";
    Insert += f > 0 ? ", ?" : "?";
  }
  sqlite3_exec(Db, (Create + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* S = nullptr;
  sqlite3_prepare_v2(Db, (Insert + ")").c_str(), -1, &S, nullptr);
  for (int r = 0; r < Table.RecordCount(); ++r) {
    for (int f = 0; f < Table.FieldCount(); ++f) {
      const std::string_view V = Table.Value(r, f);
      sqlite3_bind_text(S, f + 1, V.data(), static_cast<int>(V.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(S);
    sqlite3_reset(S);
  }
  sqlite3_finalize(S);
  const int Rc = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  return Rc == SQLITE_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc > 1 ? argv[1] : "";
  try {
    if (Mode == "make-sqlite" && argc == 5) return MakeSQLite(argv[2], argv[3], argv[4]);
    TMemoryTable Table;
    if (Mode == "tab" && argc == 3) {
      ImportTextFile(Table, argv[2], {}, NoImportRecordLimit);
    } else if ((Mode == "sqlite" || Mode == "postgres") && argc == 4) {
      TDatabaseSource Source;
      Source.Engine = Mode == "sqlite" ? TDatabaseEngine::SQLite : TDatabaseEngine::PostgreSQL;
      Source.Database = argv[2];
      Source.Table = argv[3];
      ImportDatabase(Table, Source, {}, NoImportRecordLimit);
    } else {
      std::fprintf(stderr,
                   "usage: db_read tab FILE | sqlite FILE TABLE | postgres CONNINFO TABLE\n"
                   "       db_read make-sqlite TABFILE DBFILE TABLE\n");
      return 2;
    }
    std::printf("%d\n", Table.RecordCount());
  } catch (const std::exception& E) {
    std::fprintf(stderr, "db_read: %s\n", E.what());
    return 1;
  }
  return 0;
}
