/*
 * Checks TIniFileStore through real files in a temporary folder and through text held in memory.
 * The usual path is to write values, call UpdateFile, open a second store on the same path and
 * compare what it reads; other tests compare GetText or the raw bytes with exact text, so the file
 * layout is fixed here too. Failure tests compare the whole message and then look at the old file,
 * the folder or the modified flag. The random tests use fixed seeds and keep a std::map under
 * upper-cased names as the reference, so a mismatch can be repeated.
 */
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QD_IniFile.h"
#include "SettingsGuards.h"

namespace fs = std::filesystem;

namespace {

// Binary mode hands back CR and LF as stored. A file that cannot be opened gives an empty string,
// which then fails the comparison in the caller.
std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Replaces earlier contents. The stream closes on return, so the text is in the file before the
// caller opens a store on it.
void WriteAll(const fs::path& P, const std::string& Text) {
  std::ofstream Out(P, std::ios::binary);
  Out << Text;
}

// Sorted because directory iteration has no fixed order and the callers compare with a literal
// list. Hidden files are listed as well, so a leftover temporary file shows up whatever its name.
std::vector<std::string> DirEntries(const fs::path& Dir) {
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Dir)) Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// A key or section name as the store compares it: ASCII letters in upper case.
std::string Fold(std::string S) {
  // The explicit range leaves bytes outside a-z alone, UTF-8 sequences included, and does not
  // depend on the locale as toupper does. "B\x" and "b\X" both become "B\X".
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// Index 4 gives "v4", a name the raw text check in the round-trip test looks for.
std::string ValueKey(std::size_t I) { return std::string("v").append(std::to_string(I)); }

// GoogleTest builds a new fixture object for each test, so tests get separate folders and may
// reuse file names.
class IniFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer; after the
    // call Tmpl holds the real path.
    std::string Tmpl = (fs::temp_directory_path() / "solvane-ini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Tmpl.data()), nullptr);
    Dir = Tmpl;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code Ec;
    fs::remove_all(Dir, Ec);
  }
  fs::path Dir;
};

}  // namespace

// Texts that a plain "key=value" line would damage must come back byte for byte, as values,
// keys and section names, after the file is written and read again.
TEST_F(IniFile, AwkwardTextsRoundTripThroughTheFile) {
  // The positions matter: the raw text checks below expect "plain" at 1, the two-line text at 4
  // and "a=b=c" at 10, so add new texts at the end. The text with a NUL passes its length, 8,
  // because the literal would otherwise stop after "nul".
  const std::vector<std::string> Texts = {
      "",
      "plain",
      "  leading blanks",
      "trailing blanks \t",
      "two\nlines",
      "cr\rlf\r\n",
      "tab\tinside",
      "\"starts with a quote",
      "ends with a quote\"",
      "back\\slash\\",
      "a=b=c",
      "[bracket]",
      "; not a comment",
      "# not a comment",
      "Хлеб \"Бородинский\" — 0,5 кг",
      std::string("nul\0byte", 8),
      "\x01\x7F control",
      "bad utf-8 \xFF\xC0\x80 \xED\xA0\x80 end",
      "\xE2\x82",  // a cut sequence
  };
  const fs::path File = Dir / "texts.ini";
  {
    // The scope ends the writing store before the second one opens the file, so the checks below
    // rest on the saved bytes.
    TIniFileStore Store(File.string());
    for (std::size_t I = 0; I < Texts.size(); ++I) {
      Store.WriteString("Values", ValueKey(I), Texts[I]);
      // The empty text is left out as a key here. The section name on the next line gets a suffix,
      // so even the empty text yields a usable name, and its "]" tests a bracket inside a header.
      if (!Texts[I].empty()) Store.WriteString("Keys", Texts[I], std::to_string(I));
      Store.WriteString(Texts[I] + "\\sub]", "k", std::to_string(I));
    }
    Store.UpdateFile();
  }
  TIniFileStore Loaded(File.string());
  for (std::size_t I = 0; I < Texts.size(); ++I) {
    SCOPED_TRACE("text " + std::to_string(I));
    // The default differs from all the texts, so a lost key cannot pass for the empty value of v0.
    EXPECT_EQ(Loaded.ReadString("Values", ValueKey(I), "<none>"), Texts[I]);
    if (!Texts[I].empty()) {
      EXPECT_EQ(Loaded.ReadString("Keys", Texts[I], "<none>"), std::to_string(I));
    }
    EXPECT_EQ(Loaded.ReadString(Texts[I] + "\\sub]", "k", "<none>"), std::to_string(I));
  }
  // The file is UTF-8 text without control characters other than the line ends.
  const std::string Raw = ReadAll(File);
  // The cast matters where char is signed: the bytes of Cyrillic letters would be negative and
  // fail the comparison. Tabs and carriage returns must be escaped to pass.
  for (char C : Raw) EXPECT_TRUE(C == '\n' || static_cast<unsigned char>(C) >= 0x20) << int(C);
  EXPECT_NE(Raw.find("v4=\"two\\nlines\"\n"), std::string::npos) << Raw;
  EXPECT_NE(Raw.find("v1=plain\n"), std::string::npos);
  // A value needs no quotes for its equals signs, since the first "=" ends the key. As a key the
  // same text must be quoted, or it would be cut at "a".
  EXPECT_NE(Raw.find("v10=a=b=c\n"), std::string::npos);
  EXPECT_NE(Raw.find("\"a=b=c\"=10\n"), std::string::npos);
  // Writing the loaded store again gives the same text.
  EXPECT_EQ(Loaded.GetText(), Raw);
}

TEST_F(IniFile, EveryDoubleReadsBackExactly) {
  // Both zeros, the smallest denormal, the largest finite values and both infinities. Entries 1, 2
  // and 5 are also checked as text at the end, so their positions must stay.
  std::vector<double> Values = {0.0,
                                -0.0,
                                0.1,
                                1.0 / 3.0,
                                66.66666666666667,
                                100.0,
                                1e300,
                                -1e-300,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::epsilon(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  std::mt19937_64 Rng(20261218);
  while (Values.size() < 3000) {
    // Random bit patterns spread over the whole exponent range, unlike random numbers from an
    // interval. NaNs are dropped because their payload bits need not survive as text; one NaN is
    // tested separately under its own key.
    double D = std::bit_cast<double>(Rng());
    if (!std::isnan(D)) Values.push_back(D);
  }
  DecimalSeparatorGuard Separator(',');  // the file format does not follow the locale
  const fs::path File = Dir / "floats.ini";
  {
    TIniFileStore Store(File.string());
    for (std::size_t I = 0; I < Values.size(); ++I) Store.WriteFloat("F", std::to_string(I), Values[I]);
    Store.WriteFloat("F", "nan", std::numeric_limits<double>::quiet_NaN());
    Store.UpdateFile();
  }
  TIniFileStore Loaded(File.string());
  for (std::size_t I = 0; I < Values.size(); ++I) {
    double D = Loaded.ReadFloat("F", std::to_string(I), 12345.0);
    // Compares bits because -0.0 == 0.0 is true, so a lost sign would go unnoticed with a plain
    // comparison.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(D), std::bit_cast<std::uint64_t>(Values[I]))
        << "value " << I << " text " << Loaded.ReadString("F", std::to_string(I), "");
  }
  // NaN is unequal to itself, hence isnan. The default 0 makes a missing key fail.
  EXPECT_TRUE(std::isnan(Loaded.ReadFloat("F", "nan", 0)));
  // Shortest texts, with a point.
  EXPECT_EQ(Loaded.ReadString("F", "2", ""), "0.1");
  EXPECT_EQ(Loaded.ReadString("F", "1", ""), "-0");
  EXPECT_EQ(Loaded.ReadString("F", "5", ""), "100");
}

TEST_F(IniFile, IntegersBooleansAndDefaults) {
  // Without a file name the store works in memory, which is enough for reads, writes and GetText.
  TIniFileStore Store;
  Store.WriteInteger("S", "min", INT_MIN);
  Store.WriteInteger("S", "max", INT_MAX);
  Store.WriteBool("S", "yes", true);
  Store.WriteBool("S", "no", false);
  // The outer blanks force quotes in the text, yet ReadInteger skips them and accepts the plus
  // sign, giving 17.
  Store.WriteString("S", "hand", "  +17 ");
  Store.WriteString("S", "word", "True");
  EXPECT_EQ(Store.ReadInteger("S", "min", 0), INT_MIN);
  EXPECT_EQ(Store.ReadInteger("S", "max", 0), INT_MAX);
  EXPECT_EQ(Store.ReadInteger("S", "hand", 0), 17);
  // The defaults are the opposite of the expected results, so a read that falls back to its
  // default fails.
  EXPECT_TRUE(Store.ReadBool("S", "yes", false));
  EXPECT_FALSE(Store.ReadBool("S", "no", true));
  EXPECT_TRUE(Store.ReadBool("S", "word", false));
  EXPECT_EQ(Store.GetText(),
            "[S]\nmin=-2147483648\nmax=2147483647\nyes=1\nno=0\nhand=\"  +17 \"\nword=True\n");
  // Absent keys and sections give the defaults.
  EXPECT_EQ(Store.ReadInteger("S", "absent", -5), -5);
  // "min" exists in section S, so this shows that the section takes part in the lookup.
  EXPECT_EQ(Store.ReadInteger("Absent", "min", 7), 7);
  EXPECT_EQ(Store.ReadFloat("S", "absent", 2.5), 2.5);
  EXPECT_TRUE(Store.ReadBool("S", "absent", true));
  EXPECT_EQ(Store.ReadString("S", "absent", "dflt"), "dflt");
  // Names are compared without regard to ASCII case; the first spelling stays.
  EXPECT_EQ(Store.ReadInteger("s", "MIN", 3), INT_MIN);
  // Writing under another spelling must change the existing key, not add one: S/min goes from
  // INT_MIN to 4, and the lists below still show "S" and "min".
  Store.WriteInteger("s", "MIN", 4);
  EXPECT_EQ(Store.ReadInteger("S", "min", 3), 4);
  EXPECT_EQ(Store.ReadSections(), (std::vector<std::string>{"S"}));
  EXPECT_EQ(Store.ReadSection("S").front(), "min");
}

TEST_F(IniFile, ValuesOfTheWrongKindAreErrorsNamingTheKey) {
  TIniFileStore Store((Dir / "x.ini").string());
  struct Case {
    std::string Value;
    char Kind;  // i integer, f float, b Boolean
    std::string Message;
  };
  // 2147483648 is one more than INT_MAX, 1e999 is beyond the range of a double, and "1,5" has a
  // comma where the format wants a point. The empty value shows that a key which is present but
  // empty is an error and does not give the default.
  const std::vector<Case> Cases = {
      {"abc", 'i', "не является целым числом"},
      {"12x", 'i', "не является целым числом"},
      {"", 'i', "не является целым числом"},
      {"2147483648", 'i', "не является целым числом"},
      {"1.5", 'i', "не является целым числом"},
      {"1,5", 'f', "не является числом"},
      {"1e999", 'f', "не является числом"},
      {"0x10", 'f', "не является числом"},
      {"yes", 'b', "не является логическим значением"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    Store.WriteString("Sec\\Sub", "Key", C.Value);
    try {
      if (C.Kind == 'i') {
        Store.ReadInteger("Sec\\Sub", "Key", 0);
      } else if (C.Kind == 'f') {
        Store.ReadFloat("Sec\\Sub", "Key", 0);
      } else {
        Store.ReadBool("Sec\\Sub", "Key", false);
      }
      // Reached when the read returns instead of throwing, so a value that is wrongly accepted
      // fails the test.
      ADD_FAILURE() << "no error";
    } catch (const EIniFileError& E) {
      // The message must repeat the value, key and section as written, then the full path. The
      // file itself is not created by this test.
      EXPECT_EQ(E.Message(), "Значение \"" + C.Value + "\" ключа Key раздела [Sec\\Sub] файла настроек " +
                                 (Dir / "x.ini").string() + " " + C.Message);
    }
  }
}

TEST_F(IniFile, HandWrittenFileKeepsWhatTheStoreDoesNotKnow) {
  const fs::path File = Dir / "hand.ini";
  // The input mixes CRLF and LF line ends, blanks around the equals sign, a byte-order mark, a
  // repeated key and a section that is continued under a second header.
  WriteAll(File,
           "\xEF\xBB\xBF"
           "top = 1\r\n"
           "; a comment\r\n"
           "\r\n"
           "[Other]\r\n"
           "  Name =  Иван  \r\n"
           "# keep me\r\n"
           "dup=first\r\n"
           "dup=second\r\n"
           "[Proj\\AssnR\\Param]\n"
           "MinSupport=5\n"
           "[Other]\n"
           "later=yes\n");
  TIniFileStore Store(File.string());
  EXPECT_EQ(Store.ReadInteger("", "top", 0), 1);
  EXPECT_EQ(Store.ReadString("Other", "Name", ""), "Иван");
  EXPECT_EQ(Store.ReadString("Other", "dup", ""), "first");
  EXPECT_EQ(Store.ReadString("Other", "later", ""), "yes");
  // The empty name stands for the values above the first header. Both [Other] headers count as one
  // section, placed where it first appears.
  EXPECT_EQ(Store.ReadSections(), (std::vector<std::string>{"", "Other", "Proj\\AssnR\\Param"}));
  EXPECT_EQ(Store.ReadSection("Other"), (std::vector<std::string>{"Name", "dup", "later"}));
  // Loading must not count as a change, although the text would be written back in a different
  // form.
  EXPECT_FALSE(Store.Modified());

  Store.WriteFloat("Proj\\AssnR\\Param", "MinSupport", 7.5);
  Store.WriteString("Other", "dup", "changed");
  Store.WriteString("New", "k", "v");
  Store.UpdateFile();
  EXPECT_FALSE(Store.Modified());
  // The rewrite drops the byte-order mark, the carriage returns and the outer blanks, and moves
  // "later" up to the first [Other] block. Comments and the second "dup" line stay; a write
  // changes the first occurrence.
  EXPECT_EQ(ReadAll(File),
            "top=1\n"
            "; a comment\n"
            "\n"
            "[Other]\n"
            "Name=Иван\n"
            "# keep me\n"
            "dup=changed\n"
            "dup=second\n"
            "later=yes\n"
            "\n"
            "[Proj\\AssnR\\Param]\n"
            "MinSupport=7.5\n"
            "\n"
            "[New]\n"
            "k=v\n");

  // The section still holds the line "dup=second" at this point. Deleting must cover the repeats
  // too, or ValueExists would find that line.
  Store.DeleteKey("Other", "dup");
  Store.EraseSection("Proj\\AssnR\\Param");
  EXPECT_FALSE(Store.ValueExists("Other", "dup"));
  EXPECT_FALSE(Store.SectionExists("Proj\\AssnR\\Param"));
  // Keys that come after the removed lines must still be found.
  EXPECT_EQ(Store.ReadString("New", "k", ""), "v");
  EXPECT_EQ(Store.ReadString("Other", "later", ""), "yes");
}

TEST_F(IniFile, MalformedLinesAreErrorsWithTheirLineNumber) {
  struct Case {
    std::string Text;
    int Line;
    std::string Reason;
  };
  // Lines count from 1. Some reasons are shared: text after a closing bracket is reported like
  // text after a closing quote, while text after a quoted key counts as a missing equals sign and
  // text after a quoted section name as a missing bracket.
  const std::vector<Case> Cases = {
      {"[A]\nk=1\n[B\n", 3, sIniNoClosingBracket}, {"[A] x\n", 1, sIniTextAfterQuote},
      {"k=1\nno equals here\n", 2, sIniNoEquals},  {"k=\"open\n", 1, sIniUnclosedQuote},
      {"k=\"a\\qb\"\n", 1, sIniBadEscape},         {"k=\"a\\x4\"\n", 1, sIniBadEscape},
      {"k=\"a\" b\n", 1, sIniTextAfterQuote},      {"\"key\" x=1\n", 1, sIniNoEquals},
      {"[\"sec\" x]\n", 1, sIniNoClosingBracket},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    const fs::path File = Dir / "bad.ini";
    WriteAll(File, C.Text);
    try {
      // The constructor reads and parses the file, so the error must come from here.
      TIniFileStore Store(File.string());
      ADD_FAILURE() << "no error";
    } catch (const EIniFileError& E) {
      EXPECT_EQ(E.Message(), "Ошибка в файле настроек " + File.string() + ", строка " +
                                 std::to_string(C.Line) + ": " + C.Reason);
    }
  }
  // SetText keeps the old contents when the new text is malformed.
  TIniFileStore Store;
  Store.WriteString("A", "k", "v");
  EXPECT_THROW(Store.SetText("[broken"), EIniFileError);
  EXPECT_EQ(Store.ReadString("A", "k", ""), "v");
}

TEST_F(IniFile, StringListsUseTheLinesLayout) {
  TIniFileStore Store;
  // The count goes under the prefix plus "_Lines" and the items under the prefix plus their index
  // from 0.
  Store.WriteStringList("L", "X\\", {"a", " b ", "c\nd"}, "", "_Lines");
  EXPECT_EQ(Store.GetText(), "[L]\nX\\_Lines=3\nX\\0=a\nX\\1=\" b \"\nX\\2=\"c\\nd\"\n");
  // The old entry shows that reading replaces the list and does not append to it.
  std::vector<std::string> List = {"stale"};
  ReadStringList(&Store, "L", "X\\", List, "", "_Lines");
  EXPECT_EQ(List, (std::vector<std::string>{"a", " b ", "c\nd"}));
  // A missing count gives an empty list; a missing line an empty string.
  ReadStringList(&Store, "L", "Y\\", List, "", "_Lines");
  EXPECT_TRUE(List.empty());
  // The count still says 3, so the gap at index 1 must read as an empty string and "c\nd" must
  // stay at index 2.
  Store.DeleteKey("L", "X\\1");
  ReadStringList(&Store, "L", "X\\", List, "", "_Lines");
  EXPECT_EQ(List, (std::vector<std::string>{"a", "", "c\nd"}));
}

TEST_F(IniFile, MissingFileIsEmptyAndUnreadableFileIsAnError) {
  TIniFileStore Missing((Dir / "absent.ini").string());
  EXPECT_TRUE(Missing.ReadSections().empty());
  // Opening a store on an absent path must not create the file.
  EXPECT_FALSE(fs::exists(Dir / "absent.ini"));
  try {
    // A folder exists but cannot be read as a file, so it must not be treated like a missing file;
    // the reason expected is EISDIR.
    TIniFileStore Folder(Dir.string());
    ADD_FAILURE() << "no error";
  } catch (const EIniFileError& E) {
    EXPECT_EQ(E.Message(),
              "Не удается прочитать файл настроек " + Dir.string() + ": " + std::strerror(EISDIR));
  }
  TIniFileStore NoName;
  NoName.WriteInteger("A", "b", 1);
  // There is no path to write to, so saving must throw and not silently drop the value.
  EXPECT_THROW(NoName.UpdateFile(), EIniFileError);
}

TEST_F(IniFile, UpdateKeepsPermissionsAndSymbolicLinks) {
  const fs::path Real = Dir / "real.ini";
  const fs::path Link = Dir / "link.ini";
  WriteAll(Real, "[A]\nk=1\n");
  ::chmod(Real.c_str(), 0640);
  // The store gets the path of the link. The save has to reach the target and leave the link in
  // place; renaming a new file over the link path would turn it into a plain file.
  fs::create_symlink(Real, Link);
  TIniFileStore Store(Link.string());
  Store.WriteInteger("A", "k", 2);
  Store.UpdateFile();
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(ReadAll(Real), "[A]\nk=2\n");
  struct stat St {};
  ASSERT_EQ(::stat(Real.c_str(), &St), 0);
  // The mask removes the file type bits that st_mode also holds. A newly created file would not
  // normally get 0640, so the mode has to be carried over from the old one.
  EXPECT_EQ(St.st_mode & 0777, 0640u);
  EXPECT_EQ(DirEntries(Dir), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST_F(IniFile, WriteIntoAMissingFolderFailsCleanly) {
  // Opening succeeds, since a missing file counts as empty; the missing folder matters first in
  // UpdateFile.
  TIniFileStore Store((Dir / "no" / "such.ini").string());
  Store.WriteInteger("A", "k", 1);
  try {
    Store.UpdateFile();
    ADD_FAILURE() << "no error";
  } catch (const EIniFileError& E) {
    EXPECT_EQ(E.Message(), "Не удается записать файл настроек " + (Dir / "no" / "such.ini").string() + ": " +
                               std::strerror(ENOENT));
  }
  // The value has not reached the disk, so the store must still report it as unsaved.
  EXPECT_TRUE(Store.Modified());
}

namespace {

// A store whose text is far larger than Limit bytes.
void FillLarge(TIniFileStore& Store) {
  // The values alone take 20000 * 20 = 400,000 bytes, well above the 64 KB allowed in both tests
  // that use this.
  for (int I = 0; I < 20000; ++I) Store.WriteString("Big", "key" + std::to_string(I), std::string(20, 'x'));
}

}  // namespace

// A file-size limit makes a write stop short, as a full disk does: the save must fail and leave
// the old file exactly as it was, with no temporary file beside it.
TEST_F(IniFile, FileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  const fs::path File = Dir / "results.ini";
  const std::string Old = "[Keep]\nold=1\n";
  WriteAll(File, Old);
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  // The limit applies to the whole process and an unprivileged process cannot raise its hard limit
  // again, so it is set in a child. Test assertions made there would not reach this process, so
  // the child sends its result through the pipe as text.
  pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    ::close(Pipe[0]);
    // SIGXFSZ ends the process by default. With the signal ignored, the write that crosses the
    // limit fails with EFBIG and the store can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    std::string Report;
    try {
      TIniFileStore Store(File.string());
      FillLarge(Store);
      Store.UpdateFile();
      Report = "saved";
    } catch (const EIniFileError& E) {
      Report = E.Message();
    }
    // Exit code 0 means that the whole report went into the pipe. _exit skips the exit handlers
    // and the stdio buffers copied from the parent, which would otherwise print the parent's
    // pending output twice.
    ssize_t Written = ::write(Pipe[1], Report.data(), Report.size());
    ::_exit(Written == static_cast<ssize_t>(Report.size()) ? 0 : 1);
  }
  ::close(Pipe[1]);
  // The parent has closed its own write end first; while that stayed open, the read loop would
  // wait forever for the end of the data.
  std::string Report;
  char Buffer[4096];
  ssize_t N;
  while ((N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0) Report.append(Buffer, static_cast<std::size_t>(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  // Tells a normal exit from a crash, whose empty report would otherwise show up merely as a wrong
  // message.
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(Report, "Не удается записать файл настроек " + File.string() + ": " + std::strerror(EFBIG));
  EXPECT_EQ(ReadAll(File), Old);
  EXPECT_EQ(DirEntries(Dir), (std::vector<std::string>{"results.ini"}));
}

// The same on a really full file system (a small tmpfs; needs the right to mount, else skipped).
TEST_F(IniFile, FullDiskFailsTheSaveAndKeepsTheOldFile) {
  const fs::path Mount = Dir / "small";
  fs::create_directory(Mount);
  if (::mount("tmpfs", Mount.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Written after the mount, so the old file lies on the small file system, not in the folder
  // hidden beneath it.
  const fs::path File = Mount / "results.ini";
  const std::string Old = "[Keep]\nold=1\n";
  WriteAll(File, Old);
  // Stays empty if the save goes through, and the comparison below then fails.
  std::string Message;
  try {
    TIniFileStore Store(File.string());
    FillLarge(Store);
    Store.UpdateFile();
  } catch (const EIniFileError& E) {
    Message = E.Message();
  }
  // The file and the listing must be read before the unmount, since a tmpfs loses its contents
  // with it. The checks come afterwards, when the folder can be removed by the teardown.
  const std::string After = ReadAll(File);
  const std::vector<std::string> Entries = DirEntries(Mount);
  ::umount(Mount.c_str());
  EXPECT_EQ(Message, "Не удается записать файл настроек " + File.string() + ": " + std::strerror(ENOSPC));
  EXPECT_EQ(After, Old);
  EXPECT_EQ(Entries, (std::vector<std::string>{"results.ini"}));
}

// Texts found by fuzzing the reader: a rewrite must read back as what was read.
TEST_F(IniFile, RewrittenTextReadsBackTheSame) {
  const std::vector<std::string> Inputs = {
      ";\t\x8b\t\t\r\t\t",         // a comment ending in CR and blanks
      "\n\xEF\xBB\xBFk=v\n",       // a key that starts like a byte-order mark, first in the file
      "[A]\n[B]\n",                // empty sections
      "k=\"\"\n\"\"=empty key\n",  // empty value and empty key
  };
  for (const std::string& Input : Inputs) {
    SCOPED_TRACE(Input);
    TIniFileStore First;
    First.SetText(Input);
    const std::string Text = First.GetText();
    TIniFileStore Second;
    Second.SetText(Text);
    // The first rewrite may differ from the input in layout, so it is not compared with it. A
    // second rewrite must change nothing more.
    EXPECT_EQ(Second.GetText(), Text);
    for (const std::string& Section : First.ReadSections())
      for (const std::string& Key : First.ReadSection(Section))
        EXPECT_EQ(Second.ReadString(Section, Key, "<none>"), First.ReadString(Section, Key, ""));
  }
  // Values without a section, written after other sections, still come first in the file.
  TIniFileStore Late;
  Late.WriteString("A", "k", "1");
  Late.WriteString("", "top", "2");
  EXPECT_EQ(Late.GetText(), "top=2\n\n[A]\nk=1\n");
  TIniFileStore Bom;
  Bom.SetText("\n\xEF\xBB\xBFk=v\n");
  // The mark bytes follow a line break here, so they belong to the key and must not be skipped as
  // at the start of a file.
  EXPECT_EQ(Bom.ReadString("", "\xEF\xBB\xBFk", ""), "v");
}

// The key index against a plain map on seeded random writes, deletes and reads, with keys that
// differ only in letter case, across growth of the index and a rewrite of the text.
TEST_F(IniFile, KeyIndexAgreesWithAPlainMap) {
  std::mt19937 Rng(7);
  TIniFileStore Store;
  std::map<std::pair<std::string, std::string>, std::string> Reference;
  // Four spellings of two sections, so keys written under "A" must be found under "a".
  const char* Sections[] = {"A", "a", "B\\x", "b\\X"};
  for (int Step = 0; Step < 20000; ++Step) {
    const std::string Section = Sections[Rng() % 4];
    std::string Key = std::to_string(Rng() % 3000);
    Key += (Rng() % 2) ? "\\Set" : "\\set";
    const auto RefKey = std::make_pair(Fold(Section), Fold(Key));
    // One step in eight deletes, three write and the other four read, on average. Deletes often
    // hit absent keys, which must change nothing.
    switch (Rng() % 8) {
      case 0:
        Store.DeleteKey(Section, Key);
        Reference.erase(RefKey);
        break;
      case 1:
      case 2:
      case 3: {
        // The step number makes the written values distinct, so a stale value cannot pass for the
        // current one.
        const std::string Value = std::to_string(Step);
        Store.WriteString(Section, Key, Value);
        Reference[RefKey] = Value;
        break;
      }
      default: {
        auto It = Reference.find(RefKey);
        ASSERT_EQ(Store.ReadString(Section, Key, "<none>"), It == Reference.end() ? "<none>" : It->second)
            << Section << " " << Key << " at step " << Step;
      }
    }
  }
  TIniFileStore Reread;
  Reread.SetText(Store.GetText());
  // Both checks are needed: at() throws for a key that should have been deleted, and the count
  // exposes a key that was lost or listed twice.
  std::size_t Keys = 0;
  for (const std::string& Section : Reread.ReadSections())
    for (const std::string& Key : Reread.ReadSection(Section)) {
      ++Keys;
      EXPECT_EQ(Reread.ReadString(Section, Key, "<none>"), Reference.at({Fold(Section), Fold(Key)}));
    }
  EXPECT_EQ(Keys, Reference.size());
}

// Reads of a parsed file, in file order (where the store finds keys at its cursor) and in other
// orders, against the first occurrence of each key found by a plain scan of the generated lines:
// repeated keys in letter-case variants, a section continued under a later header, comments and
// absent keys between the reads.
TEST_F(IniFile, ReadsInAnyOrderFindTheFirstOccurrence) {
  std::mt19937 Rng(11);
  for (int Round = 0; Round < 20; ++Round) {
    SCOPED_TRACE(Round);
    std::string Text;
    std::map<std::pair<std::string, std::string>, std::string> First;
    std::vector<std::pair<std::string, std::string>> InFileOrder;
    // Two of the three headers name the same section, and six blocks share two sections, so
    // continued sections occur in each round.
    const char* Headers[] = {"R", "r", "S"};
    for (int Block = 0; Block < 6; ++Block) {
      const std::string Section = Headers[Rng() % 3];
      Text += "[" + Section + "]\n";
      for (int Line = 0; Line < 200; ++Line) {
        if (Rng() % 20 == 0) Text += "; note\n";
        // 200 lines draw from 150 numbers, so a block is bound to repeat keys, often in another
        // letter case.
        std::string Key = std::to_string(Rng() % 150) + ((Rng() % 2) ? "\\Set" : "\\sET");
        const std::string Value = std::to_string(Block * 1000 + Line);
        Text += Key + "=" + Value + "\n";
        // emplace leaves an existing entry alone, so the map keeps the first occurrence.
        First.emplace(std::make_pair(Fold(Section), Fold(Key)), Value);
        InFileOrder.emplace_back(Section, Key);
      }
    }
    std::vector<std::pair<std::string, std::string>> Reversed(InFileOrder.rbegin(), InFileOrder.rend());
    std::vector<std::pair<std::string, std::string>> Shuffled = InFileOrder;
    std::shuffle(Shuffled.begin(), Shuffled.end(), Rng);
    for (const auto* Order : {&InFileOrder, &Reversed, &Shuffled}) {
      // A fresh store for each order, so lookups made in one order cannot help the next.
      TIniFileStore Store;
      Store.SetText(Text);
      for (const auto& [Section, Key] : *Order) {
        // Repeats are read as well: when the order reaches a later line of the same key, the
        // answer must still be the value of the first.
        EXPECT_EQ(Store.ReadString(Section, Key, "<none>"), First.at({Fold(Section), Fold(Key)}))
            << Section << " " << Key;
        // No generated key ends in "x". The failed lookup must not disturb the read that follows
        // it.
        EXPECT_EQ(Store.ReadString(Section, Key + "x", "<none>"), "<none>");
      }
    }
  }
}

// A store larger than the parts in which UpdateFile writes its text: the file is the text.
TEST_F(IniFile, LargeStoreIsWrittenWhole) {
  TIniFileStore Store;
  Store.SetFileName((Dir / "large.ini").string());
  // A third of the keys go to A and the rest to B, so the writes keep switching between sections
  // while the text groups them.
  for (int I = 0; I < 150000; ++I)
    Store.WriteString(I % 3 == 0 ? "A" : "B", ValueKey(I), "value " + std::to_string(I));
  Store.UpdateFile();
  const std::string Text = ReadAll(Dir / "large.ini");
  // Guards the test itself: below 2 MB the text might no longer span several parts.
  EXPECT_GT(Text.size(), std::size_t{2} << 20);
  EXPECT_EQ(Text, Store.GetText());
  TIniFileStore Reread((Dir / "large.ini").string());
  // 149999 leaves remainder 2 when divided by 3, so it is in B. It is the last key written, and a
  // cut-off end would lose it.
  EXPECT_EQ(Reread.ReadString("B", ValueKey(149999), ""), "value 149999");
}
