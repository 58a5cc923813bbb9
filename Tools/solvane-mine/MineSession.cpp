#include "MineSession.h"

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "Interrupt.h"
#include "MemoryTable.h"
#include "MineData.h"

namespace {

// The miner a SIGINT stops; the signal handler only sets its flag.
TAssociationRules* volatile GRunningMiner = nullptr;

void StopRunningMiner() {
  if (TAssociationRules* Miner = GRunningMiner) Miner->SetStopRequested(true);
}

}  // namespace

TMineSession::TMineSession(TProgressLine& Progress)
    : FProgress(Progress), FRoot(std::make_unique<TComponent>()) {
  FTable = new TMemoryTable(FRoot.get());
  FSource = new TDBAssociationRules(FRoot.get());
  FMiner = new TAssociationRules(FRoot.get());
  FMiner->SetTrainSet(FSource);
  // The tool prints the rule list only: the rule tree would cost time and memory for nothing.
  FMiner->SetBuildTreeAutomatic(false);
}

TMineSession::~TMineSession() {
  SetInterruptHook(nullptr);
  GRunningMiner = nullptr;
}

bool TMineSession::Load(const TMineOptions& Options) {
  return LoadMineData(*FTable, *FSource, Options, FProgress);
}

void TMineSession::SetThresholds(const TMineOptions& Options) { ::SetThresholds(*FMiner, Options); }

bool TMineSession::Mine() {
  TProgressLine& Progress = FProgress;
  if (Progress.Enabled())
    FMiner->OnProgress = [&Progress](TObject*, int Percent, const std::string& Text) {
      Progress.Show(Percent, Text);
    };
  // A SIGINT during the run sets the stop flag through the hook; one that came before the run
  // cleared the flag is passed on when the run begins. No handler per step report: the miner
  // then pays nothing for them.
  FMiner->OnBeforeMineRules = [this](TObject*) {
    if (InterruptRequested()) FMiner->SetStopRequested(true);
  };
  GRunningMiner = FMiner;
  SetInterruptHook(&StopRunningMiner);
  struct TUnhook {
    ~TUnhook() {
      SetInterruptHook(nullptr);
      GRunningMiner = nullptr;
    }
  } Unhook;
  if (InterruptRequested()) return false;
  FMiner->MineRules();
  Progress.Clear();
  return FMiner->RulesMined() && !InterruptRequested();
}

int TMineSession::CompleteLevels() const { return FMiner->PositionCount(); }
