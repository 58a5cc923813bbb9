#include "BasketFileImport.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "QD_Text.h"
#include "QD_UserFile.h"
#include "SysUtils.h"
#include "TextFileImport.h"

std::string sBasketTransaction = "Чек";
std::string sBasketArticle = "Товар";

namespace {

[[noreturn]] void RaiseOpenError(const std::string& FileName, int Error) {
  throw EInOutError(Format(msgFileOpenError, {FileName, std::string(std::strerror(Error))}));
}
[[noreturn]] void RaiseReadError(const std::string& FileName, int Error) {
  throw EInOutError(Format(msgFileReadError, {FileName, std::string(std::strerror(Error))}));
}

constexpr std::size_t ChunkSize = 1 << 20;

// Reads Handle to its end in chunks, handing each to OnChunk; false when Canceled answered true
// before a chunk.
template <typename F>
bool ReadChunks(int Handle, const std::string& FileName, std::vector<char>& Buffer,
                const TBasketCanceledEvent& Canceled, F&& OnChunk) {
  for (;;) {
    if (Canceled && Canceled()) return false;
    ssize_t Got = ::read(Handle, Buffer.data(), Buffer.size());
    if (Got < 0) {
      if (errno == EINTR) continue;
      RaiseReadError(FileName, errno);
    }
    if (Got == 0) return true;
    OnChunk(Buffer.data(), static_cast<std::size_t>(Got));
  }
}

// Eight bytes at a time: a word loaded little-endian (its lowest byte first in memory) and
// marked per byte in the byte's high bit.
static_assert(std::endian::native == std::endian::little, "words are read in memory order");
constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t LoadWord(const char* P) {
  std::uint64_t W;
  std::memcpy(&W, P, 8);
  return W;
}
// The bytes of W equal to C, exactly (no borrow between bytes).
std::uint64_t BytesEqual(std::uint64_t W, char C) {
  const std::uint64_t X = W ^ (0x0101010101010101ull * static_cast<unsigned char>(C));
  return ~(((X & Low7) + Low7) | X | Low7);
}
// The number of marked bytes (no popcount instruction needed).
std::size_t MarkedCount(std::uint64_t Marks) { return ((Marks >> 7) * 0x0101010101010101ull) >> 56; }

// The bytes that end an id: blanks and TABs, or commas (whose ids are trimmed); and line ends.
struct TIdEnds {
  bool End[256]{};
  bool Commas = false;
  explicit TIdEnds(bool ACommas) : Commas(ACommas) {
    for (unsigned char C : std::string_view(Commas ? "\n\r," : "\n\r \t")) End[C] = true;
  }
  bool operator()(char C) const { return End[static_cast<unsigned char>(C)]; }

  static std::uint64_t LineEndsIn(std::uint64_t W) { return BytesEqual(W, '\n') | BytesEqual(W, '\r'); }
  std::uint64_t EndsIn(std::uint64_t W) const {
    return LineEndsIn(W) | (Commas ? BytesEqual(W, ',') : BytesEqual(W, ' ') | BytesEqual(W, '\t'));
  }
  // The first byte from P on that ends an id, or End.
  const char* Find(const char* P, const char* End) const {
    for (; End - P >= 8; P += 8)
      if (const std::uint64_t Marks = EndsIn(LoadWord(P))) return P + std::countr_zero(Marks) / 8;
    while (P < End && !(*this)(*P)) ++P;
    return P;
  }
};

// The shape of the text read so far: its ids, their bytes and its line ends (LF and CR each).
struct TBasketShape {
  std::size_t Ids = 0, IdBytes = 0, Lines = 0;
  bool InId = false;  // the last byte counted belongs to an id

  void Count(const char* Data, std::size_t N, const TIdEnds& IsEnd) {
    std::size_t I = 0;
    for (; I + 8 <= N; I += 8) {
      const std::uint64_t W = LoadWord(Data + I);
      const std::uint64_t InIds = ~IsEnd.EndsIn(W) & ~Low7;
      const std::uint64_t Before = InIds << 8 | (InId ? 0x80u : 0u);
      Lines += MarkedCount(TIdEnds::LineEndsIn(W));
      IdBytes += MarkedCount(InIds);
      Ids += MarkedCount(InIds & ~Before);
      InId = (InIds >> 63) != 0;
    }
    for (; I < N; ++I) {
      const char C = Data[I];
      const bool Separator = IsEnd(C);
      if (C == '\n' || C == '\r') ++Lines;
      if (!Separator) {
        ++IdBytes;
        if (!InId) ++Ids;
      }
      InId = !Separator;
    }
  }
};

std::string_view TrimBlanks(std::string_view Id) {
  while (!Id.empty() && (Id.front() == ' ' || Id.front() == '\t')) Id.remove_prefix(1);
  while (!Id.empty() && (Id.back() == ' ' || Id.back() == '\t')) Id.remove_suffix(1);
  return Id;
}

class TFileHandle {
public:
  explicit TFileHandle(int AHandle) : FHandle(AHandle) {}
  ~TFileHandle() {
    if (FHandle >= 0) ::close(FHandle);
  }
  int Handle() const { return FHandle; }

private:
  int FHandle;
};

}  // namespace

std::size_t ReadBasketFile(const std::string& FileName, const TBasketArticleEvent& OnArticle,
                           const TBasketProgressEvent& OnProgress, const TBasketShapeEvent& OnShape,
                           const TBasketCanceledEvent& Canceled) {
  TFileHandle File(OpenUserFile(FileName));
  if (File.Handle() < 0) RaiseOpenError(FileName, errno);
  struct stat Info;
  if (::fstat(File.Handle(), &Info) != 0) RaiseOpenError(FileName, errno);
  const long long Size = Info.st_size > 0 ? static_cast<long long>(Info.st_size) : 0;
  std::vector<char> Buffer(ChunkSize);

  // First pass: the encoding, and the shape when it is asked for.
  TUtf8Validator Validator;
  bool Bom = false;
  bool FirstChunk = true;
  // Whether the first line (its part in the first chunk) holds a comma.
  bool Commas = false;
  bool AllAscii = true;  // no byte of the file has its high bit set
  TBasketShape Shape;
  TIdEnds IsEnd(false);
  const bool Read =
      ReadChunks(File.Handle(), FileName, Buffer, Canceled, [&](const char* Data, std::size_t Got) {
        if (FirstChunk) {
          Bom = Got >= 3 && std::memcmp(Data, "\xEF\xBB\xBF", 3) == 0;
          std::string_view First(Data, Got);
          Commas = First.substr(0, First.find_first_of("\r\n")).find(',') != std::string_view::npos;
          IsEnd = TIdEnds(Commas);
          FirstChunk = false;
        }
        // ASCII bytes leave the validator as it is when no sequence is open.
        const bool Ascii = IsAscii(std::string_view(Data, Got));
        AllAscii = AllAscii && Ascii;
        if (Validator.Valid() && (Validator.Pending() || !Ascii)) Validator.Feed(Data, Got);
        if (OnShape) Shape.Count(Data, Got, IsEnd);
      });
  if (!Read) return 0;
  if (OnShape) OnShape(Shape.Ids, Shape.IdBytes, Shape.Lines + 1);
  const bool Utf8 = Validator.Finish() && (Bom || Validator.HasMultiByte());
  if (::lseek(File.Handle(), 0, SEEK_SET) != 0) RaiseReadError(FileName, errno);

  // Second pass: lines and ids.
  std::string Token;  // the id being read, carried across chunk boundaries
  std::string Decoded;
  std::size_t Transactions = 0;
  bool LineHasArticle = false;
  long long ReadSoFar = 0;
  int LastPercent = -1;
  bool SkipBom = Utf8 && Bom;
  // Ids are cut to ImportFieldSize characters, as the values of purchase files are; a longer id
  // is kept only up to the bytes that can hold them.
  const std::size_t Cap = Utf8 ? 4 * ImportFieldSize : ImportFieldSize;
  std::string Cut;

  auto Emit = [&](std::string_view Id) {
    if (Commas && (Id = TrimBlanks(Id)).empty()) return;
    if (Id.size() > Cap) Id = Id.substr(0, Cap);
    if (Utf8 && Id.size() > static_cast<std::size_t>(ImportFieldSize)) {
      Cut = Utf8Left(Id, ImportFieldSize);
      Id = Cut;
    }
    if (Utf8 || AllAscii || IsAscii(Id)) {
      OnArticle(Transactions, Id);
    } else {
      Decoded.clear();
      AppendCp1251AsUtf8(Decoded, Id);
      OnArticle(Transactions, Decoded);
    }
    LineHasArticle = true;
  };
  auto EndToken = [&]() {
    if (Token.empty()) return;
    Emit(Token);
    Token.clear();
  };
  auto EndLine = [&]() {
    EndToken();
    if (LineHasArticle) ++Transactions;
    LineHasArticle = false;
  };

  const bool Completed =
      ReadChunks(File.Handle(), FileName, Buffer, Canceled, [&](const char* Data, std::size_t Got) {
        const char* P = Data;
        const char* End = Data + Got;
        if (SkipBom) {
          P += 3;
          SkipBom = false;
        }
        while (P < End) {
          char C = *P;
          if (C == '\n' || C == '\r') {
            EndLine();
            ++P;
          } else if (IsEnd(C)) {
            EndToken();
            ++P;
          } else {
            // A run of id characters: passed on at once when it lies inside the chunk.
            const char* Start = P;
            P = IsEnd.Find(P, End);
            if (Token.empty() && P < End) {
              Emit(std::string_view(Start, static_cast<std::size_t>(P - Start)));
            } else if (Token.size() < Cap) {
              Token.append(Start, std::min(P, Start + (Cap - Token.size())));
            }
          }
        }
        ReadSoFar += static_cast<long long>(Got);
        if (OnProgress && Size > 0) {
          int Percent = static_cast<int>(ReadSoFar >= Size ? 100 : ReadSoFar * 100 / Size);
          if (Percent != LastPercent) {
            LastPercent = Percent;
            OnProgress(Percent);
          }
        }
      });
  if (Completed) EndLine();
  return Transactions;
}

void SetBasketFields(TMemoryTable& Table) {
  if (Table.Active()) Table.Close();
  Table.ClearFields();
  Table.AddField("Field0", sBasketTransaction, ImportFieldSize);
  Table.AddField("Field1", sBasketArticle, ImportFieldSize);
  Table.Open();
}

bool ImportBasketFile(TMemoryTable& Table, const std::string& FileName, const TImportCallbacks& Callbacks,
                      int RecordLimit) {
  if (FileName.empty()) return false;
  auto Canceled = [&] { return Callbacks.Canceled && Callbacks.Canceled(); };
  if (Callbacks.BeginProcess) Callbacks.BeginProcess();
  std::exception_ptr Failure;
  try {
    SetBasketFields(Table);
    if (Callbacks.ProgressText) Callbacks.ProgressText(sImportProgress);
    TMemoryField* Tid = Table.Fields(0);
    TMemoryField* Aid = Table.Fields(1);
    int Count = 0, Percent = 0;
    long long InFile = 0;  // the ids of the file, counted on past the limit
    std::size_t Transaction = 0;
    std::string TidText = "1";
    auto OnArticle = [&](std::size_t T, std::string_view Article) {
      ++InFile;
      if (RecordLimit > 0 && Count >= RecordLimit) return;
      if (T != Transaction) TidText = std::to_string((Transaction = T) + 1);
      Table.Append();
      Tid->SetAsString(TidText);
      Aid->SetAsString(Article);
      Table.Post();
      ++Count;
      if (Callbacks.Progress) Callbacks.Progress(Percent);
    };
    auto OnProgress = [&](int P) {
      Percent = P;
      if (InFile > Count && Callbacks.Progress) Callbacks.Progress(Percent);
    };
    ReadBasketFile(FileName, OnArticle, OnProgress, nullptr, Canceled);
    if (InFile > Count && !Canceled() && Callbacks.ShowMessage)
      Callbacks.ShowMessage(RecordLimitMessage(RecordLimit, InFile));
    if (Callbacks.Counted && !Canceled()) Callbacks.Counted(Count, InFile);
  } catch (...) {
    Failure = std::current_exception();
  }
  if (Callbacks.EndProcess) Callbacks.EndProcess();
  bool Result = true;
  if (Canceled()) {
    Table.EmptyTable();
    Result = false;
  }
  if (Failure) std::rethrow_exception(Failure);
  return Result;
}
