/*
 * Checks the rule tree widget from mined baskets to pixels. Each test mines the same baskets,
 * builds the wizard's tree over the miner and compares items, icons or a screen grab with values
 * worked out by hand. The widget sits on a view object with its own nodes and selection, and the
 * tests change one side and read the other. The selection also travels on, from the view to a node
 * table and from there to a record model.
 */
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "AssnRulesRecordModel.h"
#include "AssnRulesTreeNodeDataSet.h"
#include "AssnRulesTreeWidget.h"
#include "AssnRulesWidgetPresets.h"
#include "MinedRun.h"

namespace {

// Columns of row Y of Image inside Rect whose colour is Color.
int CountColumns(const QImage& Image, const QRect& Rect, int Y, QRgb Color) {
  int N = 0;
  // QRect's right edge is inclusive, hence the <=. The mask drops the alpha byte, so only red,
  // green and blue are compared.
  for (int X = Rect.left(); X <= Rect.right(); ++X)
    if ((Image.pixel(X, Y) & 0xFFFFFF) == (Color & 0xFFFFFF)) ++N;
  return N;
}

}  // namespace

class AssnRulesTreeWidgetTest : public QObject {
  Q_OBJECT

private slots:
  // Captions such as A (80,00%) are compared as text, so the comma must be set before the tree is
  // built.
  void init() { SetDecimalSeparator(','); }

  void showsTheNodesExpandedWithTheCaptionNodeSelected() {
    TMinedRun Mined(WorkedBaskets(), 40, 60);
    std::unique_ptr<TAssnRulesTreeWidget> Tree(CreateWizardRuleTree(Mined.Miner));
    QCOMPARE(Tree->topLevelItemCount(), 1);
    QTreeWidgetItem* Caption = Tree->topLevelItem(0);
    QCOMPARE(Caption->text(0), QString("Ассоциативные правила (по поддержке условия)"));
    QCOMPARE(Caption->childCount(), 3);
    QCOMPARE(Caption->child(0)->text(0), QString("A (80,00%)"));
    QCOMPARE(Caption->child(0)->child(1)->text(0), QString("C (60,00%)"));
    QVERIFY(Caption->isExpanded());
    QVERIFY(Caption->child(0)->isExpanded());
    QCOMPARE(Tree->currentItem(), Caption);
    QCOMPARE(Tree->iconSize(), QSize(50, 16));
  }

  void barPicturesAreDrawnWithTheMaskTransparent() {
    TMinedRun Mined(WorkedBaskets(), 40, 60);
    std::unique_ptr<TAssnRulesTreeWidget> Tree(CreateWizardRuleTree(Mined.Miner));
    Tree->resize(400, 300);
    Tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(Tree.get()));
    QTreeWidgetItem* A = Tree->topLevelItem(0)->child(0);
    // In ARGB32 a pixel compares directly with qRgb, whose alpha is 255, so the colour checks
    // below also require an opaque pixel.
    QImage Icon = A->icon(0).pixmap(50, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(Icon.size(), QSize(50, 16));
    QCOMPARE(qAlpha(Icon.pixel(10, 0)), 0);     // the white margin is transparent
    QCOMPARE(qAlpha(Icon.pixel(45, 8)), 0);     // so is the white, unfilled bar
    QCOMPARE(Icon.pixel(0, 8), qRgb(0, 0, 0));  // the frame
    // Column 0 is the frame and columns 1 to 39 are the fill, so 39 is the last green column and
    // 40 is already transparent.
    QCOMPARE(Icon.pixel(39, 8), qRgb(0, 0x80, 0));
    QCOMPARE(Icon.pixel(40, 8) >> 24, 0u);

    // On screen: 80 % of 49 columns rounds to 39 green columns in the node's row.
    QImage Shot = Tree->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRect Row = Tree->visualItemRect(A);
    QCOMPARE(CountColumns(Shot, Row, Row.center().y(), qRgb(0, 0x80, 0)), 39);
    QRect ChildRow = Tree->visualItemRect(A->child(0));
    // A 60 % bar: 0.6 of 49 columns is 29.4, which rounds to 29.
    QCOMPARE(CountColumns(Shot, ChildRow, ChildRow.center().y(), qRgb(0, 0x80, 0)), 29);
  }

  void standardPicturesWithoutBars() {
    TMinedRun Mined(WorkedBaskets(), 40, 60);
    std::unique_ptr<TAssnRulesTreeWidget> Tree(CreateWizardRuleTree(Mined.Miner));
    Tree->View()->SetPaintType(ptStandart);
    QTreeWidgetItem* A = Tree->topLevelItem(0)->child(0);
    // The percentage belongs to the bar captions; with the standard pictures the bare article is
    // left, and the icons shrink from 50 to 16 pixels wide.
    QCOMPARE(A->text(0), QString("A"));
    QCOMPARE(Tree->iconSize(), QSize(16, 16));
    QImage Folder = A->icon(0).pixmap(16, 16).toImage();
    QImage Document = A->child(0)->icon(0).pixmap(16, 16).toImage();
    QVERIFY(!Folder.isNull());
    // A node with children and a leaf must not share a picture.
    QVERIFY(Folder != Document);
    QCOMPARE(Tree->View()->Images(), Tree->StandardImages());
  }

  void userSelectionReachesTheTreeNodeTable() {
    TMinedRun Mined(WorkedBaskets(), 40, 60);
    std::unique_ptr<TAssnRulesTreeWidget> Tree(CreateWizardRuleTree(Mined.Miner));
    TAssnRulesTreeNodeDataSet Nodes;
    Nodes.Open();
    Nodes.SetAssnRulesTreeView(Tree->View());
    TAssnRulesRecordModel Model(&Nodes);
    QTableView Grid;
    Grid.setModel(&Model);
    // The caption node is selected at the start, and it gives the table no records.
    QCOMPARE(Model.rowCount(), 0);
    Tree->setCurrentItem(Tree->topLevelItem(0)->child(0));
    QCOMPARE(Tree->View()->Selected(), Tree->View()->Items(0)->Item(0));
    QCOMPARE(Model.rowCount(), 2);
    QCOMPARE(Model.data(Model.index(1, 1)).toString(), QString("C"));
    // A has a support of 80 % and the node C below it 60 %, and 60 / 80 is 75 %.
    QCOMPARE(Model.data(Model.index(1, 3)).toString(), QString("75,00"));
    QCOMPARE(Model.headerData(0, Qt::Horizontal).toString(), QString("Условие"));
    Tree->View()->SetSelected(Tree->View()->Items(0));  // and the other way
    QCOMPARE(Tree->currentItem(), Tree->topLevelItem(0));
    QCOMPARE(Model.rowCount(), 0);
    Nodes.SetAssnRulesTreeView(nullptr);
  }

  void minerGoneEmptiesTheTree() {
    // Held by pointer so that the miner can be destroyed while the tree is still alive; the tree
    // must then drop its items by itself.
    auto Mined = std::make_unique<TMinedRun>(WorkedBaskets(), 40, 60);
    std::unique_ptr<TAssnRulesTreeWidget> Tree(CreateWizardRuleTree(Mined->Miner));
    QCOMPARE(Tree->topLevelItemCount(), 1);
    Mined.reset();
    QCOMPARE(Tree->topLevelItemCount(), 0);
  }
};

QTEST_MAIN(AssnRulesTreeWidgetTest)
#include "AssnRulesTreeWidgetTest.moc"
