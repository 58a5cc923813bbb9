// The one place where the type of a user's file is checked, and its users: the purchase-file
// import and the INI store read and write only regular files.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "MemoryTable.h"
#include "QD_IniFile.h"
#include "QD_UserFile.h"
#include "TextFileImport.h"

namespace {

namespace fs = std::filesystem;

std::string NotRegular(const std::string& Path) { return "Файл " + Path + " не является обычным файлом"; }

// Runs Action, which must raise ENotRegularFile naming Path.
void ExpectRefused(const std::function<void()>& Action, const std::string& Path) {
  try {
    Action();
    ADD_FAILURE() << "not refused";
  } catch (const ENotRegularFile& E) {
    EXPECT_EQ(E.Message(), NotRegular(Path));
  }
}

class UserFile : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("solvane_userfile_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    Regular = (Dir / "data.txt").string();
    std::ofstream(Regular) << "a\tb\n1\t2\n";
    // A FIFO without a writer: a plain open for reading would wait for one for ever.
    Fifo = (Dir / "fifo").string();
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    LinkToFifo = (Dir / "link").string();
    fs::create_symlink(Fifo, LinkToFifo);
  }
  void TearDown() override {
    std::error_code Ec;
    fs::remove_all(Dir, Ec);
  }
  fs::path Dir;
  std::string Regular, Fifo, LinkToFifo;
};

TEST_F(UserFile, OnlyRegularFilesAreOpened) {
  const int Fd = OpenUserFile(Regular);
  ASSERT_GE(Fd, 0);
  char Byte = 0;
  EXPECT_EQ(::read(Fd, &Byte, 1), 1);  // reads as usual
  EXPECT_EQ(Byte, 'a');
  ::close(Fd);

  struct {
    const char* What;
    std::string Path;
    int Error;
  } Failing[] = {{"missing file", (Dir / "none").string(), ENOENT}, {"directory", Dir.string(), EISDIR}};
  for (const auto& C : Failing) {
    SCOPED_TRACE(C.What);
    errno = 0;
    EXPECT_EQ(OpenUserFile(C.Path), -1);
    EXPECT_EQ(errno, C.Error);
  }

  for (const std::string& Path : {Fifo, LinkToFifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(Path);
    ExpectRefused([&] { OpenUserFile(Path); }, Path);
  }
}

TEST_F(UserFile, FilesToWriteMayBeMissingRegularOrFolders) {
  for (const std::string& Path : {Regular, (Dir / "new.ini").string(), Dir.string()}) {
    SCOPED_TRACE(Path);
    EXPECT_NO_THROW(CheckUserFileToWrite(Path));
  }
  for (const std::string& Path : {Fifo, LinkToFifo, std::string("/dev/full")}) {
    SCOPED_TRACE(Path);
    ExpectRefused([&] { CheckUserFileToWrite(Path); }, Path);
  }
}

// Every user of the check refuses a FIFO at once, with the same message; the import still runs
// its finishing step, and the INI store never replaces the FIFO by a file.
TEST_F(UserFile, ImportAndIniStoreRefuseAFifo) {
  TMemoryTable Table;
  int Ends = 0;
  TImportCallbacks Callbacks;
  Callbacks.EndProcess = [&] { ++Ends; };
  ExpectRefused([&] { ImportTextFile(Table, Fifo, Callbacks); }, Fifo);
  EXPECT_EQ(Ends, 1);

  ExpectRefused([&] { TIniFileStore Store(Fifo); }, Fifo);

  TIniFileStore Store;
  Store.WriteString("S", "K", "V");
  for (const std::string& Path : {Fifo, LinkToFifo}) {
    SCOPED_TRACE(Path);
    Store.SetFileName(Path);
    ExpectRefused([&] { Store.UpdateFile(); }, Path);
    ExpectRefused([&] { Store.CheckWritable(); }, Path);
  }
  struct stat St {};
  ASSERT_EQ(::stat(Fifo.c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode));
}

// CheckWritable finds beforehand what would make UpdateFile fail, with UpdateFile's message.
TEST_F(UserFile, CheckWritableFindsWhatTheSaveWouldFail) {
  const std::string Missing = (Dir / "none" / "r.ini").string();
  struct {
    std::string Path;
    std::string Message;
  } Cases[] = {
      {Missing, "Не удается записать файл настроек " + Missing + ": No such file or directory"},
      {Dir.string(), "Не удается записать файл настроек " + Dir.string() + ": Is a directory"},
      {"", "Не удается записать файл настроек : No such file or directory"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    TIniFileStore Store;
    Store.SetFileName(C.Path);
    try {
      Store.CheckWritable();
      ADD_FAILURE() << "accepted";
    } catch (const EIniFileError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    if (C.Path.empty()) continue;
    try {
      Store.UpdateFile();
      ADD_FAILURE() << "written";
    } catch (const EIniFileError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  TIniFileStore Store;
  Store.SetFileName((Dir / "new.ini").string());
  EXPECT_NO_THROW(Store.CheckWritable());
  EXPECT_FALSE(fs::exists(Dir / "new.ini"));  // nothing is written by the check
}

}  // namespace
