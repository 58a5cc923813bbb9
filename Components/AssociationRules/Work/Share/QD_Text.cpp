#include "QD_Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unicode/ucasemap.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <vector>

#include "SysUtils.h"

namespace {
bool IsContinuation(unsigned char C) { return (C & 0xC0) == 0x80; }

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out.push_back(static_cast<char>(C));
  } else if (C < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (C >> 6)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else if (C < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (C >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (C >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  }
}

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The UTF-8 bytes of every Windows-1251 byte from 0x80, built once.
struct TCp1251Utf8 {
  std::array<std::array<char, 4>, 128> Bytes{};
  std::array<unsigned char, 128> Len{};
  TCp1251Utf8() {
    for (int B = 0x80; B < 0x100; ++B) {
      std::string S;
      AppendUtf8(S, Cp1251ToCodePoint(static_cast<unsigned char>(B)));
      Len[B - 0x80] = static_cast<unsigned char>(S.size());
      std::memcpy(Bytes[B - 0x80].data(), S.data(), S.size());
    }
  }
};
const TCp1251Utf8& Cp1251Utf8() {
  static const TCp1251Utf8 Table;
  return Table;
}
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

bool IsAscii(std::string_view Text) {
  const char* P = Text.data();
  std::size_t N = Text.size();
  std::size_t i = 0;
  for (; i + 8 <= N; i += 8) {
    std::uint64_t W;
    std::memcpy(&W, P + i, 8);
    if (W & 0x8080808080808080ULL) return false;
  }
  for (; i < N; ++i)
    if (static_cast<unsigned char>(P[i]) & 0x80) return false;
  return true;
}

// ---- Windows-1251 ----

char32_t Cp1251ToCodePoint(unsigned char Byte) {
  if (Byte < 0x80) return Byte;
  if (Byte >= 0xC0) return 0x0410 + (Byte - 0xC0);
  return Cp1251High[Byte - 0x80];
}

void AppendCp1251AsUtf8(std::string& Out, std::string_view Bytes) {
  const TCp1251Utf8& T = Cp1251Utf8();
  for (char Ch : Bytes) {
    auto B = static_cast<unsigned char>(Ch);
    if (B < 0x80)
      Out.push_back(Ch);
    else
      Out.append(T.Bytes[B - 0x80].data(), T.Len[B - 0x80]);
  }
}

std::string Cp1251ToUtf8(std::string_view Bytes) {
  std::string Out;
  Out.reserve(Bytes.size() * 2);
  AppendCp1251AsUtf8(Out, Bytes);
  return Out;
}

// ---- UTF-8 validity ----

void TUtf8Validator::Feed(const char* Data, std::size_t Size) {
  if (!FValid) return;
  for (std::size_t i = 0; i < Size; ++i) {
    auto C = static_cast<unsigned char>(Data[i]);
    if (FNeed > 0) {
      if (C < FLo || C > FHi) {
        FValid = false;
        return;
      }
      FLo = 0x80;
      FHi = 0xBF;
      if (--FNeed == 0) FMultiByte = true;
      continue;
    }
    if (C < 0x80) continue;
    if (C >= 0xC2 && C <= 0xDF) {
      FNeed = 1;
    } else if (C == 0xE0) {
      FNeed = 2;
      FLo = 0xA0;
    } else if ((C >= 0xE1 && C <= 0xEC) || C == 0xEE || C == 0xEF) {
      FNeed = 2;
    } else if (C == 0xED) {
      FNeed = 2;
      FHi = 0x9F;
    } else if (C == 0xF0) {
      FNeed = 3;
      FLo = 0x90;
    } else if (C >= 0xF1 && C <= 0xF3) {
      FNeed = 3;
    } else if (C == 0xF4) {
      FNeed = 3;
      FHi = 0x8F;
    } else {
      FValid = false;
      return;
    }
  }
}

bool TUtf8Validator::Finish() {
  if (FNeed > 0) FValid = false;
  FNeed = 0;
  return FValid;
}

bool IsValidUtf8(std::string_view Text) {
  TUtf8Validator V;
  V.Feed(Text);
  return V.Finish();
}

// ---- Case folding ----

namespace {
UCaseMap* CaseMap() {
  static std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> Map = [] {
    UErrorCode Err = U_ZERO_ERROR;
    UCaseMap* M = ucasemap_open("", U_FOLD_CASE_DEFAULT, &Err);
    if (U_FAILURE(Err))
      throw Exception(std::string("ICU case mapping is not available: ") + u_errorName(Err));
    return std::unique_ptr<UCaseMap, void (*)(UCaseMap*)>(M, ucasemap_close);
  }();
  return Map.get();
}
}  // namespace

namespace {
void IcuFoldCaseTo(std::string_view Text, std::string& Out) {
  if (Text.size() > 0x7FFFFFFF / 4) throw Exception("Text too long for case folding");
  // Folding may lengthen a text (a character grows to at most three), so one retry suffices.
  Out.resize(Text.size() * 2 + 16);
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    UErrorCode Err = U_ZERO_ERROR;
    int32_t Len = ucasemap_utf8FoldCase(CaseMap(), Out.data(), static_cast<int32_t>(Out.size()), Text.data(),
                                        static_cast<int32_t>(Text.size()), &Err);
    if (Err == U_BUFFER_OVERFLOW_ERROR) {
      Out.resize(static_cast<std::size_t>(Len) + 1);
      continue;
    }
    if (U_FAILURE(Err)) throw Exception(std::string("ICU case folding failed: ") + u_errorName(Err));
    Out.resize(static_cast<std::size_t>(Len));
    return;
  }
  throw Exception("ICU case folding failed");
}

// The folding of every two-byte character (U+0080..U+07FF: Latin-1, Latin Extended, Greek,
// Cyrillic, Armenian, Hebrew, Arabic ...) that folds to one character below U+0800, taken from
// ICU once; 0 where the folding is longer (such as "ß" to "ss"), which is left to ICU.
struct TTwoByteFolds {
  std::array<std::uint16_t, 0x800> Fold{};
  TTwoByteFolds() {
    std::string In, Out;
    for (char32_t C = 0x80; C < 0x800; ++C) {
      In.clear();
      AppendUtf8(In, C);
      IcuFoldCaseTo(In, Out);
      char32_t F = 0;
      if (Out.size() == 1) {
        F = static_cast<unsigned char>(Out[0]);
      } else if (Out.size() == 2 && (static_cast<unsigned char>(Out[0]) & 0xE0) == 0xC0) {
        F = ((static_cast<unsigned char>(Out[0]) & 0x1F) << 6) | (static_cast<unsigned char>(Out[1]) & 0x3F);
      }
      Fold[C] = static_cast<std::uint16_t>(F);
    }
  }
};
const TTwoByteFolds& TwoByteFolds() {
  static const TTwoByteFolds Table;
  return Table;
}
}  // namespace

void FoldCaseTo(std::string_view Text, std::string& Out) {
  if (IsAscii(Text)) {
    Out.resize(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
      char C = Text[i];
      Out[i] = (C >= 'A' && C <= 'Z') ? static_cast<char>(C + ('a' - 'A')) : C;
    }
    return;
  }
  // ASCII and two-byte characters by table (folding is per character, without context); any
  // other character sends the whole text to ICU.
  const TTwoByteFolds& T = TwoByteFolds();
  Out.clear();
  const std::size_t N = Text.size();
  for (std::size_t i = 0; i < N; ++i) {
    const auto C = static_cast<unsigned char>(Text[i]);
    if (C < 0x80) {
      Out.push_back((C >= 'A' && C <= 'Z') ? static_cast<char>(C + ('a' - 'A')) : static_cast<char>(C));
      continue;
    }
    if (C >= 0xC2 && C <= 0xDF && i + 1 < N && IsContinuation(static_cast<unsigned char>(Text[i + 1]))) {
      const char32_t F = T.Fold[((C & 0x1F) << 6) | (static_cast<unsigned char>(Text[i + 1]) & 0x3F)];
      if (F != 0) {
        AppendUtf8(Out, F);
        ++i;
        continue;
      }
    }
    IcuFoldCaseTo(Text, Out);
    return;
  }
}

std::string FoldCase(std::string_view Text) {
  std::string Out;
  FoldCaseTo(Text, Out);
  return Out;
}

bool SameTextCI(std::string_view A, std::string_view B) {
  if (A.size() == B.size() && A == B) return true;
  return FoldCase(A) == FoldCase(B);
}

// ---- Collation ----

namespace {
struct TCollation {
  std::string Locale;  // as set; empty: the default locale
  UCollator* Collator = nullptr;
  bool FastPath = false;
  // Primary rank of every ASCII character: 0 for characters the collation ignores.
  std::array<std::uint16_t, 128> Rank{};

  ~TCollation() {
    if (Collator) ucol_close(Collator);
  }

  void Open(const std::string& ALocale) {
    UErrorCode Err = U_ZERO_ERROR;
    UCollator* C = ucol_open(ALocale.empty() ? uloc_getDefault() : ALocale.c_str(), &Err);
    if (U_FAILURE(Err)) throw Exception(std::string("ICU collation is not available: ") + u_errorName(Err));
    ucol_setStrength(C, UCOL_SECONDARY);
    // A locale whose order tells letter case apart at the first level (the POSIX locale, which
    // a process started with LANG=C gets, sorts "B" before "a") cannot give a case-insensitive
    // order: the root order is used instead.
    const UChar Lower = u'a', Upper = u'A';
    if (ucol_strcoll(C, &Lower, 1, &Upper, 1) != UCOL_EQUAL) {
      ucol_close(C);
      Err = U_ZERO_ERROR;
      C = ucol_open("", &Err);
      if (U_FAILURE(Err)) throw Exception(std::string("ICU collation is not available: ") + u_errorName(Err));
      ucol_setStrength(C, UCOL_SECONDARY);
    }
    if (Collator) ucol_close(Collator);
    Collator = C;
    Locale = ALocale;
    BuildFastPath();
  }

  // Whether the locale tailors no ASCII character and no sequence of ASCII characters only:
  // then ASCII keeps the root collation's elements, and the root has neither an expansion of an
  // ASCII character nor a contraction of ASCII characters alone (a test checks that on the
  // installed ICU). The tailored set costs microseconds; enumerating every contraction and
  // expansion costs some 16 ms, which every run paid at start-up.
  bool AsciiUntailored() const {
    UErrorCode Err = U_ZERO_ERROR;
    USet* Tailored = ucol_getTailoredSet(Collator, &Err);
    bool Untailored = U_SUCCESS(Err);
    for (int32_t I = 0, N = Untailored ? uset_getItemCount(Tailored) : 0; I < N && Untailored; ++I) {
      UChar32 Start, End;
      UChar Str[64];
      UErrorCode E2 = U_ZERO_ERROR;
      const int32_t Len = uset_getItem(Tailored, I, &Start, &End, Str, 64, &E2);
      if (Len == 0)
        Untailored = Start >= 128;
      else
        // A sequence too long to read here counts as ASCII: the full check decides.
        Untailored = Len > 0 && Len <= 64 && std::any_of(Str, Str + Len, [](UChar C) { return C >= 128; });
    }
    if (Tailored != nullptr) uset_close(Tailored);
    return Untailored;
  }

  // The fast path compares the sequences of primary ranks of the non-ignorable characters. That
  // equals the collator's answer at secondary strength for ASCII texts when no ASCII character
  // expands to several weights, no contraction is made of ASCII characters only, and every ASCII
  // character has the common secondary weight; all three are checked here.
  void BuildFastPath() {
    FastPath = false;
    Rank.fill(0);
    if (!AsciiUntailored() && !NoAsciiContractionOrExpansion()) return;
    BuildRanks();
  }

  // The full check, through every contraction and expansion of the collation.
  bool NoAsciiContractionOrExpansion() const {
    UErrorCode Err = U_ZERO_ERROR;
    USet* Contractions = uset_openEmpty();
    USet* Expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(Collator, Contractions, Expansions, true, &Err);
    bool Ok = U_SUCCESS(Err);
    if (Ok) {
      for (UChar32 Ch = 0; Ch < 128 && Ok; ++Ch)
        if (uset_contains(Expansions, Ch) || uset_contains(Contractions, Ch)) Ok = false;
      int32_t N = uset_getItemCount(Contractions);
      for (int32_t i = 0; i < N && Ok; ++i) {
        UChar32 Start, End;
        UChar Str[64];
        UErrorCode E2 = U_ZERO_ERROR;
        int32_t Len = uset_getItem(Contractions, i, &Start, &End, Str, 64, &E2);
        if (Len <= 0) continue;  // a range of code points
        bool AllAscii = true;
        for (int32_t k = 0; k < Len && k < 64; ++k)
          if (Str[k] >= 128) AllAscii = false;
        if (AllAscii) Ok = false;
      }
    }
    uset_close(Contractions);
    uset_close(Expansions);
    return Ok;
  }

  void BuildRanks() {
    // Primary weights of each character, ranked.
    UErrorCode E3 = U_ZERO_ERROR;
    UCollator* Primary = ucol_clone(Collator, &E3);
    if (U_FAILURE(E3)) return;
    ucol_setStrength(Primary, UCOL_PRIMARY);
    std::vector<std::string> Keys(128);
    for (int Ch = 0; Ch < 128; ++Ch) {
      UChar U = static_cast<UChar>(Ch);
      uint8_t Buf[64];
      int32_t Len = ucol_getSortKey(Primary, &U, 1, Buf, sizeof Buf);
      if (Len <= 0 || Len > static_cast<int32_t>(sizeof Buf)) {
        ucol_close(Primary);
        return;
      }
      Keys[Ch].assign(reinterpret_cast<const char*>(Buf),
                      static_cast<std::size_t>(Len - 1));  // drop the 0 end
    }
    ucol_close(Primary);
    std::vector<std::string> Distinct;
    for (const auto& K : Keys)
      if (!K.empty()) Distinct.push_back(K);
    std::sort(Distinct.begin(), Distinct.end());
    Distinct.erase(std::unique(Distinct.begin(), Distinct.end()), Distinct.end());
    for (int Ch = 0; Ch < 128; ++Ch) {
      if (Keys[Ch].empty()) continue;
      auto It = std::lower_bound(Distinct.begin(), Distinct.end(), Keys[Ch]);
      Rank[Ch] = static_cast<std::uint16_t>(1 + (It - Distinct.begin()));
    }
    // Secondary weights: a non-ignorable character must compare equal at secondary strength to
    // every character of the same primary rank (so only case tells them apart).
    for (int A = 0; A < 128; ++A)
      for (int B = A + 1; B < 128; ++B)
        if (Rank[A] != 0 && Rank[A] == Rank[B]) {
          UChar UA = static_cast<UChar>(A), UB = static_cast<UChar>(B);
          if (ucol_strcoll(Collator, &UA, 1, &UB, 1) != UCOL_EQUAL) return;
        }
    FastPath = true;
  }
};

TCollation& Collation() {
  static TCollation C = [] {
    TCollation X;
    X.Open("");
    return X;
  }();
  return C;
}
}  // namespace

void SetCollationLocale(const std::string& Locale) { Collation().Open(Locale); }

std::string CollationLocale() { return Collation().Locale; }

bool CollationHasAsciiFastPath() { return Collation().FastPath; }

int CompareTextCIByIcu(std::string_view A, std::string_view B) {
  UErrorCode Err = U_ZERO_ERROR;
  UCollationResult R = ucol_strcollUTF8(Collation().Collator, A.data(), static_cast<int32_t>(A.size()),
                                        B.data(), static_cast<int32_t>(B.size()), &Err);
  if (U_FAILURE(Err)) throw Exception(std::string("ICU collation failed: ") + u_errorName(Err));
  return R == UCOL_LESS ? -1 : (R == UCOL_GREATER ? 1 : 0);
}

int CompareTextCI(std::string_view A, std::string_view B) {
  TCollation& C = Collation();
  if (C.FastPath && IsAscii(A) && IsAscii(B)) {
    std::size_t i = 0, j = 0;
    for (;;) {
      std::uint16_t RA = 0, RB = 0;
      while (i < A.size() && (RA = C.Rank[static_cast<unsigned char>(A[i])]) == 0) ++i;
      while (j < B.size() && (RB = C.Rank[static_cast<unsigned char>(B[j])]) == 0) ++j;
      bool EndA = i >= A.size(), EndB = j >= B.size();
      if (EndA || EndB) return EndA && EndB ? 0 : (EndA ? -1 : 1);
      if (RA != RB) return RA < RB ? -1 : 1;
      ++i;
      ++j;
    }
  }
  return CompareTextCIByIcu(A, B);
}

std::string CollationKey(std::string_view Text) {
  if (Text.size() > 0x3FFFFFFF) throw Exception("Text too long for collation");
  std::vector<UChar> U(Text.size() + 1);
  int32_t ULen = 0;
  UErrorCode Err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(U.data(), static_cast<int32_t>(U.size()), &ULen, Text.data(),
                       static_cast<int32_t>(Text.size()), 0xFFFD, nullptr, &Err);
  if (U_FAILURE(Err)) throw Exception(std::string("ICU conversion failed: ") + u_errorName(Err));
  std::string Key(static_cast<std::size_t>(ULen) * 4 + 16, '\0');
  for (;;) {
    int32_t Len = ucol_getSortKey(Collation().Collator, U.data(), ULen,
                                  reinterpret_cast<uint8_t*>(Key.data()), static_cast<int32_t>(Key.size()));
    if (Len <= 0) throw Exception("ICU collation key failed");
    if (static_cast<std::size_t>(Len) <= Key.size()) {
      Key.resize(static_cast<std::size_t>(Len) - 1);  // without the terminating 0
      return Key;
    }
    Key.resize(static_cast<std::size_t>(Len));
  }
}
