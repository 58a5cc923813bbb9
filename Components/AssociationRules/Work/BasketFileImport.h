// Reader of basket files: one transaction per line, article ids separated by blanks or TABs, or
// by commas when the first line holds one (then blanks and TABs around an id are dropped and those
// inside it kept, as in "white bread,milk").
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "TextFileImport.h"

// Called for every article id of a transaction; Transaction counts the non-blank lines from 0.
using TBasketArticleEvent = std::function<void(std::size_t Transaction, std::string_view Article)>;
// Called when the integer percent of the file read so far changes.
using TBasketProgressEvent = std::function<void(int Percent)>;
// Called once before the first id with the shape of the file: the number of ids, their bytes
// as they stand in the file, and the number of lines (an upper bound of the transactions).
using TBasketShapeEvent = std::function<void(std::size_t Ids, std::size_t IdBytes, std::size_t Lines)>;
// Asked before every chunk of the file is read; true stops the reading.
using TBasketCanceledEvent = std::function<bool()>;

// Reads the whole file in large chunks. Lines end in LF, CR LF or CR; a line without any id is
// no transaction. Text is decoded as the purchase-file import decodes it:
// UTF-8 when the file is valid UTF-8 with a byte-order mark (skipped) or at least one multi-byte
// sequence, Windows-1251 otherwise; the ids passed on are UTF-8, cut to their first
// ImportFieldSize characters like the values of purchase files. Returns the number of
// transactions (after a stop by Canceled, those begun so far; the caller drops them). A file
// that cannot be opened or read raises EInOutError naming the file and the system's reason; a
// device, FIFO or socket raises ENotRegularFile (QD_UserFile.h) without being read.
std::size_t ReadBasketFile(const std::string& FileName, const TBasketArticleEvent& OnArticle,
                           const TBasketProgressEvent& OnProgress = nullptr,
                           const TBasketShapeEvent& OnShape = nullptr,
                           const TBasketCanceledEvent& Canceled = nullptr);

// The column labels of a basket file's table.
extern std::string sBasketTransaction;  // "Чек"
extern std::string sBasketArticle;      // "Товар"

// Makes Table's two fields of a basket file: the transaction (its number from 1) and the article.
void SetBasketFields(TMemoryTable& Table);

// Imports a basket file into Table as records of those two fields, one per article id, with
// ImportTextFile's contract for the callbacks (Cancel is seen before every chunk of the file),
// the record limit and the return value; a file without any id gives a table without records.
bool ImportBasketFile(TMemoryTable& Table, const std::string& FileName,
                      const TImportCallbacks& Callbacks = {}, int RecordLimit = DefaultImportRecordLimit);
