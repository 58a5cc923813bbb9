/*
 * Checks the text functions for Windows-1251 decoding, UTF-8 validation, case folding and
 * collation, largely by comparing them with ICU. Tables are compared over their whole range, and
 * the shortcuts for ASCII on random strings. The random generators have fixed seeds, so a failing
 * string comes up again on the next run. Collation depends on a current locale, so those tests set
 * it through a guard object before they compare.
 */
#include <algorithm>
#include <random>
#include <string>
#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <vector>

#include <gtest/gtest.h>

#include "QD_Text.h"
#include "SettingsGuards.h"

namespace {

// ICU's own Windows-1251 converter, the reference for the decoding table.
std::u32string IcuCp1251(unsigned char Byte) {
  UErrorCode Err = U_ZERO_ERROR;
  UConverter* Cnv = ucnv_open("windows-1251", &Err);
  EXPECT_TRUE(U_SUCCESS(Err)) << u_errorName(Err);
  UChar Out[4];
  char In = static_cast<char>(Byte);
  int32_t Len = ucnv_toUChars(Cnv, Out, 4, &In, 1, &Err);
  ucnv_close(Cnv);
  std::u32string R;
  // Copying UTF-16 units one by one is right only without surrogate pairs, which holds for the
  // characters of this code page.
  for (int32_t i = 0; i < Len; ++i) R.push_back(Out[i]);
  return R;
}

// ICU's strict UTF-8 reading, the reference for the validator.
bool IcuValidUtf8(const std::string& S) {
  UErrorCode Err = U_ZERO_ERROR;
  int32_t Len = 0;
  // UTF-8 never needs more UTF-16 units than it has bytes, so the buffer cannot be too small and
  // an error can only mean malformed input. The extra 2 keeps it non-empty for an empty string.
  std::vector<UChar> Buf(S.size() * 2 + 2);
  u_strFromUTF8(Buf.data(), static_cast<int32_t>(Buf.size()), &Len, S.data(), static_cast<int32_t>(S.size()),
                &Err);
  return U_SUCCESS(Err);
}

std::string IcuFold(const std::string& S) {
  UErrorCode Err = U_ZERO_ERROR;
  UCaseMap* M = ucasemap_open("", U_FOLD_CASE_DEFAULT, &Err);
  // Folding can lengthen text: U+0390 takes two bytes and folds to three characters of two bytes
  // each, three times the size. The unused tail is cut off below.
  std::string Out(S.size() * 3 + 8, '\0');
  int32_t Len = ucasemap_utf8FoldCase(M, Out.data(), static_cast<int32_t>(Out.size()), S.data(),
                                      static_cast<int32_t>(S.size()), &Err);
  ucasemap_close(M);
  EXPECT_TRUE(U_SUCCESS(Err));
  Out.resize(static_cast<std::size_t>(Len));
  return Out;
}

}  // namespace

TEST(Text, Utf8LengthAndLeftCountCharacters) {
  EXPECT_EQ(Utf8Length("абв"), 3u);
  EXPECT_EQ(Utf8Left("абвг", 2), "аб");
  // The limit counts characters, not bytes: the euro sign takes three bytes, so the result is four
  // bytes long.
  EXPECT_EQ(Utf8Left("a€b", 2), "a€");
  // A limit beyond the end returns the whole text.
  EXPECT_EQ(Utf8Left("ab", 5), "ab");
}

TEST(Text, Cp1251TableAgreesWithIcuConverter) {
  for (int B = 0; B < 256; ++B) {
    if (B == 0x98) continue;  // unassigned in the code page; we keep it as U+0098
    std::u32string Ref = IcuCp1251(static_cast<unsigned char>(B));
    // Each assigned byte must decode to exactly one character before Ref[0] is read.
    ASSERT_EQ(Ref.size(), 1u) << B;
    EXPECT_EQ(Cp1251ToCodePoint(static_cast<unsigned char>(B)), Ref[0]) << "byte " << B;
  }
  EXPECT_EQ(Cp1251ToCodePoint(0x98), U'\u0098');
}

TEST(Text, Cp1251DecodesCyrillicToUtf8) {
  // "Ёлка хлеб №1" in Windows-1251.
  const std::string Bytes =
      "\xA8\xEB\xEA\xE0 \xF5\xEB\xE5\xE1 \xB9"
      "1";
  // The literal above is split before the 1 because a hex escape takes in all hex digits that
  // follow, so \xB91 would be read as a single escape.
  std::string U = Cp1251ToUtf8(Bytes);
  EXPECT_EQ(U, "Ёлка хлеб №1");
  EXPECT_TRUE(IsValidUtf8(U));
  // The first byte, 0xA8, is a UTF-8 continuation byte with no lead before it, so the raw text
  // fails at once.
  EXPECT_FALSE(IsValidUtf8(Bytes));
  EXPECT_EQ(Cp1251ToUtf8("plain"), "plain");
}

TEST(Text, Utf8ValidatorCases) {
  struct Case {
    const char* Bytes;
    bool Valid;
    bool MultiByte;
  } Cases[] = {
      {"", true, false},
      {"ascii only", true, false},
      {"\xD0\x90", true, true},            // А
      {"\xE2\x82\xAC", true, true},        // €
      {"\xF0\x9F\x98\x80", true, true},    // U+1F600
      {"\xF4\x8F\xBF\xBF", true, true},    // U+10FFFF
      {"\xC0\xAF", false, false},          // overlong
      {"\xE0\x80\xAF", false, false},      // overlong
      {"\xED\xA0\x80", false, false},      // surrogate
      {"\xF4\x90\x80\x80", false, false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false, false},
      {"\xD0", false, false},      // cut short at the end
      {"\xD0\x41", false, false},  // continuation missing
      {"\x80", false, false},      // lone continuation
      {"\xEF\xBB\xBF"
       "abc",
       true, true},                        // BOM
      {"\xE5\xEB\xEA\xE0", false, false},  // Windows-1251 text
  };
  for (const Case& C : Cases) {
    // Built from a C string, which ends at the first zero byte, so a case in this table cannot
    // contain one.
    std::string S = C.Bytes;
    TUtf8Validator Whole;
    Whole.Feed(S);
    EXPECT_EQ(Whole.Finish(), C.Valid) << S;
    // The multi-byte flag is compared for valid input only. The table's false in the invalid rows
    // is just a filler.
    if (C.Valid) {
      EXPECT_EQ(Whole.HasMultiByte(), C.MultiByte) << S;
    }
    // Fed one byte at a time the answer is the same.
    TUtf8Validator Split;
    // The validator has to carry a half-read sequence from one call to the next, and Finish must
    // reject one still open, as with a lone 0xD0.
    for (char Ch : S) Split.Feed(&Ch, 1);
    EXPECT_EQ(Split.Finish(), C.Valid) << S;
  }
}

TEST(Text, Utf8ValidatorAgreesWithIcuOnRandomBytes) {
  std::mt19937 Rng(1234);
  // Bytes biased towards the interesting lead and continuation ranges.
  const unsigned char Pool[] = {'a',  'Z',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xD0,
                                0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  // Both bounds are inclusive, hence the - 1 for the last index. Lengths run from 0 to 8, so empty
  // strings and cut-off sequences turn up as well.
  std::uniform_int_distribution<int> Pick(0, sizeof Pool - 1), Len(0, 8);
  int Valid = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string S;
    int L = Len(Rng);
    for (int i = 0; i < L; ++i) S.push_back(static_cast<char>(Pool[Pick(Rng)]));
    bool Ref = IcuValidUtf8(S);
    ASSERT_EQ(IsValidUtf8(S), Ref) << n;
    Valid += Ref;
  }
  EXPECT_GT(Valid, 1000);  // the sample reaches both answers
}

TEST(Text, FoldCaseMakesCaseVariantsOneIdentity) {
  EXPECT_EQ(FoldCase("Bread"), "bread");
  EXPECT_EQ(FoldCase("ЁЛКА"), FoldCase("ёлка"));
  EXPECT_TRUE(SameTextCI("Хлеб", "хЛЕБ"));
  EXPECT_TRUE(SameTextCI("Ё", "ё"));
  // Folding removes case only, so Ё and Е remain different letters.
  EXPECT_FALSE(SameTextCI("Ё", "Е"));
  // Full case folding turns ß into ss, so texts of different length can be the same.
  EXPECT_TRUE(SameTextCI("STRASSE", "straße"));
  EXPECT_FALSE(SameTextCI("a", "a "));
}

TEST(Text, FoldCaseAsciiFastPathAgreesWithIcu) {
  std::mt19937 Rng(99);
  std::uniform_int_distribution<int> Ch(0, 127), Len(0, 12);
  for (int n = 0; n < 20000; ++n) {
    std::string S;
    int L = Len(Rng);
    // The range includes the zero byte, so the folding must go by the string's length and not stop
    // at a terminator.
    for (int i = 0; i < L; ++i) S.push_back(static_cast<char>(Ch(Rng)));
    ASSERT_EQ(FoldCase(S), IcuFold(S)) << n;
  }
  // Non-ASCII text goes through ICU.
  EXPECT_EQ(FoldCase("ÄÖÜ Ωμέγα"), IcuFold("ÄÖÜ Ωμέγα"));
}

TEST(Text, FoldCaseTwoByteTableAgreesWithIcu) {
  // Every character below U+0800 on its own, and mixed with ASCII.
  for (char32_t C = 0x80; C < 0x800; ++C) {
    std::string S;
    // Two-byte encoding: the upper five bits go into the lead byte and the lower six into the
    // continuation. U+0401 gives 0x401 >> 6 = 0x10 and so 0xD0, then 0x01 and so 0x81.
    S.push_back(static_cast<char>(0xC0 | (C >> 6)));
    S.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    ASSERT_EQ(FoldCase(S), IcuFold(S)) << static_cast<unsigned>(C);
    ASSERT_EQ(FoldCase("A" + S + "z"), IcuFold("A" + S + "z")) << static_cast<unsigned>(C);
  }
  // Random texts of ASCII, two-byte, three-byte and broken sequences.
  std::mt19937 Rng(3);
  // Some parts fold across encoding lengths, such as the Kelvin sign U+212A, which becomes a plain
  // k. The broken parts can also join into valid text: 0xD0 followed by 0x80 is U+0400.
  const std::vector<std::string> Parts = {"A",      "z", "Ё", "ж",    "Ж",    "ß",        "İ", "Σ", "ς", "ſ",
                                          "\u212A", "€", "ǅ", "\xD0", "\x80", "\xC1\x81", "ΐ", "ﬁ", "Ω"};
  for (int n = 0; n < 20000; ++n) {
    std::string S;
    for (int i = Rng() % 6; i > 0; --i) S += Parts[Rng() % Parts.size()];
    ASSERT_EQ(FoldCase(S), IcuFold(S)) << S;
  }
}

TEST(Text, CollationIgnoresCaseAndOrdersByLocale) {
  CollationLocaleGuard G("ru");
  EXPECT_EQ(CollationLocale(), "ru");
  EXPECT_EQ(CompareTextCI("apple", "APPLE"), 0);
  EXPECT_EQ(CompareTextCI("ёж", "ЁЖ"), 0);
  EXPECT_LT(CompareTextCI("apple", "Banana"), 0);
  EXPECT_LT(CompareTextCI("Banana", "cherry"), 0);
  EXPECT_LT(CompareTextCI("a", "ab"), 0);
  // Digits are compared as characters, not by numeric value, so 1 against 9 decides.
  EXPECT_LT(CompareTextCI("10", "9"), 0);
  EXPECT_LT(CompareTextCI("ель", "ёль"), 0);  // accents still count
  // An accent counts only when the base letters tie. Here ж against л decides before the accent on
  // ё is looked at.
  EXPECT_LT(CompareTextCI("ёж", "ель"), 0);
  EXPECT_LT(CompareTextCI("яблоко", "apple"), 0);  // Russian order puts Cyrillic first
  EXPECT_LT(CompareTextCI("Хлеб", "хлопья"), 0);
  {
    // The same pair turns round under the English locale, where Latin sorts before Cyrillic.
    CollationLocaleGuard En("en");
    EXPECT_GT(CompareTextCI("яблоко", "apple"), 0);
  }
}

TEST(Text, CollationAsciiFastPathAgreesWithIcu) {
  std::mt19937 Rng(7);
  // Letters are chosen so that pairs such as Czech "ch" and Danish "aa" can occur, beside
  // punctuation and control characters. The zero byte is added separately because the literal
  // would end at it.
  const std::string Alphabet =
      std::string("aAbBcChHzZ019 -_.,;'\"!?#$%&()*+/<=>@[\\]^`{|}~\t\x01\x1f\x7f") + std::string(1, '\0');
  std::uniform_int_distribution<int> Pick(0, static_cast<int>(Alphabet.size()) - 1), Len(0, 6);
  for (const char* Locale : {"ru", "en", "de", "root", "cs", "da"}) {
    CollationLocaleGuard G(Locale);
    // Only these two locales must have the fast path. For the others it may be off, but the
    // results have to agree with ICU either way.
    if (std::string(Locale) == "ru" || std::string(Locale) == "en") {
      EXPECT_TRUE(CollationHasAsciiFastPath()) << Locale;
    }
    for (int n = 0; n < 30000; ++n) {
      std::string A, B;
      int LA = Len(Rng), LB = Len(Rng);
      for (int i = 0; i < LA; ++i) A.push_back(Alphabet[Pick(Rng)]);
      for (int i = 0; i < LB; ++i) B.push_back(Alphabet[Pick(Rng)]);
      ASSERT_EQ(CompareTextCI(A, B), CompareTextCIByIcu(A, B)) << Locale << " [" << A << "] [" << B << "]";
    }
  }
}

// Whether the collation of Locale has neither an expansion of an ASCII character nor a
// contraction of ASCII characters only, by enumerating all of them.
bool NoAsciiContractionOrExpansion(const char* Locale) {
  UErrorCode Err = U_ZERO_ERROR;
  UCollator* Collator = ucol_open(Locale, &Err);
  USet* Contractions = uset_openEmpty();
  USet* Expansions = uset_openEmpty();
  ucol_getContractionsAndExpansions(Collator, Contractions, Expansions, true, &Err);
  // A failed ICU call gives false, so an error cannot pass as a collation without contractions.
  bool None = U_SUCCESS(Err);
  for (UChar32 C = 0; C < 128; ++C) None = None && !uset_contains(Expansions, C);
  for (int32_t I = 0; I < uset_getItemCount(Contractions); ++I) {
    UChar32 Start, End;
    UChar Str[64];
    UErrorCode E = U_ZERO_ERROR;
    const int32_t Len = uset_getItem(Contractions, I, &Start, &End, Str, 64, &E);
    // A length of 0 means a range of single characters, and a contraction comes back as a string.
    // The returned length can exceed the buffer, so the scan is limited to the 64 units it holds.
    if (Len > 0 && std::all_of(Str, Str + std::min(Len, 64), [](UChar C) { return C < 128; })) None = false;
  }
  uset_close(Contractions);
  uset_close(Expansions);
  ucol_close(Collator);
  return None;
}

// The fast path is decided from the locale's tailoring alone where it leaves ASCII as the root
// has it, which holds only while the root has no ASCII expansion or contraction. (Other checks,
// such as Lithuanian "y" beside "i", may still turn it off.)
TEST(Text, AsciiFastPathOnlyWithoutAsciiContractionsOrExpansions) {
  // Checks the assumption about the root first, as the decision for the other locales rests on it.
  EXPECT_TRUE(NoAsciiContractionOrExpansion("root"));
  for (const char* Locale : {"root", "ru", "en", "de", "cs", "sk", "da", "hu", "es@collation=traditional",
                             "lt", "cy", "ja", "zh"}) {
    CollationLocaleGuard G(Locale);
    // Reads as an implication: if the fast path is on, there must be no such contraction or
    // expansion. A locale with it off passes without further checks.
    EXPECT_TRUE(!CollationHasAsciiFastPath() || NoAsciiContractionOrExpansion(Locale)) << Locale;
  }
}

TEST(Text, CollationKeysOrderLikeTheComparison) {
  std::mt19937 Rng(11);
  const std::vector<std::string> Parts = {"а", "А", "ё", "Ё", "е",  "я", "b", "B", "z",
                                          "1", " ", "-", "ß", "ss", "Ω", "é", "e", "\x01"};
  for (const char* Locale : {"ru", "en", "cs"}) {
    CollationLocaleGuard G(Locale);
    for (int n = 0; n < 5000; ++n) {
      std::string A, B;
      for (int i = Rng() % 5; i > 0; --i) A += Parts[Rng() % Parts.size()];
      for (int i = Rng() % 5; i > 0; --i) B += Parts[Rng() % Parts.size()];
      // Keys are compared as plain strings and the outcome is reduced to -1, 0 or 1, the form in
      // which the ICU comparison returns its result. Texts that compare equal must therefore have
      // identical keys.
      const int ByKey = CollationKey(A) < CollationKey(B) ? -1 : (CollationKey(A) == CollationKey(B) ? 0 : 1);
      ASSERT_EQ(ByKey, CompareTextCIByIcu(A, B)) << Locale << " [" << A << "] [" << B << "]";
    }
  }
}

TEST(Text, PosixLocaleStillIgnoresCase) {
  CollationLocaleGuard G("en_US_POSIX");  // what the default locale is under LANG=C
  EXPECT_EQ(CollationLocale(), "en_US_POSIX");
  // By character code B (66) comes before a (97), so this fails if the locale's own code order is
  // used.
  EXPECT_LT(CompareTextCI("a", "B"), 0);
  EXPECT_EQ(CompareTextCI("a", "A"), 0);
  EXPECT_TRUE(CollationHasAsciiFastPath());
}

TEST(Text, CzechContractionIsHonoured) {
  CollationLocaleGuard G("cs");
  // Comparing ASCII letter by letter would put c before h and miss the contraction, so the
  // shortcut has to be off here.
  EXPECT_FALSE(CollationHasAsciiFastPath());
  EXPECT_GT(CompareTextCI("chleba", "hrad"), 0);  // "ch" sorts after "h" in Czech
}
