// The engines behind ImportDatabase: each opens its source and hands out the result row by row.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "DatabaseImport.h"

class TRowReader {
public:
  virtual ~TRowReader() = default;
  // The result's columns; known once the reader is made.
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int Column) const = 0;
  // The rows the result is expected to have (0 when unknown), for the progress.
  virtual long long ExpectedRows() const = 0;
  // Moves to the next row; false after the last one.
  virtual bool Next() = 0;
  // A value of the current row as UTF-8 text, empty for NULL; valid until the next call.
  virtual std::string_view Value(int Column) = 0;
  // The rows after the current one, counted without being handed out; the last call of a read.
  virtual long long CountRest() = 0;
};

// The SELECT that reads a table whole, its name quoted by Quote.
std::string SelectAll(const std::string& QuotedTable);
// The query without the blanks and semicolons that may end it, to be wrapped in a longer statement.
std::string QueryBody(const std::string& Query);

// Opens the database file read-only and prepares the table's or the query's statement.
std::unique_ptr<TRowReader> OpenSQLite(const TDatabaseSource& Source);
// Connects (asking for a password when the server wants one), begins a read-only transaction and
// declares the cursor; nullptr when the user declined the password.
std::unique_ptr<TRowReader> OpenPostgres(const TDatabaseSource& Source, const TDatabaseCallbacks& Callbacks);
