// The INI reader on arbitrary bytes: it either refuses the text with EIniFileError or reads it, and
// what it read is written as a text that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "QD_IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TIniFileStore Store;
  try {
    Store.SetText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const EIniFileError&) {
    return 0;
  }
  const std::string Text = Store.GetText();
  TIniFileStore Again;
  Again.SetText(Text);  // must not throw: the writer only writes what the reader accepts
  if (Again.GetText() != Text) std::abort();
  for (const std::string& Section : Store.ReadSections())
    for (const std::string& Key : Store.ReadSection(Section))
      if (Again.ReadString(Section, Key, "") != Store.ReadString(Section, Key, "")) std::abort();
  return 0;
}
