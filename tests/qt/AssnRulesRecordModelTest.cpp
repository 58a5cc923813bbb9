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
  void init() { SetDecimalSeparator(','); }

  void rowsAndColumnsFollowTheTable() {
    TRulesMemTable Table;
    Table.Open();
    Table.FieldByName("SUPPORT").DisplayLabel = "Поддержка";
    TAssnRulesRecordModel Model(&Table);
    QSignalSpy Reset(&Model, &QAbstractItemModel::modelReset);
    QCOMPARE(Model.rowCount(), 0);
    QCOMPARE(Model.columnCount(), 4);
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
    QCOMPARE(Model.data(Model.index(0, 3)).toString(), QString("40"));
    QCOMPARE(Model.data(Model.index(1, 2)).toString(), QString("0,5"));
    QCOMPARE(Model.data(Model.index(0, 2), Qt::EditRole).toDouble(), 66.67);
    QVERIFY(!(Model.flags(Model.index(0, 0)) & Qt::ItemIsEditable));
  }

  void headersAreTheLabelsUnlessATitleIsGiven() {
    TRulesMemTable Table;
    Table.FieldByName("ANTECEDENT").DisplayLabel = "Условие";
    Table.FieldByName("SUPPORT").DisplayLabel = "Поддержка";
    TAssnRulesRecordModel Model(&Table);
    QCOMPARE(Model.headerData(0, Qt::Horizontal).toString(), QString("Условие"));
    Model.SetColumnTitle(2, "Под-ка");
    QCOMPARE(Model.headerData(2, Qt::Horizontal).toString(), QString("Под-ка"));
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
    QCOMPARE(Model.data(Model.index(6, 3)).toString(), QString("66,67"));
    Mined.Miner->SetMinConfidence(70);
    Mined.Miner->MineRules();  // refilled empty at the start and full at the end
    QCOMPARE(Reset.count(), 3);
    QCOMPARE(Model.rowCount(), 6);
    Rules.SetAssnRules(nullptr);
    QCOMPARE(Model.rowCount(), 0);
  }

  void aDestroyedTableLeavesAnEmptyModel() {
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
