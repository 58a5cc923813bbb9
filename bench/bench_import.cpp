// Purchase-file import and transaction building on the real long-format files:
//   ReadBytes        the plain cost of reading the file's bytes (1 MiB chunks, every byte summed), the
//   baseline; Import           ImportTextFile without a record limit; ImportAddFill    ImportTextFile +
//   AddFields + FillTransactions (the path of the wizard's first step).
// retail-long-quoted.csv is retail-long.tsv as CSV with every value quoted: its Import against
// retail-long.tsv's in the same run is the cost of the delimited import.
// Each reports records per second; compare ImportAddFill with ReadBytes of the same file and run.
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "DBAssociationRules.h"
#include "ImportFormat.h"
#include "MemoryTable.h"
#include "QD_Text.h"

namespace {

struct TDataFile {
  const char* Name;
  int TID;  // the transaction and article columns
  int AID;
  bool Generated = false;  // made by Generate... in the temporary folder
  TImportFormat Format = TImportFormat::Tab;
};

// retail-long.tsv with every article code spelt in Cyrillic capitals (UTF-8): the same shape of
// data without the ASCII fast paths.
const char* const CyrillicName = "retail-long-cyrillic.tsv";
// retail-long.tsv as CSV with every value quoted: the delimited import against the TAB import.
const char* const QuotedName = "retail-long-quoted.csv";

const TDataFile Files[] = {{"retail-long.tsv", 0, 1},
                           {"bakery.txt", 2, 3},
                           {"bakery-ru.txt", 2, 3},
                           {CyrillicName, 0, 1, true},
                           {QuotedName, 0, 1, true, TImportFormat::Comma}};

std::string PathOf(const TDataFile& F) {
  if (F.Generated) return (std::filesystem::temp_directory_path() / F.Name).string();
  return std::string(SOLVANE_DATA_DIR) + "/" + F.Name;
}

void GenerateCyrillic() {
  std::ifstream In(std::string(SOLVANE_DATA_DIR) + "/retail-long.tsv", std::ios::binary);
  std::ofstream Out((std::filesystem::temp_directory_path() / CyrillicName).string(), std::ios::binary);
  const char* const Digits[] = {"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К"};
  std::string Line;
  bool Header = true;
  while (std::getline(In, Line)) {
    if (Header) {
      Out << Line << "\n";
      Header = false;
      continue;
    }
    std::size_t Tab = Line.find('\t');
    Out << Line.substr(0, Tab + 1);
    for (std::size_t i = Tab + 1; i < Line.size(); ++i)
      if (Line[i] >= '0' && Line[i] <= '9') Out << Digits[Line[i] - '0'];
    Out << "\n";
  }
}

void GenerateQuoted() {
  std::ifstream In(std::string(SOLVANE_DATA_DIR) + "/retail-long.tsv", std::ios::binary);
  std::ofstream Out((std::filesystem::temp_directory_path() / QuotedName).string(), std::ios::binary);
  for (std::string Line; std::getline(In, Line);) {
    const std::size_t Tab = Line.find('\t');
    Out << '"' << Line.substr(0, Tab) << "\",\"" << Line.substr(Tab + 1) << "\"\r\n";
  }
}

bool ImportFile(TMemoryTable& T, const TDataFile& F) {
  return ImportPurchaseFile(T, PathOf(F), F.Format, {}, NoImportRecordLimit);
}

int CountRecords(const TDataFile& F) {
  TMemoryTable T;
  ImportFile(T, F);
  return T.RecordCount();
}

void ReadBytes(benchmark::State& State, const TDataFile& F) {
  const int Records = CountRecords(F);
  std::vector<char> Buf(1 << 20);
  for (auto _ : State) {
    int Fd = ::open(PathOf(F).c_str(), O_RDONLY);
    if (Fd < 0) {
      State.SkipWithError("cannot open the data file");
      return;
    }
    unsigned long Sum = 0;
    for (ssize_t N; (N = ::read(Fd, Buf.data(), Buf.size())) > 0;)
      for (ssize_t i = 0; i < N; ++i) Sum += static_cast<unsigned char>(Buf[static_cast<std::size_t>(i)]);
    ::close(Fd);
    benchmark::DoNotOptimize(Sum);
  }
  State.counters["records/s"] = benchmark::Counter(Records, benchmark::Counter::kIsIterationInvariantRate);
}

void Import(benchmark::State& State, const TDataFile& F) {
  int Records = 0;
  for (auto _ : State) {
    TMemoryTable T;
    if (!ImportFile(T, F)) {
      State.SkipWithError("import failed");
      return;
    }
    Records = T.RecordCount();
  }
  State.counters["records/s"] = benchmark::Counter(Records, benchmark::Counter::kIsIterationInvariantRate);
}

void ImportAddFill(benchmark::State& State, const TDataFile& F) {
  SetCollationLocale("ru");
  int Records = 0, Transactions = 0, Articles = 0;
  for (auto _ : State) {
    TMemoryTable T;
    TDBAssociationRules R;
    R.SetDataSet(&T);
    if (!ImportFile(T, F)) {
      State.SkipWithError("import failed");
      return;
    }
    R.AddFields();
    R.Fields()->Items(F.TID)->SetFieldType(dftTID);
    R.Fields()->Items(F.AID)->SetFieldType(dftAID);
    R.FillTransactions();
    Records = T.RecordCount();
    Transactions = R.Transactions()->Count();
    Articles = R.ArticleIDs()->Count();
  }
  State.counters["records/s"] = benchmark::Counter(Records, benchmark::Counter::kIsIterationInvariantRate);
  State.counters["transactions"] = Transactions;
  State.counters["articles"] = Articles;
}

const bool Registered = [] {
  GenerateCyrillic();
  GenerateQuoted();
  for (const TDataFile& F : Files) {
    benchmark::RegisterBenchmark((std::string("ReadBytes/") + F.Name).c_str(), ReadBytes, F)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Import/") + F.Name).c_str(), Import, F)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ImportAddFill/") + F.Name).c_str(), ImportAddFill, F)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
