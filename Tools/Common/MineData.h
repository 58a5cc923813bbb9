// Loading the command-line tools' input into the in-memory table and the transaction source: the
// same path as the wizard's (import, AddFields, roles, FillTransactions), for purchase and basket
// files; and the miner's thresholds from the options.
#pragma once

#include <string>

#include "MineOptions.h"
#include "ProgressLine.h"

class TMemoryTable;
class TDBAssociationRules;
class TAssociationRules;
struct TDatabaseSource;

// The records of Options into Source: LoadDatabase with --sqlite or --postgres, LoadBasketFile
// with --basket or a detected basket file, LoadPurchaseFile with the separator and the column
// options otherwise. Returns false when a SIGINT or SIGTERM stopped the reading or the filling.
bool LoadMineData(TMemoryTable& Table, TDBAssociationRules& Source, const TMineOptions& Options,
                  TProgressLine& Progress);

// Sets the four thresholds of Options in the wizard's order; the miner's range check raises.
void SetThresholds(TAssociationRules& Miner, const TMineOptions& Options);

// Imports a purchase file in Format (not Basket) into Table without a record limit, describes
// its columns, gives the transaction and article roles (TidColumn, AidColumn: a header name or a
// 0-based column number; an empty one keeps the default role) and fills Source's transactions.
// Messages of the import go to standard error; errors raise Exception with their message. Returns
// false when a SIGINT or SIGTERM stopped the import or the filling.
bool LoadPurchaseFile(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& FileName,
                      TImportFormat Format, const std::string& TidColumn, const std::string& AidColumn,
                      TProgressLine& Progress);

// Reads a database table or query into Table without a record limit, then as LoadPurchaseFile.
// A password the server wants and the environment does not give is asked on the terminal (never
// echoed). Errors raise Exception (EDatabaseSourceError with the server's message in its frame).
// Returns false when a SIGINT stopped the reading or the password was not given.
bool LoadDatabase(TMemoryTable& Table, TDBAssociationRules& Source, const TDatabaseSource& Database,
                  const std::string& TidColumn, const std::string& AidColumn, TProgressLine& Progress);

// Reads a basket file as one record (line number, article id) per article of every non-blank
// line and fills Source's transactions from those records (FillTransactionsFrom, the passes of
// FillTransactions); Table only describes the two columns for AddFields and holds no record.
// Raises Exception on errors. A SIGINT or SIGTERM stops the reading and the filling early
// (InterruptRequested tells it).
void LoadBasketFile(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& FileName,
                    TProgressLine& Progress);

// The descriptor index of Column among Source's fields: the first whose caption (the header
// text) equals Column, else Column read as a 0-based number; raises Exception saying that there
// is none in Origin ("the header of \"FILE\"").
int FindColumn(const TDBAssociationRules& Source, const std::string& Column, const std::string& Origin);
