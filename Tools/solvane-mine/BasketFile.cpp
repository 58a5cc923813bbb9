/*
 * Streams a basket file in chunks of 1 MiB and hands each article id to OnArticle with the 0-based
 * number of its transaction. Token, LineHasArticle and Transactions carry the state from chunk to
 * chunk. The return value is the number of lines that held an article.
 */
#include "BasketFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "SysUtils.h"

namespace {

[[noreturn]] void RaiseFileError(const std::string& FileName, int Error) {
  throw Exception("cannot read \"" + FileName + "\": " + std::strerror(Error));
}

class TFileHandle {
public:
  // Owns the descriptor, so it is closed also when a callback or RaiseFileError throws.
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
                           const TBasketProgressEvent& OnProgress) {
  TFileHandle File(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (File.Handle() < 0) RaiseFileError(FileName, errno);
  struct stat Info;
  if (::fstat(File.Handle(), &Info) != 0) RaiseFileError(FileName, errno);
  // Opening a directory for reading succeeds, so it is refused here by name of the error.
  if (S_ISDIR(Info.st_mode)) RaiseFileError(FileName, EISDIR);
  // Size 0, as for a pipe, turns the progress reports off and avoids a division by zero.
  const long long Size = Info.st_size > 0 ? static_cast<long long>(Info.st_size) : 0;

  constexpr std::size_t ChunkSize = 1 << 20;
  std::vector<char> Buffer(ChunkSize);
  std::string Token;  // the article id being read, carried across chunk boundaries
  std::size_t Transactions = 0;
  bool LineHasArticle = false;
  long long ReadSoFar = 0;
  int LastPercent = -1;

  auto EndToken = [&]() {
    if (Token.empty()) return;
    OnArticle(Transactions, Token);
    Token.clear();
    LineHasArticle = true;
  };
  // CR LF calls this twice; the second call finds no article and counts nothing, just like a blank
  // line.
  auto EndLine = [&]() {
    EndToken();
    if (LineHasArticle) ++Transactions;
    LineHasArticle = false;
  };

  for (;;) {
    ssize_t Got = ::read(File.Handle(), Buffer.data(), Buffer.size());
    if (Got < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(FileName, errno);
    }
    if (Got == 0) break;
    const char* P = Buffer.data();
    const char* End = P + Got;
    while (P < End) {
      char C = *P;
      if (C == '\n' || C == '\r') {
        EndLine();
        ++P;
      } else if (C == ' ' || C == '\t') {
        EndToken();
        ++P;
      } else {
        // A run of id characters: copied at once when it lies inside the chunk.
        const char* Start = P;
        while (P < End && *P != '\n' && *P != '\r' && *P != ' ' && *P != '\t') ++P;
        // A run that reaches the chunk's end may go on in the next: "12" and "34" are joined in
        // Token.
        if (Token.empty() && P < End) {
          OnArticle(Transactions, std::string_view(Start, static_cast<std::size_t>(P - Start)));
          LineHasArticle = true;
        } else {
          Token.append(Start, P);
        }
      }
    }
    ReadSoFar += Got;
    if (OnProgress && Size > 0) {
      int Percent = static_cast<int>(ReadSoFar >= Size ? 100 : ReadSoFar * 100 / Size);
      if (Percent != LastPercent) {
        LastPercent = Percent;
        OnProgress(Percent);
      }
    }
  }
  // The last line may lack a line end.
  EndLine();
  return Transactions;
}
