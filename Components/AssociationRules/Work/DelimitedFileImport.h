// Import of a delimited purchase file (semicolons, commas, vertical bars or TABs between the
// values, as spreadsheets and point-of-sale systems write them) into an in-memory table.
//
// The same file as ImportTextFile reads (a header line, one record per line, the same encodings,
// limits, callbacks and messages), with quoting as RFC 4180 has it: a value that begins with a
// double quote ends at the next lone double quote, and holds separators, line ends and doubled
// double quotes (each read as one); bytes after the closing quote up to the separator belong to
// the value as they stand. A quote inside an unquoted value is an ordinary character. A quoted
// value that the file ends in is an invalid format whose message says the line of its quote.
#pragma once

#include <string>

#include "TextFileImport.h"

// Why the format is invalid (the second line under msgInvalidFileFormat): "%d" the line of the
// opening quote.
extern std::string sFormatUnclosedQuote;

// Imports FileName, whose values are separated by Separator (not a double quote, CR or LF), into
// Table as ImportTextFile does.
bool ImportDelimitedFile(TMemoryTable& Table, const std::string& FileName, char Separator,
                         const TImportCallbacks& Callbacks = {}, int RecordLimit = DefaultImportRecordLimit);
