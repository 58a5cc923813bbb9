// solvane-render: mines a purchase or basket file with the options of solvane-mine and renders
// the four rule views, set up as the wizard's result pages set them up, into pictures:
//   solvane-render [solvane-mine options] --out DIR FILE
// writes DIR/text.png, tree.png (caption node selected, all expanded), tree-rules.png (the rules
// of the first article node), crosstable.png, table.png and text.txt (the rule text as the text
// view holds it, CR LF line breaks).
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTextStream>

#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeWidget.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "MineData.h"
#include "MineOptions.h"
#include "ProgressLine.h"
#include "QD_MemoryManager.h"

namespace {

constexpr int ExitRendered = 0;
constexpr int ExitNoRule = 1;
constexpr int ExitFailure = 2;

// The system's messages break lines with CRs (or CR LF); a terminal wants LF.
void Fail(const std::string& Message) {
  std::string Text;
  for (std::size_t I = 0; I < Message.size(); ++I) {
    if (Message[I] != '\r') {
      Text += Message[I];
      continue;
    }
    Text += '\n';
    if (I + 1 < Message.size() && Message[I + 1] == '\n') ++I;
  }
  std::fprintf(stderr, "solvane-render: %s\n", Text.c_str());
}

// Takes "--out DIR" or "--out=DIR" out of the arguments; the rest are solvane-mine's.
bool TakeOutDir(std::vector<std::string>& Args, std::string& Dir) {
  for (std::size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] == "--out") {
      if (I + 1 >= Args.size()) throw EUsageError("--out: a folder is needed");
      Dir = Args[I + 1];
      Args.erase(Args.begin() + static_cast<long>(I), Args.begin() + static_cast<long>(I) + 2);
      return true;
    }
    if (Args[I].rfind("--out=", 0) == 0) {
      Dir = Args[I].substr(6);
      Args.erase(Args.begin() + static_cast<long>(I));
      return true;
    }
  }
  return false;
}

// A plain table of rule records as the wizard's grids show one.
void SetUpRuleGrid(QTableView& Grid, TAssnRulesRecordModel& Model, const int (&Widths)[4]) {
  Model.SetColumnTitle(2, QString::fromUtf8("Под-ка"));
  Model.SetColumnTitle(3, QString::fromUtf8("Дост-ть"));
  Grid.setModel(&Model);
  for (int I = 0; I < 4; ++I) Grid.setColumnWidth(I, Widths[I]);
  Grid.verticalHeader()->setDefaultSectionSize(18);
}

bool Save(QWidget& Widget, const QDir& Dir, const char* Name) {
  Widget.show();
  QApplication::processEvents();
  QString Path = Dir.filePath(QString::fromLatin1(Name));
  if (!Widget.grab().save(Path)) {
    Fail("cannot write " + Path.toStdString());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<std::string> Args(argv + 1, argv + argc);
  std::string OutDir;
  TMineOptions Options;
  try {
    bool HasOut = TakeOutDir(Args, OutDir);
    Options = ParseMineOptions(Args);
    // Of solvane-mine's options the file, column, threshold and memory ones apply here.
    if (!Options.ShowResults.empty()) throw EUsageError("--show-results: not an option of solvane-render");
    if (!Options.SaveResults.empty()) throw EUsageError("--save-results: not an option of solvane-render");
    if (Options.Format != TOutputFormat::ofText)
      throw EUsageError("--format: not an option of solvane-render");
    if (!Options.Help && !Options.Version && !HasOut) throw EUsageError("--out DIR is needed");
  } catch (const EUsageError& E) {
    std::fprintf(stderr, "solvane-render: %s\nUsage: solvane-render [solvane-mine options] --out DIR FILE\n",
                 E.Message().c_str());
    return ExitFailure;
  }
  if (Options.Help) {
    std::printf(
        "Usage: solvane-render [solvane-mine options] --out DIR FILE\n"
        "Mines FILE and writes text.png, tree.png, tree-rules.png, crosstable.png, table.png and\n"
        "text.txt into DIR. Of the solvane-mine options below, those of the file, its columns,\n"
        "the thresholds and the memory limit apply:\n\n%s",
        UsageText().c_str());
    return ExitRendered;
  }
  if (Options.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return ExitRendered;
  }

  QApplication App(argc, argv);
  QDir Dir(QString::fromStdString(OutDir));
  if (!Dir.exists() && !QDir().mkpath(Dir.absolutePath())) {
    Fail("cannot create the folder " + OutDir);
    return ExitFailure;
  }

  try {
    if (Options.MemoryLimit > 0) SetDefaultByteBudget(static_cast<std::size_t>(Options.MemoryLimit));
    // The component graph of the data module; the views below go before it.
    TComponent Root;
    auto* Table = new TMemoryTable(&Root);
    auto* Source = new TDBAssociationRules(&Root);
    auto* Miner = new TAssociationRules(&Root);
    Miner->SetTrainSet(Source);
    Miner->SetMinSupport(Options.MinSupport);
    Miner->SetMaxSupport(Options.MaxSupport);
    Miner->SetMinConfidence(Options.MinConfidence);
    Miner->SetMaxConfidence(Options.MaxConfidence);
    TProgressLine Progress(false);
    if (Options.Basket)
      LoadBasketFile(*Table, *Source, Options.FileName, Progress);
    else if (!LoadPurchaseFile(*Table, *Source, Options.FileName, Options.TidColumn, Options.AidColumn,
                               Progress)) {
      Fail("interrupted");
      return ExitFailure;
    }
    Miner->MineRules();
    if (!Miner->RulesMined() || Miner->Rules()->Count() == 0) {
      Fail("no rule was found; try other thresholds");
      return ExitNoRule;
    }

    // Step 4: the rule text.
    std::unique_ptr<TAssnRulesTextViewWidget> Text(TAssnRulesTextViewWidget::CreateForWizard(Miner));
    Text->resize(640, 480);
    if (!Save(*Text, Dir, "text.png")) return ExitFailure;
    {
      QFile File(Dir.filePath("text.txt"));
      if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail("cannot write text.txt");
        return ExitFailure;
      }
      // The document as the view holds it (CR LF line breaks).
      const std::string& Document = Text->View().Text();
      File.write(Document.data(), static_cast<qint64>(Document.size()));
    }

    // Step 5: the rule tree and the rules of the selected node.
    TAssnRulesTreeNodeDataSet RuleNodes;
    RuleNodes.SetReadOnly(true);
    RuleNodes.SetActive(true);
    std::unique_ptr<TAssnRulesTreeWidget> Tree(TAssnRulesTreeWidget::CreateForWizard(Miner));
    RuleNodes.SetAssnRulesTreeView(Tree->View());
    Tree->resize(480, 420);
    if (!Save(*Tree, Dir, "tree.png")) return ExitFailure;

    TAssnRulesTreeView* TreeView = Tree->View();
    if (TreeView->ItemCount() > 0 && TreeView->Items(0)->Count() > 0)
      TreeView->SetSelected(TreeView->Items(0)->Item(0));
    TAssnRulesRecordModel NodeModel(&RuleNodes);
    QTableView NodeGrid;
    SetUpRuleGrid(NodeGrid, NodeModel, {200, 187, 53, 54});
    NodeGrid.resize(520, 160);
    if (!Save(NodeGrid, Dir, "tree-rules.png")) return ExitFailure;

    // Step 6: the cross table.
    std::unique_ptr<TAssnRulesGridViewWidget> Cross(TAssnRulesGridViewWidget::CreateForWizard(Miner));
    Cross->resize(760, 420);
    if (!Save(*Cross, Dir, "crosstable.png")) return ExitFailure;

    // Step 7: the table of all rules.
    TAssnRulesDataSetView Rules;
    Rules.SetReadOnly(true);
    Rules.SetActive(true);
    Rules.SetAssnRules(Miner);
    TAssnRulesRecordModel RulesModel(&Rules);
    QTableView RulesGrid;
    SetUpRuleGrid(RulesGrid, RulesModel, {197, 190, 51, 58});
    RulesGrid.resize(540, 420);
    if (!Save(RulesGrid, Dir, "table.png")) return ExitFailure;

    // The views leave the miner before the session frees it.
    Rules.SetAssnRules(nullptr);
    RuleNodes.SetAssnRulesTreeView(nullptr);
    return ExitRendered;
  } catch (const Exception& E) {
    Fail(E.Message());
  } catch (const std::bad_alloc&) {
    Fail("out of memory");
  }
  return ExitFailure;
}
