#include "RuleExportFields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace {

// Exact products of a mantissa and a power of ten (a compiler extension of GCC and Clang).
__extension__ typedef unsigned __int128 TUint128;

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the Width (at most 8) last digits of Value so that they end at End, two at a time.
void WriteSmallBefore(char* End, std::uint32_t Value, int Width) {
  for (; Width >= 2; Width -= 2) {
    End -= 2;
    std::memcpy(End, DigitPairs + Value % 100 * 2, 2);
    Value /= 100;
  }
  if (Width == 1) End[-1] = static_cast<char>('0' + Value % 10);
}

// Writes the Width last digits of Value so that they end at End, in blocks of eight.
void WriteDigitsBefore(char* End, std::uint64_t Value, int Width) {
  for (; Width > 8; Width -= 8, End -= 8) {
    const auto Block = static_cast<std::uint32_t>(Value % 100000000);
    Value /= 100000000;
    WriteSmallBefore(End - 4, Block / 10000, 4);  // two halves, computed side by side
    WriteSmallBefore(End, Block % 10000, 4);
  }
  WriteSmallBefore(End, static_cast<std::uint32_t>(Value), Width);
}

constexpr std::uint64_t Pow10[20] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// A double of the range the exact fast paths take, split as Mantissa * 2^-Shift.
struct TBinary {
  std::uint64_t Mantissa;
  int Shift;
  bool LowerGapHalved;  // a power of two: the next smaller double is half as far
};

// Positive normal values below 2^50: their mantissa shifted by 64 bits or less is exact.
bool SplitBinary(double Value, TBinary& Out) {
  if (!(Value > 0 && Value < 0x1p50)) return false;
  std::uint64_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  const int Exponent = static_cast<int>(Bits >> 52);
  const std::uint64_t Fraction = Bits & ((1ull << 52) - 1);
  if (Exponent == 0) return false;
  Out = {Fraction | (1ull << 52), 1075 - Exponent, Fraction == 0 && Exponent > 1};
  return Out.Shift <= 64;
}

int DigitCount(std::uint64_t Value) {
  Value |= 1;                                            // as many digits, and 0 has one
  const int Guess = std::bit_width(Value) * 1233 >> 12;  // log10 from log2, or one less
  return Guess + (Value >= Pow10[Guess] ? 1 : 0);
}

// The whole numbers Low to High (in units of the last kept digit) that read back as a value, and
// the value's own digits Kept, Removed digits shorter than first.
struct TDigitRange {
  std::uint64_t Low, High, Kept;
  int Removed;
  // Digits fewer when a multiple of 10^Digits lies in range.
  template <int Digits>
  bool Drop() {
    constexpr std::uint64_t Step = Pow10[Digits];
    if (High / Step * Step < Low) return false;
    Low = (Low + Step - 1) / Step;
    High /= Step;
    Kept /= Step;
    Removed += Digits;
    return true;
  }
};

// The shortest decimal that reads back as Value, as Digits * 10^Exponent (Digits without trailing
// zeros), the one nearest to Value when several are as short, ties to an even last digit; false
// outside the range this exact 128-bit arithmetic covers (about 0.016 to 2^50).
bool ShortestDecimal(double Value, std::uint64_t& Digits, int& Count, int& Exponent) {
  TBinary B;
  if (!SplitBinary(Value, B)) return false;
  // Below the binary point: none, some of the mantissa's bits, or all of them.
  const std::uint64_t Below = B.Shift == 0    ? 0
                              : B.Shift >= 64 ? B.Mantissa
                                              : B.Mantissa & ((1ull << B.Shift) - 1);
  if (B.Shift < 64 && Below == 0) {  // a whole number: only itself lies within half a step
    Digits = B.Mantissa >> B.Shift;
    Exponent = 0;
    while (Digits % 10 == 0) Digits /= 10, ++Exponent;
    Count = DigitCount(Digits);
    return true;
  }
  // Decimal exponent of the leading digit, or one less.
  const int Lead = ((52 - B.Shift) * 1262611) >> 22;
  if (Lead < -2) return false;
  // In units of 10^(Lead - 17): Value, and the bounds of the values that read back as it.
  const TUint128 Scale = Pow10[17 - Lead];
  const TUint128 Centre = (B.Mantissa << 2) * Scale;
  const TUint128 Lower = Centre - (B.LowerGapHalved ? 1 : 2) * Scale;
  const TUint128 Upper = Centre + 2 * Scale;
  const int Shift = B.Shift + 2;
  const TUint128 Mask = (static_cast<TUint128>(1) << Shift) - 1;
  const bool BoundsRead = (B.Mantissa & 1) == 0;  // an even mantissa wins the halfway ties
  std::uint64_t Low = static_cast<std::uint64_t>(Lower >> Shift);
  if ((Lower & Mask) != 0 || !BoundsRead) ++Low;
  std::uint64_t High = static_cast<std::uint64_t>(Upper >> Shift);
  if ((Upper & Mask) == 0 && !BoundsRead) --High;
  const std::uint64_t Whole = static_cast<std::uint64_t>(Centre >> Shift);
  TDigitRange Range{Low, High, Whole, 0};
  while (Range.Drop<8>()) {
  }
  Range.Drop<4>();
  Range.Drop<2>();
  Range.Drop<1>();
  const std::uint64_t Kept = Range.Kept;
  const int Removed = Range.Removed;
  Exponent = Lead - 17 + Removed;
  // Value rounded to the digits kept: to the nearest, halfway cases to an even last digit.
  const std::uint64_t Dropped = Whole - Kept * Pow10[Removed];
  const TUint128 Rest = Centre & Mask;
  bool Up;
  if (Removed == 0) {
    const TUint128 Half = static_cast<TUint128>(1) << (Shift - 1);
    Up = Rest > Half || (Rest == Half && (Kept & 1) != 0);
  } else {
    const std::uint64_t Half = 5 * Pow10[Removed - 1];
    Up = Dropped > Half || (Dropped == Half && (Rest != 0 || (Kept & 1) != 0));
  }
  Digits = std::clamp(Kept + (Up ? 1 : 0), Range.Low, Range.High);
  // Whole has 18 or 19 digits; rounding up makes no power of ten, which would end in a zero.
  Count = (Whole >= Pow10[18] ? 19 : 18) - Removed;
  return true;
}

// Digits * 10^Exponent as std::to_chars writes a double without a format: fixed or scientific,
// whichever is shorter, fixed on a tie.
char* WritePlainDecimal(char* At, std::uint64_t Digits, int Count, int Exponent) {
  const int Lead = Exponent + Count - 1;
  const int FixedLength = Exponent >= 0 ? Count + Exponent : Lead >= 0 ? Count + 1 : 2 - Exponent;
  const int Magnitude = std::abs(Lead);
  const int ExponentDigits = Magnitude >= 100 ? 3 : 2;
  const int ScientificLength = Count + (Count > 1 ? 1 : 0) + 2 + ExponentDigits;
  if (ScientificLength < FixedLength) {
    *At++ = static_cast<char>('0' + Digits / Pow10[Count - 1]);
    if (Count > 1) {
      *At++ = '.';
      WriteDigitsBefore(At + Count - 1, Digits % Pow10[Count - 1], Count - 1);
      At += Count - 1;
    }
    *At++ = 'e';
    *At++ = Lead < 0 ? '-' : '+';
    WriteDigitsBefore(At + ExponentDigits, static_cast<std::uint64_t>(Magnitude), ExponentDigits);
    return At + ExponentDigits;
  }
  if (Exponent >= 0) {
    WriteDigitsBefore(At + Count, Digits, Count);
    std::memset(At + Count, '0', static_cast<std::size_t>(Exponent));
    return At + Count + Exponent;
  }
  if (Lead >= 0) {
    // All digits one place on, then the whole part back before the point.
    WriteDigitsBefore(At + Count + 1, Digits, Count);
    for (int i = 0; i <= Lead; ++i) At[i] = At[i + 1];
    At[Lead + 1] = '.';
    return At + Count + 1;
  }
  *At++ = '0';
  *At++ = '.';
  std::memset(At, '0', static_cast<std::size_t>(-Lead - 1));
  At += -Lead - 1;
  WriteDigitsBefore(At + Count, Digits, Count);
  return At + Count;
}

}  // namespace

char* WriteJsonNumber(char* At, double Value) {
  std::uint64_t Digits;
  int Count, Exponent;
  if (ShortestDecimal(Value, Digits, Count, Exponent)) return WritePlainDecimal(At, Digits, Count, Exponent);
  if (!std::isfinite(Value)) {
    std::memcpy(At, "null", 4);
    return At + 4;
  }
  return std::to_chars(At, At + JsonNumberMaxLength, Value).ptr;
}

std::string JsonNumber(double Value) {
  char Buffer[JsonNumberMaxLength];
  return std::string(Buffer, WriteJsonNumber(Buffer, Value));
}

void AppendJsonNumber(std::string& Out, double Value) {
  char Buffer[JsonNumberMaxLength];
  Out.append(Buffer, WriteJsonNumber(Buffer, Value));
}

void TTextBuffer::Grow(std::size_t Size) {
  const std::size_t Capacity = std::max(FSize + Size, 2 * FCapacity);
  auto Data = std::make_unique_for_overwrite<char[]>(Capacity);
  if (FSize > 0) std::memcpy(Data.get(), FData.get(), FSize);
  FData = std::move(Data);
  FCapacity = Capacity;
}

void AppendInt(std::string& Out, int Value) {
  char Buffer[16];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, End);
}

void AppendFixed2(std::string& Out, double Value) {
  const char Separator = DecimalSeparator();
  TBinary B;
  if (Value == 0 && !std::signbit(Value)) {
    Out += "0";
    Out += Separator;
    Out += "00";
    return;
  }
  if (!SplitBinary(Value, B)) {
    Out += FloatToStrF(Value, 2);
    return;
  }
  // Value * 100 rounded to the nearest whole number, ties to even, as printf rounds.
  const TUint128 Hundreds = static_cast<TUint128>(B.Mantissa) * 100;
  std::uint64_t Kept = static_cast<std::uint64_t>(Hundreds >> B.Shift);
  const TUint128 Rest = Hundreds & ((static_cast<TUint128>(1) << B.Shift) - 1);
  const TUint128 Half = static_cast<TUint128>(1) << (B.Shift - 1);
  if (Rest > Half || (Rest == Half && (Kept & 1) != 0)) ++Kept;
  char Buffer[32];
  const int Whole = DigitCount(Kept / 100);
  WriteDigitsBefore(Buffer + Whole, Kept / 100, Whole);
  char* End = Buffer + Whole;
  *End++ = Separator;
  WriteDigitsBefore(End + 2, Kept % 100, 2);
  End += 2;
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

TRuleTemplate::TRuleTemplate(const std::string& Template, const std::string& IfStr,
                             const std::string& ThenStr) {
  struct TSlot {
    std::string_view Token;
    TField Field;
    const std::string* Text;  // the fixed text of [IF] and [THEN]
    std::size_t Pos;
  };
  TSlot Slots[] = {
      {"[SUPPORT]", TField::Support, nullptr, 0},
      {"[CONFIDENCE]", TField::Confidence, nullptr, 0},
      {"[ANTECEDENT]", TField::Antecedent, nullptr, 0},
      {"[CONSEQUENT]", TField::Consequent, nullptr, 0},
      {"[IF]", TField::None, &IfStr, 0},
      {"[THEN]", TField::None, &ThenStr, 0},
  };
  std::vector<const TSlot*> Found;
  for (TSlot& Slot : Slots) {
    Slot.Pos = FindIgnoringCase(Template, Slot.Token);
    if (Slot.Pos != std::string::npos) Found.push_back(&Slot);
  }
  std::stable_sort(Found.begin(), Found.end(),
                   [](const TSlot* A, const TSlot* B) { return A->Pos < B->Pos; });
  std::string Text;
  std::size_t At = 0;
  for (const TSlot* Slot : Found) {
    if (Slot->Pos < At) continue;  // overlaps an earlier placeholder (cannot happen with these tokens)
    Text.append(Template, At, Slot->Pos - At);
    At = Slot->Pos + Slot->Token.size();
    if (Slot->Text != nullptr) {
      Text += *Slot->Text;
    } else {
      FPieces.push_back({std::move(Text), Slot->Field});
      Text.clear();
    }
  }
  Text.append(Template, At, std::string::npos);
  FPieces.push_back({std::move(Text), TField::None});
}

void TRuleTemplate::Append(std::string& Out, std::string_view Antecedent, std::string_view Consequent,
                           double Support, double Confidence) const {
  for (const TPiece& Piece : FPieces) {
    Out += Piece.Text;
    switch (Piece.Field) {
      case TField::None: break;
      case TField::Antecedent: Out += Antecedent; break;
      case TField::Consequent: Out += Consequent; break;
      case TField::Support: AppendFixed2(Out, Support); break;
      case TField::Confidence: AppendFixed2(Out, Confidence); break;
    }
  }
}

std::string ExpandRuleTemplate(const std::string& Template, const TRuleTexts& Rule) {
  std::string Out;
  TRuleTemplate(Template, Rule.IfStr, Rule.ThenStr)
      .Append(Out, Rule.Antecedent, Rule.Consequent, Rule.Support, Rule.Confidence);
  return Out;
}
