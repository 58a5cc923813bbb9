// What the import tests share: a folder of its own per test (removed afterwards) to write the
// files into, the table they are imported into, the messages shown and the records read.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "MemoryTable.h"

class TImportFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = std::filesystem::temp_directory_path() / ("solvane_import_" + std::to_string(::getpid()) + "_" +
                                                    Test->test_suite_name() + "_" + Test->name());
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }

  std::string Write(const std::string& Bytes, const std::string& Name = "f.txt") {
    std::string Path = (Dir / Name).string();
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
  }

  std::vector<std::string> Labels() const {
    std::vector<std::string> L;
    for (int i = 0; i < Table.FieldCount(); ++i) L.push_back(Table.Fields(i)->DisplayLabel());
    return L;
  }
  std::vector<std::vector<std::string>> Records() const {
    std::vector<std::vector<std::string>> R;
    for (int r = 0; r < Table.RecordCount(); ++r) {
      R.emplace_back();
      for (int f = 0; f < Table.FieldCount(); ++f) R.back().emplace_back(Table.Value(r, f));
    }
    return R;
  }

  std::filesystem::path Dir;
  TMemoryTable Table;
  std::vector<std::string> Messages;
};
