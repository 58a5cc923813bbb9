// What the importers of purchase files share: buffered reading of the file, the one pass that
// decides the encoding, and the import itself (header, fields, records, limit, callbacks, messages)
// over a parser that knows how the values of a line are written. TextFileImport's TAB parser and
// DelimitedFileImport's quoting parser plug into ImportRecords; only the importers include this.
#pragma once

#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "MemoryTable.h"
#include "QD_Text.h"
#include "TextFileImport.h"

namespace ImportEngine {

constexpr int LF = 10, CR = 13;

// The invalid-format outcome: the message, with the reason on its second line, is shown and the
// import returns false without records.
struct TFormatError {
  std::string Reason;
};

// Sequential buffered reading of the file: the parser takes bytes one by one, the file is read
// in large chunks.
class TFileReader {
public:
  explicit TFileReader(const std::string& FileName);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  unsigned long long Size() const { return FSize; }
  // Bytes consumed so far.
  unsigned long long Position() const { return FBase + FPos; }

  // Makes bytes available; false at the end of the file.
  bool Fill() {
    if (FPos < FLen) return true;
    return FEof ? false : Refill();
  }
  bool AtEnd() { return !Fill(); }
  // The next byte without consuming it; -1 at the end of the file.
  int Peek() { return Fill() ? static_cast<unsigned char>(FBuf[FPos]) : -1; }
  void Skip() { ++FPos; }
  // The buffered bytes not yet consumed (after Fill).
  const char* Data() const { return FBuf.data() + FPos; }
  std::size_t Available() const { return FLen - FPos; }
  void Consume(std::size_t N) { FPos += N; }

  void Rewind();

  [[noreturn]] void ReadError(int Err) const;

private:
  bool Refill();
  [[noreturn]] void OpenError(int Err) const;

  std::string FFileName;
  int FFd = -1;
  std::vector<char> FBuf;
  std::size_t FPos = 0, FLen = 0;
  unsigned long long FBase = 0, FSize = 0;
  bool FEof = false;
};

struct TFileKind {
  bool Utf8 = false;
  bool Bom = false;
  bool HasNul = false;
  unsigned long long LineEnds = 0;  // LF and CR bytes: at least the number of lines less one
};

// One pass over the whole file: NUL bytes, UTF-8 validity, the byte-order mark.
TFileKind ScanFile(TFileReader& R);

// The read position in percent of the file size.
int Percent(unsigned long long Pos, unsigned long long Size);

// Bytes that end an unquoted value: the separator, LF and CR.
struct TDelimTable {
  bool D[256]{};
  explicit TDelimTable(char Separator) { D[static_cast<unsigned char>(Separator)] = D[LF] = D[CR] = true; }
};

// What every parser has: the text of a raw value and the line ends.
class TParserBase {
public:
  TParserBase(TFileReader& R, bool Utf8) : FR(R), FUtf8(Utf8) {}

  // The bytes kept of a value: those of its first ImportFieldSize characters at most.
  std::size_t Cap() const { return FUtf8 ? 4 * ImportFieldSize : ImportFieldSize; }

  // Consumes one line end (CR LF, LF or CR) if there is one; false when the next byte is none.
  bool SkipLineEnd() {
    int C = FR.Peek();
    if (C == LF) {
      FR.Skip();
      ++FLine;
      return true;
    }
    if (C == CR) {
      FR.Skip();
      if (FR.Peek() == LF) FR.Skip();
      ++FLine;
      return true;
    }
    return false;
  }
  // The number of the line being read, from 1; line ends inside values count too.
  long long Line() const { return FLine; }

  // The UTF-8 text of a raw value, cut to ImportFieldSize characters, in Out (or a view of Raw).
  std::string_view Text(std::string_view Raw, std::string& Out) const {
    if (FUtf8) {
      if (Raw.size() <= static_cast<std::size_t>(ImportFieldSize)) return Raw;
      Out = Utf8Left(Raw, ImportFieldSize);
      return Out;
    }
    if (IsAscii(Raw)) return Raw;
    Out.clear();
    AppendCp1251AsUtf8(Out, Raw);
    return Out;
  }

protected:
  // Reads an unquoted value up to (not including) its terminator (a byte of Delims), keeping at
  // most Cap() bytes; the rest of a long value is skipped. The result views the reader's buffer
  // when the value lies in it (valid until the next read), otherwise Raw.
  std::string_view ReadPlain(const TDelimTable& Delims, std::string& Raw) {
    const std::size_t Limit = Cap();
    bool Spilled = false;
    while (FR.Fill()) {
      const char* P = FR.Data();
      std::size_t N = FR.Available();
      std::size_t i = 0;
      while (i < N && !Delims.D[static_cast<unsigned char>(P[i])]) ++i;
      if (!Spilled && i < N) {
        FR.Consume(i);
        return std::string_view(P, std::min(i, Limit));
      }
      if (!Spilled) {
        Raw.clear();
        Spilled = true;
      }
      if (Raw.size() < Limit) Raw.append(P, std::min(i, Limit - Raw.size()));
      FR.Consume(i);
      if (i < N) return Raw;  // at a terminator
    }
    if (!Spilled) Raw.clear();
    return Raw;
  }

  TFileReader& FR;
  bool FUtf8;
  long long FLine = 1;
};

// The format error of a header with more than MaxImportColumns columns.
TFormatError TooManyColumns();

// Reserves room for the records, so the columns are not copied while they grow. Only a hint.
void ReserveRecords(TMemoryTable& Table, const TFileKind& Kind, unsigned long long FileSize, int RecordLimit);

// Imports FileName with a parser made by MakeParser(Reader, Utf8): a TParserBase with
// ReadValue(Raw) (one value up to its terminator) and SkipSeparator() (consumes the separator
// of values if it is next). The contract is ImportTextFile's.
template <typename TMakeParser>
bool ImportRecords(TMemoryTable& Table, const std::string& FileName, const TImportCallbacks& Callbacks,
                   int RecordLimit, TMakeParser MakeParser) {
  if (FileName.empty()) return false;
  auto Message = [&](const std::string& M) {
    if (Callbacks.ShowMessage) Callbacks.ShowMessage(M);
  };
  auto Canceled = [&] { return Callbacks.Canceled && Callbacks.Canceled(); };

  if (Callbacks.BeginProcess) Callbacks.BeginProcess();
  bool Result = true;
  std::exception_ptr Failure;
  try {
    if (!Table.Active()) Table.Open();
    Table.EmptyTable();
    TFileReader R(FileName);
    if (Callbacks.ProgressText) Callbacks.ProgressText(sImportProgress);
    try {
      TFileKind Kind = ScanFile(R);
      if (Kind.HasNul) throw TFormatError{sFormatNulBytes};
      R.Rewind();
      if (Kind.Bom && R.Fill()) R.Consume(3);
      auto P = MakeParser(R, Kind.Utf8);

      // The header line.
      std::vector<std::string> Names;
      std::string Raw, Buf;
      for (;;) {
        Names.emplace_back(P.Text(P.ReadValue(Raw), Buf));
        // (one piece more than the limit may still be the empty piece after a final separator)
        if (static_cast<int>(Names.size()) > MaxImportColumns + 1) throw TooManyColumns();
        if (!P.SkipSeparator()) break;
      }
      P.SkipLineEnd();
      if (!Names.empty() && Names.back().empty()) Names.pop_back();  // a final separator adds no column
      if (Names.empty()) throw TFormatError{sFormatNoHeader};
      if (Names.size() < 2) throw TFormatError{sFormatOneColumn};
      if (static_cast<int>(Names.size()) > MaxImportColumns) throw TooManyColumns();

      Table.Close();
      Table.ClearFields();
      for (std::size_t i = 0; i < Names.size(); ++i)
        Table.AddField("Field" + std::to_string(i), Names[i], ImportFieldSize);
      Table.Open();

      // The records, one per line.
      const int NFields = Table.FieldCount();
      ReserveRecords(Table, Kind, R.Size(), RecordLimit);
      std::vector<TMemoryField*> Fields(static_cast<std::size_t>(NFields));
      for (int i = 0; i < NFields; ++i) Fields[static_cast<std::size_t>(i)] = Table.Fields(i);
      long long WrongLines = 0, FirstWrongLine = 0;
      int Count = 0;
      long long InFile = 0;  // records of the file, counted on past the limit
      for (;;) {
        // Lines without any byte are no records.
        while (P.SkipLineEnd()) {
        }
        if (R.AtEnd() || Canceled()) break;
        ++InFile;
        if (RecordLimit > 0 && Count >= RecordLimit) {
          while (P.ReadValue(Raw), P.SkipSeparator()) {
          }
          if (Callbacks.Progress) Callbacks.Progress(Percent(R.Position(), R.Size()));
          continue;
        }
        const long long RecordLine = P.Line();
        Table.Append();
        int Values = 0;
        bool LostValue = false;
        for (;;) {
          std::string_view Value = P.ReadValue(Raw);
          if (Values < NFields)
            Fields[static_cast<std::size_t>(Values)]->SetAsString(P.Text(Value, Buf));
          else if (!Value.empty())
            LostValue = true;
          ++Values;
          if (!P.SkipSeparator()) break;
        }
        P.SkipLineEnd();
        Table.Post();
        if (Values < NFields || LostValue) {
          if (WrongLines++ == 0) FirstWrongLine = RecordLine;
        }
        ++Count;
        if (Callbacks.Progress) Callbacks.Progress(Percent(R.Position(), R.Size()));
      }
      if (InFile > Count && !Canceled()) Message(RecordLimitMessage(RecordLimit, InFile));
      if (WrongLines > 0 && !Canceled()) Message(Format(msgWrongValueCount, {WrongLines, FirstWrongLine}));
      if (Callbacks.Counted && !Canceled()) Callbacks.Counted(Count, InFile);
    } catch (const TFormatError& E) {
      Table.EmptyTable();
      Message(msgInvalidFileFormat + "\r\n" + E.Reason);
      Result = false;
    }
  } catch (...) {
    Failure = std::current_exception();
  }
  // The finishing step, on every way out.
  if (Callbacks.EndProcess) Callbacks.EndProcess();
  if (Canceled()) {
    Table.EmptyTable();
    Result = false;
  }
  if (Failure) std::rethrow_exception(Failure);
  return Result;
}

}  // namespace ImportEngine
