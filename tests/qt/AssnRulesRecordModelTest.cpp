/*
 * Checks that the record model presents an in-memory rule table to a Qt table view. A table is
 * filled, a model is built over a pointer to it, and cells, headers and flags are read back
 * through the model. Changes start in the table: the model answers a refill with modelReset, which
 * a QSignalSpy counts. Sorting reorders the model's rows and not the records, so SourceRow and
 * RowOf translate between the two numberings.
 */
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "AssnRulesDataSetView.h"
#include "AssnRulesRecordModel.h"
#include "MinedRun.h"
#include "SysUtils.h"

class AssnRulesRecordModelTest : public QObject {
  Q_OBJECT

private slots:
  // The separator is set outside the model, and expected texts such as 66,67 need the comma
  // whatever an earlier test left behind.
  void init() { SetDecimalSeparator(','); }

  void rowsAndColumnsFollowTheTable() {
    TRulesMemTable Table;
    Table.Open();
    Table.FieldByName("SUPPORT").DisplayLabel = "Поддержка";
    TAssnRulesRecordModel Model(&Table);
    QSignalSpy Reset(&Model, &QAbstractItemModel::modelReset);
    QCOMPARE(Model.rowCount(), 0);
    QCOMPARE(Model.columnCount(), 6);
    // Until EnableControls the appends stay silent; the model then catches up with one reset, not
    // one per record.
    Table.DisableControls();
    Table.Append({"Хлеб", "Молоко", 66.67, 40});
    Table.Append({"Чай", "Сахар; Мёд", 0.5, 100});
    QCOMPARE(Reset.count(), 0);
    Table.EnableControls();
    QCOMPARE(Reset.count(), 1);
    QCOMPARE(Model.rowCount(), 2);
    QCOMPARE(Model.data(Model.index(0, 0)).toString(), QString("Хлеб"));
    QCOMPARE(Model.data(Model.index(1, 1)).toString(), QString("Сахар; Мёд"));
    QCOMPARE(Model.data(Model.index(0, 2)).toString(), QString("66,67"));
    QCOMPARE(Model.data(Model.index(0, 3)).toString(), QString("40,00"));
    QCOMPARE(Model.data(Model.index(1, 2)).toString(), QString("0,50"));
    // The edit role gives the number itself, where the display role gives text with two decimals.
    QCOMPARE(Model.data(Model.index(0, 2), Qt::EditRole).toDouble(), 66.67);
    QVERIFY(!(Model.flags(Model.index(0, 0)) & Qt::ItemIsEditable));
  }

  // Header clicks: the first sorts ascending with the arrow, the second reverses; ties keep the
  // table order both ways, and the current row stays on its record.
  void headerClicksSortStablyAndReverse() {
    TRulesMemTable Table;
    Table.Open();
    Table.Append({"молоко", "a", 1, 10, 1.5, 3});
    Table.Append({"Хлеб", "b", 2, 20, 0.5, 1});
    Table.Append({"хлеб", "c", 1, 30, 1.5, 3});
    Table.Append({"Апельсин", "d", 3, 40, 2, 7});
    TAssnRulesRecordModel Model(&Table);
    QTableView View;
    View.resize(600, 300);
    View.setModel(&Model);
    // Enabling sorting sorts at once by the section the indicator names, so the indicator is
    // cleared first; otherwise the table order would be lost before the first click.
    View.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    View.setSortingEnabled(true);
    View.setCurrentIndex(Model.index(2, 0));
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    auto Column = [&Model](int C) {
      QStringList Texts;
      for (int R = 0; R < Model.rowCount(); ++R) Texts << Model.index(R, C).data().toString();
      return Texts.join(' ');
    };
    QCOMPARE(Column(1), QString("a b c d"));  // the table order before any click
    QHeaderView* Header = View.horizontalHeader();
    // A real mouse click, so that the header itself chooses the order. Five pixels in, it lands
    // inside the section and clear of the edge that resizes it.
    auto Click = [Header](int Section) {
      QTest::mouseClick(Header->viewport(), Qt::LeftButton, {},
                        QPoint(Header->sectionViewportPosition(Section) + 5, Header->height() / 2));
    };
    struct TStep {
      int Section;
      Qt::SortOrder Order;
      const char* Consequents;
    };
    const TStep Steps[] = {
        {0, Qt::AscendingOrder, "d a b c"},   // "Хлеб" and "хлеб" tie: table order
        {0, Qt::DescendingOrder, "b c a d"},  // reversed, the tie still in table order
        {4, Qt::AscendingOrder, "b a c d"},   // numbers as numbers
        {5, Qt::AscendingOrder, "b a c d"},  {5, Qt::DescendingOrder, "d a c b"},
    };
    for (const TStep& S : Steps) {
      Click(S.Section);
      QCOMPARE(Header->sortIndicatorSection(), S.Section);
      QCOMPARE(Header->sortIndicatorOrder(), S.Order);
      QCOMPARE(Column(1), QString(S.Consequents));
      QCOMPARE(View.currentIndex().data().toString(), QString("хлеб"));
      // After the first step the order d a b c puts record 2 in row 3, so SourceRow(3) must give 2
      // and RowOf(2) must give 3.
      QCOMPARE(Model.SourceRow(View.currentIndex().row()), 2);
      QCOMPARE(Model.RowOf(2), View.currentIndex().row());
    }
    // A refill keeps the chosen order.
    Table.Append({"a", "e", 0, 0, 0, 5});
    // Still descending by column 5: 7 for d, 5 for the new e, a and c tied at 3 in table order,
    // then 1 for b.
    QCOMPARE(Column(1), QString("d e a c b"));
  }

  void headersAreTheLabelsUnlessATitleIsGiven() {
    TRulesMemTable Table;
    Table.FieldByName("ANTECEDENT").DisplayLabel = "Условие";
    Table.FieldByName("SUPPORT").DisplayLabel = "Поддержка";
    TAssnRulesRecordModel Model(&Table);
    QCOMPARE(Model.headerData(0, Qt::Horizontal).toString(), QString("Условие"));
    Model.SetColumnTitle(2, "Под-ка");
    QCOMPARE(Model.headerData(2, Qt::Horizontal).toString(), QString("Под-ка"));
    // A null title drops the override, so the field's label shows again.
    Model.SetColumnTitle(2, QString());
    QCOMPARE(Model.headerData(2, Qt::Horizontal).toString(), QString("Поддержка"));
  }

  void followsEveryRefillOfTheRuleTableOnce() {
    TMinedRun Mined(WorkedBaskets(), 40, 60);
    TAssnRulesDataSetView Rules;
    Rules.SetReadOnly(true);
    Rules.SetActive(true);
    TAssnRulesRecordModel Model(&Rules);
    QTableView View;
    View.setModel(&Model);
    QSignalSpy Reset(&Model, &QAbstractItemModel::modelReset);
    Rules.SetAssnRules(Mined.Miner);
    QCOMPARE(Reset.count(), 1);
    QCOMPARE(Model.rowCount(), 9);
    QCOMPARE(Model.headerData(3, Qt::Horizontal).toString(), QString("Достоверность"));
    QCOMPARE(Model.data(Model.index(6, 0)).toString(), QString("A И B"));
    // At 66.67 this rule is below the 70 set next, so it is among the three lost when nine rules
    // become six.
    QCOMPARE(Model.data(Model.index(6, 3)).toString(), QString("66,67"));
    Mined.Miner->SetMinConfidence(70);
    Mined.Miner->MineRules();  // refilled empty at the start and full at the end
    QCOMPARE(Reset.count(), 3);
    QCOMPARE(Model.rowCount(), 6);
    Rules.SetAssnRules(nullptr);
    QCOMPARE(Model.rowCount(), 0);
  }

  void aDestroyedTableLeavesAnEmptyModel() {
    // Allocated on the heap so that it can be destroyed while the model and the view still exist.
    auto* Table = new TRulesMemTable;
    Table->Open();
    Table->Append({"a", "b", 1, 2});
    TAssnRulesRecordModel Model(Table);
    QTableView View;
    View.setModel(&Model);
    QCOMPARE(Model.rowCount(), 1);
    delete Table;
    QCOMPARE(Model.rowCount(), 0);
    QCOMPARE(Model.data(Model.index(0, 0)), QVariant());
  }
};

QTEST_MAIN(AssnRulesRecordModelTest)
#include "AssnRulesRecordModelTest.moc"
