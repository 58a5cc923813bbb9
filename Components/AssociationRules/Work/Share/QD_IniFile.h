// A settings store kept in a UTF-8 INI file.
//
// File layout:
//   [Section\Nested]          one header per section; "\" in a name is an ordinary character that
//   Key=Value                 hosts use to nest sections
//   ; comment                 lines starting with ";" or "#" are comments and are kept
// Entries before the first header belong to the section with the empty name. Keys and section
// names are compared without regard to ASCII letter case, as in other INI files; the spelling of
// their first occurrence is kept. A section header that repeats an earlier one continues that
// section; a key that repeats within a section is kept in the file, but reads and writes use its
// first occurrence. Blanks around a plain key or value are not part of it; blank lines are not
// kept (one separates the sections of a written file).
//
// Quoting: a key, section name or value that is plain text is written as it stands. Any text that
// would not survive that (leading or trailing blanks, control characters such as CR, LF or TAB, a
// leading double quote, bytes that are not UTF-8; for keys also an empty key, "=", or a leading
// "[", ";", "#" or byte-order mark; for section names "]") is written between double quotes with
// the escapes
//   \\  \"  \n  \r  \t  \xHH (any other byte)
// so every text the store is given reads back byte for byte. A plain value is taken verbatim
// (including inner double quotes and backslashes), so hand-written files need no quoting.
//
// Numbers: integers in decimal; Booleans as 1 and 0 (reading also accepts true/false, any case);
// doubles in the shortest text that reads back to the same double ("0.1", "1e+300", "-0", "inf",
// "nan"; a NaN keeps its sign, not its payload), with "." as the decimal point whatever the
// locale. A value that is present but is not a number of the asked kind raises EIniFileError
// naming the file, section, key and value; an absent key gives the default.
//
// The store works on its contents in memory: the constructor reads the file (a missing file is an
// empty store) and UpdateFile writes everything back. The contents draw on the run's memory budget
// (QD_MemoryManager.h): a file that would pass it raises EBigBlockMemMgrErr. UpdateFile replaces the file
// atomically: it writes a temporary file in the same folder, checks that every byte was written, flushes it
// to disk, then renames it over the old file and flushes the folder. When any step fails (a full disk, a
// file-size limit, no permission) the temporary file is removed, the old file stays as it was, and
// EIniFileError says what failed. Sections and keys that the store did not write are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QD_MemoryManager.h"
#include "QD_SettingsStore.h"
#include "SysUtils.h"

// Errors of the INI file store: reading, parsing, writing the file and converting values.
class EIniFileError : public Exception {
public:
  using Exception::Exception;
};

// Named texts of the unit.
extern std::string msgIniReadError;     // file, system error
extern std::string msgIniSyntaxError;   // file, line number, what is wrong
extern std::string msgIniWriteError;    // file, system error
extern std::string msgIniNotAnInteger;  // value, key, section, file
extern std::string msgIniNotAFloat;     // value, key, section, file
extern std::string msgIniNotABoolean;   // value, key, section, file
// What is wrong with a line, for msgIniSyntaxError.
extern std::string sIniNoEquals;
extern std::string sIniNoClosingBracket;
extern std::string sIniUnclosedQuote;
extern std::string sIniBadEscape;
extern std::string sIniTextAfterQuote;

class TIniFileStore : public TSettingsStore {
public:
  // Reads FileName; a file that does not exist gives an empty store, a device, FIFO or socket
  // raises ENotRegularFile (QD_UserFile.h). The file is not written until UpdateFile.
  explicit TIniFileStore(std::string AFileName);
  // An empty store that belongs to no file yet (UpdateFile needs a file name).
  TIniFileStore();

  std::string ClassName() const override { return "TIniFileStore"; }

  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) override;
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default) override;
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default) override;
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value) override;
  void WriteFloat(const std::string& Section, const std::string& Ident, double Value) override;
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;

  // Other operations of the store.
  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  std::vector<std::string> ReadSections() const;                           // in file order
  std::vector<std::string> ReadSection(const std::string& Section) const;  // keys, in file order
  void DeleteKey(const std::string& Section, const std::string& Ident);
  void EraseSection(const std::string& Section);

  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string AFileName) { FFileName = std::move(AFileName); }
  // True when something was written since the file was read or last updated.
  bool Modified() const { return FModified; }

  // Writes the contents to FileName atomically (see the header comment); raises EIniFileError,
  // or ENotRegularFile (QD_UserFile.h) when FileName is a device, FIFO or socket.
  void UpdateFile();
  // The checks UpdateFile's writing would fail, made beforehand: FileName is given, is no
  // directory, device or FIFO, and its folder exists and may be written. Raises as UpdateFile.
  void CheckWritable() const;
  // Replaces the contents by the parsed Text (raises EIniFileError on a malformed line; the
  // contents are then unchanged), and the text the file would get.
  void SetText(std::string_view Text);
  std::string GetText() const;

  // Shortest round-trip decimal text of a double, and its strict reading (false when Text is not
  // a number). Exposed for the tools that print stored values.
  static std::string FloatToText(double Value);
  static bool TextToFloat(std::string_view Text, double& Value);

private:
  struct TNoCaseHash {
    std::size_t operator()(std::string_view S) const;
  };
  struct TNoCaseEqual {
    bool operator()(std::string_view A, std::string_view B) const;
  };
  using TNameIndex = std::unordered_map<std::string, std::size_t, TNoCaseHash, TNoCaseEqual>;
  // A block of text charged to the run's memory budget.
  struct TTextBlock {
    explicit TTextBlock(std::size_t ACapacity)
        : Charge(ACapacity), Data(new char[ACapacity]), Capacity(ACapacity) {}
    TBudgetCharge Charge;
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::size_t Capacity;
    std::string_view Text() const { return {Data.get(), Size}; }
  };
  // The texts the lines point at: the file's text as read, and the keys and values written or
  // unquoted since, in blocks that never move.
  class TTextPool {
  public:
    void Adopt(std::unique_ptr<TTextBlock> Text);
    // A copy of S that lives as long as the pool.
    std::string_view Keep(std::string_view S);

  private:
    std::vector<std::unique_ptr<TTextBlock>> FBlocks;
  };
  struct TLine {
    const char* Key = nullptr;  // none: a comment line, kept as it stood in Value
    const char* Value = nullptr;
    std::uint32_t KeyLength : 30 = 0;
    std::uint32_t Repeated : 1 = 0;  // an entry whose key an earlier line of its section holds
    std::uint32_t Written : 1 = 0;   // written since the index was built: not yet looked up
    std::uint32_t ValueLength = 0;
    bool IsEntry() const { return Key != nullptr; }
    std::string_view KeyText() const { return {Key, KeyLength}; }
    std::string_view ValueText() const { return {Value, ValueLength}; }
  };
  struct TSection {
    std::string Name;
    // Mutable: a look-up puts the lines written since the last one in their places.
    mutable TBudgetVector<TLine> Lines;
    mutable std::size_t Entries = 0;
    // Key -> first line holding it: open addressing over line numbers, with the key's hash in each
    // slot (a result of a large run has millions of keys). Built on the first look-up, in one pass
    // sized for all keys; a write appends its line, and the next look-up (or the forming of the
    // text) enters it or, when its key is there already, moves its value to that line.
    struct TSlot {
      std::uint32_t Hash;
      std::uint32_t Line;  // NoLine: empty
    };
    static constexpr std::uint32_t NoLine = 0xFFFFFFFFu;
    mutable TBudgetVector<TSlot> Slots;
    mutable std::size_t Used = 0;
    mutable bool Indexed = false;
    mutable std::size_t IndexedLines = 0;  // the lines the index covers
    // The line after the last one found: a reading in file order finds its next key there.
    mutable std::uint32_t Cursor = 0;
    // The line of Key, or NoLine.
    std::uint32_t Find(std::string_view Key) const;
    // The line of Key (of hash Hash); when it is absent, Key is entered as line NewLine and
    // Inserted is set.
    std::uint32_t Enter(std::string_view Key, std::uint32_t Hash, std::uint32_t NewLine,
                        bool& Inserted) const;
    static std::uint32_t KeyHash(std::string_view Key) {
      return static_cast<std::uint32_t>(TNoCaseHash()(Key) >> 32);
    }
    // Builds the index, or enters the lines written since, and marks the repeated keys.
    void Index() const;
    bool Empty() const { return Entries == 0; }
  };
  struct TContents {
    TTextPool Texts;
    std::vector<TSection> Sections;
    TNameIndex Index;  // name -> section
    // The section found last: the store is mostly read a section at a time.
    mutable std::size_t Last = 0;
    // The position of the section Name, added (empty, at the end) when there is none.
    std::size_t Enter(const std::string& Name);
    // The section Name, or none.
    TSection* Find(const std::string& Name);
    const TSection* Find(const std::string& Name) const;
  };

  // Where UpdateFile writes: the file (a symbolic link followed), its folder and its name.
  struct TWriteTarget {
    std::string File, Dir, Base;
  };
  TWriteTarget WriteTarget() const;
  [[noreturn]] void RaiseWriteError(int Error) const;

  static void Parse(std::unique_ptr<TTextBlock> Text, const std::string& FileName, TContents& Result);
  // The text of the file, handed to Drain (when given) in parts of about a megabyte.
  void FormText(std::string& Out, const std::function<void(std::string&)>& Drain) const;
  // The value of Ident in Section; false when there is none.
  bool Find(const std::string& Section, const std::string& Ident, std::string_view& Value) const;
  void Put(const std::string& Section, const std::string& Ident, std::string_view Value);
  [[noreturn]] void ConvertError(const std::string& Template, const std::string& Section,
                                 const std::string& Ident, std::string_view Value) const;

  std::string FFileName;
  TContents FContents;
  bool FModified = false;
};
