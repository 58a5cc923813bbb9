// Reading a database table or query into the in-memory table that a purchase file fills, without
// any GUI toolkit: SQLite database files and PostgreSQL servers. The wizard and the command-line
// tool share this one reader; its host is reached through the callbacks of the text importer.
//
// Every column of the result becomes a text field, as a header column of a purchase file does:
// named "Field" followed by the column number from 0, labelled with the column's name, width 256.
// Text, integer and real values are read as their text (the engine's own rendering), NULL as no
// value; values and names are cut to their first 256 characters.
//
// SQLite: a file that is no regular file is refused with the message of the purchase files
// (QD_UserFile.h) before SQLite sees it; the file is opened read-only; a table is read whole, a
// query runs as given (one statement). The number of rows for the progress is counted first in
// the same read transaction.
// PostgreSQL: one connection, a read-only transaction, and a server-side cursor fetched in batches,
// so that millions of rows stream through a small buffer; the progress follows the planner's row
// estimate. Texts arrive as UTF-8 whatever the server's encoding.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MemoryTable.h"
#include "QD_LangFile.h"
#include "SysUtils.h"
#include "TextFileImport.h"

// Texts of the database sources (the unit's named texts).
extern std::string msgDatabaseOpenError;     // "%s" the file, "%s" the engine's reason
extern std::string msgDatabaseConnectError;  // "%s" the server's message
extern std::string msgDatabaseError;         // "%s" the engine's or the server's message
extern std::string msgDatabaseNoQuery;       // neither a table nor a query
extern std::string msgDatabaseOneStatement;  // a query of more than one statement
extern std::string msgDatabaseColumnCount;   // "%d" the most columns
// Below msgTooManyRecords when the record limit cut the result: "%d" its rows, "%d" those read.
extern std::string msgDatabaseRecordsLoaded;
extern std::string msgDatabaseClientMissing;  // "%s" the loader's reason

// The unit's table routine.
void LocalizeDatabaseImport(TLanguageSource* Source, const std::string& Section, const std::string& Prefix);
// Registers the unit's table routine (idempotent).
void InitializeDatabaseImport();

// An error of the database, the server or the connection; the message frames the engine's own.
class EDatabaseSourceError : public Exception {
public:
  using Exception::Exception;
};

enum class TDatabaseEngine { SQLite, PostgreSQL };

// What to read.
struct TDatabaseSource {
  TDatabaseEngine Engine = TDatabaseEngine::SQLite;
  // SQLite: the database file. PostgreSQL: a libpq connection string ("host=... dbname=..." or a
  // postgresql:// URI); what it leaves out comes from the PG* environment and the service file.
  std::string Database;
  // A table read whole (its name is quoted as an identifier); when empty, Query runs as given.
  std::string Table;
  std::string Query;
};

// A connection string of the parts the user fills in; empty parts are left out (libpq's defaults).
// The password is never part of it.
std::string PostgresConnectionString(const std::string& Host, const std::string& Port,
                                     const std::string& Database, const std::string& User);

struct TDatabaseCallbacks : TImportCallbacks {
  // Asked once when the server wants a password that neither the connection string nor
  // PGPASSWORD nor the password file (PGPASSFILE, ~/.pgpass) gave: the user and the host it is
  // for. Returns false when the user declines (the read is then cancelled). The reader forgets
  // the password as soon as the connection is made.
  std::function<bool(const std::string& User, const std::string& Host, std::string& Password)> AskPassword;
};

// Reads Source into Table (its fields replaced by one field per result column). Returns false
// when an SQLite source names no file (nothing else happens) or when the user cancelled or
// declined the password (the table has no records); true otherwise, also when the result has
// more than RecordLimit rows (the first RecordLimit are read, the rest only counted, and the limit
// message says how many the result has and how many were loaded); Counted follows a complete
// read. RecordLimit <= 0 means no limit. Every error raises EDatabaseSourceError after EndProcess
// has run, the table left without records.
bool ImportDatabase(TMemoryTable& Table, const TDatabaseSource& Source,
                    const TDatabaseCallbacks& Callbacks = {}, int RecordLimit = DefaultImportRecordLimit);

// The tables and views a table source of Source's database may name, sorted by name: SQLite's own
// ones left out; on PostgreSQL those the search path shows, the system catalogues left out.
// Source's table and query are not used. Raises EDatabaseSourceError as ImportDatabase; an empty list
// when an SQLite source names no file or the user declined the password.
std::vector<std::string> DatabaseTables(const TDatabaseSource& Source,
                                        const TDatabaseCallbacks& Callbacks = {});
