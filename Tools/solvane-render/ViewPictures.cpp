#include "ViewPictures.h"

#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include "ArticleFrequencies.h"
#include "AssnRulesArticleChartWidget.h"
#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesRuleMapWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "AssociationRules.h"
#include "SysUtils.h"

namespace {

// A plain table of rule records as the wizard's grids show one.
void SetUpRuleGrid(QTableView& Grid, TAssnRulesRecordModel& Model, const int (&Widths)[4]) {
  Model.SetColumnTitle(2, QString::fromUtf8("Под-ка"));
  Model.SetColumnTitle(3, QString::fromUtf8("Дост-ть"));
  Grid.setModel(&Model);
  for (int I = 0; I < 4; ++I) Grid.setColumnWidth(I, Widths[I]);
  Grid.verticalHeader()->setDefaultSectionSize(18);
}

// Shows Widget and writes what it draws to Dir/Name.
void Save(QWidget& Widget, const QDir& Dir, const char* Name) {
  Widget.show();
  QApplication::processEvents();
  QString Path = Dir.filePath(QString::fromLatin1(Name));
  if (!Widget.grab().save(Path)) throw Exception("cannot write " + Path.toStdString());
}

// Writes the document of the text view as it holds it (CR LF line breaks) to Dir/text.txt.
void SaveText(const std::string& Document, const QDir& Dir) {
  QFile File(Dir.filePath("text.txt"));
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Exception("cannot write text.txt");
  File.write(Document.data(), static_cast<qint64>(Document.size()));
}

}  // namespace

// Every view stays open until all are written, as the wizard's pages do.
void SaveViewPictures(TAssociationRules& Miner, const QDir& Dir) {
  // Step 4: the rule text.
  std::unique_ptr<TAssnRulesTextViewWidget> Text(CreateWizardRuleText(&Miner));
  Text->resize(640, 480);
  Save(*Text, Dir, "text.png");
  SaveText(Text->View().Text(), Dir);

  // Step 5: the rule tree and the rules of the selected node.
  TAssnRulesTreeNodeDataSet RuleNodes;
  RuleNodes.SetReadOnly(true);
  RuleNodes.SetActive(true);
  std::unique_ptr<TAssnRulesTreeWidget> Tree(CreateWizardRuleTree(&Miner));
  RuleNodes.SetAssnRulesTreeView(Tree->View());
  Tree->resize(480, 420);
  Save(*Tree, Dir, "tree.png");

  TAssnRulesTreeView* TreeView = Tree->View();
  if (TreeView->ItemCount() > 0 && TreeView->Items(0)->Count() > 0)
    TreeView->SetSelected(TreeView->Items(0)->Item(0));
  TAssnRulesRecordModel NodeModel(&RuleNodes);
  QTableView NodeGrid;
  SetUpRuleGrid(NodeGrid, NodeModel, {200, 187, 53, 54});
  NodeGrid.resize(520, 160);
  Save(NodeGrid, Dir, "tree-rules.png");

  // Step 6: the cross table.
  std::unique_ptr<TAssnRulesGridViewWidget> Cross(CreateWizardCrossTable(&Miner));
  Cross->resize(760, 420);
  Save(*Cross, Dir, "crosstable.png");

  // Step 7: the table of all rules.
  TAssnRulesDataSetView Rules;
  Rules.SetReadOnly(true);
  Rules.SetActive(true);
  Rules.SetAssnRules(&Miner);
  TAssnRulesRecordModel RulesModel(&Rules);
  QTableView RulesGrid;
  SetUpRuleGrid(RulesGrid, RulesModel, {197, 190, 51, 58});
  RulesGrid.resize(540, 420);
  Save(RulesGrid, Dir, "table.png");

  // The rule map of all rules, and the most frequent articles with the minimum support of the run.
  TAssnRulesRuleMapWidget Map;
  Map.resize(760, 560);
  Map.SetMap(TRuleMap::OfMiner(Miner));
  Save(Map, Dir, "rulemap.png");
  TAssnRulesArticleChartWidget Articles;
  Articles.resize(600, 620);
  Articles.SetChart(
      MakeFrequencyChart(TArticleFrequencies::Of(*Miner.TrainSet()), false, Miner.MinSupport()));
  Save(Articles, Dir, "articles.png");

  // The views leave the miner before the caller frees it.
  Rules.SetAssnRules(nullptr);
  RuleNodes.SetAssnRulesTreeView(nullptr);
}
