#include "MineData.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "BasketFile.h"
#include "DBAssociationRules.h"
#include "Interrupt.h"
#include "MemoryTable.h"
#include "RuleOutput.h"
#include "TextFileImport.h"

namespace {

void WireProgress(TDBAssociationRules& Source, TProgressLine& Progress) {
  if (!Progress.Enabled()) return;
  Source.OnProgress = [&Progress](TObject*, int Percent, const std::string& Text) { Progress.Show(Percent, Text); };
}

// From here on the run needs only the transactions, the article ids and the column
// descriptors: the records go, so that their memory is free for mining.
void ReleaseRecords(TMemoryTable& Table) { Table.Close(); }

bool AllDigits(const std::string& Text) {
  if (Text.empty() || Text.size() > 9) return false;
  for (char C : Text)
    if (C < '0' || C > '9') return false;
  return true;
}

// Describes the columns and gives the roles asked for; the default roles stand where none is.
void AssignRoles(TDBAssociationRules& Source, const std::string& TidColumn, const std::string& AidColumn,
                 const std::string& FileName) {
  try {
    Source.AddFields();
  } catch (const Exception&) {
    // Fewer than two columns without missing values: no default roles. That matters only
    // when a role is left to the default.
    if (TidColumn.empty() || AidColumn.empty() || Source.Fields()->Count() == 0) throw;
  }
  TDataSetFields& Fields = *Source.Fields();
  if (!TidColumn.empty()) Fields.Items(FindColumn(Source, TidColumn, FileName))->SetFieldType(dftTID);
  if (!AidColumn.empty()) Fields.Items(FindColumn(Source, AidColumn, FileName))->SetFieldType(dftAID);
}

}  // namespace

int FindColumn(const TDBAssociationRules& Source, const std::string& Column, const std::string& FileName) {
  const TDataSetFields& Fields = *Source.Fields();
  for (int i = 0; i < Fields.Count(); ++i)
    if (Fields.Items(i)->Caption() == Column) return i;
  if (AllDigits(Column)) {
    int Index = std::stoi(Column);
    if (Index < Fields.Count()) return Index;
  }
  throw Exception("no column \"" + Column + "\" in the header of \"" + FileName + "\"");
}

bool LoadPurchaseFile(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& FileName,
                      const std::string& TidColumn, const std::string& AidColumn, TProgressLine& Progress) {
  TImportCallbacks Callbacks;
  std::string Stage = sImportProgress;
  Callbacks.ProgressText = [&](const std::string& Text) { Stage = Text; };
  if (Progress.Enabled()) Callbacks.Progress = [&](int Percent) { Progress.Show(Percent, Stage); };
  // The format message ends the run as its error; the others (lines with a wrong number of
  // values) are notes on the way.
  Callbacks.ShowMessage = [&](const std::string& Message) {
    if (Message == msgInvalidFileFormat) return;
    Progress.Clear();
    std::fprintf(stderr, "solvane-mine: %s\n", TerminalLines(Message).c_str());
  };
  Callbacks.Canceled = [] { return InterruptRequested(); };
  if (FileName.empty()) throw Exception("the file name is empty");
  if (!ImportTextFile(Table, FileName, Callbacks, NoImportRecordLimit)) {
    if (InterruptRequested()) return false;
    throw Exception(msgInvalidFileFormat);
  }
  WireProgress(Source, Progress);
  Source.SetDataSet(&Table);
  AssignRoles(Source, TidColumn, AidColumn, FileName);
  Source.FillTransactions();
  ReleaseRecords(Table);
  return true;
}

void LoadBasketFile(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& FileName,
                    TProgressLine& Progress) {
  if (Table.Active()) Table.Close();
  Table.ClearFields();
  TMemoryField* Tid = Table.AddField("Field0", "Transaction", ImportFieldSize);
  TMemoryField* Aid = Table.AddField("Field1", "Article", ImportFieldSize);
  Table.Open();
  std::string TidText;
  std::size_t LastTransaction = static_cast<std::size_t>(-1);
  ReadBasketFile(
      FileName,
      [&](std::size_t Transaction, std::string_view Article) {
        if (Transaction != LastTransaction) {
          TidText = std::to_string(Transaction + 1);
          LastTransaction = Transaction;
        }
        Table.Append();
        Tid->SetAsString(TidText);
        Aid->SetAsString(Article);
        Table.Post();
      },
      [&](int Percent) { Progress.Show(Percent, sImportProgress); },
      [&](std::size_t Ids, std::size_t IdBytes, std::size_t Lines) {
        // Room for every record at once, so the columns are not copied while they grow. The
        // transaction column holds the line numbers.
        if (Ids > static_cast<std::size_t>(0x7FFFFFFF)) return;
        const std::size_t TidBytes = Ids * std::to_string(Lines).size();
        try {
          Table.Reserve(static_cast<int>(Ids), std::max(TidBytes, IdBytes));
        } catch (const std::bad_alloc&) {
          // Only a hint.
        }
      });
  WireProgress(Source, Progress);
  Source.SetDataSet(&Table);
  Source.AddFields();
  Source.FillTransactions();
  ReleaseRecords(Table);
}
