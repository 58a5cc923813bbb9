#include "MineData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "AssociationRules.h"
#include "BasketFileImport.h"
#include "DBAssociationRules.h"
#include "DatabaseImport.h"
#include "ImportFormat.h"
#include "Interrupt.h"
#include "MemoryTable.h"
#include "PasswordPrompt.h"
#include "TerminalText.h"
#include "TextFileImport.h"

namespace {

void WireProgress(TDBAssociationRules& Source, TProgressLine& Progress) {
  if (!Progress.Enabled()) return;
  Source.OnProgress = [&Progress](TObject*, int Percent, const std::string& Text) {
    Progress.Show(Percent, Text);
  };
}

// The source a SIGINT or SIGTERM stops while it fills its transactions; the handler only sets
// its flag.
TDBAssociationRules* volatile GFillingSource = nullptr;

void StopFillingSource() {
  if (TDBAssociationRules* Source = GFillingSource) Source->SetStopRequested(true);
}

// Runs Fill (a filling of Source's transactions) with the signals stopping it.
template <typename F>
void FillStoppable(TDBAssociationRules& Source, F&& Fill) {
  GFillingSource = &Source;
  SetInterruptHook(&StopFillingSource);
  struct TUnhook {
    ~TUnhook() {
      SetInterruptHook(nullptr);
      GFillingSource = nullptr;
    }
  } Unhook;
  // The filling clears the flag as it starts: a signal that came before is passed on here.
  Source.OnBeforeFillTransactions = [&Source](TObject*) {
    if (InterruptRequested()) Source.SetStopRequested(true);
  };
  Fill();
}

// From here on the run needs only the transactions, the article ids and the column
// descriptors: the records go, so that their memory is free for mining.
void ReleaseRecords(TMemoryTable& Table) { Table.Close(); }

// The records of a basket file, kept compact until the transactions are filled from them: per
// record the index of its id text among the distinct texts (exact bytes), per line its first
// record. The transaction id of a record is its line number, as the table would hold it.
class TBasketRecords : public TTransactionRecords {
public:
  void Reserve(std::size_t Ids, std::size_t Lines) {
    if (Ids > static_cast<std::size_t>(0x7FFFFFFF)) return;
    FTextOf.reserve(Ids);
    FLineStart.reserve(Lines + 1);
  }
  void Add(std::size_t Transaction, std::string_view Id) {
    if (FTextOf.size() >= static_cast<std::size_t>(0x7FFFFFFF))
      throw Exception("the file holds more than 2147483647 article ids");
    while (FLineStart.size() <= Transaction) FLineStart.push_back(static_cast<int>(FTextOf.size()));
    FTextOf.push_back(static_cast<int>(IndexOf(Id)));
  }
  int Count() const override { return static_cast<int>(FTextOf.size()); }
  // One line, one transaction, numbered in order.
  bool TransactionsContiguous() const override { return true; }
  bool Read(std::string_view& TID, std::string_view& AID) override {
    if (FNext >= FTextOf.size()) return false;
    bool NewLine = false;
    while (FLine + 1 < FLineStart.size() && FNext >= static_cast<std::size_t>(FLineStart[FLine + 1])) {
      ++FLine;
      NewLine = true;
    }
    if (NewLine) FTid = std::to_string(FLine);  // line numbers count from 1
    TID = FTid;
    FKey = static_cast<std::uint32_t>(FTextOf[FNext++]);
    AID = Text(FKey);
    return true;
  }
  int ArticleKey() const override { return static_cast<int>(FKey); }
  bool TakeKeys(std::vector<int>& OfRecord, std::vector<int>& FirstRecord) override {
    OfRecord = std::move(FTextOf);
    FirstRecord = std::move(FLineStart);
    FTextOf.clear();
    FLineStart.clear();
    return true;
  }
  std::string_view KeyText(int Key) const override { return Text(static_cast<std::uint32_t>(Key)); }

private:
  // An id of up to 7 bytes as one word, its length in the top byte; longer ids share one marker
  // and are compared in full.
  static std::uint64_t ShortKey(std::string_view S) {
    if (S.size() > 7) return Long;
    std::uint64_t W = 0;
    std::memcpy(&W, S.data(), S.size());
    return W | static_cast<std::uint64_t>(S.size()) << 56;
  }
  static std::uint64_t Hash(std::string_view S, std::uint64_t Short) {
    std::uint64_t H = Short;
    if (Short == Long) {
      H = 0xcbf29ce484222325ull;
      for (unsigned char C : S) H = (H ^ C) * 0x100000001b3ull;
    }
    H = (H ^ (H >> 33)) * 0xff51afd7ed558ccdull;
    return H ^ (H >> 33);
  }
  std::string_view Text(std::uint32_t T) const {
    return std::string_view(FBytes.data() + FOffsets[T], FOffsets[T + 1] - FOffsets[T]);
  }
  // The value of a number written in decimal digits without a leading zero, below NumberCap;
  // -1 for every other id. Such an id is its value's only text.
  static int NumberValue(std::string_view Id) {
    if (Id.empty() || Id.size() > 7 || (Id[0] == '0' && Id.size() > 1)) return -1;
    int V = 0;
    for (char C : Id) {
      if (C < '0' || C > '9') return -1;
      V = V * 10 + (C - '0');
    }
    return V < NumberCap ? V : -1;
  }
  // Numbers, the usual ids of basket files, are found by their value; other ids by hashing.
  std::uint32_t IndexOf(std::string_view Id) {
    const int V = NumberValue(Id);
    if (V < 0) return TextIndex(Id);
    if (static_cast<std::size_t>(V) >= FTextOfNumber.size())
      FTextOfNumber.resize(std::max<std::size_t>(static_cast<std::size_t>(V) + 1, FTextOfNumber.size() * 2),
                           Empty);
    std::uint32_t& T = FTextOfNumber[static_cast<std::size_t>(V)];
    if (T == Empty) T = TextIndex(Id);
    return T;
  }
  std::uint32_t TextIndex(std::string_view Id) {
    if ((FOffsets.size() - 1) * 2 >= FSlots.size()) Rehash(FSlots.empty() ? 1024 : FSlots.size() * 2);
    const std::size_t Mask = FSlots.size() - 1;
    const std::uint64_t Short = ShortKey(Id);
    for (std::size_t H = Hash(Id, Short) & Mask;; H = (H + 1) & Mask) {
      const TSlot& S = FSlots[H];
      if (S.Text == Empty) {
        const auto T = static_cast<std::uint32_t>(FOffsets.size() - 1);
        FBytes.append(Id.data(), Id.size());
        FOffsets.push_back(FBytes.size());
        FSlots[H] = TSlot{Short, T};
        return T;
      }
      if (S.Short == Short && (Short != Long || Text(S.Text) == Id)) return S.Text;
    }
  }
  void Rehash(std::size_t Size) {
    FSlots.assign(Size, TSlot{0, Empty});
    for (std::uint32_t T = 0; T + 1 < FOffsets.size(); ++T) {
      const std::uint64_t Short = ShortKey(Text(T));
      std::size_t H = Hash(Text(T), Short) & (Size - 1);
      while (FSlots[H].Text != Empty) H = (H + 1) & (Size - 1);
      FSlots[H] = TSlot{Short, T};
    }
  }
  static constexpr std::uint32_t Empty = 0xFFFFFFFFu;
  static constexpr int NumberCap = 1 << 20;
  static constexpr std::uint64_t Long = ~0ull;
  struct TSlot {
    std::uint64_t Short;
    std::uint32_t Text;
  };
  std::string FBytes;                        // the distinct id texts, one after another
  std::vector<std::size_t> FOffsets{0};      // text i is FBytes[FOffsets[i] .. FOffsets[i + 1])
  std::vector<TSlot> FSlots;                 // open addressing over the texts
  std::vector<std::uint32_t> FTextOfNumber;  // per number value, its text or Empty
  std::vector<int> FTextOf;                  // per record, its text
  std::vector<int> FLineStart;               // per transaction, its first record
  std::size_t FNext = 0;
  std::uint32_t FKey = 0;  // the text of the last record read
  std::size_t FLine = 0;   // lines passed: the current record's line number
  std::string FTid;
};

bool AllDigits(const std::string& Text) {
  if (Text.empty() || Text.size() > 9) return false;
  for (char C : Text)
    if (C < '0' || C > '9') return false;
  return true;
}

// Describes the columns and gives the roles asked for; the default roles stand where none is.
void AssignRoles(TDBAssociationRules& Source, const std::string& TidColumn, const std::string& AidColumn,
                 const std::string& Origin) {
  try {
    Source.AddFields();
  } catch (const Exception&) {
    // Fewer than two columns without missing values: no default roles. That matters only
    // when a role is left to the default.
    if (TidColumn.empty() || AidColumn.empty() || Source.Fields()->Count() == 0) throw;
  }
  TDataSetFields& Fields = *Source.Fields();
  if (!TidColumn.empty()) Fields.Items(FindColumn(Source, TidColumn, Origin))->SetFieldType(dftTID);
  if (!AidColumn.empty()) Fields.Items(FindColumn(Source, AidColumn, Origin))->SetFieldType(dftAID);
}

// The import's host on a terminal: progress on the progress line under the import's own stage
// text, notes on standard error, SIGINT as Cancel. The format message is left to the caller,
// which ends the run with it.
void WireImport(TImportCallbacks& Callbacks, std::string& Stage, TProgressLine& Progress) {
  Stage = sImportProgress;
  Callbacks.ProgressText = [&Stage](const std::string& Text) { Stage = Text; };
  if (Progress.Enabled()) Callbacks.Progress = [&](int Percent) { Progress.Show(Percent, Stage); };
  Callbacks.ShowMessage = [&Progress](const std::string& Message) {
    if (Message == msgInvalidFileFormat) return;
    Progress.Clear();
    std::fprintf(stderr, "solvane-mine: %s\n", TerminalLines(Message).c_str());
  };
  Callbacks.Canceled = [] { return InterruptRequested(); };
}

// The imported records into Source's transactions; Origin names where they came from.
void UseRecords(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& TidColumn,
                const std::string& AidColumn, const std::string& Origin, TProgressLine& Progress) {
  WireProgress(Source, Progress);
  Source.SetDataSet(&Table);
  AssignRoles(Source, TidColumn, AidColumn, Origin);
  FillStoppable(Source, [&] { Source.FillTransactions(); });
  ReleaseRecords(Table);
}

bool AskPassword(const std::string& User, const std::string& Host, std::string& Password,
                 TProgressLine& Progress) {
  Progress.Clear();
  return AskPasswordOnTerminal("Password for " + User + "@" + Host + ": ", Password);
}

}  // namespace

int FindColumn(const TDBAssociationRules& Source, const std::string& Column, const std::string& Origin) {
  const TDataSetFields& Fields = *Source.Fields();
  for (int i = 0; i < Fields.Count(); ++i)
    if (Fields.Items(i)->Caption() == Column) return i;
  if (AllDigits(Column)) {
    int Index = std::stoi(Column);
    if (Index < Fields.Count()) return Index;
  }
  throw Exception("no column \"" + Column + "\" in " + Origin);
}

bool LoadPurchaseFile(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& FileName,
                      TImportFormat Format, const std::string& TidColumn, const std::string& AidColumn,
                      TProgressLine& Progress) {
  TImportCallbacks Callbacks;
  std::string Stage;
  WireImport(Callbacks, Stage, Progress);
  // The format message (msgInvalidFileFormat, the reason on its second line) ends the run as its
  // error.
  std::string FormatError = msgInvalidFileFormat;
  Callbacks.ShowMessage = [&FormatError, Note = Callbacks.ShowMessage](const std::string& Message) {
    if (Message.rfind(msgInvalidFileFormat, 0) == 0)
      FormatError = Message;
    else
      Note(Message);
  };
  if (FileName.empty()) throw Exception("the file name is empty");
  if (!ImportPurchaseFile(Table, FileName, Format, Callbacks, NoImportRecordLimit)) {
    if (InterruptRequested()) return false;
    throw Exception(FormatError);
  }
  UseRecords(Table, Source, TidColumn, AidColumn, "the header of \"" + FileName + "\"", Progress);
  return !InterruptRequested();
}

bool LoadDatabase(TMemoryTable& Table, TDBAssociationRules& Source, const TDatabaseSource& Database,
                  const std::string& TidColumn, const std::string& AidColumn, TProgressLine& Progress) {
  TDatabaseCallbacks Callbacks;
  std::string Stage;
  WireImport(Callbacks, Stage, Progress);
  // Without a terminal nobody can answer: the server's refusal is then the message.
  if (HasTerminal())
    Callbacks.AskPassword = [&Progress](const std::string& User, const std::string& Host,
                                        std::string& Password) {
      return AskPassword(User, Host, Password, Progress);
    };
  if (!ImportDatabase(Table, Database, Callbacks, NoImportRecordLimit)) return false;
  UseRecords(
      Table, Source, TidColumn, AidColumn,
      Database.Table.empty() ? "the columns of the query" : "the columns of table \"" + Database.Table + "\"",
      Progress);
  return true;
}

void LoadBasketFile(TMemoryTable& Table, TDBAssociationRules& Source, const std::string& FileName,
                    TProgressLine& Progress) {
  // The table only describes the two columns; the records go to the source directly.
  SetBasketFields(Table);
  TBasketRecords Records;
  ReadBasketFile(
      FileName, [&](std::size_t Transaction, std::string_view Article) { Records.Add(Transaction, Article); },
      [&](int Percent) { Progress.Show(Percent, sImportProgress); },
      [&](std::size_t Ids, std::size_t, std::size_t Lines) { Records.Reserve(Ids, Lines); },
      [] { return InterruptRequested(); });
  if (InterruptRequested()) return;
  WireProgress(Source, Progress);
  Source.SetDataSet(&Table);
  Source.AddFields();
  FillStoppable(Source, [&] { Source.FillTransactionsFrom(Records); });
  ReleaseRecords(Table);
}

bool LoadMineData(TMemoryTable& Table, TDBAssociationRules& Source, const TMineOptions& Options,
                  TProgressLine& Progress) {
  if (Options.FromDatabase)
    return LoadDatabase(Table, Source, Options.Database, Options.TidColumn, Options.AidColumn, Progress);
  TImportFormat Format = Options.Separator;
  if (Options.Basket)
    Format = TImportFormat::Basket;
  else if (Options.DetectFormat && !Options.FileName.empty())
    Format = DetectFileFormat(Options.FileName);
  if (Format != TImportFormat::Basket)
    return LoadPurchaseFile(Table, Source, Options.FileName, Format, Options.TidColumn, Options.AidColumn,
                            Progress);
  if (!Options.TidColumn.empty() || !Options.AidColumn.empty())
    throw Exception("--tid and --aid apply to purchase files, \"" + Options.FileName + "\" is a basket file");
  LoadBasketFile(Table, Source, Options.FileName, Progress);
  return !InterruptRequested();
}

void SetThresholds(TAssociationRules& Miner, const TMineOptions& Options) {
  Miner.SetMinSupport(Options.MinSupport);
  Miner.SetMaxSupport(Options.MaxSupport);
  Miner.SetMinConfidence(Options.MinConfidence);
  Miner.SetMaxConfidence(Options.MaxConfidence);
  Miner.SetMaxRules(Options.MaxRules);
}
