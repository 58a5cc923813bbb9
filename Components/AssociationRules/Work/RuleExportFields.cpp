#include "RuleExportFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "QD_Text.h"
#include "SysUtils.h"

namespace {

// Length of the valid UTF-8 sequence at Text[i], or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t i) {
  auto Byte = [&](std::size_t k) { return static_cast<unsigned char>(Text[k]); };
  unsigned char B0 = Byte(i);
  std::size_t Len;
  std::uint32_t Min;
  std::uint32_t Code;
  if (B0 < 0x80) return 1;
  if ((B0 & 0xE0) == 0xC0) {
    Len = 2, Min = 0x80, Code = B0 & 0x1F;
  } else if ((B0 & 0xF0) == 0xE0) {
    Len = 3, Min = 0x800, Code = B0 & 0x0F;
  } else if ((B0 & 0xF8) == 0xF0) {
    Len = 4, Min = 0x10000, Code = B0 & 0x07;
  } else {
    return 0;
  }
  if (i + Len > Text.size()) return 0;
  for (std::size_t k = 1; k < Len; ++k) {
    unsigned char B = Byte(i + k);
    if ((B & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (B & 0x3F);
  }
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Len;
}

// Position of the first occurrence of Token in Text, ASCII letter case ignored.
std::size_t FindIgnoringCase(const std::string& Text, std::string_view Token) {
  if (Token.size() > Text.size()) return std::string::npos;
  for (std::size_t i = 0; i + Token.size() <= Text.size(); ++i) {
    std::size_t k = 0;
    while (k < Token.size() && AsciiUpper(Text[i + k]) == Token[k]) ++k;
    if (k == Token.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

std::string JsonString(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size() + 2);
  Out += '"';
  std::size_t i = 0;
  while (i < Text.size()) {
    unsigned char C = static_cast<unsigned char>(Text[i]);
    if (C < 0x80) {
      switch (C) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\b': Out += "\\b"; break;
        case '\f': Out += "\\f"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
          if (C < 0x20 || C == 0x7F) {
            static const char Hex[] = "0123456789abcdef";
            Out += "\\u00";
            Out += Hex[C >> 4];
            Out += Hex[C & 15];
          } else {
            Out += static_cast<char>(C);
          }
      }
      ++i;
      continue;
    }
    std::size_t Len = Utf8SequenceLength(Text, i);
    if (Len == 0) {
      Out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
      ++i;
    } else {
      Out.append(Text.substr(i, Len));
      i += Len;
    }
  }
  Out += '"';
  return Out;
}

std::string JsonNumber(double Value) {
  if (!std::isfinite(Value)) return "null";
  std::array<char, 64> Buffer;
  auto [End, Error] = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value);
  return std::string(Buffer.data(), End);
}

void AppendJsonNumber(std::string& Out, double Value) {
  if (!std::isfinite(Value)) {
    Out += "null";
    return;
  }
  char Buffer[64];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, End);
}

void AppendInt(std::string& Out, int Value) {
  char Buffer[16];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, End);
}

std::string TsvField(std::string_view Text) {
  std::string Out(Text);
  std::replace_if(
      Out.begin(), Out.end(), [](char C) { return C == '\t' || C == '\r' || C == '\n'; }, ' ');
  return Out;
}

std::string CsvField(std::string_view Text, char Separator) {
  if (Text.find_first_of(std::string{Separator, '"', '\r', '\n'}) == std::string_view::npos)
    return std::string(Text);
  std::string Out = "\"";
  for (char C : Text) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
  return Out;
}

std::string HtmlText(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"': Out += "&quot;"; break;
      default: Out += C;
    }
  }
  return Out;
}

std::string ExpandRuleTemplate(const std::string& Template, const TRuleTexts& Rule) {
  struct TSlot {
    std::string_view Token;
    std::string Text;
    std::size_t Pos;
  };
  std::vector<TSlot> Slots = {
      {"[SUPPORT]", FloatToStrF(Rule.Support, 2), 0},
      {"[CONFIDENCE]", FloatToStrF(Rule.Confidence, 2), 0},
      {"[ANTECEDENT]", Rule.Antecedent, 0},
      {"[CONSEQUENT]", Rule.Consequent, 0},
      {"[IF]", Rule.IfStr, 0},
      {"[THEN]", Rule.ThenStr, 0},
  };
  std::vector<TSlot*> Found;
  for (TSlot& Slot : Slots) {
    Slot.Pos = FindIgnoringCase(Template, Slot.Token);
    if (Slot.Pos != std::string::npos) Found.push_back(&Slot);
  }
  std::sort(Found.begin(), Found.end(), [](const TSlot* A, const TSlot* B) { return A->Pos < B->Pos; });
  std::string Out;
  std::size_t At = 0;
  for (const TSlot* Slot : Found) {
    if (Slot->Pos < At) continue;  // overlaps an earlier placeholder (cannot happen with these tokens)
    Out.append(Template, At, Slot->Pos - At);
    Out += Slot->Text;
    At = Slot->Pos + Slot->Token.size();
  }
  Out.append(Template, At, std::string::npos);
  return Out;
}

double RuleLift(int RuleCount, int AntecedentCount, int ConsequentCount, int TranCount) {
  return static_cast<double>(RuleCount) * static_cast<double>(TranCount) /
         (static_cast<double>(AntecedentCount) * static_cast<double>(ConsequentCount));
}
