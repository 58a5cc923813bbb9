// A database source as the user fills it in (the connection's parts, the table or the query), and
// the last ones read, remembered without passwords in the user's configuration file.
#pragma once

#include <QList>
#include <QString>

#include "AssnRulesAnalysis.h"
#include "DatabaseImport.h"

struct TDatabaseConnection {
  TDatabaseEngine Engine = TDatabaseEngine::SQLite;
  QString File;                        // SQLite
  QString Host, Port, Database, User;  // PostgreSQL; empty parts take libpq's defaults
  QString Table;                       // a table read whole; when empty, Query runs as given
  QString Query;

  // What the reader reads.
  TDatabaseSource Source() const;
  // The connection and the table or query on one line, as step 1 and the list of recent ones show it.
  QString Caption() const;
  // As a saved analysis and the list of recent ones keep it.
  TAnalysisDatabase Stored() const;
  static TDatabaseConnection FromStored(const TAnalysisDatabase& Stored);
  bool operator==(const TDatabaseConnection&) const = default;
};

// The user's configuration file (UserConfig.h), whose sections Connection1 to Connection8 hold them.
QString RecentConnectionsFile();
// The connections remembered in FileName, the latest first; none when it does not exist. Raises
// as the INI store does (EIniFileError, ENotRegularFile).
QList<TDatabaseConnection> RecentConnections(const QString& FileName);
// Puts Connection first in FileName's list (an equal one moves up), keeping the last eight; the
// file's other sections stay as they are.
void RememberConnection(const QString& FileName, const TDatabaseConnection& Connection);

// The reader's question for a password (TDatabaseCallbacks::AskPassword), asked through the
// dialogs in use; the typed text is overwritten once handed on.
bool AskDatabasePassword(const std::string& User, const std::string& Host, std::string& Password);
