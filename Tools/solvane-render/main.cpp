// solvane-render: mines a purchase or basket file with the options of solvane-mine and renders
// the four rule views into pictures (ViewPictures.h):
//   solvane-render [solvane-mine options] --out DIR FILE
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "MineData.h"
#include "ProgressLine.h"
#include "QD_MemoryManager.h"
#include "RenderOptions.h"
#include "TerminalText.h"
#include "ViewPictures.h"

namespace {

constexpr int ExitRendered = 0;
constexpr int ExitNoRule = 1;
constexpr int ExitFailure = 2;

void Tell(const std::string& Message) {
  std::fprintf(stderr, "solvane-render: %s\n", TerminalLines(Message).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TRenderOptions Options;
  try {
    Options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& E) {
    std::fprintf(stderr, "solvane-render: %s\n%s", E.Message().c_str(), RenderUsageLine);
    return ExitFailure;
  }
  if (Options.Mine.Help) {
    std::fputs(RenderHelpText().c_str(), stdout);
    return ExitRendered;
  }
  if (Options.Mine.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return ExitRendered;
  }

  QApplication App(argc, argv);
  QDir Dir(QString::fromStdString(Options.OutDir));
  if (!Dir.exists() && !QDir().mkpath(Dir.absolutePath())) {
    Tell("cannot create the folder " + Options.OutDir);
    return ExitFailure;
  }

  try {
    if (Options.Mine.MemoryLimit > 0)
      SetDefaultByteBudget(static_cast<std::size_t>(Options.Mine.MemoryLimit));
    // The component graph of the data module; the views go before it.
    TComponent Root;
    auto* Table = new TMemoryTable(&Root);
    auto* Source = new TDBAssociationRules(&Root);
    auto* Miner = new TAssociationRules(&Root);
    Miner->SetTrainSet(Source);
    SetThresholds(*Miner, Options.Mine);
    TProgressLine Progress(false);
    if (!LoadMineData(*Table, *Source, Options.Mine, Progress)) {
      Tell("interrupted");
      return ExitFailure;
    }
    Miner->MineRules();
    if (!Miner->RulesMined() || Miner->Rules()->Count() == 0) {
      Tell("no rule was found; try other thresholds");
      return ExitNoRule;
    }
    SaveViewPictures(*Miner, Dir);
    if (Miner->RulesLimited()) Tell(Miner->RulesLimitedMessage());
    return ExitRendered;
  } catch (const Exception& E) {
    Tell(E.Message());
  } catch (const std::bad_alloc&) {
    Tell("out of memory");
  }
  return ExitFailure;
}
