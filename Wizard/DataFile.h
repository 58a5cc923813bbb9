// What step 1 knows of a data file before and after its import: why it cannot be read, the
// names of the formats and the preview of the first records.
#pragma once

#include <QString>

#include "ImportFormat.h"

class QTableWidget;
class TMemoryTable;

// The formats as the list on step 1 names them, in TImportFormat order.
constexpr int ImportFormatCount = 5;
QString ImportFormatText(TImportFormat Format);

// A Russian message naming FileName when it is missing, a folder, not a regular file or not
// readable; empty when it can be opened.
QString DataFileProblem(const QString& FileName);
// The message of a file that has a header but no records.
QString NoRecordsMessage(const QString& FileName);

// The preview shows this many first records of the table.
constexpr int PreviewRecords = 20;
// Fills Grid with the field labels of Table as column titles and its first PreviewRecords
// records; an inactive or field-less table empties it.
void ShowPreview(QTableWidget* Grid, const TMemoryTable& Table);
