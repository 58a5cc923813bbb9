/*
 * Converts a database connection between three forms: the fields the user fills in, the source the
 * reader takes, and the record kept in an INI file. The recent list is always read and rewritten
 * whole, with its order held by the numbers in the section names. The password is in none of these
 * forms and is asked for separately.
 */
#include "DatabaseConnections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Dialogs.h"
#include "QD_IniFile.h"
#include "UserConfig.h"

namespace {

constexpr int RememberedCount = 8;

std::string Utf8(const QString& Text) { return Text.toStdString(); }

// Sections count from 1: index 0 is "Connection1" and index 7 is "Connection8".
std::string SectionOf(int Index) { return "Connection" + std::to_string(Index + 1); }

}  // namespace

TDatabaseSource TDatabaseConnection::Source() const {
  TDatabaseSource Result;
  Result.Engine = Engine;
  // For SQLite this is the file name in the system's file name encoding, for PostgreSQL a
  // connection string in UTF-8.
  Result.Database = Engine == TDatabaseEngine::SQLite
                        ? QFile::encodeName(File).toStdString()
                        : PostgresConnectionString(Utf8(Host), Utf8(Port), Utf8(Database), Utf8(User));
  Result.Table = Utf8(Table);
  Result.Query = Utf8(Query);
  return Result;
}

QString TDatabaseConnection::Caption() const {
  const QString Where = Engine == TDatabaseEngine::SQLite
                            ? File
                            : QString::fromStdString(Source().Database).prepend("PostgreSQL ");
  return Table.isEmpty() ? Where + QStringLiteral(", запрос: ") + Query.simplified()
                         : Where + QStringLiteral(", таблица ") + Table;
}

TAnalysisDatabase TDatabaseConnection::Stored() const {
  return {Engine == TDatabaseEngine::PostgreSQL,
          Utf8(File),
          Utf8(Host),
          Utf8(Port),
          Utf8(Database),
          Utf8(User),
          Utf8(Table),
          Utf8(Query)};
}

TDatabaseConnection TDatabaseConnection::FromStored(const TAnalysisDatabase& Stored) {
  auto Text = [](const std::string& Part) { return QString::fromStdString(Part); };
  // Filled by position, so the order here and in Stored() must follow the field order of the two
  // structs.
  return {Stored.PostgreSQL ? TDatabaseEngine::PostgreSQL : TDatabaseEngine::SQLite,
          Text(Stored.File),
          Text(Stored.Host),
          Text(Stored.Port),
          Text(Stored.Database),
          Text(Stored.User),
          Text(Stored.Table),
          Text(Stored.Query)};
}

QString RecentConnectionsFile() { return UserConfig::FileName(); }

QList<TDatabaseConnection> RecentConnections(const QString& FileName) {
  TIniFileStore Ini(QFile::encodeName(FileName).toStdString());
  QList<TDatabaseConnection> Result;
  // Reading stops at the first missing section, so a gap in the numbering would hide everything
  // after it.
  for (int i = 0; i < RememberedCount && Ini.SectionExists(SectionOf(i)); ++i)
    Result << TDatabaseConnection::FromStored(ReadAnalysisDatabase(Ini, SectionOf(i)));
  return Result;
}

void RememberConnection(const QString& FileName, const TDatabaseConnection& Connection) {
  QList<TDatabaseConnection> List = RecentConnections(FileName);
  // Equality covers every field, so the same database with another table is an entry of its own.
  List.removeAll(Connection);
  List.prepend(Connection);
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  TIniFileStore Ini(QFile::encodeName(FileName).toStdString());
  // All eight are erased first, so that a shorter list leaves no old entries behind. With eight
  // remembered and a new one added, the list has nine and the last is not written.
  for (int i = 0; i < RememberedCount; ++i) Ini.EraseSection(SectionOf(i));
  for (int i = 0; i < List.size() && i < RememberedCount; ++i)
    WriteAnalysisDatabase(Ini, SectionOf(i), List[i].Stored());
  Ini.UpdateFile();
}

bool AskDatabasePassword(const std::string& User, const std::string& Host, std::string& Password) {
  QString Typed;
  if (!Dialogs().AskPassword(QString::fromStdString(User), QString::fromStdString(Host), Typed)) return false;
  // Set only when the question was answered; on false the caller's Password is untouched.
  Password = Typed.toStdString();
  Typed.fill(QLatin1Char(' '));
  return true;
}
