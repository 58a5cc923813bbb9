/*
 * Loads libpq at run time and fills one table of function pointers for the whole program. The once
 * flag makes concurrent first callers wait for a single load. Its outcome is kept: after a failure
 * each call throws the same reason and does not try again.
 */
#include "PostgresLibrary.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

#include "DatabaseImport.h"

namespace {

// The client's name in Debian's runtime package first, the development link second.
constexpr const char* LibraryNames[] = {"libpq.so.5", "libpq.so"};

std::string LoaderError() {
  // dlerror returns null when it has no error to report, so a fixed word stands in.
  const char* Error = dlerror();
  return Error != nullptr ? Error : "libpq";
}

template <class F>
void Resolve(void* Handle, const char* Name, F& Function, std::string& Missing) {
  Function = reinterpret_cast<F>(dlsym(Handle, Name));
  // Keeps only the first failure, which is the one reported.
  if (Function == nullptr && Missing.empty()) Missing = LoaderError();
}

}  // namespace

const TPostgresLibrary& PostgresLibrary() {
  static TPostgresLibrary Library;
  static std::string Failure;
  static std::once_flag Loaded;
  std::call_once(Loaded, [] {
    void* Handle = nullptr;
    for (const char* Name : LibraryNames)
      if ((Handle = dlopen(Name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (Handle == nullptr) {
      Failure = LoaderError();
      return;
    }
// The name serves both as the symbol to look up and as the member to fill, so the two must be
// spelled alike.
#define SOLVANE_RESOLVE(Name) Resolve(Handle, #Name, Library.Name, Failure)
    SOLVANE_RESOLVE(PQclear);
    SOLVANE_RESOLVE(PQcmdTuples);
    SOLVANE_RESOLVE(PQconnectdbParams);
    SOLVANE_RESOLVE(PQconnectionNeedsPassword);
    SOLVANE_RESOLVE(PQerrorMessage);
    SOLVANE_RESOLVE(PQescapeIdentifier);
    SOLVANE_RESOLVE(PQexecParams);
    SOLVANE_RESOLVE(PQfinish);
    SOLVANE_RESOLVE(PQfname);
    SOLVANE_RESOLVE(PQfreemem);
    SOLVANE_RESOLVE(PQgetisnull);
    SOLVANE_RESOLVE(PQgetlength);
    SOLVANE_RESOLVE(PQgetvalue);
    SOLVANE_RESOLVE(PQhost);
    SOLVANE_RESOLVE(PQnfields);
    SOLVANE_RESOLVE(PQntuples);
    SOLVANE_RESOLVE(PQresultErrorField);
    SOLVANE_RESOLVE(PQresultStatus);
    SOLVANE_RESOLVE(PQsetNoticeProcessor);
    SOLVANE_RESOLVE(PQstatus);
    SOLVANE_RESOLVE(PQuser);
#undef SOLVANE_RESOLVE
  });
  // Thrown outside call_once, because an exception inside it would leave the flag unset and repeat
  // the load.
  if (!Failure.empty()) throw EDatabaseSourceError(Format(msgDatabaseClientMissing, {Failure}));
  return Library;
}
