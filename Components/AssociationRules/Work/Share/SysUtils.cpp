/*
 * Formats text and numbers from printf-like templates, and raises the exception behind internal
 * checks. Format walks the template once, takes arguments strictly in order, turns each into a
 * piece and pads it by characters, not bytes. Floating-point pieces pass through a shared decimal
 * separator, read from the user's locale on first use unless it was set earlier.
 */
#include "SysUtils.h"

#include <cstdio>
#include <locale>
#include <optional>

void Assert(bool Condition, const char* What) {
  if (!Condition) throw EAssertionFailed(std::string("Internal consistency check failed: ") + What);
}

namespace {

std::optional<char> GDecimalSeparator;

// std::locale("") throws when the environment names a locale the system does not have; the dot
// then serves.
char LocaleDecimalSeparator() {
  try {
    std::locale User("");
    return std::use_facet<std::numpunct<char>>(User).decimal_point();
  } catch (const std::exception&) {
    return '.';
  }
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so "Ё", stored as 0xD0 0x81, counts
// once.
std::size_t Utf8Length(const std::string& S) {
  std::size_t N = 0;
  for (unsigned char C : S)
    if ((C & 0xC0) != 0x80) ++N;
  return N;
}

std::string Pad(std::string S, int Width, bool Left) {
  std::size_t Len = Utf8Length(S);
  if (Width > 0 && Len < static_cast<std::size_t>(Width)) {
    std::string Fill(static_cast<std::size_t>(Width) - Len, ' ');
    S = Left ? S + Fill : Fill + S;
  }
  return S;
}

std::string WithSeparator(std::string S) {
  char Sep = DecimalSeparator();
  if (Sep != '.')
    for (char& C : S)
      if (C == '.') C = Sep;
  return S;
}

// Spec must hold one floating-point conversion: an integer argument is widened to double, since a
// long long passed to %f would be undefined behaviour.
std::string FormatNumber(const char* Spec, const TFormatArg& Arg) {
  char Buffer[512];
  if (const auto* D = std::get_if<double>(&Arg))
    std::snprintf(Buffer, sizeof Buffer, Spec, *D);
  else if (const auto* I = std::get_if<long long>(&Arg))
    std::snprintf(Buffer, sizeof Buffer, Spec, static_cast<double>(*I));
  else
    throw EConvertError("Format: argument is not a number");
  return Buffer;
}

long long AsInteger(const TFormatArg& Arg) {
  if (const auto* I = std::get_if<long long>(&Arg)) return *I;
  throw EConvertError("Format: argument is not an integer");
}

}  // namespace

char DecimalSeparator() {
  if (!GDecimalSeparator) GDecimalSeparator = LocaleDecimalSeparator();
  return *GDecimalSeparator;
}

void SetDecimalSeparator(char Separator) { GDecimalSeparator = Separator; }

std::string FloatToStrF(double Value, int Digits) {
  // The largest double has 309 digits before the point, so with sign and point 200 decimals still
  // fit; snprintf cuts anything longer.
  char Buffer[512];
  std::snprintf(Buffer, sizeof Buffer, "%.*f", Digits, Value);
  return WithSeparator(Buffer);
}

std::string Format(const std::string& Template, std::initializer_list<TFormatArg> Args) {
  std::string Out;
  auto Next = Args.begin();
  auto TakeArg = [&]() -> const TFormatArg& {
    if (Next == Args.end()) throw EConvertError("Format: too few arguments for \"" + Template + "\"");
    return *Next++;
  };
  for (std::size_t i = 0; i < Template.size(); ++i) {
    char C = Template[i];
    if (C != '%') {
      Out += C;
      continue;
    }
    if (++i >= Template.size()) break;
    if (Template[i] == '%') {
      Out += '%';
      continue;
    }
    bool Left = false;
    if (Template[i] == '-') {
      Left = true;
      ++i;
    }
    int Width = 0;
    while (i < Template.size() && Template[i] >= '0' && Template[i] <= '9')
      Width = Width * 10 + (Template[i++] - '0');
    // -1 means no precision was written, so "%f" gets 2 decimals while "%.f" gets 0.
    int Precision = -1;
    if (i < Template.size() && Template[i] == '.') {
      Precision = 0;
      ++i;
      while (i < Template.size() && Template[i] >= '0' && Template[i] <= '9')
        Precision = Precision * 10 + (Template[i++] - '0');
    }
    if (i >= Template.size()) break;
    char Type = Template[i];
    std::string Piece;
    switch (Type) {
      case 'd': Piece = std::to_string(AsInteger(TakeArg())); break;
      // A negative value wraps modulo 2^64: -1 prints as 18446744073709551615.
      case 'u': Piece = std::to_string(static_cast<unsigned long long>(AsInteger(TakeArg()))); break;
      case 'x': {
        char Buffer[32];
        std::snprintf(Buffer, sizeof Buffer, "%llX", static_cast<unsigned long long>(AsInteger(TakeArg())));
        Piece = Buffer;
        break;
      }
      case 's': {
        const TFormatArg& Arg = TakeArg();
        if (const auto* S = std::get_if<std::string>(&Arg))
          Piece = *S;
        else if (const auto* I = std::get_if<long long>(&Arg))
          Piece = std::to_string(*I);
        else
          Piece = FloatToStrF(std::get<double>(Arg), 2);
        break;
      }
      case 'f':
      case 'e':
      case 'g': {
        // Width stays out of Spec because Pad applies it later: "%8.3f" with 3.14159 gives Spec
        // "%.3f", the piece "3.142" and three leading spaces.
        std::string Spec = "%." + std::to_string(Precision < 0 ? (Type == 'g' ? 15 : 2) : Precision) + Type;
        Piece = WithSeparator(FormatNumber(Spec.c_str(), TakeArg()));
        break;
      }
      // An unknown type is echoed and takes no argument, so the next specifier gets the one still
      // waiting.
      default: Piece = std::string("%") + Type; break;
    }
    Out += Pad(Piece, Width, Left);
  }
  return Out;
}
