// The basket file reader: lines, separators, encodings, chunk boundaries, long ids and the stop.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BasketFileImport.h"
#include "SysUtils.h"

namespace {

struct TBasketRead {
  std::vector<std::vector<std::string>> Transactions;
  std::size_t Count = 0;
};

TBasketRead ReadBasket(const std::string& Content) {
  // One file per test and process: ctest runs the tests of this program in parallel.
  std::string Name = std::string("solvane_mine_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                     std::to_string(::getpid()) + ".dat";
  std::filesystem::path Path = std::filesystem::temp_directory_path() / Name;
  {
    std::ofstream Out(Path, std::ios::binary);
    Out << Content;
  }
  TBasketRead Read;
  Read.Count = ReadBasketFile(Path.string(), [&](std::size_t T, std::string_view Article) {
    if (Read.Transactions.size() <= T) Read.Transactions.resize(T + 1);
    Read.Transactions[T].emplace_back(Article);
  });
  std::filesystem::remove(Path);
  return Read;
}

}  // namespace

TEST(BasketReader, LinesBlanksAndLineEnds) {
  TBasketRead Read = ReadBasket("1 2 3\n\n  \t \n4\t5 \r\n6\r7  8");
  EXPECT_EQ(Read.Count, 4u);
  std::vector<std::vector<std::string>> Expected = {{"1", "2", "3"}, {"4", "5"}, {"6"}, {"7", "8"}};
  EXPECT_EQ(Read.Transactions, Expected);
  EXPECT_EQ(ReadBasket("").Count, 0u);
  EXPECT_EQ(ReadBasket("\n\r\n \n").Count, 0u);
}

struct TShape {
  std::size_t Ids = 0, Bytes = 0, Lines = 0;
  bool operator==(const TShape&) const = default;
};

// The shape ReadBasketFile reports, and whether it came before the first id.
TShape ReportedShape(const std::string& Content, bool* BeforeFirstId = nullptr) {
  std::filesystem::path Path =
      std::filesystem::temp_directory_path() / ("solvane_mine_shape_" + std::to_string(::getpid()) + ".dat");
  {
    std::ofstream Out(Path, std::ios::binary);
    Out << Content;
  }
  TShape Shape;
  bool Before = false;
  ReadBasketFile(
      Path.string(), [&](std::size_t, std::string_view) { Before = Before || Shape.Ids > 0; }, nullptr,
      [&](std::size_t I, std::size_t B, std::size_t L) {
        Shape = {I, B, L};
      });
  std::filesystem::remove(Path);
  if (BeforeFirstId != nullptr) *BeforeFirstId = Before;
  return Shape;
}

TEST(BasketReader, ShapeIsReportedBeforeTheFirstId) {
  bool BeforeFirst = false;
  const TShape Shape = ReportedShape("1 22 333\n\n  \t \n4\t55 \r\n6", &BeforeFirst);
  EXPECT_TRUE(BeforeFirst);
  // Five line ends: an upper bound of the four transactions.
  EXPECT_EQ(Shape, (TShape{6, 10, 6}));
}

// The shape is counted eight bytes at a time: against a count byte by byte, on seeded files of
// ids, blanks, TABs, commas and line ends, some longer than a chunk of the reader.
TEST(BasketReader, ShapeMatchesAByteCount) {
  std::mt19937 Random(20261219);
  const std::string Alphabet = "ab1\xE6 \t,\n\r";
  for (int Round = 0; Round < 40; ++Round) {
    const bool CommaFile = Round % 2 == 1;
    const std::size_t Size = Round < 36 ? Random() % 200 : (1u << 20) + Random() % 5000;
    std::string Content = CommaFile ? "a,b\n" : "a b\n";
    while (Content.size() < Size) Content += Alphabet[Random() % Alphabet.size()];
    const std::string_view Ends = CommaFile ? "\n\r," : "\n\r \t";
    TShape Expected;
    bool InId = false;
    for (char C : Content) {
      const bool End = Ends.find(C) != std::string_view::npos;
      Expected.Lines += C == '\n' || C == '\r';
      Expected.Bytes += !End;
      Expected.Ids += !End && !InId;
      InId = !End;
    }
    ++Expected.Lines;
    EXPECT_EQ(ReportedShape(Content), Expected) << "round " << Round << ", " << Content.size() << " bytes";
  }
}

TEST(BasketReader, EncodingsAsTheImportDecodesThem) {
  // Windows-1251 bytes of "Хлеб Молоко" become UTF-8.
  TBasketRead Read = ReadBasket("\xD5\xEB\xE5\xE1 \xCC\xEE\xEB\xEE\xEA\xEE\nA");
  std::vector<std::vector<std::string>> Expected = {{"Хлеб", "Молоко"}, {"A"}};
  EXPECT_EQ(Read.Transactions, Expected);
  // Valid UTF-8 stays as it is; a byte-order mark is skipped.
  EXPECT_EQ(ReadBasket("Хлеб Молоко\nA").Transactions, Expected);
  EXPECT_EQ(ReadBasket("\xEF\xBB\xBFХлеб Молоко\nA").Transactions, Expected);
  // One invalid sequence makes the whole file Windows-1251, the UTF-8 bytes included.
  Read = ReadBasket("\xD0\xA5 \xFF");
  Expected = {{"РҐ", "я"}};
  EXPECT_EQ(Read.Transactions, Expected);
}

TEST(BasketReader, IdsAcrossChunkBoundariesStayWhole) {
  // Ids of varying length so that some of them straddle every 1 MiB chunk boundary.
  std::string Content;
  std::vector<std::vector<std::string>> Expected(1);
  for (int i = 0; Content.size() < (3u << 20); ++i) {
    std::string Id = "art" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x');
    Content += Id;
    Expected.back().push_back(Id);
    if (i % 11 == 10) {
      Content += '\n';
      Expected.emplace_back();
    } else {
      Content += ' ';
    }
  }
  if (Expected.back().empty()) Expected.pop_back();
  TBasketRead Read = ReadBasket(Content);
  EXPECT_EQ(Read.Count, Expected.size());
  EXPECT_TRUE(Read.Transactions == Expected);
  // One id longer than a chunk: cut like every long id.
  std::string Long(3u << 20, 'q');
  Read = ReadBasket("a " + Long + " b\nc");
  ASSERT_EQ(Read.Count, 2u);
  EXPECT_EQ(Read.Transactions[0].size(), 3u);
  EXPECT_EQ(Read.Transactions[0][1], Long.substr(0, 256));
}

// Ids keep their first 256 characters, as the values of purchase files do, whatever the encoding;
// ids equal in those characters are one article.
TEST(BasketReader, LongIdsAreCutTo256Characters) {
  std::string Cyr300, Cyr256;
  for (int i = 0; i < 300; ++i) Cyr300 += "ж";
  for (int i = 0; i < 256; ++i) Cyr256 += "ж";
  struct {
    const char* What;
    std::string Id;
    std::string Kept;
  } Cases[] = {
      {"ASCII", std::string(300, 'a'), std::string(256, 'a')},
      {"exactly 256", std::string(256, 'b'), std::string(256, 'b')},
      {"UTF-8", Cyr300, Cyr256},
      {"Windows-1251", std::string(300, '\xE6'), Cyr256},
      {"UTF-8, a character is never split", std::string(255, 'c') + "\xF0\x9F\x98\x80tail",
       std::string(255, 'c') + "\xF0\x9F\x98\x80"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TBasketRead Read = ReadBasket("x " + C.Id + "\n" + C.Id + "z\n");
    std::vector<std::vector<std::string>> Expected = {{"x", C.Kept}, {C.Kept}};
    EXPECT_EQ(Read.Transactions, Expected);
  }
}

// The stop is asked before every chunk of both passes: a stop ends the reading there.
TEST(BasketReader, CanceledStopsTheReading) {
  const std::string Path = (std::filesystem::temp_directory_path() /
                            ("solvane_mine_cancel_" + std::to_string(::getpid()) + ".dat"))
                               .string();
  {
    std::ofstream Out(Path, std::ios::binary);
    for (int i = 0; i < 600000; ++i) Out << "a" << i % 1000 << " b\n";  // several chunks
  }
  struct TRun {
    int Asked = 0;
    std::size_t Ids = 0, Count = 0;
    bool Shape = false;
  };
  auto Run = [&](int StopAt) {
    TRun R;
    R.Count = ReadBasketFile(
        Path, [&](std::size_t, std::string_view) { ++R.Ids; }, nullptr,
        [&](std::size_t, std::size_t, std::size_t) { R.Shape = true; }, [&] { return ++R.Asked == StopAt; });
    return R;
  };
  const TRun Whole = Run(0);
  ASSERT_EQ(Whole.Count, 600000u);
  ASSERT_EQ(Whole.Asked % 2, 0);
  const int FirstPass = Whole.Asked / 2;  // every chunk and the end, in each pass
  ASSERT_GT(FirstPass, 3);
  for (int StopAt : {1, FirstPass, FirstPass + 2}) {
    SCOPED_TRACE(StopAt);
    const TRun R = Run(StopAt);
    EXPECT_EQ(R.Asked, StopAt);
    EXPECT_EQ(R.Shape, StopAt > FirstPass);
    EXPECT_EQ(R.Ids > 0, StopAt > FirstPass);
    EXPECT_LT(R.Count, Whole.Count);
  }
  std::filesystem::remove(Path);
}

TEST(BasketReader, UnreadableFilesNameFileAndReason) {
  // A device is refused before a byte is read (reading /dev/zero would never end).
  try {
    ReadBasketFile("/dev/zero", [](std::size_t, std::string_view) { ADD_FAILURE(); });
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Файл /dev/zero не является обычным файлом");
  }
  try {
    ReadBasketFile("/nonexistent/basket.dat", [](std::size_t, std::string_view) {});
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Не удается открыть файл \"/nonexistent/basket.dat\": No such file or directory");
  }
  try {
    ReadBasketFile("/tmp", [](std::size_t, std::string_view) {});
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Не удается открыть файл \"/tmp\": Is a directory");
  }
}
