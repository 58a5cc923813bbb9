// Import of a TAB-separated purchase file into an in-memory table, without any GUI toolkit.
// The wizard, the command-line tool and the tests share this one importer; the wizard's process
// bracket, progress window, message box and Cancel flag reach it through TImportCallbacks.
//
// The file: the first line is the header, split at TAB into column names (an empty piece is a
// column with an empty name, a final TAB adds none); every further line is one record whose
// values end at TAB. A line end is CR LF, a lone LF or a lone CR; a line without any byte is no
// record. A line with fewer values than the header gets empty values (no value) for the rest; a
// line with more values keeps the first ones (the user is told once how many lines were wrong
// and which was the first). Values and names are cut to their first 256 characters.
// Text is decoded from Windows-1251 unless the file is valid UTF-8 (no invalid sequence, and a
// UTF-8 byte-order mark, which is skipped, or at least one multi-byte sequence); the table holds
// UTF-8. A file with a NUL byte is not a purchase file.
#pragma once

#include <functional>
#include <string>

#include "MemoryTable.h"
#include "SysUtils.h"

// The record limit of the wizard; pass NoImportRecordLimit to read every record.
constexpr int DefaultImportRecordLimit = 10000;
constexpr int NoImportRecordLimit = 0;
// Width of every imported field in characters; longer values and names are cut.
constexpr int ImportFieldSize = 256;
// A header with more columns than this is refused as an invalid format.
constexpr int MaxImportColumns = 1024;

// Texts of the import (replaceable, like the named texts of the components).
extern std::string sImportProgress;       // "Загрузка даных"
extern std::string msgInvalidFileFormat;  // "Неверный формат файла!"
extern std::string msgTooManyRecords;  // "В таблице не может быть больше %d записей!"
extern std::string msgRecordsLoaded;    // "%d" records in the file, "%d" records loaded
extern std::string msgWrongValueCount;  // lines with a wrong number of values: %d lines, first %d
extern std::string msgFileOpenError;    // "%s" file name, "%s" the system's reason
extern std::string msgFileReadError;    // "%s" file name, "%s" the system's reason
// Why the format is invalid: the second line under msgInvalidFileFormat.
extern std::string sFormatTooManyColumns;  // "%d" MaxImportColumns
extern std::string sFormatNulBytes;
extern std::string sFormatNoHeader;
extern std::string sFormatOneColumn;

// A file that cannot be opened or read; the message names the file and the system's reason.
class EInOutError : public Exception {
public:
  using Exception::Exception;
};

// How the importer reaches its host. Every member may be left empty.
struct TImportCallbacks {
  // The process bracket: BeginProcess before anything else (once the file name is not empty),
  // EndProcess on every way out, before an error reaches the caller.
  std::function<void()> BeginProcess;
  std::function<void()> EndProcess;
  // The progress window's text, set once ("Загрузка даных").
  std::function<void(const std::string& Text)> ProgressText;
  // After every record: the read position in percent of the file size (0..100). The host sets
  // its progress bar and lets pending user-interface events be handled (where Cancel is seen).
  std::function<void(int Percent)> Progress;
  // A plain message with an OK button.
  std::function<void(const std::string& Message)> ShowMessage;
  // The host's Cancel flag, asked before every record and once more at the end.
  std::function<bool()> Canceled;
  // After a complete read: the records read and the records of the whole file (more when the
  // record limit cut it; the rest of the file is then counted, not stored).
  std::function<void(long long Read, long long InFile)> Counted;
};

// Imports FileName into Table (its fields replaced by one text field per header column, named
// "Field" followed by the column number from 0, labelled with the column's name, width 256).
// Returns false when FileName is empty (nothing else happens), when the format is invalid (the
// message is shown: msgInvalidFileFormat, CR LF and the reason; the table is left open without
// records) or when the user cancelled (the table keeps its new fields and has no records); true
// otherwise, also when the file has more than RecordLimit records (the first RecordLimit are read,
// the rest only counted, and the limit message says how many the file has and how many were
// loaded). RecordLimit <= 0 means no limit. A file that cannot be opened or read raises
// EInOutError after EndProcess has run; a device, FIFO or socket raises ENotRegularFile
// (QD_UserFile.h) without being read.
bool ImportTextFile(TMemoryTable& Table, const std::string& FileName, const TImportCallbacks& Callbacks = {},
                    int RecordLimit = DefaultImportRecordLimit);

// The message of a file of InFile records that RecordLimit cut: msgTooManyRecords, and below it
// Loaded (msgRecordsLoaded, or the text of another source) with the two counts.
std::string RecordLimitMessage(int RecordLimit, long long InFile,
                               const std::string& Loaded = msgRecordsLoaded);
