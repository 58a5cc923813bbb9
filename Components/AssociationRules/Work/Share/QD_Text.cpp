#include "QD_Text.h"

namespace {
bool IsContinuation(unsigned char C) { return (C & 0xC0) == 0x80; }
}  // namespace

std::size_t Utf8Length(std::string_view Text) {
  std::size_t N = 0;
  for (unsigned char C : Text)
    if (!IsContinuation(C)) ++N;
  return N;
}

std::string Utf8Left(std::string_view Text, std::size_t MaxChars) {
  std::size_t Chars = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(Text[i]))) {
      if (Chars == MaxChars) return std::string(Text.substr(0, i));
      ++Chars;
    }
  }
  return std::string(Text);
}
