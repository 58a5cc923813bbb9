/*
 * Stores an analysis in an INI file and restores it. SaveAnalysis gathers settings, database
 * parts, field descriptors and the miner's own sections in one store before updating the file.
 * LoadAnalysis fills the miner first and reads the settings only if rules came with it. The two
 * must agree on section names, keys and defaults, since a missing key is read as its default and
 * not reported. IsSettingsFile looks at the start of a file to tell whether it is in INI form at
 * all.
 */
#include "AssnRulesAnalysis.h"

#include <fstream>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "QD_IniFile.h"
#include "SysUtils.h"

std::string msgAnalysisNoResults = "Файл \"%s\" не содержит вычисленных правил";

namespace {

const char* const AnalysisSection = "Analysis";
const char* const DatabaseSection = "Analysis\\Database";
const char* const FieldsSection = "DBAssnR\\DataFields";

}  // namespace

void WriteAnalysisDatabase(TIniFileStore& Store, const std::string& Section,
                           const TAnalysisDatabase& Database) {
  // Empty parts are not written below, so without the erasure an earlier source's key, such as
  // Host, would survive and be read back as part of this one.
  Store.EraseSection(Section);
  Store.WriteString(Section, "Engine", Database.PostgreSQL ? "postgresql" : "sqlite");
  const std::pair<const char*, const std::string*> Parts[] = {
      {"File", &Database.File},         {"Host", &Database.Host}, {"Port", &Database.Port},
      {"Database", &Database.Database}, {"User", &Database.User}, {"Table", &Database.Table},
      {"Query", &Database.Query}};
  for (const auto& [Key, Value] : Parts)
    if (!Value->empty()) Store.WriteString(Section, Key, *Value);
}

TAnalysisDatabase ReadAnalysisDatabase(TIniFileStore& Store, const std::string& Section) {
  TAnalysisDatabase Database;
  // Any text other than "postgresql", a missing key included, reads as SQLite.
  Database.PostgreSQL = Store.ReadString(Section, "Engine", "") == "postgresql";
  std::pair<const char*, std::string*> Parts[] = {{"File", &Database.File},  {"Host", &Database.Host},
                                                  {"Port", &Database.Port},  {"Database", &Database.Database},
                                                  {"User", &Database.User},  {"Table", &Database.Table},
                                                  {"Query", &Database.Query}};
  // A missing key gives an empty text, which restores exactly the parts that the writing left out.
  for (const auto& [Key, Value] : Parts) *Value = Store.ReadString(Section, Key, "");
  return Database;
}

void SaveAnalysis(const std::string& FileName, const TAnalysisSettings& Settings, TDBAssociationRules* Source,
                  TAssociationRules& Miner) {
  TIniFileStore Store;
  Store.SetFileName(FileName);
  Store.WriteString(AnalysisSection, "Source", Settings.SourceFile);
  Store.WriteString(AnalysisSection, "MinSupport", Settings.MinSupport);
  Store.WriteString(AnalysisSection, "MaxSupport", Settings.MaxSupport);
  Store.WriteString(AnalysisSection, "MinConfidence", Settings.MinConfidence);
  Store.WriteString(AnalysisSection, "MaxConfidence", Settings.MaxConfidence);
  Store.WriteBool(AnalysisSection, "Colorize", Settings.Colorize);
  // The section's mere existence tells LoadAnalysis that the source is a database, so it is
  // written only when there is one.
  if (Settings.SourceDatabase) WriteAnalysisDatabase(Store, DatabaseSection, *Settings.SourceDatabase);
  if (Source != nullptr) {
    Source->SaveSettings(&Store, "", "");
  } else {
    // Without a live source the descriptors come from Settings, under the keys LoadAnalysis reads:
    // the first field has "0\C" for its caption and "0\T" for its role.
    Store.WriteInteger(FieldsSection, "Number", static_cast<int>(Settings.Fields.size()));
    for (std::size_t i = 0; i < Settings.Fields.size(); ++i) {
      const std::string Q = std::to_string(i) + "\\";
      Store.WriteString(FieldsSection, Q + "C", Settings.Fields[i].Caption);
      Store.WriteInteger(FieldsSection, Q + "T", Settings.Fields[i].Role);
    }
  }
  Miner.SaveSettings(&Store, "", "");
  Store.UpdateFile();
}

TAnalysisSettings LoadAnalysis(const std::string& FileName, TAssociationRules& Miner) {
  TIniFileStore Store(FileName);
  // The miner is loaded before the check, so results it held earlier are not kept when the file
  // turns out to have no rules.
  Miner.LoadSettings(&Store, "", "");
  if (!Miner.RulesMined()) {
    Miner.ClearResults();
    throw Exception(Format(msgAnalysisNoResults, {FileName}));
  }
  TAnalysisSettings Settings;
  Settings.SourceFile = Store.ReadString(AnalysisSection, "Source", "");
  Settings.MinSupport = Store.ReadString(AnalysisSection, "MinSupport", "");
  Settings.MaxSupport = Store.ReadString(AnalysisSection, "MaxSupport", "");
  Settings.MinConfidence = Store.ReadString(AnalysisSection, "MinConfidence", "");
  Settings.MaxConfidence = Store.ReadString(AnalysisSection, "MaxConfidence", "");
  Settings.Colorize = Store.ReadBool(AnalysisSection, "Colorize", true);
  if (Store.SectionExists(DatabaseSection))
    Settings.SourceDatabase = ReadAnalysisDatabase(Store, DatabaseSection);
  // A file without descriptors gives 0 and thus an empty field list, not an error.
  const int Count = Store.ReadInteger(FieldsSection, "Number", 0);
  for (int i = 0; i < Count; ++i) {
    const std::string Q = std::to_string(i) + "\\";
    const int Role = Store.ReadInteger(FieldsSection, Q + "T", 2);
    // A role outside 0 to 2 becomes 2, not used: a stored 7 leaves the column out instead of
    // passing on an invalid role.
    Settings.Fields.push_back(
        {Store.ReadString(FieldsSection, Q + "C", ""), Role >= 0 && Role <= 2 ? Role : 2});
  }
  return Settings;
}

bool IsSettingsFile(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::string Line;
  // At most 64 lines are examined, which bounds the work on a file of blank lines. A file that
  // cannot be opened fails the first read and gives false.
  for (int i = 0; i < 64 && std::getline(In, Line); ++i) {
    // A UTF-8 byte order mark would otherwise be taken for the first visible character and hide
    // the bracket.
    if (i == 0 && Line.starts_with("\xEF\xBB\xBF")) Line.erase(0, 3);
    const std::size_t First = Line.find_first_not_of(" \t\r");
    if (First == std::string::npos) continue;
    return Line[First] == '[';
  }
  return false;
}
