/*
 * Checks the import of TAB-separated text into a memory table. Each test writes a file, imports it
 * through a helper that records the callbacks, and then looks at the labels, records, messages and
 * progress. Covered are line ends, wrong lines, refused formats, column, record and length limits,
 * encodings, cancelling and unreadable paths. Once a named file is taken up, the begin and end
 * steps must enclose the work, even when the import is refused, cancelled or ends in an exception.
 * The fixture's lists grow from one import to the next unless a test clears them.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ImportTestFixture.h"
#include "TextFileImport.h"

namespace {

namespace fs = std::filesystem;

// First line of every refusal. The reason follows after CR LF, whereas the record limit message
// joins its second line with a bare LF.
const std::string FormatMsg = "Неверный формат файла!";
// The format message with the reason on its second line.
std::string FormatMsgFor(const std::string& Reason) { return FormatMsg + "\r\n" + Reason; }
const std::string NoHeader = "В файле нет строки заголовка";
const std::string OneColumn = "В заголовке меньше двух столбцов";
const std::string NulBytes = "В файле есть нулевые байты";
// The figure is spelled out here, while ColumnLimit builds its headers from MaxImportColumns, so
// the two have to agree.
const std::string TooManyColumns = "В заголовке больше 1024 столбцов";
const std::string LimitMsg = "В таблице не может быть больше 10000 записей!";

// Keeps what the callbacks report, sorted by kind: Log takes the begin, text and end steps in
// order, Percents the progress values, and Messages the texts shown to the user. Splitting them
// lets a test compare the whole Log without hundreds of progress entries in it.
class ImportTest : public TImportFixture {
protected:
  // Runs the import with every callback logging into Log.
  bool Import(const std::string& Path, int Limit = DefaultImportRecordLimit) {
    TImportCallbacks C;
    C.BeginProcess = [this] { Log.push_back("begin"); };
    C.EndProcess = [this] { Log.push_back("end"); };
    C.ProgressText = [this](const std::string& T) { Log.push_back("text " + T); };
    C.Progress = [this](int P) {
      Percents.push_back(P);
      // Cancels from within a progress report, as a user would during a running import; the import
      // learns of it through Canceled. The flag is not reset here, so a later import in the same
      // test would be cancelled as well.
      if (CancelAfter >= 0 && static_cast<int>(Percents.size()) >= CancelAfter) CancelFlag = true;
    };
    C.ShowMessage = [this](const std::string& M) { Messages.push_back(M); };
    C.Canceled = [this] { return CancelFlag; };
    C.Counted = [this](long long Read, long long InFile) { Counted = {Read, InFile}; };
    // Reset for each run, so that counts left by an earlier import cannot satisfy a check.
    Counted = {-1, -1};
    return ImportTextFile(Table, Path, C, Limit);
  }

  std::vector<std::string> Log;
  std::vector<int> Percents;
  std::pair<long long, long long> Counted{-1, -1};  // records read and in the file
  // Number of progress reports after which the import is cancelled; a negative value means not at
  // all.
  int CancelAfter = -1;
  bool CancelFlag = false;
};

using Rows = std::vector<std::vector<std::string>>;
using Names = std::vector<std::string>;

}  // namespace

TEST_F(ImportTest, LineEndsAndWrongLines) {
  struct Case {
    const char* What;
    std::string Bytes;
    Names Labels;
    Rows Records;
    std::vector<std::string> Messages;
  } Cases[] = {
      {"CR LF", "a\tb\r\n1\t2\r\n3\t4\r\n5\t6\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}, {}},
      {"LF", "a\tb\n1\t2\n3\t4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {}},
      {"lone CR", "a\tb\r1\t2\r3\t4\r", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {}},
      {"mixed ends", "a\tb\r\n1\t2\n3\t4\r5\t6", {"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}, {}},
      {"no final line end", "a\tb\r\n1\t2\r\n3\t4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {}},
      {"empty lines are no records",
       "a\tb\n\n1\t2\r\n\r\n\r3\t4\n\n",
       {"a", "b"},
       {{"1", "2"}, {"3", "4"}},
       {}},
      {"short and long lines keep their columns",
       "a\tb\tc\r\n1\t2\r\n3\t4\t5\t6\r\n7\t8\t9\r\n",
       {"a", "b", "c"},
       {{"1", "2", ""}, {"3", "4", "5"}, {"7", "8", "9"}},
       {"Число значений не совпадает с заголовком в строках файла: 2 (первая из них - строка 2)"}},
      {"last line cut short",
       "a\tb\tc\n1\t2\t3\n4",
       {"a", "b", "c"},
       {{"1", "2", "3"}, {"4", "", ""}},
       {"Число значений не совпадает с заголовком в строках файла: 1 (первая из них - строка 3)"}},
      {"line numbers count empty lines",
       "a\tb\n\n\n1\t2\t3\n",
       {"a", "b"},
       {{"1", "2"}},
       {"Число значений не совпадает с заголовком в строках файла: 1 (первая из них - строка 4)"}},
      {"trailing empty extra values lose nothing",
       "a\tb\n1\t2\t\n3\t4\n",
       {"a", "b"},
       {{"1", "2"}, {"3", "4"}},
       {}},
      {"two TABs give an empty value", "a\tb\tc\n1\t\t3\n", {"a", "b", "c"}, {{"1", "", "3"}}, {}},
      {"a line of TABs only is a record", "a\tb\n\t\n", {"a", "b"}, {{"", ""}}, {}},
      {"final TAB of the header adds no column", "a\tb\t\n1\t2\n", {"a", "b"}, {{"1", "2"}}, {}},
      {"empty header names", "\tb\t\tc\n1\t2\t3\t4\n", {"", "b", "", "c"}, {{"1", "2", "3", "4"}}, {}},
      {"header only", "a\tb\r\n", {"a", "b"}, {}, {}},
      {"header only, no line end", "a\tb", {"a", "b"}, {}, {}},
      {"blanks are kept", " a \tb\n 1\t2 \n", {" a ", "b"}, {{" 1", "2 "}}, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // The cases share one fixture, so messages of the previous case must go first.
    Messages.clear();
    EXPECT_TRUE(Import(Write(C.Bytes)));
    EXPECT_EQ(Labels(), C.Labels);
    EXPECT_EQ(Records(), C.Records);
    EXPECT_EQ(Messages, C.Messages);
    // The table is open after each successful import, even when the file had a header and no
    // records.
    EXPECT_TRUE(Table.Active());
  }
}

TEST_F(ImportTest, FieldsAreNamedByColumnNumberAndShowTheirLabel) {
  ASSERT_TRUE(Import(Write("Чек\t\tТовар\n1\t\tхлеб\n")));
  ASSERT_EQ(Table.FieldCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // Field names come from the position, so empty or repeated header names cannot clash; the
    // header text is only the label.
    EXPECT_EQ(Table.Fields(i)->FieldName(), "Field" + std::to_string(i));
    EXPECT_EQ(Table.Fields(i)->Size(), 256);
  }
  EXPECT_EQ(Table.Fields(0)->DisplayName(), "Чек");
  EXPECT_EQ(Table.Fields(1)->DisplayName(), "Field1");  // empty label: the field name is shown
  // Field values are those of the current record, so the cursor is put on the first one before
  // they are read.
  Table.First();
  // The empty value between the two TABs is stored as null.
  EXPECT_TRUE(Table.Fields(1)->IsNull());
  EXPECT_FALSE(Table.Fields(2)->IsNull());
  EXPECT_EQ(Table.FindField("Field2")->AsString(), "хлеб");
}

// A final TAB adds no column, so "tid" with a TAB still counts as one. Zero bytes are reported
// ahead of the column count: the binary case has just one column in its first line, yet the reason
// given is the zero bytes. The strings with zero bytes are built with an explicit length or by
// appending, since a plain literal would end at the first of them.
TEST_F(ImportTest, InvalidFormats) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Reason;
  } Cases[] = {
      {"empty file", "", NoHeader},
      {"header without TAB", "tid item\r\n1 2\r\n", OneColumn},
      {"one column and a final TAB", "tid\t\r\n1\t\r\n", OneColumn},
      {"empty first line", "\r\na\tb\r\n", NoHeader},
      {"NUL byte in a value", std::string("a\tb\n1\t2\n3\t") + '\0' + "\n", NulBytes},
      {"binary file",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0\t\n\x03\0>\0",
                   17),
       NulBytes},
      {"absurd number of columns", std::string(5000, '\t') + "x\n1\t2\n", TooManyColumns},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Fields of an earlier import stay; records go.
    ASSERT_TRUE(Import(Write("x\ty\n1\t2\n", "old.txt")));
    // Clears what the good import before left behind, so the checks below see the refused one
    // alone.
    Messages.clear();
    Log.clear();
    EXPECT_FALSE(Import(Write(C.Bytes)));
    EXPECT_EQ(Messages, std::vector<std::string>{FormatMsgFor(C.Reason)});
    EXPECT_EQ(Labels(), (Names{"x", "y"}));
    EXPECT_EQ(Table.RecordCount(), 0);
    EXPECT_TRUE(Table.Active());
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), "begin");
    EXPECT_EQ(Log.back(), "end");
  }
}

TEST_F(ImportTest, ColumnLimit) {
  // Builds a header of numbered columns and one data line of two values, which is too short for
  // these headers.
  auto Header = [](int Columns, bool FinalTab) {
    std::string H;
    for (int i = 0; i < Columns; ++i) {
      if (i > 0) H += '\t';
      H += std::to_string(i);
    }
    return H + (FinalTab ? "\t" : "") + "\n1\t2\n";
  };
  EXPECT_TRUE(Import(Write(Header(MaxImportColumns, false))));
  EXPECT_EQ(Table.FieldCount(), MaxImportColumns);
  // The closing TAB opens no further column, so a header at the limit still fits.
  EXPECT_TRUE(Import(Write(Header(MaxImportColumns, true))));
  EXPECT_EQ(Table.FieldCount(), MaxImportColumns);
  EXPECT_TRUE(Messages.size() == 2u && Messages[0] == Messages[1]);  // the short data lines
  Messages.clear();
  EXPECT_FALSE(Import(Write(Header(MaxImportColumns + 1, false))));
  EXPECT_EQ(Messages, std::vector<std::string>{FormatMsgFor(TooManyColumns)});
}

// Lengths are counted in characters of the stored UTF-8 text, after any conversion. The letter
// used here takes two bytes, hence 512 bytes for 256 characters.
TEST_F(ImportTest, ValuesAreCutTo256Characters) {
  const std::string LongAscii(300, 'x');
  std::string LongCyr;
  for (int i = 0; i < 300; ++i) LongCyr += "ж";
  const std::string LongCp1251(300, '\xE6');  // "ж" in Windows-1251
  std::string Header300;
  for (int i = 0; i < 300; ++i) Header300 += "я";

  ASSERT_TRUE(Import(Write(Header300 + "\tb\n" + LongAscii + "\t" + LongCyr + "\n")));
  EXPECT_EQ(Table.Fields(0)->DisplayLabel(), Header300.substr(0, 512));
  EXPECT_EQ(Table.Value(0, 0), LongAscii.substr(0, 256));
  EXPECT_EQ(Table.Value(0, 1), LongCyr.substr(0, 512));  // 256 two-byte characters

  ASSERT_TRUE(Import(Write("a\tb\n" + LongCp1251 + "\t1\n")));
  // The file held 300 single bytes; the cut is made on the converted text, so the result equals
  // that of the UTF-8 file.
  EXPECT_EQ(Table.Value(0, 0), LongCyr.substr(0, 512));

  // A character is never split: 255 ASCII letters and then a four-byte character.
  std::string Mixed = std::string(255, 'a') + "\xF0\x9F\x98\x80" + "tail";
  ASSERT_TRUE(Import(Write("a\tb\n" + Mixed + "\t1\n")));
  // The four-byte character is number 256 and stays whole: 255 + 4 = 259 bytes.
  EXPECT_EQ(Table.Value(0, 0), Mixed.substr(0, 259));
}

// A file is read as UTF-8 if all of it is valid, otherwise as Windows-1251 throughout, with no
// mixing by line or value. So the bytes D0 96, one letter in UTF-8, become two characters once a
// stray E6 follows. A byte order mark must not end up in the first label. The byte 98, which has
// no character in Windows-1251, is kept as U+0098.
TEST_F(ImportTest, TextEncodings) {
  // "Чек Товар / 1 Хлеб" in Windows-1251.
  const std::string Cp = "\xD7\xE5\xEA\t\xD2\xEE\xE2\xE0\xF0\r\n1\t\xD5\xEB\xE5\xE1\r\n";
  struct Case {
    const char* What;
    std::string Bytes;
    Names Labels;
    Rows Records;
  } Cases[] = {
      {"Windows-1251", Cp, {"Чек", "Товар"}, {{"1", "Хлеб"}}},
      {"UTF-8", "Чек\tТовар\r\n1\tХлеб\r\n", {"Чек", "Товар"}, {{"1", "Хлеб"}}},
      {"UTF-8 with BOM",
       "\xEF\xBB\xBF"
       "tid\titem\n1\tХлеб\n",
       {"tid", "item"},
       {{"1", "Хлеб"}}},
      {"BOM and plain ASCII",
       "\xEF\xBB\xBF"
       "tid\titem\n1\tbread\n",
       {"tid", "item"},
       {{"1", "bread"}}},
      {"plain ASCII", "tid\titem\n1\tbread\n", {"tid", "item"}, {{"1", "bread"}}},
      // Valid UTF-8 pairs mixed with a byte that is invalid UTF-8: the whole file is Windows-1251.
      {"invalid UTF-8 mixed with Windows-1251", "a\tb\n\xD0\x96\t\xE6\n", {"a", "b"}, {{"Р–", "ж"}}},
      {"Windows-1251 with the unassigned byte", "a\tb\n\x98\t\xB9\n", {"a", "b"}, {{"\xC2\x98", "№"}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_TRUE(Import(Write(C.Bytes)));
    EXPECT_EQ(Labels(), C.Labels);
    EXPECT_EQ(Records(), C.Records);
  }
}

TEST_F(ImportTest, RecordLimit) {
  // Gives a header and numbered records, three to a tid; the second column equals the record's
  // index, so a test can tell which records were kept.
  auto File = [](int Records) {
    std::string S = "tid\titem\r\n";
    for (int i = 0; i < Records; ++i) S += std::to_string(i / 3) + "\t" + std::to_string(i) + "\r\n";
    return S;
  };
  EXPECT_TRUE(Import(Write(File(9999))));
  EXPECT_EQ(Table.RecordCount(), 9999);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Counted, std::make_pair(9999LL, 9999LL));

  // A file of exactly the limit loses nothing: no message.
  EXPECT_TRUE(Import(Write(File(10000))));
  EXPECT_EQ(Table.RecordCount(), 10000);
  EXPECT_TRUE(Messages.empty());

  // Past the limit the rest is counted (empty lines are no records), and a wrong line there is
  // not said.
  EXPECT_TRUE(Import(Write(File(10001) + "\r\n7\r\n" + File(3).substr(10))));
  // The substr drops the ten bytes of the second header, leaving three records. With the 10001
  // before and the short line "7" that makes 10005 in the file, while the empty line is not
  // counted.
  EXPECT_EQ(Table.RecordCount(), 10000);
  // The records kept are the first ones, in file order.
  EXPECT_EQ(Table.Value(9999, 1), "9999");
  EXPECT_EQ(Messages, std::vector<std::string>{LimitMsg + "\nЗаписей в файле: 10005, загружено: 10000"});
  // Progress reaches 100 even though the records past the limit are only counted.
  EXPECT_EQ(Percents.back(), 100);

  Messages.clear();
  EXPECT_TRUE(Import(Write(File(10001)), NoImportRecordLimit));
  EXPECT_EQ(Table.RecordCount(), 10001);
  EXPECT_TRUE(Messages.empty());

  EXPECT_TRUE(Import(Write(File(5)), 3));
  EXPECT_EQ(Table.RecordCount(), 3);
  // The message names the limit passed to the import, not the default one.
  EXPECT_EQ(Messages.back(), "В таблице не может быть больше 3 записей!\nЗаписей в файле: 5, загружено: 3");
  EXPECT_EQ(Counted, std::make_pair(3LL, 5LL));
  // The rest of a cut file is counted as the import reads records: blank lines are none, a last
  // line without its line end is one.
  EXPECT_TRUE(Import(Write("t\ta\r\n1\tx\r\n2\ty\r\n\r\n\n3\tz\r\n4\tw"), 2));
  // Two records are loaded; "3" and the unfinished last line "4" are counted as well, while the
  // two blank lines between are not.
  EXPECT_EQ(Counted, std::make_pair(2LL, 4LL));
}

TEST_F(ImportTest, ProcessBracketAndProgress) {
  std::string S = "tid\titem\r\n";
  for (int i = 0; i < 200; ++i) S += "1\t" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(Import(Write(S)));
  EXPECT_EQ(Log, (std::vector<std::string>{"begin", "text Загрузка даных", "end"}));
  // One report for each of the 200 records, never falling and ending at 100. A first value below 5
  // shows that reports start near the beginning of the file.
  ASSERT_EQ(Percents.size(), 200u);
  for (std::size_t i = 1; i < Percents.size(); ++i) EXPECT_LE(Percents[i - 1], Percents[i]);
  EXPECT_LT(Percents.front(), 5);
  EXPECT_EQ(Percents.back(), 100);
}

// Without a name the import returns before the begin step, so there is no end step either and the
// table stays closed.
TEST_F(ImportTest, EmptyFileNameDoesNothing) {
  EXPECT_FALSE(Import(""));
  EXPECT_TRUE(Log.empty());
  EXPECT_FALSE(Table.Active());
}

TEST_F(ImportTest, CancelKeepsFieldsAndDropsRecords) {
  std::string S = "tid\titem\n";
  for (int i = 0; i < 50; ++i) S += "1\t" + std::to_string(i) + "\n";
  CancelAfter = 10;
  EXPECT_FALSE(Import(Write(S)));
  // The tenth report sets the flag, so an eleventh would mean that another record was read after
  // cancelling.
  EXPECT_EQ(Percents.size(), 10u);  // the flag is seen before the next record
  EXPECT_EQ(Labels(), (Names{"tid", "item"}));
  // The records already read are dropped, so a partial load cannot pass for a complete one; the
  // new header's fields remain. Cancelling shows no message.
  EXPECT_EQ(Table.RecordCount(), 0);
  EXPECT_TRUE(Table.Active());
  EXPECT_EQ(Log.back(), "end");
  EXPECT_TRUE(Messages.empty());
}

TEST_F(ImportTest, UnreadablePathsRaiseAfterTheFinishingStep) {
  struct Case {
    const char* What;
    std::string Path;
    std::string Reason;
  } Cases[] = {
      {"missing file", (Dir / "none.txt").string(), "No such file or directory"},
      {"directory", Dir.string(), "Is a directory"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Log.clear();
    try {
      Import(C.Path);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& E) {
      EXPECT_EQ(E.Message(), "Не удается открыть файл \"" + C.Path + "\": " + C.Reason);
    }
    // The end step must run although the exception leaves the import, or a caller's progress
    // display would stay open. No text step appears, so the failure comes before loading is
    // announced.
    EXPECT_EQ(Log, (std::vector<std::string>{"begin", "end"}));
  }
  // Root may read a file whatever its permission bits say, so this part would fail when run as
  // root.
  if (::geteuid() != 0) {
    std::string P = Write("a\tb\n1\t2\n", "locked.txt");
    fs::permissions(P, fs::perms::none);
    try {
      Import(P);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& E) {
      EXPECT_EQ(E.Message(), "Не удается открыть файл \"" + P + "\": Permission denied");
    }
  }
}

TEST_F(ImportTest, HugeSingleLinesStayBounded) {
  // About 52 million bytes in a single line.
  const std::size_t Big = 50u << 20;
  // As a header: one column, so not a purchase file.
  EXPECT_FALSE(Import(Write(std::string(Big, 'h'))));
  EXPECT_EQ(Messages.back(), FormatMsgFor(OneColumn));
  // As a header of two names, and as a record: both cut to 256 characters.
  std::string S(Big, 'v');
  // Turning the first byte into a TAB gives an empty first name and a huge second one, so the
  // header has its two columns.
  S[0] = '\t';
  S += "\n1\t" + std::string(Big, 'w') + "\n";
  Messages.clear();
  ASSERT_TRUE(Import(Write(S)));
  EXPECT_EQ(Table.Fields(1)->DisplayLabel(), std::string(256, 'v'));
  ASSERT_EQ(Table.RecordCount(), 1);
  EXPECT_EQ(Table.Value(0, 1), std::string(256, 'w'));
  // Cutting an overlong label or value is done without telling the user.
  EXPECT_TRUE(Messages.empty());
}

TEST_F(ImportTest, EncodingIsDecidedOverTheWholeFileAcrossReadChunks) {
  const std::size_t Chunk = 1u << 20;  // the reader's chunk; the answers hold for any chunk size
  // The first chunk ends with the lead byte of a short value.
  const std::string Prefix = "a\tb\n1\t" + std::string(Chunk - 10, 'x') + "\n2\t\xD0";
  // 6 bytes before the filler, Chunk - 10 of filler and 4 after it: the lead byte D0 is the last
  // byte of the chunk. The offsets must be kept if the text is changed.
  ASSERT_EQ(Prefix.size(), Chunk);
  // Its continuation opens the second chunk: valid UTF-8.
  ASSERT_TRUE(Import(Write(Prefix + "\x96\n")));
  ASSERT_EQ(Table.RecordCount(), 2);
  EXPECT_EQ(Table.Value(1, 1), "Ж");
  // A whole chunk of ASCII follows the open sequence, then a stray continuation byte: not UTF-8.
  ASSERT_TRUE(Import(Write(Prefix + "\n3\t" + std::string(Chunk - 4, 'y') + "\n" + "\x96\tq\n")));
  // The filler line is exactly one chunk long: 3 + (Chunk - 4) + 1. A check that kept waiting for
  // the continuation through it would join D0 with the far-off 96 and accept the file as UTF-8.
  ASSERT_EQ(Table.RecordCount(), 4);
  EXPECT_EQ(Table.Value(1, 1), "Р");  // Windows-1251 0xD0
  EXPECT_EQ(Table.Value(3, 0), "–");  // Windows-1251 0x96
  // The same tail behind a valid first chunk: still Windows-1251, because of the last byte.
  std::string Late = "a\tb\nЖ\t" + std::string(3 * Chunk, 'z') + "\n3\t\xE6\n";
  ASSERT_TRUE(Import(Write(Late)));
  // The first record is already past when the deciding byte E6 turns up three chunks later, so the
  // encoding has to be settled before any value is converted.
  EXPECT_EQ(Table.Value(0, 0), "Р–");
  EXPECT_EQ(Table.Value(1, 1), "ж");
}
