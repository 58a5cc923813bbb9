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

QString Read(TIniFileStore& Ini, const std::string& Section, const char* Key) {
  return QString::fromStdString(Ini.ReadString(Section, Key, ""));
}

std::string SectionOf(int Index) { return "Connection" + std::to_string(Index + 1); }

}  // namespace

TDatabaseSource TDatabaseConnection::Source() const {
  TDatabaseSource Result;
  Result.Engine = Engine;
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

QString RecentConnectionsFile() { return UserConfig::FileName(); }

QList<TDatabaseConnection> RecentConnections(const QString& FileName) {
  TIniFileStore Ini(QFile::encodeName(FileName).toStdString());
  QList<TDatabaseConnection> Result;
  for (int i = 0; i < RememberedCount && Ini.SectionExists(SectionOf(i)); ++i) {
    const std::string Section = SectionOf(i);
    TDatabaseConnection C;
    C.Engine = Read(Ini, Section, "Engine") == QStringLiteral("postgresql") ? TDatabaseEngine::PostgreSQL
                                                                            : TDatabaseEngine::SQLite;
    C.File = Read(Ini, Section, "File");
    C.Host = Read(Ini, Section, "Host");
    C.Port = Read(Ini, Section, "Port");
    C.Database = Read(Ini, Section, "Database");
    C.User = Read(Ini, Section, "User");
    C.Table = Read(Ini, Section, "Table");
    C.Query = Read(Ini, Section, "Query");
    Result << C;
  }
  return Result;
}

void RememberConnection(const QString& FileName, const TDatabaseConnection& Connection) {
  QList<TDatabaseConnection> List = RecentConnections(FileName);
  List.removeAll(Connection);
  List.prepend(Connection);
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  TIniFileStore Ini(QFile::encodeName(FileName).toStdString());
  for (int i = 0; i < RememberedCount; ++i) Ini.EraseSection(SectionOf(i));
  for (int i = 0; i < List.size() && i < RememberedCount; ++i) {
    const TDatabaseConnection& C = List[i];
    const std::string Section = SectionOf(i);
    const bool SQLite = C.Engine == TDatabaseEngine::SQLite;
    Ini.WriteString(Section, "Engine", SQLite ? "sqlite" : "postgresql");
    const std::pair<const char*, const QString*> Parts[] = {
        {"File", &C.File}, {"Host", &C.Host},   {"Port", &C.Port},  {"Database", &C.Database},
        {"User", &C.User}, {"Table", &C.Table}, {"Query", &C.Query}};
    for (const auto& [Key, Value] : Parts)
      if (!Value->isEmpty()) Ini.WriteString(Section, Key, Utf8(*Value));
  }
  Ini.UpdateFile();
}

bool AskDatabasePassword(const std::string& User, const std::string& Host, std::string& Password) {
  QString Typed;
  if (!Dialogs().AskPassword(QString::fromStdString(User), QString::fromStdString(Host), Typed)) return false;
  Password = Typed.toStdString();
  Typed.fill(QLatin1Char(' '));
  return true;
}
