// The readers of user files on damaged copies of good ones: the purchase-file import (with the
// filling of transactions), the basket reader and the results loader each end in success or in a
// clear error, and an error leaves nothing half-loaded. The copies are cut at every sixteenth of
// their length, have bytes overwritten at seeded random places, or have lines repeated.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AssociationRules.h"
#include "BasketFileImport.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "QD_IniFile.h"
#include "QD_Text.h"
#include "TextFileImport.h"

namespace {

namespace fs = std::filesystem;

// A good purchase file: TAB-separated, UTF-8, a header and about 600 records.
std::string PurchaseFile() {
  const char* Articles[] = {"Хлеб", "Молоко", "Сыр", "Чай", "Кофе", "Сахар", "Масло", "Яйца"};
  std::mt19937 Rng(11);
  std::string Text = "Чек\tТовар\tЦена\r\n";
  for (int Tid = 1; Tid <= 150; ++Tid)
    for (int K = 0; K < 4; ++K)
      Text += std::to_string(Tid) + "\t" + Articles[Rng() % 8] + "\t" + std::to_string(Rng() % 300) + "\r\n";
  return Text;
}

// A good basket file: one transaction per line, Windows-1251 ids among them.
std::string BasketFile() {
  std::mt19937 Rng(12);
  std::string Text;
  for (int Line = 0; Line < 300; ++Line) {
    for (int K = 0; K < 1 + static_cast<int>(Rng() % 6); ++K) {
      if (K > 0) Text += ' ';
      Text += Rng() % 5 ? "a" : "\xD5\xEB";
      Text += std::to_string(Rng() % 12);
    }
    Text += Line % 7 ? "\n" : "\r\n";
  }
  return Text;
}

// The damaged copies of Good: first the 16 cut ones (the first of them empty), then the others.
constexpr int CutCopies = 16;
std::vector<std::string> Damaged(const std::string& Good, unsigned Seed) {
  std::vector<std::string> Copies;
  for (int K = 0; K < CutCopies; ++K) Copies.push_back(Good.substr(0, Good.size() * K / 16));
  std::mt19937 Rng(Seed);
  for (int Round = 0; Round < 48; ++Round) {
    std::string Copy = Good;
    const int Bytes = 1 + Round % 8;
    for (int B = 0; B < Bytes; ++B) {
      // Bytes that matter to the formats as often as any other.
      static const char Special[] = {'\0', '\t', '\n', '\r', '=', '[', ']', '"', '\\', '-', '9', '\xD0'};
      Copy[Rng() % Copy.size()] = Rng() % 2 ? Special[Rng() % sizeof Special] : static_cast<char>(Rng());
    }
    Copies.push_back(Copy);
  }
  for (int Round = 0; Round < 16; ++Round) {
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    for (std::size_t End; (End = Good.find('\n', Start)) != std::string::npos; Start = End + 1)
      Lines.push_back(Good.substr(Start, End + 1 - Start));
    const std::size_t At = Rng() % Lines.size();
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), 1 + Round % 3, Lines[At]);
    std::string Copy;
    for (const std::string& L : Lines) Copy += L;
    Copies.push_back(Copy);
  }
  return Copies;
}

// A clear error: a message of the program, not an internal check.
void ExpectClear(const std::string& Message) {
  EXPECT_FALSE(Message.empty());
  EXPECT_EQ(Message.find("Internal consistency check failed"), std::string::npos) << Message;
}

class DamagedFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Path = (fs::temp_directory_path() / ("solvane_damaged_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
  }
  void TearDown() override { fs::remove(Path); }
  const std::string& Write(const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
    return Path;
  }
  std::string Path;
};

// Imports Text and fills the transactions from it, as the wizard does.
struct TImported {
  bool Imported = false;
  std::vector<std::string> Messages;
};
TImported ImportAndFill(const std::string& Path, TMemoryTable& Table, TDBAssociationRules& Source) {
  TImported R;
  TImportCallbacks Callbacks;
  Callbacks.ShowMessage = [&](const std::string& M) { R.Messages.push_back(M); };
  R.Imported = ImportTextFile(Table, Path, Callbacks, NoImportRecordLimit);
  return R;
}

TEST_F(DamagedFiles, ImportEndsInRecordsOrTheFormatMessage) {
  const std::string Good = PurchaseFile();
  int Imported = 0, Refused = 0, Filled = 0;
  for (const std::string& Copy : Damaged(Good, 1)) {
    TMemoryTable Table;
    TDBAssociationRules Source;
    const TImported R = ImportAndFill(Write(Copy), Table, Source);
    if (!R.Imported) {
      ++Refused;
      // The format message, with its reason, and no record.
      ASSERT_FALSE(R.Messages.empty());
      EXPECT_EQ(R.Messages.back().rfind(msgInvalidFileFormat + "\r\n", 0), 0u) << R.Messages.back();
      EXPECT_GT(R.Messages.back().size(), msgInvalidFileFormat.size() + 2);
      EXPECT_EQ(Table.RecordCount(), 0);
      continue;
    }
    ++Imported;
    ASSERT_GE(Table.FieldCount(), 2);
    for (int Rec = 0; Rec < Table.RecordCount(); ++Rec)
      for (int F = 0; F < Table.FieldCount(); ++F)
        EXPECT_LE(Utf8Length(Table.Value(Rec, F)), static_cast<std::size_t>(ImportFieldSize));
    Source.SetDataSet(&Table);
    try {
      Source.AddFields();
      Source.FillTransactions();
      ++Filled;
      EXPECT_TRUE(Source.Filled());
      EXPECT_GT(Source.Transactions()->Count(), 0);
      for (int T = 0; T < Source.Transactions()->Count(); ++T)
        for (int A : *Source.Transactions()->Items(T)) ASSERT_LT(A, Source.ArticleIDs()->Count());
    } catch (const Exception& E) {
      ExpectClear(E.Message());
      EXPECT_FALSE(Source.Filled());
    }
  }
  // The corpus reaches both outcomes.
  EXPECT_GT(Filled, 0);
  EXPECT_GT(Refused, 0);
  EXPECT_GE(Imported, Filled);
}

TEST_F(DamagedFiles, BasketReaderPassesOnlyWholeCutIds) {
  for (const std::string& Copy : Damaged(BasketFile(), 2)) {
    std::vector<std::vector<std::string>> Transactions;
    const std::size_t Count = ReadBasketFile(Write(Copy), [&](std::size_t T, std::string_view Id) {
      ASSERT_GE(T + 1, Transactions.size());  // in order, never back to an earlier line
      if (Transactions.size() <= T) Transactions.resize(T + 1);
      Transactions[T].emplace_back(Id);
    });
    EXPECT_EQ(Count, Transactions.size());
    for (const auto& T : Transactions) {
      EXPECT_FALSE(T.empty());
      for (const std::string& Id : T) {
        EXPECT_FALSE(Id.empty());
        EXPECT_EQ(Id.find_first_of(" \t\r\n"), std::string::npos);
        EXPECT_TRUE(IsValidUtf8(Id)) << Id;
        EXPECT_LE(Utf8Length(Id), static_cast<std::size_t>(ImportFieldSize));
      }
    }
  }
}

// Every reference of the loaded results lies inside what was loaded.
void ExpectConsistent(const TAssociationRules& M) {
  const int NAIDs = static_cast<int>(M.AIDList().size());
  for (int I = 0; I < M.LargeItemSets()->Count(); ++I) {
    const TItemSet* Set = M.LargeItemSets()->Items(I);
    for (int Item : *Set) ASSERT_TRUE(Item >= 0 && Item < NAIDs);
    EXPECT_TRUE(Set->SupportCount >= 0 && Set->SupportCount <= M.TranCount());
  }
  for (int I = 0; I < M.Rules()->Count(); ++I) {
    const TRule* R = M.Rules()->Rules(I);
    EXPECT_GE(M.IndexOfItemSet(R->ItemSet), 0);
    EXPECT_GE(M.IndexOfItemSet(R->Antecedent), 0);
    EXPECT_GE(M.IndexOfItemSet(R->Consequent), 0);
    EXPECT_TRUE(R->Support >= 0 && R->Support <= 100);
    EXPECT_TRUE(R->Confidence >= 0 && R->Confidence <= 100);
  }
}

TEST_F(DamagedFiles, ResultsLoadWholeOrNotAtAll) {
  // A result of a real run on the good purchase file.
  TMemoryTable Table;
  TDBAssociationRules Source;
  ASSERT_TRUE(ImportAndFill(Write(PurchaseFile()), Table, Source).Imported);
  Source.SetDataSet(&Table);
  Source.AddFields();
  Source.FillTransactions();
  TAssociationRules Mined;
  Mined.SetTrainSet(&Source);
  Mined.SetMinSupport(3);
  Mined.SetMaxSupport(100);
  Mined.SetMinConfidence(20);
  Mined.SetMaxConfidence(100);
  Mined.MineRules();
  ASSERT_GT(Mined.Rules()->Count(), 10);
  TIniFileStore Saved;
  Mined.SaveSettings(&Saved, "", "");
  const std::string Good = Saved.GetText();

  int Loaded = 0, Refused = 0;
  const std::vector<std::string> Copies = Damaged(Good, 3);
  for (std::size_t Index = 0; Index < Copies.size(); ++Index) {
    SCOPED_TRACE(Index);
    const std::string& Copy = Copies[Index];
    TAssociationRules M;
    try {
      TIniFileStore Store(Write(Copy));
      M.LoadSettings(&Store, "", "");
    } catch (const Exception& E) {
      ++Refused;
      ExpectClear(E.Message());
      EXPECT_FALSE(M.RulesMined());
      EXPECT_EQ(M.TranCount(), 0);
      EXPECT_TRUE(M.AIDList().empty());
      EXPECT_EQ(M.LargeItemSets()->Count(), 0);
      EXPECT_EQ(M.PositionCount(), 0);
      EXPECT_EQ(M.Rules()->Count(), 0);
      EXPECT_EQ(M.RuleTree()->NodeCount(), 0);
      continue;
    }
    ++Loaded;
    ExpectConsistent(M);
    // A file cut short always lacks keys that every saved result has; only the empty one is
    // an empty store, which holds no results.
    if (Index < CutCopies) {
      EXPECT_EQ(Index, 0u);
      EXPECT_FALSE(M.RulesMined());
    }
  }
  EXPECT_GT(Loaded, 0);
  EXPECT_GT(Refused, 0);
}

}  // namespace
