/*
 * Keeps the text of an INI file in memory, answers typed reads, takes typed writes and replaces
 * the file on disk in one step. Parse cuts the text into sections of lines whose keys and values
 * are views into blocks owned by the contents' text pool, so the pool must live as long as the
 * lines. Writes append lines marked Written; Index later merges them into the line that already
 * holds the key, and look-ups, key listing and FormText call it first. Look-ups update cursors and
 * indexes even through const methods, so threads must not read one store at the same time.
 */
#include "QD_IniFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "QD_Text.h"
#include "QD_UserFile.h"

// Format fills the placeholders by position, so a changed text must keep their order: file, then
// reason here; value, key, section, file in the three conversion messages.
std::string msgIniReadError = "Не удается прочитать файл настроек %s: %s";
std::string msgIniSyntaxError = "Ошибка в файле настроек %s, строка %d: %s";
std::string msgIniWriteError = "Не удается записать файл настроек %s: %s";
std::string msgIniNotAnInteger =
    "Значение \"%s\" ключа %s раздела [%s] файла настроек %s не является целым числом";
std::string msgIniNotAFloat = "Значение \"%s\" ключа %s раздела [%s] файла настроек %s не является числом";
std::string msgIniNotABoolean =
    "Значение \"%s\" ключа %s раздела [%s] файла настроек %s не является логическим значением";
// These reasons fill the last placeholder of msgIniSyntaxError, after the file name and the line
// number.
std::string sIniNoEquals = "нет знака \"=\" после ключа";
std::string sIniNoClosingBracket = "нет закрывающей скобки \"]\" в заголовке раздела";
std::string sIniUnclosedQuote = "нет закрывающей кавычки";
std::string sIniBadEscape = "неверная escape-последовательность";
std::string sIniTextAfterQuote = "лишние символы после закрывающей кавычки";

namespace {

// A carriage return is not a blank here, which is why Parse strips it before trimming.
bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The result is a view into S, so it lives no longer than the text behind S.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// Length of the valid UTF-8 sequence starting at S[I], or 0 when the byte there does not start
// one (overlong forms, surrogates and code points above U+10FFFF are not valid).
std::size_t Utf8SequenceLength(std::string_view S, std::size_t I) {
  auto B = [&](std::size_t K) { return static_cast<unsigned char>(S[K]); };
  // Bytes 80..BF, C0, C1 and F5..FF cannot start a sequence and fall through to 0. For E2 82 AC,
  // Cp goes 02, 82, 20AC, which is at least Min 800, so the length is 3.
  unsigned char C = B(I);
  if (C < 0x80) return 1;
  std::size_t N;
  unsigned Min;
  unsigned Cp;
  if (C >= 0xC2 && C <= 0xDF) {
    N = 2;
    Cp = C & 0x1F;
    Min = 0x80;
  } else if (C >= 0xE0 && C <= 0xEF) {
    N = 3;
    Cp = C & 0x0F;
    Min = 0x800;
  } else if (C >= 0xF0 && C <= 0xF4) {
    N = 4;
    Cp = C & 0x07;
    Min = 0x10000;
  } else
    return 0;
  // Must come before the loop, which reads S[I + 1] to S[I + N - 1] unchecked.
  if (I + N > S.size()) return 0;
  for (std::size_t K = 1; K < N; ++K) {
    if ((B(I + K) & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (B(I + K) & 0x3F);
  }
  // Min catches overlong forms: E0 80 80 has the right shape but decodes to 0, below 800.
  if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
  return N;
}

enum class TTextKind { tkValue, tkKey, tkSection };

// Tells whether Parse would misread S if it were written bare. The kinds differ because a key ends
// at the first "=", a section name at the first "]", and a value at the end of the line. A rule
// added to Parse for bare text needs its counterpart here.
bool NeedsQuotes(std::string_view S, TTextKind Kind) {
  // An empty value reads back correctly from "key=", and the section with an empty name is written
  // without a header.
  if (S.empty()) return Kind == TTextKind::tkKey;
  // Parse trims bare text and takes a leading quote as the start of quoted text, so these would
  // not survive a round trip.
  if (IsBlank(S.front()) || IsBlank(S.back()) || S.front() == '"') return true;
  // At the start of a line these characters would turn the key into a section header or a comment.
  if (Kind == TTextKind::tkKey && (S.front() == '[' || S.front() == ';' || S.front() == '#')) return true;
  // A key at the very start of the file must not begin like a byte-order mark.
  if (Kind == TTextKind::tkKey && S.substr(0, 3) == "\xEF\xBB\xBF") return true;
  for (std::size_t I = 0; I < S.size();) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    // This includes a line feed, which would split the line, and a tab inside the text.
    if (C < 0x20 || C == 0x7F) return true;
    if (Kind == TTextKind::tkKey && C == '=') return true;
    if (Kind == TTextKind::tkSection && C == ']') return true;
    std::size_t N = Utf8SequenceLength(S, I);
    if (N == 0) return true;
    I += N;
  }
  return false;
}

// The inverse of ReadQuoted: whatever is escaped here must be an escape that ReadQuoted knows.
// Valid UTF-8 stays readable, while control characters and stray bytes become \x and two digits,
// so any byte string survives; a lone byte E9 is written as \xE9.
void AppendQuoted(std::string& Out, std::string_view S) {
  static const char Hex[] = "0123456789ABCDEF";
  auto AppendHex = [&](unsigned char C) {
    Out += "\\x";
    Out += Hex[C >> 4];
    Out += Hex[C & 0x0F];
  };
  Out += '"';
  for (std::size_t I = 0; I < S.size();) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    if (C < 0x80) {
      switch (C) {
        case '\\': Out += "\\\\"; break;
        case '"': Out += "\\\""; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
          if (C < 0x20 || C == 0x7F)
            AppendHex(C);
          else
            Out += static_cast<char>(C);
      }
      ++I;
      continue;
    }
    std::size_t N = Utf8SequenceLength(S, I);
    // Only the one bad byte is escaped; the next byte is examined afresh, since a valid sequence
    // may start there.
    if (N == 0) {
      AppendHex(C);
      ++I;
    } else {
      Out.append(S.substr(I, N));
      I += N;
    }
  }
  Out += '"';
}

void AppendText(std::string& Out, std::string_view S, TTextKind Kind) {
  if (NeedsQuotes(S, Kind))
    AppendQuoted(Out, S);
  else
    Out.append(S);
}

// Returns -1 for a character that is no hexadecimal digit, which ReadQuoted also uses for the end
// of the text.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Thrown by the reading helpers, which know neither file nor line; Parse catches it and raises
// EIniFileError with both.
struct TSyntaxError {
  const std::string* Reason;
};

// Reads a quoted text starting at S[Pos] == '"'; Pos ends after the closing quote.
std::string ReadQuoted(std::string_view S, std::size_t& Pos) {
  std::string Result;
  // Skips the opening quote, which the caller has already checked.
  ++Pos;
  while (true) {
    if (Pos >= S.size()) throw TSyntaxError{&sIniUnclosedQuote};
    char C = S[Pos++];
    if (C == '"') return Result;
    if (C != '\\') {
      Result += C;
      continue;
    }
    if (Pos >= S.size()) throw TSyntaxError{&sIniUnclosedQuote};
    char E = S[Pos++];
    switch (E) {
      case '\\': Result += '\\'; break;
      case '"': Result += '"'; break;
      case 'n': Result += '\n'; break;
      case 'r': Result += '\r'; break;
      case 't': Result += '\t'; break;
      case 'x': {
        // Exactly two digits are taken, so text may follow directly: \x41B gives "A" and then "B".
        // For \xE9, H is 14 and L is 9, giving byte 233.
        int H = Pos < S.size() ? HexDigit(S[Pos]) : -1;
        int L = Pos + 1 < S.size() ? HexDigit(S[Pos + 1]) : -1;
        if (H < 0 || L < 0) throw TSyntaxError{&sIniBadEscape};
        Result += static_cast<char>(H * 16 + L);
        Pos += 2;
        break;
      }
      default: throw TSyntaxError{&sIniBadEscape};
    }
  }
}

// Pos may equal the size of S, which means nothing follows; a larger Pos would make substr throw.
void ExpectOnlyBlanks(std::string_view S, std::size_t Pos) {
  if (!Trim(S.substr(Pos)).empty()) throw TSyntaxError{&sIniTextAfterQuote};
}

std::string SystemError(int Error) { return std::strerror(Error); }

// A number's text without a leading "+", which the readers allow but not before a "-".
std::string_view WithoutPlus(std::string_view T) {
  // std::from_chars rejects a leading "+", so "+5" becomes "5". "+-5" and a lone "+" stay as they
  // are and fail in the conversion.
  if (T.size() > 1 && T.front() == '+' && T[1] != '-') T.remove_prefix(1);
  return T;
}

}  // namespace

// FNV-1a over upper-cased bytes. It must fold case exactly as TNoCaseEqual does, or keys that
// compare equal would land in different slots.
std::size_t TIniFileStore::TNoCaseHash::operator()(std::string_view S) const {
  std::size_t H = 14695981039346656037ull;
  for (char C : S) H = (H ^ static_cast<unsigned char>(AsciiUpper(C))) * 1099511628211ull;
  return H;
}

bool TIniFileStore::TNoCaseEqual::operator()(std::string_view A, std::string_view B) const {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (AsciiUpper(A[I]) != AsciiUpper(B[I])) return false;
  return true;
}

void TIniFileStore::TTextPool::Adopt(std::unique_ptr<TTextBlock> Text) {
  // The adopted text goes before the block being filled, which keeps taking copies.
  FBlocks.insert(FBlocks.empty() ? FBlocks.end() : FBlocks.end() - 1, std::move(Text));
}

// Copies S into the last block and returns a view of the copy. A block is never enlarged, and the
// pool holds pointers to blocks, so earlier views stay valid when a new block is added.
std::string_view TIniFileStore::TTextPool::Keep(std::string_view S) {
  // The view of an empty text still has a non-null pointer, which Put relies on when it stores an
  // empty key.
  if (S.empty()) return std::string_view("");
  if (FBlocks.empty() || FBlocks.back()->Capacity - FBlocks.back()->Size < S.size()) {
    // Blocks double from 4 KiB to 1 MiB, so that a small store stays small.
    const std::size_t Previous = FBlocks.empty() ? 2048 : FBlocks.back()->Capacity;
    FBlocks.push_back(
        std::make_unique<TTextBlock>(std::max(S.size(), std::min<std::size_t>(Previous * 2, 1 << 20))));
  }
  TTextBlock& Block = *FBlocks.back();
  char* At = Block.Data.get() + Block.Size;
  std::memcpy(At, S.data(), S.size());
  Block.Size += S.size();
  return {At, S.size()};
}

// Returns the line of the first occurrence of Key, or NoLine. It tries up to four lines from the
// cursor, then the hash table, so a caller reading keys in file order rarely needs a hash.
std::uint32_t TIniFileStore::TSection::Find(std::string_view Key) const {
  // Must run before any line number is used, since it can drop lines and change values.
  Index();
  // Reads in file order find their key at the cursor or a few lines on.
  const std::size_t End = std::min<std::size_t>(Lines.size(), std::size_t{Cursor} + 4);
  for (std::size_t L = Cursor; L < End; ++L) {
    const TLine& Line = Lines[L];
    // Repeated lines are skipped so that the cursor path gives the same answer as the table, which
    // holds first occurrences.
    if (Line.IsEntry() && !Line.Repeated && TNoCaseEqual()(Line.KeyText(), Key)) {
      Cursor = static_cast<std::uint32_t>(L + 1);
      return static_cast<std::uint32_t>(L);
    }
  }
  if (Slots.empty()) return NoLine;
  const std::uint32_t Hash = KeyHash(Key);
  const std::size_t Mask = Slots.size() - 1;
  // Linear probing ends at the first free slot. One exists because Enter keeps the table at most
  // two thirds full.
  for (std::size_t P = Hash & Mask;; P = (P + 1) & Mask) {
    const TSlot& Slot = Slots[P];
    if (Slot.Line == NoLine) return NoLine;
    // Comparing the stored hashes first avoids reading the line for most other keys met on the
    // way.
    if (Slot.Hash == Hash && TNoCaseEqual()(Lines[Slot.Line].KeyText(), Key)) {
      // A look-up ahead of the cursor starts a new run in file order there.
      if (Slot.Line >= Cursor) Cursor = Slot.Line + 1;
      return Slot.Line;
    }
  }
}

// Finds the slot of Key or takes a free one for NewLine, and returns the line that holds the key.
// The line at NewLine is not read here, but the caller must store it before the next call, which
// may compare against it.
std::uint32_t TIniFileStore::TSection::Enter(std::string_view Key, std::uint32_t Hash, std::uint32_t NewLine,
                                             bool& Inserted) const {
  Inserted = false;
  // Tested before it is known whether the key is new. With 16 slots, ten keys fit, and the next
  // call finds 11 * 3 = 33 above 32 and doubles the table to 32 slots.
  if ((Used + 1) * 3 > Slots.size() * 2) {
    // Grow to keep the table at most two thirds full; the slots keep their keys' hashes, so the
    // lines are not read again.
    TBudgetVector<TSlot> Old(std::max<std::size_t>(16, Slots.size() * 2), TSlot{0, NoLine});
    // After the swap Slots is the larger empty table and Old the previous one. The size stays a
    // power of two, as the masks need.
    Old.swap(Slots);
    const std::size_t Mask = Slots.size() - 1;
    for (const TSlot& Slot : Old) {
      if (Slot.Line == NoLine) continue;
      std::size_t P = Slot.Hash & Mask;
      while (Slots[P].Line != NoLine) P = (P + 1) & Mask;
      // The keys in the old table are distinct, so a free slot is all that has to be found.
      Slots[P] = Slot;
    }
  }
  const std::size_t Mask = Slots.size() - 1;
  std::size_t P = Hash & Mask;
  for (; Slots[P].Line != NoLine; P = (P + 1) & Mask)
    if (Slots[P].Hash == Hash && TNoCaseEqual()(Lines[Slots[P].Line].KeyText(), Key)) return Slots[P].Line;
  Slots[P] = TSlot{Hash, NewLine};
  ++Used;
  Inserted = true;
  return NewLine;
}

// Brings the table up to date with Lines, entering just the lines added since the last call, and
// compacts Lines in place. For lines a=1, b=2 and a later write a=5, the first line gets 5, the
// third is dropped and Entries falls from 3 to 2; the key thus keeps its place in the file.
void TIniFileStore::TSection::Index() const {
  // The line count shows appended lines but no other change, so code that removes or reorders
  // lines must clear Indexed, as DeleteKey does.
  if (Indexed && IndexedLines == Lines.size()) return;
  std::size_t From = IndexedLines;
  if (!Indexed) {
    // Sized for all entries at once: no growth while the lines are entered.
    std::size_t Size = 16;
    while (Size * 2 < Entries * 3) Size *= 2;
    // For 100 entries Size stops at 256: 128 * 2 is below 300, 256 * 2 is not.
    Slots.assign(Size, TSlot{0, NoLine});
    Used = 0;
    Indexed = true;
    From = 0;
  }
  // The slots of a batch of keys are fetched together, so that their cache misses overlap. Lines
  // whose value went to an earlier line are dropped: Kept never passes the line being read.
  constexpr std::size_t Batch = 16;
  std::uint32_t Hashes[Batch];
  std::size_t Kept = From;
  for (std::size_t First = From; First < Lines.size(); First += Batch) {
    const std::size_t N = std::min(Batch, Lines.size() - First);
    const std::size_t Mask = Slots.size() - 1;
    for (std::size_t K = 0; K < N; ++K) {
      // Comment lines are hashed too, to keep the loop plain; their hashes are not used.
      Hashes[K] = KeyHash(Lines[First + K].KeyText());
      __builtin_prefetch(&Slots[Hashes[K] & Mask]);
    }
    for (std::size_t K = 0; K < N; ++K) {
      // A copy, because the compaction below may write to slots of Lines at or before this one.
      TLine Line = Lines[First + K];
      if (Line.IsEntry()) {
        bool Inserted;
        const std::uint32_t At = Enter(Line.KeyText(), Hashes[K], static_cast<std::uint32_t>(Kept), Inserted);
        // A repeat that came from the file is not merged: it stays as a line and the first
        // occurrence keeps its value. A written value must replace that first one, since that is
        // where look-ups go.
        if (!Inserted && Line.Written) {
          Lines[At].Value = Line.Value;
          Lines[At].ValueLength = Line.ValueLength;
          --Entries;
          continue;
        }
        // Marks the line for look-ups and listings to pass over, though FormText still writes it
        // out.
        Line.Repeated = !Inserted;
        Line.Written = false;
      }
      Lines[Kept++] = Line;
    }
  }
  // Lines past Kept are leftovers of the compaction.
  Lines.resize(Kept);
  IndexedLines = Kept;
}

TIniFileStore::TIniFileStore() = default;

// A missing file gives an empty store; any other failure to open or read it raises EIniFileError.
TIniFileStore::TIniFileStore(std::string AFileName) : FFileName(std::move(AFileName)) {
  int Fd = OpenUserFile(FFileName);
  if (Fd < 0) {
    if (errno == ENOENT) return;
    throw EIniFileError(Format(msgIniReadError, {FFileName, SystemError(errno)}));
  }
  std::unique_ptr<TTextBlock> Text;
  try {
    // Read into one block of the file's size; a file that grows meanwhile is read to its end.
    struct stat St {};
    // The extra byte leaves room for the read that reports the end: a file of 300 bytes gets 301,
    // so that read returns 0 without the block being doubled first. An unknown or zero size starts
    // with 64 KiB.
    Text = std::make_unique<TTextBlock>(
        ::fstat(Fd, &St) == 0 && St.st_size > 0 ? static_cast<std::size_t>(St.st_size) + 1 : 1 << 16);
    while (true) {
      // Must come before the read: with no room left, read would be asked for 0 bytes and its 0
      // would pass for the end of the file.
      if (Text->Size == Text->Capacity) {
        auto Larger = std::make_unique<TTextBlock>(Text->Capacity * 2);
        std::memcpy(Larger->Data.get(), Text->Data.get(), Text->Size);
        Larger->Size = Text->Size;
        Text = std::move(Larger);
      }
      ssize_t N = ::read(Fd, Text->Data.get() + Text->Size, Text->Capacity - Text->Size);
      if (N < 0) {
        if (errno == EINTR) continue;
        // Saved at once, since building the message could change errno.
        const int Error = errno;
        throw EIniFileError(Format(msgIniReadError, {FFileName, SystemError(Error)}));
      }
      if (N == 0) break;
      Text->Size += static_cast<std::size_t>(N);
    }
  } catch (...) {
    ::close(Fd);
    throw;
  }
  ::close(Fd);
  Parse(std::move(Text), FFileName, FContents);
}

// Replaces Result with the contents of Source. Bare keys and values stay views into Source, while
// decoded quoted ones are copied into the pool. On a syntax error Result is left partly filled, so
// a caller with contents to protect must parse into a separate object.
void TIniFileStore::Parse(std::unique_ptr<TTextBlock> Source, const std::string& FileName,
                          TContents& Result) {
  Result = TContents{};
  std::string_view Text = Source->Text();
  Result.Texts.Adopt(std::move(Source));  // the buffer does not move: Text stays valid
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  TTextPool& Texts = Result.Texts;
  // Keys before the first header belong to the section without a name, which therefore exists
  // after every parse.
  std::size_t Current = Result.Enter("");
  long long LineNo = 0;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Raw = Text.substr(Start, End - Start);
    Start = End + 1;
    ++LineNo;
    // Done before Trim, so that blanks in front of a CR LF line end are trimmed as well.
    if (!Raw.empty() && Raw.back() == '\r') Raw.remove_suffix(1);
    std::string_view Line = Trim(Raw);
    try {
      if (Line.empty()) continue;  // blank lines are layout, not data
      if (Line.front() == ';' || Line.front() == '#') {
        // Kept as it stands, but without the line-end characters a rewrite would not keep.
        std::string_view Comment = Line;
        while (IsBlank(Comment.back()) || Comment.back() == '\r') Comment.remove_suffix(1);
        // Key is left unset, which is what tells a comment from an entry; its text goes into
        // Value.
        TLine Kept;
        Kept.Value = Comment.data();
        Kept.ValueLength = static_cast<std::uint32_t>(Comment.size());
        Result.Sections[Current].Lines.push_back(Kept);
        continue;
      }
      if (Line.front() == '[') {
        std::size_t Pos = 1;
        while (Pos < Line.size() && IsBlank(Line[Pos])) ++Pos;
        std::string Name;
        if (Pos < Line.size() && Line[Pos] == '"') {
          Name = ReadQuoted(Line, Pos);
          while (Pos < Line.size() && IsBlank(Line[Pos])) ++Pos;
          if (Pos >= Line.size() || Line[Pos] != ']') throw TSyntaxError{&sIniNoClosingBracket};
        } else {
          // A bare name ends at the first "]", so a name containing one has to be quoted.
          std::size_t Close = Line.find(']', Pos);
          if (Close == std::string_view::npos) throw TSyntaxError{&sIniNoClosingBracket};
          Name = std::string(Trim(Line.substr(Pos, Close - Pos)));
          Pos = Close;
        }
        ExpectOnlyBlanks(Line, Pos + 1);
        // A header seen before continues its section, so later keys join the earlier ones.
        Current = Result.Enter(Name);
        continue;
      }
      std::string_view Key;
      std::size_t Pos = 0;
      if (Line.front() == '"') {
        // ReadQuoted returns a temporary string, so the key must be copied into the pool before a
        // view of it can be stored.
        Key = Texts.Keep(ReadQuoted(Line, Pos));
        while (Pos < Line.size() && IsBlank(Line[Pos])) ++Pos;
        if (Pos >= Line.size() || Line[Pos] != '=') throw TSyntaxError{&sIniNoEquals};
      } else {
        // The first "=" divides the line: "a=b=c" has the key "a" and the value "b=c".
        Pos = Line.find('=');
        if (Pos == std::string_view::npos) throw TSyntaxError{&sIniNoEquals};
        Key = Trim(Line.substr(0, Pos));
      }
      std::string_view Value = Trim(Line.substr(Pos + 1));
      // A value not starting with a quote is taken literally, backslashes included; C:\new has no
      // escape in it.
      if (!Value.empty() && Value.front() == '"') {
        std::size_t VPos = 0;
        std::string Unquoted = ReadQuoted(Value, VPos);
        ExpectOnlyBlanks(Value, VPos);
        Value = Texts.Keep(Unquoted);
      }
      TLine Entry;
      Entry.Key = Key.data();  // never null: an empty key points into the line
      Entry.KeyLength = static_cast<std::uint32_t>(Key.size());
      Entry.Value = Value.data();
      Entry.ValueLength = static_cast<std::uint32_t>(Value.size());
      TSection& S = Result.Sections[Current];
      S.Lines.push_back(Entry);  // the first occurrence of a key is marked when the index is built
      // Counts repeated keys too, so it is an upper bound on the distinct keys when Index sizes
      // its table.
      ++S.Entries;
    } catch (const TSyntaxError& E) {
      throw EIniFileError(Format(msgIniSyntaxError, {FileName, LineNo, *E.Reason}));
    }
  }
}

// Appends the whole store to Out in the form Parse reads. Drain, when given, receives Out once it
// reaches 1 MiB and again at the end, possibly empty; it must clear Out, or text would be handed
// over twice.
void TIniFileStore::FormText(std::string& Out, const std::function<void(std::string&)>& Drain) const {
  bool First = true;
  // The section without a name has no header, so it must come first.
  std::vector<const TSection*> Order;
  for (const TSection& S : FContents.Sections)
    if (S.Name.empty())
      Order.insert(Order.begin(), &S);
    else
      Order.push_back(&S);
  constexpr std::size_t Part = 1 << 20;
  for (const TSection* Section : Order) {
    const TSection& S = *Section;
    S.Index();  // the lines written into it take their places
    if (S.Name.empty()) {
      if (S.Lines.empty()) continue;
    } else {
      // A flag is needed here because Out may have been drained and cannot show whether anything
      // came before.
      if (!First) Out += '\n';
      Out += '[';
      AppendText(Out, S.Name, TTextKind::tkSection);
      Out += "]\n";
    }
    First = false;
    for (const TLine& L : S.Lines) {
      if (L.IsEntry()) {
        AppendText(Out, L.KeyText(), TTextKind::tkKey);
        Out += '=';
        AppendText(Out, L.ValueText(), TTextKind::tkValue);
      } else {
        Out += L.ValueText();
      }
      Out += '\n';
      if (Drain && Out.size() >= Part) Drain(Out);
    }
  }
  if (Drain) Drain(Out);
}

std::string TIniFileStore::GetText() const {
  std::string Out;
  FormText(Out, nullptr);
  return Out;
}

// The text is copied because the parsed lines point into it. Parsing goes into a separate object,
// so a syntax error leaves the current contents and FModified untouched.
void TIniFileStore::SetText(std::string_view Text) {
  TContents Parsed;
  auto Copy = std::make_unique<TTextBlock>(std::max<std::size_t>(Text.size(), 1));
  if (!Text.empty()) std::memcpy(Copy->Data.get(), Text.data(), Text.size());
  Copy->Size = Text.size();
  Parse(std::move(Copy), FFileName, Parsed);
  FContents = std::move(Parsed);
  FModified = true;
}

// Sections are addressed by position, not by pointer: adding one may move the others.
std::size_t TIniFileStore::TContents::Enter(const std::string& Name) {
  auto It = Index.find(Name);
  if (It != Index.end()) return It->second;
  Sections.emplace_back().Name = Name;
  Index.emplace(Name, Sections.size() - 1);
  return Sections.size() - 1;
}

const TIniFileStore::TSection* TIniFileStore::TContents::Find(const std::string& Name) const {
  // Runs of reads from one section skip the map. The bounds check covers a store without sections.
  if (Last < Sections.size() && TNoCaseEqual()(Sections[Last].Name, Name)) return &Sections[Last];
  auto It = Index.find(Name);
  if (It == Index.end()) return nullptr;
  Last = It->second;
  return &Sections[It->second];
}

TIniFileStore::TSection* TIniFileStore::TContents::Find(const std::string& Name) {
  return const_cast<TSection*>(std::as_const(*this).Find(Name));
}

// Value is a view into the store's text and is set only when the result is true.
bool TIniFileStore::Find(const std::string& Section, const std::string& Ident,
                         std::string_view& Value) const {
  const TSection* Sec = FContents.Find(Section);
  if (Sec == nullptr) return false;
  const std::uint32_t Line = Sec->Find(Ident);
  if (Line == TSection::NoLine) return false;
  Value = Sec->Lines[Line].ValueText();
  return true;
}

// Appends without looking for an existing key, so a write costs no look-up in the section; the
// next Index settles which line gets the value.
void TIniFileStore::Put(const std::string& Section, const std::string& Ident, std::string_view Value) {
  FModified = true;
  TSection* Found = FContents.Find(Section);
  TSection& Sec = Found != nullptr ? *Found : FContents.Sections[FContents.Enter(Section)];
  const std::string_view Key = FContents.Texts.Keep(Ident);
  const std::string_view Kept = FContents.Texts.Keep(Value);
  TLine Entry;
  Entry.Key = Key.data();
  Entry.KeyLength = static_cast<std::uint32_t>(Key.size());
  // Tells Index to move this value to an earlier line with the same key instead of marking this
  // one as repeated.
  Entry.Written = true;
  Entry.Value = Kept.data();
  Entry.ValueLength = static_cast<std::uint32_t>(Kept.size());
  Sec.Lines.push_back(Entry);
  ++Sec.Entries;
}

// Always raises, so the readers need no return after calling it.
void TIniFileStore::ConvertError(const std::string& Template, const std::string& Section,
                                 const std::string& Ident, std::string_view Value) const {
  throw EIniFileError(Format(Template, {std::string(Value), Ident, Section, FFileName}));
}

// Accepts "true" and "false" in any case, or a whole decimal number, where any value but 0 is
// true. Default stands in for a missing key; an empty or malformed value raises.
bool TIniFileStore::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  std::string_view V;
  if (!Find(Section, Ident, V)) return Default;
  std::string_view T = Trim(V);
  std::string Lower;
  for (char C : T) Lower += static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
  if (Lower == "true") return true;
  if (Lower == "false") return false;
  long long N = 0;
  auto [P, Ec] = std::from_chars(T.data(), T.data() + T.size(), N);
  if (T.empty() || Ec != std::errc() || P != T.data() + T.size())
    ConvertError(msgIniNotABoolean, Section, Ident, V);
  return N != 0;
}

int TIniFileStore::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  std::string_view V;
  if (!Find(Section, Ident, V)) return Default;
  const std::string_view T = WithoutPlus(Trim(V));
  int N = 0;
  auto [P, Ec] = std::from_chars(T.data(), T.data() + T.size(), N);
  // P must reach the end of the text, so "12abc" is refused, and "3000000000" fails as out of
  // range for a 32-bit int.
  if (T.empty() || Ec != std::errc() || P != T.data() + T.size())
    ConvertError(msgIniNotAnInteger, Section, Ident, V);
  return N;
}

double TIniFileStore::ReadFloat(const std::string& Section, const std::string& Ident, double Default) {
  std::string_view V;
  if (!Find(Section, Ident, V)) return Default;
  double D = 0;
  if (!TextToFloat(Trim(V), D)) ConvertError(msgIniNotAFloat, Section, Ident, V);
  return D;
}

std::string TIniFileStore::ReadString(const std::string& Section, const std::string& Ident,
                                      const std::string& Default) {
  std::string_view V;
  return Find(Section, Ident, V) ? std::string(V) : Default;
}

void TIniFileStore::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  Put(Section, Ident, Value ? "1" : "0");
}

void TIniFileStore::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  Put(Section, Ident, FloatToText(Value));
}

void TIniFileStore::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  Put(Section, Ident, std::to_string(Value));
}

void TIniFileStore::WriteString(const std::string& Section, const std::string& Ident,
                                const std::string& Value) {
  Put(Section, Ident, Value);
}

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
// "0.1". Such a text fits easily into 64 characters, so Ec needs no check.
std::string TIniFileStore::FloatToText(double Value) {
  char Buffer[64];
  auto [P, Ec] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, P);
}

// The whole text must be a number with a decimal point; "1,5" fails because conversion stops at
// the comma.
bool TIniFileStore::TextToFloat(std::string_view Text, double& Value) {
  Text = WithoutPlus(Text);
  if (Text.empty()) return false;
  const char* E = Text.data() + Text.size();
  auto [P, Ec] = std::from_chars(Text.data(), E, Value, std::chars_format::general);
  // An out-of-range text ("1e999") is not a double the store wrote.
  return Ec == std::errc() && P == E;
}

bool TIniFileStore::SectionExists(const std::string& Section) const {
  const TSection* Sec = FContents.Find(Section);
  return Sec != nullptr && !Sec->Empty();
}

bool TIniFileStore::ValueExists(const std::string& Section, const std::string& Ident) const {
  std::string_view V;
  return Find(Section, Ident, V);
}

std::vector<std::string> TIniFileStore::ReadSections() const {
  std::vector<std::string> Result;
  // Parse enters a section for the empty name and for each header, even with nothing below it,
  // hence the filter.
  for (const TSection& S : FContents.Sections)
    if (!S.Empty()) Result.push_back(S.Name);
  return Result;
}

std::vector<std::string> TIniFileStore::ReadSection(const std::string& Section) const {
  std::vector<std::string> Result;
  const TSection* Sec = FContents.Find(Section);
  if (Sec == nullptr) return Result;
  Sec->Index();
  for (const TLine& L : Sec->Lines)
    if (L.IsEntry() && !L.Repeated) Result.emplace_back(L.KeyText());
  return Result;
}

// Removes every line with the key, repeats included; otherwise a later repeat would become the
// first occurrence and bring the key back. Comments stay.
void TIniFileStore::DeleteKey(const std::string& Section, const std::string& Ident) {
  TSection* Sec = FContents.Find(Section);
  // Find also runs Index, so pending writes are merged before the lines are filtered.
  if (Sec == nullptr || Sec->Find(Ident) == TSection::NoLine) return;
  FModified = true;
  TBudgetVector<TLine> Kept;
  Sec->Entries = 0;
  for (TLine L : Sec->Lines)
    if (!L.IsEntry() || !TNoCaseEqual()(L.KeyText(), Ident)) {
      // Cleared because the next Index starts from nothing and marks repeats again.
      L.Repeated = false;
      Sec->Entries += L.IsEntry();
      Kept.push_back(L);
    }
  Sec->Lines = std::move(Kept);
  // Line numbers have shifted, so the table and the cursor are reset along with the lines.
  Sec->Slots.clear();
  Sec->Indexed = false;
  Sec->IndexedLines = 0;
  Sec->Cursor = 0;
}

void TIniFileStore::EraseSection(const std::string& Section) {
  auto S = FContents.Index.find(Section);
  if (S == FContents.Index.end()) return;
  FModified = true;
  // Later sections move down by one, so the positions in the map and in Last no longer hold and
  // are rebuilt below.
  FContents.Sections.erase(FContents.Sections.begin() + static_cast<std::ptrdiff_t>(S->second));
  FContents.Index.clear();
  FContents.Last = 0;
  for (std::size_t I = 0; I < FContents.Sections.size(); ++I)
    FContents.Index.emplace(FContents.Sections[I].Name, I);
}

// Splits the path for the temporary file: "a.ini" gives "." and "a.ini", "/a.ini" gives "/" and
// "a.ini". If realpath fails, the link's own path is kept.
TIniFileStore::TWriteTarget TIniFileStore::WriteTarget() const {
  TWriteTarget T;
  // Replace the file a symbolic link points at, not the link.
  T.File = FFileName;
  struct stat St {};
  if (::lstat(T.File.c_str(), &St) == 0 && S_ISLNK(St.st_mode)) {
    if (char* Real = ::realpath(T.File.c_str(), nullptr)) {
      T.File = Real;
      std::free(Real);
    }
  }
  const std::size_t Slash = T.File.rfind('/');
  if (Slash == std::string::npos) {
    T.Dir = std::string(".");
    T.Base = T.File;
  } else {
    T.Dir = Slash == 0 ? std::string("/") : T.File.substr(0, Slash);
    T.Base = T.File.substr(Slash + 1);
  }
  return T;
}

void TIniFileStore::RaiseWriteError(int Error) const {
  throw EIniFileError(Format(msgIniWriteError, {FFileName, SystemError(Error)}));
}

// Raises the errors UpdateFile would meet early on, without creating or changing a file.
void TIniFileStore::CheckWritable() const {
  auto Fail = [&](int Error) { RaiseWriteError(Error); };
  if (FFileName.empty()) Fail(ENOENT);
  CheckUserFileToWrite(FFileName);
  const TWriteTarget T = WriteTarget();
  struct stat St {};
  if (::stat(T.File.c_str(), &St) == 0 && S_ISDIR(St.st_mode)) Fail(EISDIR);
  // The file is replaced by a rename, so the right to write to its directory counts here.
  if (::access(T.Dir.c_str(), W_OK | X_OK) != 0) Fail(errno);
}

// Writes a temporary file beside the target, syncs it and renames it over the target, so a reader
// sees the old file or the new one, not a mixture. A failure reported before the rename leaves the
// old file in place and removes the temporary one.
void TIniFileStore::UpdateFile() {
  auto Fail = [&](int Error) { RaiseWriteError(Error); };
  if (FFileName.empty()) Fail(ENOENT);

  const TWriteTarget Where = WriteTarget();
  const std::string& Target = Where.File;
  const std::string& Dir = Where.Dir;
  // A device or a FIFO is never replaced by a file.
  CheckUserFileToWrite(FFileName);
  struct stat St {};
  // The temporary file sits in the target's directory because rename cannot cross file systems.
  // The root is special-cased to give "/.a.ini.XXXXXX" without a double slash.
  std::string Temp = Dir == "/" ? std::string() : Dir;
  Temp.append("/.").append(Where.Base).append(".XXXXXX");
  // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> TempName(Temp.begin(), Temp.end());
  TempName.push_back('\0');
  int Fd = ::mkostemp(TempName.data(), O_CLOEXEC);
  if (Fd < 0) Fail(errno);
  // Error is passed by value, so the errno of the failed call survives the close and unlink here.
  auto FailAndRemove = [&](int Error) {
    if (Fd >= 0) ::close(Fd);
    ::unlink(TempName.data());
    Fail(Error);
  };

  // The new file gets the old file's permissions, or those of a newly created file.
  mode_t Mode;
  if (::stat(Target.c_str(), &St) == 0) {
    Mode = St.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // mode becomes 0644.
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    Mode = 0666 & ~Mask;
  }
  // mkostemp creates the file for its owner alone, so the mode has to be set explicitly.
  if (::fchmod(Fd, Mode) != 0) FailAndRemove(errno);

  // The text is formed and written a part at a time: a large store needs no second copy of it.
  std::string Part;
  FormText(Part, [&](std::string& Text) {
    const char* P = Text.data();
    std::size_t Left = Text.size();
    while (Left > 0) {
      // write may take just part of the text, so the loop goes on with the rest.
      ssize_t N = ::write(Fd, P, Left);
      if (N < 0) {
        if (errno == EINTR) continue;
        FailAndRemove(errno);
      }
      // Without this, a write that makes no progress would loop forever.
      if (N == 0) FailAndRemove(ENOSPC);
      P += N;
      Left -= static_cast<std::size_t>(N);
    }
    Text.clear();
  });
  // Synced before the rename, so that after a crash the target's name does not lead to unwritten
  // data.
  if (::fsync(Fd) != 0) FailAndRemove(errno);
  int CloseResult = ::close(Fd);
  // Keeps FailAndRemove from closing the descriptor a second time.
  Fd = -1;
  if (CloseResult != 0) FailAndRemove(errno);
  if (::rename(TempName.data(), Target.c_str()) != 0) FailAndRemove(errno);

  // Make the rename itself durable.
  int DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd >= 0) {
    int SyncResult = ::fsync(DirFd);
    int Error = errno;
    ::close(DirFd);
    // Some file systems cannot sync a directory and answer with these two codes, which are
    // ignored. Any other error raises although the new file is already in place, and FModified
    // then stays set.
    if (SyncResult != 0 && Error != EINVAL && Error != ENOTSUP) Fail(Error);
  }
  FModified = false;
}
