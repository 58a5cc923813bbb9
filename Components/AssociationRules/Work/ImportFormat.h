// The kinds of purchase file the importers read, their detection from the beginning of a file,
// and the one entry point that imports a file in a given kind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "TextFileImport.h"

enum class TImportFormat {
  Tab,        // TAB-separated values (ImportTextFile: no quoting)
  Semicolon,  // delimited with quoting (ImportDelimitedFile)
  Comma,
  Bar,
  Basket  // one transaction per line (ImportBasketFile)
};

// The separator of a delimited format; 0 for Basket.
char ImportSeparator(TImportFormat Format);

// How much of a file's beginning the detection reads.
constexpr std::size_t DetectionSampleSize = 64 * 1024;

// The format of a file that begins with Sample (whole lines; a byte-order mark is skipped):
// - the separator is the first of TAB, semicolon, comma and vertical bar that splits the header
//   line into at least two columns (a final separator adds none; outside double quotes, except
//   for TAB, which has no quoting);
// - a basket file has no header: no separator splits the first line, but blanks split one of the
//   first lines; or the separator is TAB or comma and fewer than half of the lines after the
//   header have as many values as the header has columns;
// - a file that nothing splits is Tab (whose import then finds the format invalid).
TImportFormat DetectImportFormat(std::string_view Sample);

// The format of FileName from its first DetectionSampleSize bytes. Raises EInOutError when the
// file cannot be opened or read.
TImportFormat DetectFileFormat(const std::string& FileName);

// Imports FileName in Format into Table: ImportTextFile, ImportDelimitedFile or ImportBasketFile.
bool ImportPurchaseFile(TMemoryTable& Table, const std::string& FileName, TImportFormat Format,
                        const TImportCallbacks& Callbacks = {}, int RecordLimit = DefaultImportRecordLimit);
