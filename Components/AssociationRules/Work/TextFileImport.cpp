#include "TextFileImport.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "QD_Text.h"
#include "QD_UserFile.h"

std::string sImportProgress = "Загрузка даных";
std::string msgInvalidFileFormat = "Неверный формат файла!";
std::string msgTooManyRecords = "В таблице не может быть больше %d записей!";
std::string msgWrongValueCount =
    "Число значений не совпадает с заголовком в строках файла: %d (первая из них - строка %d)";
std::string msgFileOpenError = "Не удается открыть файл \"%s\": %s";
std::string msgFileReadError = "Ошибка чтения файла \"%s\": %s";
std::string sFormatTooManyColumns = "В заголовке больше %d столбцов";
std::string sFormatNulBytes = "В файле есть нулевые байты";
std::string sFormatNoHeader = "В файле нет строки заголовка";
std::string sFormatOneColumn = "В заголовке меньше двух столбцов";

namespace {

constexpr int TAB = 9, LF = 10, CR = 13;
constexpr std::size_t ChunkSize = 1 << 20;

// The invalid-format outcome: the message, with the reason on its second line, is shown and the
// import returns false.
struct TFormatError {
  std::string Reason;
};

// Sequential buffered reading of the file: the parser takes bytes one by one, the file is read
// in large chunks.
class TFileReader {
public:
  TFileReader(const std::string& FileName) : FFileName(FileName) {
    FFd = OpenUserFile(FileName);
    if (FFd < 0) OpenError(errno);
    struct stat St {};
    if (::fstat(FFd, &St) != 0) OpenError(errno);
    FSize = static_cast<unsigned long long>(St.st_size);
    FBuf.resize(ChunkSize);
  }
  ~TFileReader() {
    if (FFd >= 0) ::close(FFd);
  }
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  unsigned long long Size() const { return FSize; }
  // Bytes consumed so far.
  unsigned long long Position() const { return FBase + FPos; }

  // Makes bytes available; false at the end of the file.
  bool Fill() {
    if (FPos < FLen) return true;
    if (FEof) return false;
    FBase += FLen;
    FPos = FLen = 0;
    for (;;) {
      ssize_t N = ::read(FFd, FBuf.data(), FBuf.size());
      if (N < 0) {
        if (errno == EINTR) continue;
        ReadError(errno);
      }
      if (N == 0) {
        FEof = true;
        return false;
      }
      FLen = static_cast<std::size_t>(N);
      return true;
    }
  }
  bool AtEnd() { return !Fill(); }
  // The next byte without consuming it; -1 at the end of the file.
  int Peek() { return Fill() ? static_cast<unsigned char>(FBuf[FPos]) : -1; }
  void Skip() { ++FPos; }
  // The buffered bytes not yet consumed (after Fill).
  const char* Data() const { return FBuf.data() + FPos; }
  std::size_t Available() const { return FLen - FPos; }
  void Consume(std::size_t N) { FPos += N; }

  void Rewind() {
    if (::lseek(FFd, 0, SEEK_SET) != 0) ReadError(errno);
    FBase = 0;
    FPos = FLen = 0;
    FEof = false;
  }

  [[noreturn]] void ReadError(int Err) const {
    throw EInOutError(Format(msgFileReadError, {FFileName, std::string(std::strerror(Err))}));
  }

private:
  [[noreturn]] void OpenError(int Err) const {
    throw EInOutError(Format(msgFileOpenError, {FFileName, std::string(std::strerror(Err))}));
  }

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
TFileKind ScanFile(TFileReader& R) {
  TFileKind K;
  TUtf8Validator V;
  bool First = true;
  while (R.Fill()) {
    const char* P = R.Data();
    std::size_t N = R.Available();
    if (First) {
      // The mark is looked for in the first chunk; a file shorter than it has none.
      K.Bom = N >= 3 && std::memcmp(P, "\xEF\xBB\xBF", 3) == 0;
      First = false;
    }
    if (std::memchr(P, 0, N) != nullptr) {
      K.HasNul = true;
      return K;
    }
    for (std::size_t i = 0; i < N; ++i) K.LineEnds += (P[i] == LF) | (P[i] == CR);
    // A chunk of plain ASCII cannot change the answer unless it ends an open sequence.
    if (V.Valid() && (V.Pending() || !IsAscii(std::string_view(P, N)))) V.Feed(P, N);
    R.Consume(N);
  }
  bool Valid = V.Finish();
  K.Utf8 = Valid && (K.Bom || V.HasMultiByte());
  return K;
}

// Delimiters of a value: TAB, LF, CR.
struct TDelimTable {
  bool D[256]{};
  TDelimTable() { D[TAB] = D[LF] = D[CR] = true; }
};
const TDelimTable Delims;

class TParser {
public:
  TParser(TFileReader& R, bool Utf8) : FR(R), FUtf8(Utf8) {}

  // Reads one value up to (not including) its terminator, keeping at most the bytes that hold
  // the first ImportFieldSize characters; the rest of a long value is skipped. The result views
  // the reader's buffer when the value lies in it (valid until the next read), otherwise Raw.
  std::string_view ReadValue(std::string& Raw) {
    const std::size_t Cap = FUtf8 ? 4 * ImportFieldSize : ImportFieldSize;
    bool Spilled = false;
    while (FR.Fill()) {
      const char* P = FR.Data();
      std::size_t N = FR.Available();
      std::size_t i = 0;
      while (i < N && !Delims.D[static_cast<unsigned char>(P[i])]) ++i;
      if (!Spilled && i < N) {
        FR.Consume(i);
        return std::string_view(P, std::min(i, Cap));
      }
      if (!Spilled) {
        Raw.clear();
        Spilled = true;
      }
      if (Raw.size() < Cap) Raw.append(P, std::min(i, Cap - Raw.size()));
      FR.Consume(i);
      if (i < N) return Raw;  // at a terminator
    }
    if (!Spilled) Raw.clear();
    return Raw;
  }

  // Consumes one line end (CR LF, LF or CR) if there is one; false when the next byte is none.
  bool SkipLineEnd() {
    int C = FR.Peek();
    if (C == LF) {
      FR.Skip();
      return true;
    }
    if (C == CR) {
      FR.Skip();
      if (FR.Peek() == LF) FR.Skip();
      return true;
    }
    return false;
  }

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

private:
  TFileReader& FR;
  bool FUtf8;
};

TFormatError TooManyColumns() {
  return TFormatError{Format(sFormatTooManyColumns, {static_cast<long long>(MaxImportColumns)})};
}

int Percent(unsigned long long Pos, unsigned long long Size) {
  if (Size == 0) return 100;
  if (Pos >= Size) return 100;  // also when the file grew while it was read
  return static_cast<int>((Pos * 100 + Size / 2) / Size);
}

}  // namespace

bool ImportTextFile(TMemoryTable& Table, const std::string& FileName, const TImportCallbacks& Callbacks,
                    int RecordLimit) {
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
      TParser P(R, Kind.Utf8);

      // The header line.
      std::vector<std::string> Names;
      std::string Raw, Buf;
      for (;;) {
        Names.emplace_back(P.Text(P.ReadValue(Raw), Buf));
        // (one piece more than the limit may still be the empty piece after a final TAB)
        if (static_cast<int>(Names.size()) > MaxImportColumns + 1) throw TooManyColumns();
        if (R.Peek() != TAB) break;
        R.Skip();
      }
      P.SkipLineEnd();
      if (!Names.empty() && Names.back().empty()) Names.pop_back();  // a final TAB adds no column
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
      {
        // Room for the records, so the columns are not copied while they grow. Only a hint.
        unsigned long long Records = Kind.LineEnds + 1;
        if (RecordLimit > 0 && Records > static_cast<unsigned long long>(RecordLimit))
          Records = static_cast<unsigned long long>(RecordLimit);
        if (Records > 0x7FFFFFFF) Records = 0x7FFFFFFF;
        const unsigned long long Bytes = R.Size() / static_cast<unsigned long long>(NFields) * 3 / 2 + 4096;
        try {
          if (Bytes < (1ULL << 32)) Table.Reserve(static_cast<int>(Records), static_cast<std::size_t>(Bytes));
        } catch (const std::bad_alloc&) {
        }
      }
      std::vector<TMemoryField*> Fields(static_cast<std::size_t>(NFields));
      for (int i = 0; i < NFields; ++i) Fields[static_cast<std::size_t>(i)] = Table.Fields(i);
      long long Line = 1;  // the header
      long long WrongLines = 0, FirstWrongLine = 0;
      int Count = 0;
      for (;;) {
        // Lines without any byte are no records.
        while (P.SkipLineEnd()) ++Line;
        if (R.AtEnd() || Canceled()) break;
        ++Line;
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
          if (R.Peek() != TAB) break;
          R.Skip();
        }
        P.SkipLineEnd();
        Table.Post();
        if (Values < NFields || LostValue) {
          if (WrongLines++ == 0) FirstWrongLine = Line;
        }
        ++Count;
        if (RecordLimit > 0 && Count >= RecordLimit) {
          Message(Format(msgTooManyRecords, {static_cast<long long>(RecordLimit)}));
          break;
        }
        if (Callbacks.Progress) Callbacks.Progress(Percent(R.Position(), R.Size()));
      }
      if (WrongLines > 0 && !Canceled()) Message(Format(msgWrongValueCount, {WrongLines, FirstWrongLine}));
    } catch (const TFormatError& E) {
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
