// The connection string of the wizard's parts reads back, through libpq's own parser, as the
// parts the user typed.
#include <libpq-fe.h>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "DatabaseImport.h"

namespace {

// Only the options present in the string enter the map, since libpq leaves the others with a null
// value. A string it rejects gives a single "error" entry, which makes the comparison in the test
// fail with libpq's message.
std::map<std::string, std::string> Parsed(const std::string& ConnectionString) {
  char* Error = nullptr;
  PQconninfoOption* Options = PQconninfoParse(ConnectionString.c_str(), &Error);
  std::map<std::string, std::string> Values;
  if (Options == nullptr) {
    Values["error"] = Error != nullptr ? Error : "?";
    PQfreemem(Error);
    return Values;
  }
  // The option array ends at a null keyword and must be released with PQconninfoFree, after the
  // values are copied.
  for (PQconninfoOption* O = Options; O->keyword != nullptr; ++O)
    if (O->val != nullptr) Values[O->keyword] = O->val;
  PQconninfoFree(Options);
  return Values;
}

}  // namespace

// Empty parts are left out, and a space, quote or backslash brings quoting: the name a\b is
// written as 'a\\b', and the parser must undo that.
TEST(PostgresConnectionString, PartsReadBackAsTyped) {
  struct TCase {
    std::string Host, Port, Database, User, Expected;
  } Cases[] = {
      {"db.shop.local", "5433", "sales", "analyst", "host=db.shop.local port=5433 dbname=sales user=analyst"},
      {"", "", "", "", ""},
      {"", "", "продажи", "", "dbname=продажи"},
      {"localhost", "", "my sales", "O'Brien", "host=localhost dbname='my sales' user='O\\'Brien'"},
      {"", "", "a\\b", "", "dbname='a\\\\b'"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Expected);
    const std::string S = PostgresConnectionString(C.Host, C.Port, C.Database, C.User);
    EXPECT_EQ(S, C.Expected);
    std::map<std::string, std::string> Want;
    if (!C.Host.empty()) Want["host"] = C.Host;
    if (!C.Port.empty()) Want["port"] = C.Port;
    if (!C.Database.empty()) Want["dbname"] = C.Database;
    if (!C.User.empty()) Want["user"] = C.User;
    EXPECT_EQ(Parsed(S), Want);
  }
}
