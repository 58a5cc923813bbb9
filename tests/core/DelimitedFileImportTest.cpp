// The delimited and basket importers and the format detection: the same purchases written in
// every supported way give the TAB file's records and rules.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AssociationRules.h"
#include "BasketFileImport.h"
#include "DBAssociationRules.h"
#include "DelimitedFileImport.h"
#include "ImportFormat.h"
#include "ImportTestFixture.h"
#include "MemoryTable.h"
#include "QD_Text.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// The UTF-8 text in Windows-1251 (every character of the tests has a byte there).
std::string ToCp1251(const std::string& Utf8) {
  // The table is built on the first call and kept, by turning Cp1251ToUtf8 round: the UTF-8 text
  // of a byte from 0x80 up becomes the key and the byte itself the value.
  static const std::map<std::string, char> Bytes = [] {
    std::map<std::string, char> M;
    for (int B = 0x80; B < 0x100; ++B)
      M[Cp1251ToUtf8(std::string(1, static_cast<char>(B)))] = static_cast<char>(B);
    return M;
  }();
  std::string Out;
  for (std::size_t i = 0; i < Utf8.size();) {
    const auto Lead = static_cast<unsigned char>(Utf8[i]);
    // The lead byte gives the length of the character: Ж starts with 0xD0, so it takes 2 bytes.
    // Four-byte characters are not provided for.
    const std::size_t N = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : 3;
    Out += N == 1 ? Utf8[i] : Bytes.at(Utf8.substr(i, N));
    i += N;
  }
  return Out;
}

// How a writer quotes: only values that need it (separator, quote, line end), every value, or
// only values holding the separator (their quotes doubled; other quotes left as they stand).
enum class TQuoting { Needed, All, SeparatorOnly };

std::string Delimited(const Rows& Lines, char Separator, TQuoting Quoting, const std::string& LineEnd) {
  std::string Out;
  for (const auto& Line : Lines) {
    for (std::size_t i = 0; i < Line.size(); ++i) {
      const std::string& V = Line[i];
      if (i > 0) Out += Separator;
      bool Quote = Quoting == TQuoting::All || V.find(Separator) != std::string::npos;
      if (Quoting == TQuoting::Needed) Quote = Quote || V.find_first_of("\"\r\n") != std::string::npos;
      if (!Quote) {
        // With SeparatorOnly a name such as Хлеб "Бородинский" comes through here with its quotes
        // single, so the reader must take quotes in the middle of a value as characters.
        Out += V;
        continue;
      }
      Out += '"';
      for (char C : V) Out += C == '"' ? std::string("\"\"") : std::string(1, C);
      Out += '"';
    }
    Out += LineEnd;
  }
  return Out;
}

class DelimitedImportTest : public TImportFixture {
protected:
  // Messages is emptied first, so a test may import several times and compare only what the last
  // call showed. Write gets no file name, so the earlier file is overwritten.
  bool Import(const std::string& Bytes, TImportFormat Format, int Limit = DefaultImportRecordLimit) {
    Messages.clear();
    TImportCallbacks C;
    C.ShowMessage = [this](const std::string& M) { Messages.push_back(M); };
    return ImportPurchaseFile(Table, Write(Bytes), Format, C, Limit);
  }
};

// The rules of Table with the transaction and article columns given, one text per rule.
std::vector<std::string> RulesOf(TMemoryTable& Table, int Tid, int Aid, double MinSupport,
                                 double MinConfidence) {
  TDBAssociationRules Source;
  TAssociationRules Miner;
  Source.SetDataSet(&Table);
  // AddFields comes before the two field types because Items(Tid) and Items(Aid) address the
  // fields it makes, and the types must be set before FillTransactions uses them.
  Source.AddFields();
  Source.Fields()->Items(Tid)->SetFieldType(dftTID);
  Source.Fields()->Items(Aid)->SetFieldType(dftAID);
  Source.FillTransactions();
  Miner.SetTrainSet(&Source);
  Miner.SetMinSupport(MinSupport);
  Miner.SetMaxSupport(100);
  Miner.SetMinConfidence(MinConfidence);
  Miner.SetMaxConfidence(100);
  Miner.MineRules();
  // Rules are kept as text because Source and Miner end with this call; the lists can then be
  // compared after Table has been filled from another file. The order of the rules counts in such
  // a comparison.
  std::vector<std::string> Rules;
  for (int i = 0; i < Miner.Rules()->Count(); ++i) {
    const TRule* R = Miner.Rules()->Rules(i);
    Rules.push_back(R->AntecedentText() + " => " + R->ConsequentText() + " " + std::to_string(R->Support) +
                    " " + std::to_string(R->Confidence));
  }
  return Rules;
}

// Purchases whose article names hold every separator, quotes and a blank at the end.
const Rows Purchases = {
    {"Чек", "Товар"},       {"1", "Хлеб \"Бородинский\""}, {"1", "Молоко 3,2%"},
    {"1", "Сок; яблочный"}, {"2", "Хлеб \"Бородинский\""}, {"2", "Молоко 3,2%"},
    {"3", "Торт|Наполеон"}, {"3", "Хлеб \"Бородинский\""}, {"3", "Молоко 3,2%"},
    {"4", "Сок; яблочный"}, {"4", "Торт|Наполеон"},        {"5", "Хлеб \"Бородинский\""},
    {"5", "Чай "},
};

}  // namespace

TEST_F(DelimitedImportTest, EveryWayOfWritingGivesTheTabFilesRecordsAndRules) {
  ASSERT_TRUE(Import(Delimited(Purchases, '\t', TQuoting::SeparatorOnly, "\n"), TImportFormat::Tab));
  const Rows Expected(Purchases.begin() + 1, Purchases.end());
  ASSERT_EQ(Records(), Expected);
  const std::vector<std::string> Rules = RulesOf(Table, 0, 1, 40, 50);
  // Two empty lists would compare equal below and prove nothing, so the test stops here if no rule
  // was found.
  ASSERT_FALSE(Rules.empty());

  struct Case {
    const char* What;
    TImportFormat Format;
    TQuoting Quoting;
    const char* LineEnd;
    bool Cp1251;
  } Cases[] = {
      {"semicolons, CR LF, Windows-1251", TImportFormat::Semicolon, TQuoting::Needed, "\r\n", true},
      {"semicolons, every value quoted", TImportFormat::Semicolon, TQuoting::All, "\n", false},
      {"commas, LF", TImportFormat::Comma, TQuoting::Needed, "\n", false},
      {"commas, lone CR, Windows-1251", TImportFormat::Comma, TQuoting::All, "\r", true},
      {"bars, inner quotes as they stand", TImportFormat::Bar, TQuoting::SeparatorOnly, "\r\n", false},
      {"semicolons, UTF-8 with a byte-order mark", TImportFormat::Semicolon, TQuoting::Needed, "\r\n", false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Bytes = Delimited(Purchases, ImportSeparator(C.Format), C.Quoting, C.LineEnd);
    if (C.Cp1251) Bytes = ToCp1251(Bytes);
    // The mark depends on the wording of What: a case whose text lacks "byte-order" is written
    // without it.
    if (std::string(C.What).find("byte-order") != std::string::npos) Bytes = "\xEF\xBB\xBF" + Bytes;
    EXPECT_EQ(DetectImportFormat(Bytes), C.Format);
    ASSERT_TRUE(Import(Bytes, C.Format));
    EXPECT_EQ(Table.Fields(1)->DisplayLabel(), "Товар");
    EXPECT_EQ(Records(), Expected);
    EXPECT_EQ(RulesOf(Table, 0, 1, 40, 50), Rules);
    EXPECT_TRUE(Messages.empty());
  }
}

TEST_F(DelimitedImportTest, QuotedValues) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<std::string> Labels;
    Rows Records;
    std::vector<std::string> Messages;
  } Cases[] = {
      {"line ends inside quotes",
       "\"Номер\r\nчека\";Товар\r\n1;\"две\nстроки\"\r\n2;\"CR\rи CR LF\r\n\"\r\n",
       {"Номер\r\nчека", "Товар"},
       {{"1", "две\nстроки"}, {"2", "CR\rи CR LF\r\n"}},
       {}},
      {"lines are counted with the line ends inside quotes",
       "a;\"b\n\"\n\"1\n\n\";2;3\n4;5\n",
       {"a", "b\n"},
       {{"1\n\n", "2"}, {"4", "5"}},
       {"Число значений не совпадает с заголовком в строках файла: 1 (первая из них - строка 3)"}},
      {"doubled quotes and an empty quoted value",
       "a;b\n\"\"\"\";\"\"\n\"x\"\"y\";\"\"\"z\"\"\"\n",
       {"a", "b"},
       {{"\"", ""}, {"x\"y", "\"z\""}},
       {}},
      {"text after the closing quote belongs to the value",
       "a;b\n\"x;y\"z;1\n",
       {"a", "b"},
       {{"x;yz", "1"}},
       {}},
      {"a quote inside an unquoted value is a character",
       "a;b\n5\" pipe;x\"\n",
       {"a", "b"},
       {{"5\" pipe", "x\""}},
       {}},
      {"blanks before a quote keep it a character", "a;b\n \"x;y\"\n", {"a", "b"}, {{" \"x", "y\""}}, {}},
      {"a final separator of the header adds no column", "a;b;\n1;2\n", {"a", "b"}, {{"1", "2"}}, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    ASSERT_TRUE(Import(C.Bytes, TImportFormat::Semicolon));
    EXPECT_EQ(Labels(), C.Labels);
    EXPECT_EQ(Records(), C.Records);
    EXPECT_EQ(Messages, C.Messages);
  }
}

namespace {

// The lines of values of Bytes as RFC 4180 reads them, simply; for an unclosed quote nullopt,
// and QuoteLine is the line of the quote.
std::optional<Rows> ReferenceRead(const std::string& Bytes, char Separator, int& QuoteLine) {
  // One pass of the outer loop reads a line of values, one pass of the inner loop a value; i is
  // the sole position and moves forward only. QuoteLine is written just before nullopt is returned
  // and otherwise keeps the caller's value.
  Rows Lines;
  std::size_t i = 0;
  const auto AtLineEnd = [&] { return i < Bytes.size() && (Bytes[i] == '\r' || Bytes[i] == '\n'); };
  while (i < Bytes.size()) {
    if (AtLineEnd()) {
      i += Bytes.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      continue;  // a line without any byte is no record
    }
    Lines.emplace_back();
    for (;;) {
      std::string Value;
      if (i < Bytes.size() && Bytes[i] == '"') {
        const std::size_t Quote = i;
        for (++i;; ++i) {
          if (i >= Bytes.size()) {
            const std::string Before = Bytes.substr(0, Quote);
            QuoteLine = 1 + static_cast<int>(std::count(Before.begin(), Before.end(), '\n') +
                                             std::count(Before.begin(), Before.end(), '\r'));
            for (std::size_t k = 0; k + 1 < Before.size(); ++k)
              QuoteLine -= Before.compare(k, 2, "\r\n") == 0;
            return std::nullopt;
          }
          // A quote followed by another quote is a character, and the next line skips the first of
          // the pair. A quote followed by anything else, or by the end of the file, closes the
          // value.
          if (Bytes[i] == '"' && (i + 1 >= Bytes.size() || Bytes[i + 1] != '"')) break;
          if (Bytes[i] == '"') ++i;
          Value += Bytes[i];
        }
        ++i;
      }
      while (i < Bytes.size() && Bytes[i] != Separator && !AtLineEnd()) Value += Bytes[i++];
      Lines.back().push_back(Value);
      if (i >= Bytes.size() || Bytes[i] != Separator) break;
      ++i;
    }
    if (AtLineEnd()) i += Bytes.compare(i, 2, "\r\n") == 0 ? 2 : 1;
  }
  return Lines;
}

}  // namespace

// Random files of separators, quotes, line ends and letters: the importer (with its fast path for
// quoted values) reads what the simple reading above reads.
TEST_F(DelimitedImportTest, RandomFilesReadAsTheSimpleReadingReadsThem) {
  // The seed is fixed, so the same files come up on each run with the same standard library and a
  // failure can be repeated.
  std::mt19937 Random(20240217);
  // Separators and single quotes stand here twice to be drawn twice as often. The upper bound 11
  // below is the last index of this list and must change with it.
  const std::string Pieces[] = {"a", "b", ";", ";", "\"", "\"", "\"\"", "\n", "\r\n", "\r", "Ж", " "};
  for (int Round = 0; Round < 2000; ++Round) {
    // A fixed header with two columns leaves an unclosed quote as the one reason for a refused
    // file, which is what ReferenceRead reports.
    std::string Bytes = "x;y\n";
    // Length counts pieces. With at most 40 of them, of no more than 2 characters, a value stays
    // far below the 256-character cut, which ReferenceRead does not make.
    const int Length = std::uniform_int_distribution<int>(0, 40)(Random);
    for (int k = 0; k < Length; ++k)
      Bytes += Pieces[std::uniform_int_distribution<std::size_t>(0, 11)(Random)];
    SCOPED_TRACE(Bytes);
    int QuoteLine = 0;
    const std::optional<Rows> Expected = ReferenceRead(Bytes, ';', QuoteLine);
    const bool Imported = Import(Bytes, TImportFormat::Semicolon);
    ASSERT_EQ(Imported, Expected.has_value());
    if (!Imported) {
      ASSERT_EQ(Messages, std::vector<std::string>{"Неверный формат файла!\r\nНезакрытая кавычка в строке " +
                                                   std::to_string(QuoteLine)});
      continue;
    }
    Rows Wanted(Expected->begin() + 1, Expected->end());
    for (auto& Line : Wanted) Line.resize(2);  // missing values are empty, extra ones dropped
    ASSERT_EQ(Records(), Wanted);
  }
}

TEST_F(DelimitedImportTest, QuotedValuesAreCutTo256CharactersAcrossReadChunks) {
  // 300 pairs of a letter and a quote are 600 characters in 900 bytes. The cut at 256 characters
  // keeps 128 pairs, so counting bytes, or counting the doubled quotes of the file, would give
  // another text.
  std::string Long;
  for (int i = 0; i < 300; ++i) Long += "ж\"";
  std::string Quoted;
  for (char C : Long) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  // The second value opens just before the reader's first chunk of 1 MiB ends.
  const std::string Head = "a,b\n" + std::string((1u << 20) - 7, 'x') + ",\"";
  // Head has 4 + 1048569 + 2 = 1048575 bytes, one short of 1 MiB, so the two bytes of the first ж
  // fall into different chunks.
  ASSERT_TRUE(Import(Head + Quoted + "\",1\n2,\"" + Quoted + "\"tail\n", TImportFormat::Comma));
  ASSERT_EQ(Table.RecordCount(), 2);
  EXPECT_EQ(Table.Value(0, 0), std::string(256, 'x'));
  EXPECT_EQ(Table.Value(0, 1), Utf8Left(Long, 256));
  EXPECT_EQ(Table.Value(1, 1), Utf8Left(Long, 256));
}

TEST_F(DelimitedImportTest, InvalidFormatsSayWhy) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Message;
  } Cases[] = {
      {"an unclosed quote in a record", "a;b\n1;2\n3;\"4\n5;6\n",
       "Неверный формат файла!\r\nНезакрытая кавычка в строке 3"},
      {"an unclosed quote after quoted line ends", "a;\"b\nc\"\n\"1\n2\";2\n3;\"x\n",
       "Неверный формат файла!\r\nНезакрытая кавычка в строке 5"},
      {"an unclosed quote in the header", "a;\"b\n1;2\n",
       "Неверный формат файла!\r\nНезакрытая кавычка в строке 1"},
      {"one column", "ab\n1\n", "Неверный формат файла!\r\nВ заголовке меньше двух столбцов"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_FALSE(Import(C.Bytes, TImportFormat::Semicolon));
    EXPECT_EQ(Messages, std::vector<std::string>{C.Message});
    // The first case has the good record 1;2 before the bad one; it must not stay in the table
    // either.
    EXPECT_EQ(Table.RecordCount(), 0);
  }
}

TEST_F(DelimitedImportTest, RecordLimitAndCallbacksAsForTabFiles) {
  std::string S = "tid;item\r\n";
  for (int i = 0; i < 12; ++i) S += std::to_string(i / 3) + ";\"a;" + std::to_string(i) + "\"\r\n";
  // Reaching the limit is no failure: the import returns true, and the message still gives the
  // full count of 12, so the records past the limit are counted though not loaded.
  ASSERT_TRUE(Import(S, TImportFormat::Semicolon, 10));
  EXPECT_EQ(Table.RecordCount(), 10);
  EXPECT_EQ(Messages, std::vector<std::string>{
                          "В таблице не может быть больше 10 записей!\nЗаписей в файле: 12, загружено: 10"});
  ASSERT_TRUE(Import(S, TImportFormat::Semicolon, NoImportRecordLimit));
  // 12 and not 22: the second import replaces the ten records of the first.
  EXPECT_EQ(Table.RecordCount(), 12);
  EXPECT_EQ(Table.Value(11, 1), "a;11");
}

TEST(ImportFormat, Detection) {
  struct Case {
    const char* What;
    // Tab is also the answer when nothing fits, as for an empty sample or a single column. In
    // "ab;" the final semicolon leaves one column and the comma stands only in the second line, so
    // the result is Tab again.
    std::string Sample;
    TImportFormat Format;
  } Cases[] = {
      {"TAB", "Чек\tТовар\r\n1\tХлеб, белый\r\n", TImportFormat::Tab},
      {"TAB before the others", "a;b\tc,d|e\n1;2\t3,4|5\n", TImportFormat::Tab},
      {"semicolon before comma", "Чек;Товар, шт.\n1;2\n", TImportFormat::Semicolon},
      {"comma", "tid,item\n1,\"a;b\"\n", TImportFormat::Comma},
      {"bar", "tid|item\n1|2\n", TImportFormat::Bar},
      {"separators in quotes do not count", "\"a;b\",c\n1,2\n", TImportFormat::Comma},
      {"a final separator adds no column", "ab;\ncd,e\n", TImportFormat::Tab},
      {"a byte-order mark is skipped", "\xEF\xBB\xBFtid|item\n1|2\n", TImportFormat::Bar},
      {"one column", "tid\n1\n", TImportFormat::Tab},
      {"empty", "", TImportFormat::Tab},
      {"basket with blanks", "0 1 2 3\n4 5\n6\n", TImportFormat::Basket},
      {"basket whose first receipt has one article", "7\n1 2 3\n", TImportFormat::Basket},
      {"basket with TABs", "1\t2\t3\n4\t5\n6\t7\t8\t9\n", TImportFormat::Basket},
      {"basket with commas", "bread,milk\nbeer\nbread,beer,milk\n", TImportFormat::Basket},
      {"purchase file with some wrong lines", "a\tb\n1\t2\n3\t4\t5\n6\t7\n", TImportFormat::Tab},
      {"header only", "tid,item\n", TImportFormat::Comma},
  };
  for (const Case& C : Cases) EXPECT_EQ(DetectImportFormat(C.Sample), C.Format) << C.What;
}

TEST_F(DelimitedImportTest, BasketFilesFillTransactionAndArticle) {
  // Lines that are empty or hold blanks alone get no receipt number, so 4 and 5 belong to receipt
  // 2, and the last line counts without a line end.
  ASSERT_TRUE(Import("1 2 3\n\n \t\n4\t5\r\n6", TImportFormat::Basket));
  EXPECT_EQ(Table.Fields(0)->DisplayLabel(), "Чек");
  EXPECT_EQ(Table.Fields(1)->DisplayLabel(), "Товар");
  EXPECT_EQ(Records(), (Rows{{"1", "1"}, {"1", "2"}, {"1", "3"}, {"2", "4"}, {"2", "5"}, {"3", "6"}}));
  // Commas: the blanks around an id go, those inside it stay.
  ASSERT_TRUE(Import("white bread , milk\r\nbeer,,\n", TImportFormat::Basket));
  EXPECT_EQ(Records(), (Rows{{"1", "white bread"}, {"1", "milk"}, {"2", "beer"}}));
  std::string Long;
  for (int i = 0; i < 300; ++i) Long += "ж";
  ASSERT_TRUE(Import("a " + Long + "\n", TImportFormat::Basket));
  EXPECT_EQ(Records(), (Rows{{"1", "a"}, {"1", Utf8Left(Long, 256)}}));
  ASSERT_TRUE(Import("1 2 3\n4 5\n", TImportFormat::Basket, 4));
  EXPECT_EQ(Table.RecordCount(), 4);
  EXPECT_EQ(Messages, std::vector<std::string>{
                          "В таблице не может быть больше 4 записей!\nЗаписей в файле: 5, загружено: 4"});
  // The same purchases (with no comma in a name) as a basket file: the same rules.
  Rows Lines = Purchases;
  std::string Basket;
  for (std::size_t i = 1; i < Lines.size(); ++i) {
    // The comma in Молоко 3,2% would split the name in a basket file. Lines itself is changed, so
    // the TAB file written below gets the same names.
    std::replace(Lines[i][1].begin(), Lines[i][1].end(), ',', '.');
    Basket += (i == 1 ? "" : Lines[i][0] != Lines[i - 1][0] ? "\n" : " , ") + Lines[i][1];
  }
  ASSERT_TRUE(Import(Delimited(Lines, '\t', TQuoting::SeparatorOnly, "\n"), TImportFormat::Tab));
  const std::vector<std::string> Rules = RulesOf(Table, 0, 1, 40, 50);
  ASSERT_TRUE(Import(Basket, TImportFormat::Basket));
  // The basket reader drops the blank after "Чай " that the TAB file keeps. The article is in one
  // receipt of five, below the minimum of 40, so the difference does not reach the rules.
  EXPECT_EQ(RulesOf(Table, 0, 1, 40, 50), Rules);
}

// A spreadsheet's export of the bakery data: semicolons, article names with commas in quotes,
// Windows-1251. The names get ", шт." in both files so that they hold commas and Cyrillic.
TEST_F(DelimitedImportTest, SpreadsheetExportOfTheBakeryDataGivesTheTabFilesRules) {
  const fs::path Bakery = fs::path(SOLVANE_DATA_DIR) / "bakery.txt";
  if (!fs::exists(Bakery)) GTEST_SKIP() << "no " << Bakery;
  std::ifstream In(Bakery, std::ios::binary);
  Rows Lines;
  for (std::string Line; std::getline(In, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.emplace_back();
    for (std::size_t Start = 0;;) {
      const std::size_t Tab = Line.find('\t', Start);
      // For the last value Tab is npos; npos - Start is then larger than what is left, and substr
      // stops at the end of the line.
      Lines.back().push_back(Line.substr(Start, Tab - Start));
      if (Tab == std::string::npos) break;
      Start = Tab + 1;
    }
    // The header is left alone. Index 3 is the article column, so this step relies on at least
    // four values in a data line.
    if (Lines.size() > 1) Lines.back()[3] += ", шт.";
  }
  ASSERT_GT(Lines.size(), 20000u);
  ASSERT_TRUE(Import(Delimited(Lines, '\t', TQuoting::SeparatorOnly, "\r\n"), TImportFormat::Tab,
                     NoImportRecordLimit));
  const std::vector<std::string> Rules = RulesOf(Table, 2, 3, 1, 10);
  ASSERT_TRUE(Import(
      std::string((std::istreambuf_iterator<char>(std::ifstream(Bakery, std::ios::binary).rdbuf())), {}),
      TImportFormat::Tab, NoImportRecordLimit));
  // The file as it stands lacks the added ending, so its rules have other names and only their
  // number can be compared.
  EXPECT_EQ(RulesOf(Table, 2, 3, 1, 10).size(), Rules.size());

  const std::string Export = ToCp1251(Delimited(Lines, ';', TQuoting::All, "\r\n"));
  ASSERT_NE(Export.find("\"Coffee, \xF8\xF2.\""), std::string::npos);
  const std::string Path = Write(Export, "bakery.csv");
  ASSERT_EQ(DetectFileFormat(Path), TImportFormat::Semicolon);
  ASSERT_TRUE(ImportPurchaseFile(Table, Path, TImportFormat::Semicolon, {}, NoImportRecordLimit));
  EXPECT_EQ(RulesOf(Table, 2, 3, 1, 10), Rules);
}
