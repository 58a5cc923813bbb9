// solvane-mine: mines association rules from a purchase or basket file on the command line.
//
// The steps are separate functions so that further modes (saving or showing stored results)
// reuse them: the session's Load (file -> transactions) and Mine (thresholds -> rules), then
// PrintRules or PrintItemSets (RulePrinter.h: results of any miner -> output format).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "AssociationRules.h"
#include "Interrupt.h"
#include "MineOptions.h"
#include "MineSession.h"
#include "ProgressLine.h"
#include "QD_IniFile.h"
#include "QD_MemoryManager.h"
#include "RulePrinter.h"
#include "TerminalText.h"

namespace {

constexpr int ExitRules = 0;
constexpr int ExitNoRule = 1;
constexpr int ExitFailure = 2;

void Report(TProgressLine& Progress, const std::string& Message) {
  Progress.Clear();
  std::fprintf(stderr, "solvane-mine: %s\n", TerminalLines(Message).c_str());
}

const char* const NoRuleMessage =
    "Не было найдено ни одного правила !\r\nПопробуйте задать другие числовые характеристики.";

// ExitRules when everything written reached standard output, else the exit status of a failed
// write.
int CheckWritten(TProgressLine& Progress, const std::string& What) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Report(Progress, "cannot write the " + What + " to standard output");
    return ExitFailure;
  }
  return ExitRules;
}

// The rules of Miner, or with --itemsets its large item sets, on standard output; returns
// ExitRules, or the exit status of an interrupted or failed write.
int WriteResults(const TAssociationRules& Miner, const TMineOptions& Options, TProgressLine& Progress) {
  const std::string What = Options.ItemSets ? "item sets" : "rules";
  Progress.Clear();
  if (!(Options.ItemSets ? PrintItemSets : PrintRules)(Miner, Options.Format, stdout)) {
    std::fflush(stdout);
    Report(Progress, "interrupted while writing the " + What);
    return InterruptExitStatus();
  }
  return CheckWritten(Progress, What);
}

using TClock = std::chrono::steady_clock;
double Seconds(TClock::time_point From, TClock::time_point To) {
  return std::chrono::duration<double>(To - From).count();
}

struct TStageTimes {
  double Load = 0;
  double Mine = 0;
  double Write = 0;
};

void PrintStats(const TAssociationRules& Miner, int RuleCount, const TStageTimes& Times) {
  std::fprintf(stderr,
               "solvane-mine: transactions %d, articles %d, large item sets %d, levels %d, rules %d; "
               "load %.3f s, mine %.3f s, write %.3f s\n",
               Miner.TranCount(), static_cast<int>(Miner.AIDList().size()), Miner.LargeItemSets()->Count(),
               Miner.PositionCount(), RuleCount, Times.Load, Times.Mine, Times.Write);
}

// The whole run of the default mode; returns the exit status.
int MineAndPrint(const TMineOptions& Options, TProgressLine& Progress) {
  TMineSession Session(Progress);
  Session.SetThresholds(Options);
  TStageTimes Times;
  // Where the results go is checked before the run, with the messages a failed save would give.
  if (!Options.SaveResults.empty()) TIniFileStore(Options.SaveResults).CheckWritable();
  // Without --save-results nothing needs the rule list: each rule is written as it is made, and
  // the mining time includes the writing.
  const bool Stream = Options.SaveResults.empty() && !Options.ItemSets;
  Session.Miner().SetMakeRules(!Options.ItemSets);
  TRuleWriter Writer(Session.Miner(), Options.Format, stdout);
  if (Stream)
    Session.Miner().OnRule = [&](const TMadeRule& Rule) {
      if (Writer.Count() == 0) Progress.Clear();
      Writer.Write(Rule);
    };

  auto Start = TClock::now();
  if (!Session.Load(Options) || InterruptRequested()) {
    Report(Progress, Options.FromDatabase ? "interrupted while reading the database; nothing was mined"
                                          : "interrupted while reading the file; nothing was mined");
    return InterruptExitStatus();
  }
  auto Loaded = TClock::now();
  Times.Load = Seconds(Start, Loaded);
  bool Completed = Session.Mine();
  auto Mined = TClock::now();
  Times.Mine = Seconds(Loaded, Mined);
  TAssociationRules& Miner = Session.Miner();
  if (!Completed && Writer.Count() > 0) {
    Writer.Flush();
    std::fflush(stdout);
    Report(Progress, "interrupted while writing the rules");
    return InterruptExitStatus();
  }
  if (!Completed) {
    Report(Progress, "interrupted: " + std::to_string(Session.CompleteLevels()) +
                         " level(s) of large item sets were complete, no rules were made");
    return InterruptExitStatus();
  }
  if (!Options.SaveResults.empty()) {
    TIniFileStore Store(Options.SaveResults);
    Miner.SaveSettings(&Store, "", "");
    Store.UpdateFile();
  }
  if (Options.ItemSets) {
    if (const int Status = WriteResults(Miner, Options, Progress); Status != ExitRules) return Status;
    Times.Write = Seconds(Mined, TClock::now());
    if (Options.Stats) PrintStats(Miner, 0, Times);
    return ExitRules;
  }
  const int RuleCount = Stream ? Writer.Count() : Miner.Rules()->Count();
  if (RuleCount == 0) {
    Report(Progress, NoRuleMessage);
    if (Options.Stats) PrintStats(Miner, RuleCount, Times);
    return ExitNoRule;
  }
  if (Stream) {
    Writer.Finish();
    if (const int Status = CheckWritten(Progress, "rules"); Status != ExitRules) return Status;
  } else if (const int Status = WriteResults(Miner, Options, Progress); Status != ExitRules) {
    return Status;
  }
  Times.Write = Seconds(Mined, TClock::now());
  if (Miner.RulesLimited()) Report(Progress, Miner.RulesLimitedMessage());
  if (Options.Stats) PrintStats(Miner, RuleCount, Times);
  return ExitRules;
}

// --show-results: the rules of a stored result, printed as after a run.
int ShowStoredResults(const TMineOptions& Options, TProgressLine& Progress) {
  if (::access(Options.ShowResults.c_str(), R_OK) != 0) {
    Report(Progress, "cannot read " + Options.ShowResults + ": " + std::strerror(errno));
    return ExitFailure;
  }
  TAssociationRules Miner;
  if (Progress.Enabled())
    Miner.OnProgress = [&Progress](TObject*, int Percent, const std::string& Text) {
      Progress.Show(Percent, Text);
    };
  {
    // The file's contents are needed only while the results are read, not while they are printed.
    TIniFileStore Store(Options.ShowResults);
    Miner.LoadSettings(&Store, "", "");
  }
  if (!Miner.RulesMined()) {
    Report(Progress, Options.ShowResults + ": " + AssociationRulesTexts::msgNotRulesMined);
    return ExitFailure;
  }
  if (Options.ItemSets) return WriteResults(Miner, Options, Progress);
  if (Miner.Rules()->Count() == 0) {
    Report(Progress, NoRuleMessage);
    return ExitNoRule;
  }
  return WriteResults(Miner, Options, Progress);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Buffers of a megabyte and more are mapped on their own, so that each goes back to the system
  // as it is freed: by default the threshold grows with the buffers freed, and the freed heap
  // between blocks still in use stays with the process (16 copies of a sparse set: 12 MB).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  TMineOptions Options;
  try {
    Options = ParseMineOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& E) {
    std::fprintf(stderr, "solvane-mine: %s\nTry \"solvane-mine --help\".\n", E.Message().c_str());
    return ExitFailure;
  }
  if (Options.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return ExitRules;
  }
  if (Options.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return ExitRules;
  }

  InstallInterruptHandler();
  TProgressLine Progress(!Options.Quiet && ::isatty(STDERR_FILENO));
  // The writers gather their text in pieces of many kilobytes: unbuffered, standard output passes
  // each on at once instead of copying it into a buffer of its own first.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  try {
    // The whole run shares this budget: the arenas (transactions, item sets, candidates, hash tree)
    // and the heap memory charged to it (the table, rules, rule list).
    if (Options.MemoryLimit > 0) SetTotalByteBudget(static_cast<std::size_t>(Options.MemoryLimit));
    if (!Options.ShowResults.empty()) return ShowStoredResults(Options, Progress);
    return MineAndPrint(Options, Progress);
  } catch (const EBigBlockMemMgrErr& E) {
    Report(Progress, E.Message());
    std::fprintf(stderr, "solvane-mine: the run may hold %zu MiB together; --memory-limit sets that budget\n",
                 TotalByteBudget() >> 20);
  } catch (const Exception& E) {
    Report(Progress, E.Message());
  } catch (const std::bad_alloc&) {
    Report(Progress, "out of memory");
  }
  return ExitFailure;
}
