/*
 * Reads a file in chunks through a single buffer, classifies its bytes in a first pass and sizes
 * the table for the records to come. ScanFile leaves the reader at the end of the file or at a NUL
 * byte, so the caller has to Rewind before parsing. Failed system calls leave as EInOutError with
 * the file name and the system's error text.
 */
#include "ImportEngine.h"

#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "QD_UserFile.h"

namespace ImportEngine {

namespace {
constexpr std::size_t ChunkSize = 1 << 20;
}

TFileReader::TFileReader(const std::string& FileName) : FFileName(FileName) {
  FFd = OpenUserFile(FileName);
  if (FFd < 0) OpenError(errno);
  struct stat St {};
  if (::fstat(FFd, &St) != 0) OpenError(errno);
  FSize = static_cast<unsigned long long>(St.st_size);
  FBuf.resize(ChunkSize);
}

TFileReader::~TFileReader() {
  if (FFd >= 0) ::close(FFd);
}

// Runs only when FPos has reached FLen, so adding FLen to FBase keeps Position() right. The old
// bytes are overwritten, which ends the life of any view into the buffer.
bool TFileReader::Refill() {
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

void TFileReader::Rewind() {
  if (::lseek(FFd, 0, SEEK_SET) != 0) ReadError(errno);
  FBase = 0;
  FPos = FLen = 0;
  FEof = false;
}

void TFileReader::ReadError(int Err) const {
  throw EInOutError(Format(msgFileReadError, {FFileName, std::string(std::strerror(Err))}));
}

void TFileReader::OpenError(int Err) const {
  throw EInOutError(Format(msgFileOpenError, {FFileName, std::string(std::strerror(Err))}));
}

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
    // The early return leaves LineEnds partial and Utf8 false; ImportRecords rejects the file
    // before using either.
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

TFormatError TooManyColumns() {
  return TFormatError{Format(sFormatTooManyColumns, {static_cast<long long>(MaxImportColumns)})};
}

// Rounds to the nearest percent: 2 of 3 bytes give (200 + 1) / 3 = 67.
int Percent(unsigned long long Pos, unsigned long long Size) {
  if (Size == 0) return 100;
  if (Pos >= Size) return 100;  // also when the file grew while it was read
  return static_cast<int>((Pos * 100 + Size / 2) / Size);
}

void ReserveRecords(TMemoryTable& Table, const TFileKind& Kind, unsigned long long FileSize,
                    int RecordLimit) {
  // One more for a last line without a line end. CR LF counts twice, so this may exceed the real
  // number.
  unsigned long long Records = Kind.LineEnds + 1;
  if (RecordLimit > 0 && Records > static_cast<unsigned long long>(RecordLimit))
    Records = static_cast<unsigned long long>(RecordLimit);
  if (Records > 0x7FFFFFFF) Records = 0x7FFFFFFF;
  // An even share of the file per column plus half: 1,000,000 bytes in 4 columns give 379,096. The
  // division needs at least one field.
  const unsigned long long Bytes =
      FileSize / static_cast<unsigned long long>(Table.FieldCount()) * 3 / 2 + 4096;
  try {
    if (Bytes < (1ULL << 32)) Table.Reserve(static_cast<int>(Records), static_cast<std::size_t>(Bytes));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace ImportEngine
