// The other purchase-file formats through mining, on arbitrary bytes. The first byte chooses the
// format: detected from the file (as the wizard and --separator auto do), TAB, semicolon, comma,
// vertical bar or basket; the rest is the file. A delimited file is read or refused with the
// format message and its reason; a basket file is always read (its table has the transaction and
// article fields); then the table is mined as in fuzz_import (FuzzMining.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzMining.h"
#include "ImportFormat.h"

using namespace fuzzmining;

namespace {

constexpr TImportFormat Formats[] = {TImportFormat::Tab, TImportFormat::Semicolon, TImportFormat::Comma,
                                     TImportFormat::Bar, TImportFormat::Basket};
constexpr std::size_t Choices = 1 + std::size(Formats);  // 0: detected

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const std::size_t Choice = Data[0] % Choices;
  const std::string Path = InputFile(Data + 1, Size - 1);
  const TImportFormat Format = Choice == 0 ? DetectFileFormat(Path) : Formats[Choice - 1];

  TMemoryTable Table;
  std::string Refusal;
  if (!ImportPurchaseFile(Table, Path, Format, RefusalCallbacks(Refusal), NoImportRecordLimit)) {
    Check(Format != TImportFormat::Basket);
    CheckRefusal(Refusal, Table);
    return 0;
  }
  Check(Table.FieldCount() >= 2);
  MineAndCheck(Table);
  return 0;
}
