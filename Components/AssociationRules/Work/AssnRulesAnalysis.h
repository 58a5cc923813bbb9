// A saved analysis: where the purchases came from and how their columns were used, the
// thresholds as the user typed them, and the miner's settings and results, in one INI file.
// Layout: section "Analysis" (Source, MinSupport, MaxSupport, MinConfidence, MaxConfidence,
// Colorize), for a database source section "Analysis\Database" (TAnalysisDatabase), the
// transaction source's field descriptors ("DBAssnR\DataFields", as
// TDBAssociationRules::SaveSettings writes them) and the miner's sections (AssociationRulesStorage.h).
// A results file written by solvane-mine --save-results holds the miner's sections only; it opens
// as an analysis without a source or threshold texts (the miner has its minimum thresholds).
#pragma once

#include <optional>
#include <string>
#include <vector>

class TAssociationRules;
class TDBAssociationRules;
class TIniFileStore;

// Named texts of the unit.
extern std::string msgAnalysisNoResults;  // file

struct TAnalysisField {
  std::string Caption;
  int Role = 2;  // TDataSetFieldType: transaction, article, not used
  bool operator==(const TAnalysisField&) const = default;
};

// A database the purchases were read from: the connection's parts, never a password. As the
// INI section holds it: Engine ("sqlite" or "postgresql"), then each part that is not empty.
struct TAnalysisDatabase {
  bool PostgreSQL = false;
  std::string File;                        // SQLite
  std::string Host, Port, Database, User;  // PostgreSQL; empty parts take libpq's defaults
  std::string Table;                       // a table read whole; when empty, Query runs as given
  std::string Query;
  bool operator==(const TAnalysisDatabase&) const = default;
};

// Section of Store holding Database, its earlier keys replaced; the reading gives an SQLite
// source without file when the section does not exist.
void WriteAnalysisDatabase(TIniFileStore& Store, const std::string& Section,
                           const TAnalysisDatabase& Database);
TAnalysisDatabase ReadAnalysisDatabase(TIniFileStore& Store, const std::string& Section);

struct TAnalysisSettings {
  std::string SourceFile;  // the purchase file; empty when not known or a database
  std::optional<TAnalysisDatabase> SourceDatabase;
  std::vector<TAnalysisField> Fields;
  // The four percent fields as typed; an empty text was not stored.
  std::string MinSupport, MaxSupport, MinConfidence, MaxConfidence;
  bool Colorize = true;
  bool operator==(const TAnalysisSettings&) const = default;
};

// Writes Settings, the field descriptors of Source (when given) and the settings and results of
// Miner to FileName, replacing it atomically. Raises EIniFileError when it cannot be written.
void SaveAnalysis(const std::string& FileName, const TAnalysisSettings& Settings, TDBAssociationRules* Source,
                  TAssociationRules& Miner);

// Loads the results stored in FileName into Miner and gives the rest of the analysis. Raises
// msgAnalysisNoResults when the file holds no mined rules (the miner then has no results), the
// storage's errors when they do not fit together.
TAnalysisSettings LoadAnalysis(const std::string& FileName, TAssociationRules& Miner);

// True when the first line of FileName that is not blank opens an INI section ("[...]"): a
// saved analysis or results file, not a purchase file.
bool IsSettingsFile(const std::string& FileName);
