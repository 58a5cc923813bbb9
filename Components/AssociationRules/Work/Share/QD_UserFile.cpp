/*
 * Guards file access by file type. Reading checks the descriptor after the open, so the type is
 * that of the very file that will be read, while writing checks the path beforehand. Both raise
 * the same exception for anything neither regular nor a directory.
 */
#include "QD_UserFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string msgNotRegularFile = "Файл %s не является обычным файлом";

namespace {

[[noreturn]] void RaiseNotRegular(const std::string& FileName) {
  throw ENotRegularFile(Format(msgNotRegularFile, {FileName}));
}

}  // namespace

int OpenUserFile(const std::string& FileName) {
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) return -1;
  struct stat St {};
  int Error = 0;
  if (::fstat(Fd, &St) != 0)
    Error = errno;
  else if (S_ISDIR(St.st_mode))
    Error = EISDIR;
  else if (!S_ISREG(St.st_mode)) {
    ::close(Fd);
    RaiseNotRegular(FileName);
  }
  if (Error != 0) {
    ::close(Fd);
    // close may change errno, so the saved code is put back after it.
    errno = Error;
    return -1;
  }
  // O_NONBLOCK only kept the open from waiting; a regular file's reads never wait anyway.
  if (const int Flags = ::fcntl(Fd, F_GETFL); Flags >= 0) ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
  return Fd;
}

void CheckUserFileToWrite(const std::string& FileName) {
  struct stat St {};
  if (::stat(FileName.c_str(), &St) != 0) return;
  if (!S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode)) RaiseNotRegular(FileName);
}
