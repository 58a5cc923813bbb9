// The result path end to end: loads and mines a file with solvane-mine's options, then builds
// and paints the four result pages as the wizard sets them up (real Qt widgets, offscreen), and
// prints the seconds of every stage, its ratio to mining, the peak memory after it and the longest
// time without a progress report in it (from its start to its first report, between two, from
// the last to its end: what a user's Cancel may wait before it is seen):
//   result_path [--views LIST] [--search TEXT] [--stop-in STAGE [--stop-after MS]]
//               [solvane-mine options] FILE
// LIST names the pages to build, comma-separated, of text, tree, crosstable and table (default
// all four); "none" stops after mining (the yardstick of a whole-process comparison). With
// --search the pages built are then searched for TEXT (in either side of the rules) and the
// search cleared again, each a stage of its own. "sort" in LIST (with "table") adds a stage after
// the pages: the rule table sorted by its condition column, as a header click does. --stop-in
// raises the miner's stop flag from a second thread MS milliseconds (default 30) into that
// stage, as the progress window's Cancel does, and prints the time from the flag to the stage's
// return.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "ResultPathInput.h"
#include "SysUtils.h"

namespace {

// The resident memory now, from /proc/self/statm (0 where there is none).
double ResidentMiB() {
  long Pages = 0, Resident = 0;
  if (std::FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMiB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// Runs the stages and prints their times; the result pages are measured against mining.
class TStages {
public:
  explicit TStages(TAssociationRules& AMiner) : FMiner(AMiner) {}
  // The stage to stop, and when.
  std::string StopIn;
  std::chrono::milliseconds StopAfter{30};

  // A progress report of the running stage, with its text where it has one.
  void Heard(const std::string* Text = nullptr) {
    const auto Now = TClock::now();
    if (Milliseconds(Now - FLastReport) > FLongestGap) {
      FLongestGap = Milliseconds(Now - FLastReport);
      FGapEnd = Text != nullptr ? *Text : std::string();
      FGapStart = FLastText;
    }
    FLastReport = Now;
    if (Text != nullptr) FLastText = *Text;
  }
  void Run(const std::string& Name, const std::function<void()>& Stage) {
    const auto Start = TClock::now();
    FLastReport = Start;
    FLongestGap = 0;
    FLastText.clear();
    FGapStart.clear();
    FGapEnd.clear();
    std::atomic<bool> Ended{false};
    TClock::time_point StopAt{};
    std::thread Stopper;
    if (Name == StopIn)
      Stopper = std::thread([&] {
        const auto At = Start + StopAfter;
        while (!Ended && TClock::now() < At) std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (Ended) return;
        StopAt = TClock::now();
        FMiner.SetStopRequested(true);
      });
    Stage();
    const auto End = TClock::now();
    Ended = true;
    if (Stopper.joinable()) Stopper.join();
    Heard();
    const double Seconds = std::chrono::duration<double>(End - Start).count();
    if (Name == "mining")
      FMining = Seconds;
    else if (Name != "load" && Name != "search" && Name != "clear" && Name != "sort")  // the first build
      FViews += Seconds;
    Print(Name, Seconds);
    std::printf("  %8.1f MiB peak  %8.1f MiB now  %7.1f ms longest gap", PeakMiB(), ResidentMiB(),
                FLongestGap);
    if (!FGapStart.empty() || !FGapEnd.empty())
      std::printf(" (\"%s\" to \"%s\")", FGapStart.c_str(), FGapEnd.c_str());
    if (Name == StopIn) {
      if (StopAt == TClock::time_point{})
        std::printf("  ended before the stop");
      else
        std::printf("  %7.1f ms from the stop", Milliseconds(End - StopAt));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  void PrintViews() const {
    Print("views", FViews);
    std::printf("\n");
  }

private:
  TAssociationRules& FMiner;
  TClock::time_point FLastReport;
  double FLongestGap = 0;
  // The texts of the reports before and after the longest gap, and of the last report.
  std::string FGapStart, FGapEnd, FLastText;
  void Print(const std::string& Name, double Seconds) const {
    std::printf("%-12s %9.3f s  %8.3f x mining", Name.c_str(), Seconds,
                FMining > 0 ? Seconds / FMining : 0.0);
  }
  double FMining = 0;
  double FViews = 0;
};

void Paint(QWidget& Widget) {
  Widget.show();
  QApplication::processEvents();
  Widget.grab();
}

void SetUpRuleGrid(QTableView& Grid, TAssnRulesRecordModel& Model, const int (&Widths)[4]) {
  Grid.setModel(&Model);
  for (int I = 0; I < 4; ++I) Grid.setColumnWidth(I, Widths[I]);
  Grid.verticalHeader()->setDefaultSectionSize(18);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<std::string> Args(argv + 1, argv + argc);
  std::string Views = "text,tree,crosstable,table";
  std::string SearchText;
  std::string StopIn;
  int StopAfter = 30;
  for (bool Taken = true; Taken && Args.size() >= 2;) {
    Taken =
        Args[0] == "--views" || Args[0] == "--search" || Args[0] == "--stop-in" || Args[0] == "--stop-after";
    if (Args[0] == "--views") Views = Args[1];
    if (Args[0] == "--search") SearchText = Args[1];
    if (Args[0] == "--stop-in") StopIn = Args[1];
    if (Args[0] == "--stop-after") StopAfter = std::stoi(Args[1]);
    if (Taken) Args.erase(Args.begin(), Args.begin() + 2);
  }
  QApplication App(argc, argv);
  TComponent Root;
  auto* Table = new TMemoryTable(&Root);
  auto* Source = new TDBAssociationRules(&Root);
  auto* Miner = new TAssociationRules(&Root);
  std::function<void()> Load;
  try {
    Load = PrepareInput(Args, *Table, *Source, *Miner);
  } catch (const Exception& E) {
    std::fprintf(stderr, "result_path: %s\n", E.Message().c_str());
    return 2;
  }
  TStages Stages(*Miner);
  Stages.StopIn = StopIn;
  Stages.StopAfter = std::chrono::milliseconds(StopAfter);
  Miner->OnProgress = [&Stages](TObject*, int, const std::string& Text) { Stages.Heard(&Text); };
  const TPercentProgressEvent Heard = Miner->OnProgress;
  Stages.Run("load", Load);
  Stages.Run("mining", [&] { Miner->MineRules(); });
  std::printf("%d rules\n", Miner->RulesMined() ? Miner->Rules()->Count() : 0);
  auto Wanted = [&Views](const std::string& Page) {
    return ("," + Views + ",").find("," + Page + ",") != std::string::npos;
  };

  std::unique_ptr<TAssnRulesTextViewWidget> Text;
  if (Wanted("text"))
    Stages.Run("text", [&] {
      Text.reset(CreateWizardRuleText(nullptr));
      Text->View().OnProgress = Heard;
      Text->View().SetAssnRules(Miner);
      Text->resize(640, 480);
      Paint(*Text);
    });

  TAssnRulesTreeNodeDataSet RuleNodes;
  std::unique_ptr<TAssnRulesTreeWidget> Tree;
  TAssnRulesRecordModel NodeModel(&RuleNodes);
  QTableView NodeGrid;
  if (Wanted("tree"))
    Stages.Run("tree", [&] {
      RuleNodes.SetReadOnly(true);
      RuleNodes.SetActive(true);
      Tree.reset(CreateWizardRuleTree(nullptr));
      Tree->View()->OnProgress = Heard;
      Tree->View()->SetAssnRules(Miner);
      RuleNodes.SetAssnRulesTreeView(Tree->View());
      Tree->resize(480, 420);
      Paint(*Tree);
      TAssnRulesTreeView* View = Tree->View();
      if (View->ItemCount() > 0 && View->Items(0)->Count() > 0) View->SetSelected(View->Items(0)->Item(0));
      SetUpRuleGrid(NodeGrid, NodeModel, {200, 187, 53, 54});
      NodeGrid.resize(520, 160);
      Paint(NodeGrid);
    });

  std::unique_ptr<TAssnRulesGridViewWidget> Cross;
  if (Wanted("crosstable"))
    Stages.Run("crosstable", [&] {
      Cross.reset(CreateWizardCrossTable(nullptr));
      Cross->View().OnProgress = Heard;
      Cross->View().SetAssnRules(Miner);
      Cross->resize(760, 420);
      Paint(*Cross);
    });

  TAssnRulesDataSetView Rules;
  TAssnRulesRecordModel RulesModel(&Rules);
  QTableView RulesGrid;
  if (Wanted("table"))
    Stages.Run("table", [&] {
      // The grid is set up before it has rows, as the wizard's is.
      SetUpRuleGrid(RulesGrid, RulesModel, {197, 190, 51, 58});
      Rules.SetReadOnly(true);
      Rules.SetActive(true);
      Rules.OnProgress = Heard;
      Rules.SetAssnRules(Miner);
      RulesGrid.resize(540, 420);
      Paint(RulesGrid);
    });
  // The search as the wizard applies it: the tree, then the text, the cross table and the table.
  auto Search = [&](const TRuleSearch& Value) {
    if (Tree) Tree->View()->SetSearch(Value);
    if (Text) Text->View().SetSearch(Value);
    if (Cross) Cross->View().SetSearch(Value);
    if (Wanted("table")) Rules.SetSearch(Value);
    for (QWidget* Shown : std::initializer_list<QWidget*>{Text.get(), Tree.get(), Cross.get(), &RulesGrid})
      if (Shown != nullptr && Shown->isVisible()) Paint(*Shown);
  };
  if (!SearchText.empty()) {
    Stages.Run("search", [&] { Search({SearchText, rsEither}); });
    std::printf("%d rules found\n", Wanted("table") ? Rules.RecordCount() : -1);
    Stages.Run("clear", [&] { Search({}); });
  }
  Stages.PrintViews();
  if (Wanted("table") && Wanted("sort")) {
    RulesModel.OnSortProgress = [&Stages](int, const std::string&) { Stages.Heard(); };
    RulesModel.SortStopped = [Miner] { return Miner->StopRequested(); };
    Stages.Run("sort", [&] { RulesModel.sort(0, Qt::AscendingOrder); });
  }
  Rules.SetAssnRules(nullptr);
  RuleNodes.SetAssnRulesTreeView(nullptr);
  return 0;
}
