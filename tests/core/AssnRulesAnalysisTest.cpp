// Saved analyses: the settings of the source and the thresholds come back as they were saved, for
// a purchase file and for either database engine; a file source is written as it always was.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AssnRulesAnalysis.h"
#include "MinedRun.h"

namespace {

// Binary mode keeps the line ends as they were written, since the tests compare them as part of
// the text.
std::string FileText(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

class AnalysisSettingsTest : public ::testing::Test {
protected:
  void TearDown() override { std::filesystem::remove(FileName); }

  // Saves with the miner of Run, mined at 40/60, and loads into a second one mined at 90/90, so
  // thresholds that match afterwards cannot simply be those the receiving miner already had.
  TAnalysisSettings SavedAndLoaded(const TAnalysisSettings& Settings) {
    SaveAnalysis(FileName, Settings, nullptr, *Run.Miner);
    TMinedRun Other(WorkedBaskets(), 90, 90);
    return LoadAnalysis(FileName, *Other.Miner);
  }

  TMinedRun Run{WorkedBaskets(), 40, 60};
  // The process id keeps test processes that run at the same time apart. Tests within one process
  // share the name, and TearDown removes the file between them.
  const std::string FileName =
      ::testing::TempDir() + "analysis-settings-" + std::to_string(::getpid()) + ".ini";
};

// The thresholds are texts with padding zeros and a comma: "040,00" has to come back character for
// character, not as the number 40. No source is set here; the callers add one.
TAnalysisSettings Thresholds() {
  TAnalysisSettings Settings;
  Settings.Fields = {{"Чек", 0}, {"Товар", 1}, {"Дата", 2}};
  Settings.MinSupport = "040,00";
  Settings.MaxSupport = "100,00";
  Settings.MinConfidence = "060,00";
  Settings.MaxConfidence = "095,50";
  Settings.Colorize = false;
  return Settings;
}

TEST_F(AnalysisSettingsTest, EverySourceComesBackAsSaved) {
  TAnalysisSettings File = Thresholds();
  File.SourceFile = "/home/аналитик/покупки.txt";

  TAnalysisSettings SQLite = Thresholds();
  SQLite.SourceDatabase = TAnalysisDatabase{};
  SQLite.SourceDatabase->File = "/data/магазин.db";
  SQLite.SourceDatabase->Table = "Чеки \"за май\"";

  // A query of several lines with quotes; empty parts of the connection stay empty.
  TAnalysisSettings Postgres = Thresholds();
  Postgres.SourceDatabase = TAnalysisDatabase{};
  Postgres.SourceDatabase->PostgreSQL = true;
  Postgres.SourceDatabase->Host = "db.shop.local";
  Postgres.SourceDatabase->Database = "продажи";
  Postgres.SourceDatabase->User = "analyst";
  Postgres.SourceDatabase->Query =
      "SELECT receipt, name\n  FROM lines l JOIN articles a ON a.id = l.article\n WHERE name <> 'Пакет';";

  // The fourth case has neither a file nor a database, and that absence has to survive as well.
  // The trace names a failing case by its table and query, or by its file.
  for (const TAnalysisSettings& Settings : {File, SQLite, Postgres, Thresholds()}) {
    SCOPED_TRACE(Settings.SourceDatabase ? Settings.SourceDatabase->Table + Settings.SourceDatabase->Query
                                         : Settings.SourceFile);
    EXPECT_EQ(SavedAndLoaded(Settings), Settings);
  }
}

TEST_F(AnalysisSettingsTest, AFileSourceIsWrittenWithoutADatabase) {
  TAnalysisSettings File = Thresholds();
  File.SourceFile = "/data/baskets.txt";
  SaveAnalysis(FileName, File, nullptr, *Run.Miner);
  const std::string Text = FileText(FileName);
  EXPECT_NE(Text.find("[Analysis]\nSource=/data/baskets.txt\n"), std::string::npos) << Text;
  // The whole file is searched, so not even an empty database section or key may appear.
  EXPECT_EQ(Text.find("Database"), std::string::npos) << Text;
}

TEST_F(AnalysisSettingsTest, ADatabaseIsWrittenByItsParts) {
  TAnalysisSettings Postgres = Thresholds();
  // The members are filled by position. The empty user lies between database and table, and the
  // expected text goes from Database straight to Table: an empty part gets no line.
  Postgres.SourceDatabase = TAnalysisDatabase{true, "", "127.0.0.1", "5433", "shop", "", "receipts", ""};
  SaveAnalysis(FileName, Postgres, nullptr, *Run.Miner);
  const std::string Text = FileText(FileName);
  EXPECT_NE(Text.find("[Analysis\\Database]\nEngine=postgresql\nHost=127.0.0.1\nPort=5433\nDatabase=shop\n"
                      "Table=receipts\n"),
            std::string::npos)
      << Text;
}

}  // namespace
