#include "DelimitedFileImport.h"

#include "ImportEngine.h"

std::string sFormatUnclosedQuote = "Незакрытая кавычка в строке %d";

namespace {

using namespace ImportEngine;

constexpr char Quote = '"';
// The bytes that end the plain run of a quoted value: the quote and the line ends.
const TDelimTable QuoteStops(Quote);

class TQuotingParser : public TParserBase {
public:
  TQuotingParser(TFileReader& R, bool Utf8, char Separator)
      : TParserBase(R, Utf8), FSeparator(Separator), FDelims(Separator) {}

  std::string_view ReadValue(std::string& Raw) {
    if (FR.Peek() != Quote) return ReadPlain(FDelims, Raw);
    // Mostly a quoted value lies in the buffer and holds no quote or line end: a view of it.
    const char* P = FR.Data();
    const std::size_t N = FR.Available();
    std::size_t i = 1;
    while (i < N && !QuoteStops.D[static_cast<unsigned char>(P[i])]) ++i;
    if (i + 1 < N && P[i] == Quote && FDelims.D[static_cast<unsigned char>(P[i + 1])]) {
      FR.Consume(i + 1);
      return std::string_view(P + 1, std::min(i - 1, Cap()));
    }
    ReadQuoted(Raw);
    return Raw;
  }
  bool SkipSeparator() {
    if (FR.Peek() != static_cast<unsigned char>(FSeparator)) return false;
    FR.Skip();
    return true;
  }

private:
  // The quoted value at the reader, with what follows its closing quote, into Raw (at most Cap()
  // bytes kept).
  void ReadQuoted(std::string& Raw) {
    const std::size_t Limit = Cap();
    const long long QuoteLine = FLine;
    auto Keep = [&](const char* P, std::size_t N) {
      if (Raw.size() < Limit) Raw.append(P, std::min(N, Limit - Raw.size()));
    };
    Raw.clear();
    FR.Skip();
    bool AfterCR = false;
    for (;;) {
      if (!FR.Fill()) throw TFormatError{Format(sFormatUnclosedQuote, {QuoteLine})};
      const char* P = FR.Data();
      const std::size_t N = FR.Available();
      std::size_t i = 0;
      for (; i < N && P[i] != Quote; ++i) {
        // A line end inside the value: CR LF is one.
        if (P[i] == LF) FLine += !AfterCR;
        FLine += P[i] == CR;
        AfterCR = P[i] == CR;
      }
      Keep(P, i);
      FR.Consume(i);
      if (i == N) continue;
      FR.Skip();  // the quote
      AfterCR = false;
      if (FR.Peek() != Quote) break;
      Keep(&Quote, 1);  // a doubled quote
      FR.Skip();
    }
    if (FR.AtEnd() || FDelims.D[FR.Peek()]) return;
    std::string_view Rest = ReadPlain(FDelims, FRest);
    Keep(Rest.data(), Rest.size());
  }

  const char FSeparator;
  const TDelimTable FDelims;
  std::string FRest;
};

}  // namespace

bool ImportDelimitedFile(TMemoryTable& Table, const std::string& FileName, char Separator,
                         const TImportCallbacks& Callbacks, int RecordLimit) {
  return ImportRecords(Table, FileName, Callbacks, RecordLimit,
                       [Separator](TFileReader& R, bool Utf8) { return TQuotingParser(R, Utf8, Separator); });
}
