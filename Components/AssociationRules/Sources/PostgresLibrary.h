// The PostgreSQL client library, loaded when a server is first read: a program that never reads
// one does not map libpq and the libraries it pulls in (about 5 MB of every run's memory, and
// their loading time).
#pragma once

#include <libpq-fe.h>

// The client functions the reader calls, named as libpq names them.
struct TPostgresLibrary {
  decltype(&::PQclear) PQclear;
  decltype(&::PQcmdTuples) PQcmdTuples;
  decltype(&::PQconnectdbParams) PQconnectdbParams;
  decltype(&::PQconnectionNeedsPassword) PQconnectionNeedsPassword;
  decltype(&::PQerrorMessage) PQerrorMessage;
  decltype(&::PQescapeIdentifier) PQescapeIdentifier;
  decltype(&::PQexecParams) PQexecParams;
  decltype(&::PQfinish) PQfinish;
  decltype(&::PQfname) PQfname;
  decltype(&::PQfreemem) PQfreemem;
  decltype(&::PQgetisnull) PQgetisnull;
  decltype(&::PQgetlength) PQgetlength;
  decltype(&::PQgetvalue) PQgetvalue;
  decltype(&::PQhost) PQhost;
  decltype(&::PQnfields) PQnfields;
  decltype(&::PQntuples) PQntuples;
  decltype(&::PQresultErrorField) PQresultErrorField;
  decltype(&::PQresultStatus) PQresultStatus;
  decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
  decltype(&::PQstatus) PQstatus;
  decltype(&::PQuser) PQuser;
};

// The library, loaded at the first call and kept to the end of the program. Raises
// EDatabaseSourceError (msgDatabaseClientMissing, with the loader's reason) when it cannot be
// loaded or lacks a function.
const TPostgresLibrary& PostgresLibrary();
