/*
 * Guesses the format of a purchase file from its beginning and passes an import to the importer
 * for a given format. DetectFileFormat reads a sample and gives it to DetectImportFormat, which
 * counts the values per line for one separator after another and looks at blanks when none splits
 * the header. Detection and import share no state: the caller carries the format from one to the
 * other.
 */
#include "ImportFormat.h"

#include <algorithm>
#include <vector>

#include "BasketFileImport.h"
#include "DelimitedFileImport.h"
#include "ImportEngine.h"

namespace {

// The order decides: a header "a;b,c" is taken as Semicolon, because the first separator that
// splits it wins.
constexpr TImportFormat Delimited[] = {TImportFormat::Tab, TImportFormat::Semicolon, TImportFormat::Comma,
                                       TImportFormat::Bar};
constexpr int SampleLines = 200;

// The value counts of the sample's lines (at most SampleLines) with Separator between values.
std::vector<int> ValueCounts(std::string_view Sample, char Separator) {
  const bool Quoting = Separator != '\t';
  std::vector<int> Counts;
  int Values = 1;
  bool InQuotes = false;
  char Last = 0;  // the line's last byte, 0 for an empty line
  // For "a;b;" Values is 3 and the last byte is the separator, so 2 is stored. An empty first line
  // is stored as 1, which keeps Counts[0] the count of the header line.
  auto EndLine = [&] {
    // A final separator adds no column; a line without any byte is no record.
    if (Last != 0 || Counts.empty()) Counts.push_back(Values - (Last == Separator));
    Values = 1;
    Last = 0;
  };
  for (std::size_t i = 0; i < Sample.size() && Counts.size() < SampleLines; ++i) {
    const char C = Sample[i];
    // A doubled quote flips the state twice and so leaves it unchanged.
    if (Quoting && C == '"') InQuotes = !InQuotes;
    if (!InQuotes && (C == '\n' || C == '\r')) {
      if (C == '\r' && i + 1 < Sample.size() && Sample[i + 1] == '\n') ++i;
      EndLine();
      continue;
    }
    Last = C;
    Values += !InQuotes && C == Separator;
  }
  // The last line may lack a line end, or an open quote may have run to the end of the sample.
  if (Last != 0 && Counts.size() < SampleLines) EndLine();
  return Counts;
}

// Blanks at either end of a line are trimmed first, so only a blank between two other bytes
// counts.
bool BlanksSplitALine(std::string_view Sample) {
  std::size_t Lines = 0;
  for (std::size_t Start = 0; Start < Sample.size() && Lines < SampleLines; ++Lines) {
    std::size_t End = Sample.find_first_of("\r\n", Start);
    if (End == std::string_view::npos) End = Sample.size();
    std::string_view Line = Sample.substr(Start, End - Start);
    const std::size_t First = Line.find_first_not_of(" \t");
    const std::size_t Last = Line.find_last_not_of(" \t");
    if (First != std::string_view::npos &&
        Line.substr(First, Last - First).find_first_of(" \t") != std::string_view::npos)
      return true;
    Start = End + 1;
  }
  return false;
}

}  // namespace

char ImportSeparator(TImportFormat Format) {
  switch (Format) {
    case TImportFormat::Tab: return '\t';
    case TImportFormat::Semicolon: return ';';
    case TImportFormat::Comma: return ',';
    case TImportFormat::Bar: return '|';
    case TImportFormat::Basket: break;
  }
  return 0;
}

TImportFormat DetectImportFormat(std::string_view Sample) {
  if (Sample.substr(0, 3) == "\xEF\xBB\xBF") Sample.remove_prefix(3);
  for (TImportFormat Format : Delimited) {
    const char Separator = ImportSeparator(Format);
    const std::vector<int> Counts = ValueCounts(Sample, Separator);
    if (Counts.empty() || Counts[0] < 2) continue;
    if (Format == TImportFormat::Tab || Format == TImportFormat::Comma) {
      std::size_t Matching = 0;
      // With 10 lines after the header, 4 matching ones make it a basket file (8 < 10), while 5
      // keep the delimited format. A header alone has nothing to compare and keeps it too.
      for (std::size_t i = 1; i < Counts.size(); ++i) Matching += Counts[i] == Counts[0];
      if (Counts.size() > 1 && 2 * Matching < Counts.size() - 1) return TImportFormat::Basket;
    }
    return Format;
  }
  return BlanksSplitALine(Sample) ? TImportFormat::Basket : TImportFormat::Tab;
}

TImportFormat DetectFileFormat(const std::string& FileName) {
  ImportEngine::TFileReader Reader(FileName);
  std::string Sample;
  // A refill may bring more than the sample still needs, so each turn takes only what is left up
  // to DetectionSampleSize.
  while (Sample.size() < DetectionSampleSize && Reader.Fill()) {
    const std::size_t N = std::min(Reader.Available(), DetectionSampleSize - Sample.size());
    Sample.append(Reader.Data(), N);
    Reader.Consume(N);
  }
  // Whole lines only: the last one may go on past the sample.
  if (!Reader.AtEnd()) Sample.resize(Sample.find_last_of("\r\n") + 1);
  // A cut sample without any line end is empty here, since npos + 1 wraps to 0, and is detected as
  // Tab.
  return DetectImportFormat(Sample);
}

bool ImportPurchaseFile(TMemoryTable& Table, const std::string& FileName, TImportFormat Format,
                        const TImportCallbacks& Callbacks, int RecordLimit) {
  switch (Format) {
    case TImportFormat::Tab: return ImportTextFile(Table, FileName, Callbacks, RecordLimit);
    case TImportFormat::Basket: return ImportBasketFile(Table, FileName, Callbacks, RecordLimit);
    // Semicolon, Comma and Bar differ only in the separator passed on.
    default: return ImportDelimitedFile(Table, FileName, ImportSeparator(Format), Callbacks, RecordLimit);
  }
}
