// Opening the files a user names (purchase and basket files, settings and result stores), where
// only a regular file makes sense: a FIFO without a writer would block the open, a device such as
// /dev/zero never ends, and neither can be read twice. The checks are made here, once for all.
#pragma once

#include <string>

#include "SysUtils.h"

extern std::string msgNotRegularFile;  // "Файл %s не является обычным файлом": the file name

// A user's file that is a device, a FIFO or a socket.
class ENotRegularFile : public Exception {
public:
  using Exception::Exception;
};

// Opens FileName for reading (close-on-exec, reads that block as usual) without waiting on a
// FIFO, and checks the type of what was opened. Returns the descriptor, or -1 with errno set when
// the file cannot be opened (EISDIR for a directory, so callers keep their own wording). Raises
// ENotRegularFile when it is neither a regular file nor a directory.
int OpenUserFile(const std::string& FileName);

// For a file about to be written: raises ENotRegularFile when FileName (a symbolic link followed)
// exists and is neither a regular file nor a directory. A missing file passes.
void CheckUserFileToWrite(const std::string& FileName);
