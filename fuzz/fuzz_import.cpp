// The TAB purchase-file import through mining, on arbitrary bytes: the import either reads records
// or refuses the file with the format message and its reason; the filling and the mining either
// complete with rules that lie inside the thresholds or end in an error of the program, never in
// an internal check (FuzzMining.h: the watchdog and the memory budget end every input quickly).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzMining.h"

using namespace fuzzmining;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Path = InputFile(Data, Size);
  TMemoryTable Table;
  std::string Refusal;
  if (!ImportTextFile(Table, Path, RefusalCallbacks(Refusal), NoImportRecordLimit)) {
    CheckRefusal(Refusal, Table);
    return 0;
  }
  Check(Table.FieldCount() >= 2);
  MineAndCheck(Table);
  return 0;
}
