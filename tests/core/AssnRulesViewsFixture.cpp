/*
 * Writes the purchases to a temporary tab-separated file, imports it into a memory table and mines
 * that table, so that the constructor returns with the rules ready.
 */
#include "AssnRulesViewsFixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "RuleViewsFixture.h"
#include "TextFileImport.h"

TPurchases WorkedPurchases() {
  return {{"X", "Y", "Z"}, {"X", "Y"}, {"X", "Z"}, {"Y", "Z"}, {"X", "Y", "Z", "W"}};
}

TMinedRules::TMinedRules(const TPurchases& Purchases, double MinSupport, double MaxSupport,
                         double MinConfidence, double MaxConfidence)
    : FTable(std::make_unique<TMemoryTable>()),
      FSource(std::make_unique<TDBAssociationRules>()),
      FMiner(std::make_unique<TAssociationRules>()) {
  static std::atomic<int> Serial{0};
  // Process id and serial number keep the names apart between parallel test processes and between
  // fixtures within one process.
  const std::filesystem::path File =
      std::filesystem::temp_directory_path() /
      ("solvane-views-" + std::to_string(::getpid()) + "-" + std::to_string(Serial++) + ".txt");
  {
    // The block closes the stream, so the text is flushed before the import opens the file.
    std::ofstream Out(File, std::ios::binary);
    Out << "TID\tAID\r\n";
    for (std::size_t t = 0; t < Purchases.size(); ++t)
      for (const std::string& Article : Purchases[t]) Out << "T" << t << "\t" << Article << "\r\n";
  }
  ImportTextFile(*FTable, File.string(), {}, NoImportRecordLimit);
  std::filesystem::remove(File);
  MineTable(FTable.get(), FSource.get(), FMiner.get(), MinSupport, MaxSupport, MinConfidence, MaxConfidence);
}

TMinedRules::~TMinedRules() {
  // After DestroyMiner this pointer is already null, and resetting it again does nothing.
  FMiner.reset();
  FSource.reset();
  FTable.reset();
}
