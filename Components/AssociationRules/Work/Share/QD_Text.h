// UTF-8 text helpers: the engine keeps every text as UTF-8 and counts characters, not bytes.
// Also the two conversions the purchase-file import needs (Windows-1251 decoding and the UTF-8
// validity test) and the case-insensitive identity and order of identifiers (ICU case folding
// and ICU collation, with a fast path for plain ASCII that gives the same answers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Number of Unicode characters (code points) in a UTF-8 text.
std::size_t Utf8Length(std::string_view Text);

// The first MaxChars characters of Text, never splitting a character.
std::string Utf8Left(std::string_view Text, std::size_t MaxChars);

// True when every byte of Text is below 0x80.
bool IsAscii(std::string_view Text);

// ---- Windows-1251 ----

// Appends the UTF-8 form of the Windows-1251 bytes to Out. Every byte has a character: the one
// byte the code page leaves unassigned (0x98) becomes U+0098.
void AppendCp1251AsUtf8(std::string& Out, std::string_view Bytes);
std::string Cp1251ToUtf8(std::string_view Bytes);
// The Unicode code point of one Windows-1251 byte.
char32_t Cp1251ToCodePoint(unsigned char Byte);

// ---- UTF-8 validity ----

// Checks a byte stream, fed in pieces of any size, against strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF). A sequence may be split between two pieces.
class TUtf8Validator {
public:
  void Feed(const char* Data, std::size_t Size);
  void Feed(std::string_view Data) { Feed(Data.data(), Data.size()); }
  // True while no invalid sequence has been met (a sequence still open counts as valid until
  // Finish).
  bool Valid() const { return FValid; }
  // True while a multi-byte sequence is open (its continuation bytes still expected).
  bool Pending() const { return FNeed > 0; }
  // True once at least one complete multi-byte sequence has been met.
  bool HasMultiByte() const { return FMultiByte; }
  // Ends the stream: a sequence left open makes it invalid. Returns Valid().
  bool Finish();

private:
  int FNeed = 0;             // continuation bytes still expected
  unsigned char FLo = 0x80;  // bounds of the next continuation byte
  unsigned char FHi = 0xBF;
  bool FValid = true;
  bool FMultiByte = false;
};

// True when Text is strict UTF-8 as TUtf8Validator checks it.
bool IsValidUtf8(std::string_view Text);

// ---- Case-insensitive identity ----

// C with an ASCII lowercase letter made uppercase; every other byte as it is. For the texts that
// are compared without regard to ASCII case only (INI keys, template tokens).
constexpr char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// The ICU default full case folding of a UTF-8 text ("A" and "a", "Ё" and "ё" fold alike,
// "ß" folds to "ss"). Plain ASCII is folded without ICU, with the same result.
std::string FoldCase(std::string_view Text);
// The same, written into Out (its old contents replaced); lets callers reuse one buffer.
void FoldCaseTo(std::string_view Text, std::string& Out);
// True when both texts have the same case folding.
bool SameTextCI(std::string_view A, std::string_view B);

// ---- Case-insensitive order ----

// The locale of the case-insensitive collation (an ICU locale id such as "ru" or "en_US"; an
// empty id means the process's default locale, the initial setting). Setting an id ICU does not
// know falls back as ICU does (to the root order); so does a locale whose order tells letter
// case apart at the first level, such as the POSIX locale of LANG=C.
void SetCollationLocale(const std::string& Locale);
std::string CollationLocale();

// Compares two UTF-8 texts by the collation of CollationLocale() at secondary strength (letter
// case is ignored, accents are not): negative, 0 or positive. Texts that differ only in case,
// or only in characters the collation ignores, compare equal. Two plain ASCII texts are
// compared without calling ICU, with the same result, unless the locale tailors ASCII letters
// (contractions such as Czech "ch"), in which case ICU is always asked.
int CompareTextCI(std::string_view A, std::string_view B);
// The same comparison, always through ICU (the reference the fast path is tested against).
int CompareTextCIByIcu(std::string_view A, std::string_view B);
// The collation key of a UTF-8 text for the same comparison: comparing two keys bytewise gives
// the sign CompareTextCI gives for the texts. Cheaper than comparing when many texts are sorted.
std::string CollationKey(std::string_view Text);
// Whether CompareTextCI has an ASCII fast path for the current locale.
bool CollationHasAsciiFastPath();
