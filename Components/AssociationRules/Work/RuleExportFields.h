// Text building blocks of the rule export formats (RuleExport.h), independent of the miner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Text as a JSON string literal, quotes included. Control characters, quote and backslash are
// escaped; valid UTF-8 passes unchanged; a byte that is not part of a valid UTF-8 sequence
// becomes U+FFFD, so the output is always valid JSON.
std::string JsonString(std::string_view Text);

// The shortest decimal text that reads back as exactly Value (point as separator);
// "null" for a value that is not finite, which JSON cannot write.
std::string JsonNumber(double Value);

// JsonNumber(Value) written at At, which has room for JsonNumberMaxLength characters; returns
// the end. The rule writers form their lines in place with it.
constexpr std::size_t JsonNumberMaxLength = 32;
char* WriteJsonNumber(char* At, double Value);

// The texts of numbers written lately, found by the value's bits in a direct-mapped table: a
// rule's confidence and lift recur among the splits of one set and between sets, and copying a
// text is cheaper than forming it. Texts longer than an entry holds are formed every time. The
// texts are those Write forms, so one table serves one Write.
class TNumberTexts {
public:
  // Bytes an entry holds: At must have this much room.
  static constexpr std::size_t EntrySize = 23;
  // The text of Value at At; Write(At, Value) forms it and returns its end. Returns the end.
  template <class FWrite>
  char* Put(char* At, double Value, FWrite&& Write) {
    std::uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    TEntry& Entry = FEntries[static_cast<std::size_t>((Bits * 0x9E3779B97F4A7C15ull) >> (64 - TableBits))];
    if (Entry.Size != 0 && Entry.Bits == Bits) {
      std::memcpy(At, Entry.Text, sizeof Entry.Text);
      return At + Entry.Size;
    }
    char* End = Write(At, Value);
    const auto Size = static_cast<std::size_t>(End - At);
    if (Size <= sizeof Entry.Text) {
      Entry.Bits = Bits;
      Entry.Size = static_cast<std::uint8_t>(Size);
      std::memcpy(Entry.Text, At, sizeof Entry.Text);  // in one piece: At has the room
    }
    return End;
  }

private:
  // 4096 entries (128 KiB) stay in the second-level cache: a larger table finds more texts but
  // its cache misses cost more than forming them.
  static constexpr int TableBits = 12;
  struct TEntry {
    std::uint64_t Bits = 0;
    char Text[EntrySize] = {};
    std::uint8_t Size = 0;  // 0: empty
  };
  std::vector<TEntry> FEntries = std::vector<TEntry>(std::size_t(1) << TableBits);
};

// A text that lines are formed in place at the end of, without the zero fill of a string's resize.
class TTextBuffer {
public:
  // Size writable bytes past the text, valid until the next call; growing keeps the text.
  char* Room(std::size_t Size) {
    if (FCapacity - FSize < Size) Grow(Size);
    return FData.get() + FSize;
  }
  // The text now ends at End, within the room given last.
  void Extend(const char* End) { FSize = static_cast<std::size_t>(End - FData.get()); }
  void Append(std::string_view Text) {
    std::memcpy(Room(Text.size()), Text.data(), Text.size());
    FSize += Text.size();
  }
  std::string_view View() const { return {FData.get(), FSize}; }
  std::size_t Size() const { return FSize; }
  void Clear() { FSize = 0; }

private:
  void Grow(std::size_t Size);
  std::unique_ptr<char[]> FData;
  std::size_t FSize = 0, FCapacity = 0;
};

// JsonNumber(Value) and a whole number, appended to Out without a string of their own.
void AppendJsonNumber(std::string& Out, double Value);
void AppendInt(std::string& Out, int Value);

// FloatToStrF(Value, 2) appended to Out: fixed-point, two decimals, DecimalSeparator().
void AppendFixed2(std::string& Out, double Value);

// Text as one TSV field: TAB, CR and LF become blanks.
std::string TsvField(std::string_view Text);

// Text as one CSV field (RFC 4180): in double quotes, inner quotes doubled, when it holds the
// separator, a quote, CR or LF; else unchanged.
std::string CsvField(std::string_view Text, char Separator);

// Text for HTML content: "&", "<", ">" and '"' as character references.
std::string HtmlText(std::string_view Text);

// The parts of one rule that a rule template is filled with.
struct TRuleTexts {
  std::string IfStr;
  std::string ThenStr;
  std::string Antecedent;
  std::string Consequent;
  double Support = 0;
  double Confidence = 0;
};

// A rule template split once into its fixed texts and placeholders, to be filled per rule: the
// first occurrence of each of "[IF]", "[ANTECEDENT]", "[THEN]", "[CONSEQUENT]", "[SUPPORT]" and
// "[CONFIDENCE]" (letter case ignored) is replaced; support and confidence are fixed-point with two
// decimals and the locale's decimal separator. Placeholders are found in the template only, never
// inside the inserted texts.
class TRuleTemplate {
public:
  TRuleTemplate(const std::string& Template, const std::string& IfStr, const std::string& ThenStr);
  void Append(std::string& Out, std::string_view Antecedent, std::string_view Consequent, double Support,
              double Confidence) const;

private:
  enum class TField { None, Antecedent, Consequent, Support, Confidence };
  struct TPiece {
    std::string Text;  // fixed text before Field ([IF] and [THEN] are filled in already)
    TField Field;
  };
  std::vector<TPiece> FPieces;
};

// Expands a rule template as TRuleTemplate does.
std::string ExpandRuleTemplate(const std::string& Template, const TRuleTexts& Rule);

// Lift of a rule A => C from support counts: Count(A u C) * N / (Count(A) * Count(C)).
inline double RuleLift(int RuleCount, int AntecedentCount, int ConsequentCount, int TranCount) {
  return static_cast<double>(RuleCount) * static_cast<double>(TranCount) /
         (static_cast<double>(AntecedentCount) * static_cast<double>(ConsequentCount));
}
