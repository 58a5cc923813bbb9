// Step 1 and the way to step 3: the field list with its role pictures, the role group and the
// role rule, missing values, building the transactions on Next and its failures, Back, the
// captions, and the summary text.
#include <QButtonGroup>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "WizardTestSupport.h"

class DataSourceTest : public TWizardTest {
  Q_OBJECT

  QString FourColumns() {
    return WritePurchases(Dir, "four.txt", "Дата\tВремя\tЧек\tТовар",
                          {"30-10-2016\t09:58\t1\tХлеб", "30-10-2016\t10:05\t2\tКофе",
                           "30-10-2016\t10:05\t2\tХлеб", "30-10-2016\t10:07\t3\tЧай"});
  }
  // Column A has a missing value; B, C and D have none.
  QString WithMissing() {
    return WritePurchases(Dir, "missing.txt", "A\tB\tC\tD", {"x\t1\tp\tq", "\t2\tr\ts", "y\t3\tt\tu"});
  }
  QList<int> Images() const {
    QList<int> Result;
    for (int i = 0; i < W()->FindDBPage().lvuFields->topLevelItemCount(); ++i) Result << LineImage(i);
    return Result;
  }
  int CheckedOption() const { return W()->FindDBPage().rgpFieldTypeButtons->checkedId(); }

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void ImportListsTheColumnsWithTheirDefaultRoles() {
    ChooseFile(FourColumns());
    QCOMPARE(Lines(), (QStringList{"Дата", "Время", "Чек", "Товар"}));
    QCOMPARE(Images(), (QList<int>{0, 1, 2, 2}));
    QCOMPARE(CheckedOption(), -1);  // no option until a column has been selected
    QVERIFY(Fake.Errors.isEmpty());
  }

  // The option of the line selected before goes with the source: another file, the same file in
  // another format, a file that cannot be read.
  void AnotherSourceLeavesNoRoleOptionChecked() {
    const std::function<void()> Opens[] = {
        [&] { ChooseFile(WithMissing()); },
        [&] { W()->FindDBPage().cmbFormat->setCurrentIndex(1); },
        [&] { ChooseFile(Dir.filePath(QStringLiteral("nowhere.txt"))); },
    };
    for (const std::function<void()>& Open : Opens) {
      ChooseFile(FourColumns());
      ClickFieldLine(2);
      ChooseRole(0);
      QCOMPARE(CheckedOption(), 0);
      Open();
      QCOMPARE(CheckedOption(), -1);
    }
    QCOMPARE(Fake.Errors,
             QStringList{QStringLiteral("Файл \"%1\" не найден").arg(Dir.filePath("nowhere.txt"))});
  }

  void AColumnWithMissingValuesShowsNotUsedAndRefusesTheOtherRoles() {
    ChooseFile(WithMissing());
    QCOMPARE(Images(), (QList<int>{2, 0, 1, 2}));
    ClickFieldLine(0);
    QCOMPARE(CheckedOption(), 2);
    W()->DataChanged = false;
    ChooseRole(0);
    QCOMPARE(Fake.Errors,
             QStringList{QStringLiteral("Нельзя использовать поле, из-за пропущенных значений")});
    QCOMPARE(Images(), (QList<int>{2, 0, 1, 2}));
    QVERIFY(!W()->DataChanged);
    QCOMPARE(CheckedOption(), 0);  // the option clicked stays until the next click in the list
    ClickFieldLine(0);
    QCOMPARE(CheckedOption(), 2);
  }

  void ChoosingANewTransactionColumnReleasesTheOldOne() {
    ChooseFile(FourColumns());
    ClickFieldLine(2);
    QCOMPARE(CheckedOption(), 2);
    W()->DataChanged = false;
    ChooseRole(0);
    QCOMPARE(Images(), (QList<int>{2, 1, 0, 2}));
    QCOMPARE(CheckedOption(), 0);
    QVERIFY(W()->DataChanged);
    ClickFieldLine(3);
    ChooseRole(1);
    QCOMPARE(Images(), (QList<int>{2, 2, 0, 1}));
    ClickFieldLine(1);
    QCOMPARE(CheckedOption(), 2);
  }

  void AClickBelowTheLastLineChangesNothing() {
    ChooseFile(FourColumns());
    ClickFieldLine(1);
    W()->DataChanged = false;
    ClickBelowLastLine();
    QCOMPARE(Images(), (QList<int>{0, 1, 2, 2}));
    QVERIFY(!W()->DataChanged);
    // A role chosen with no line selected changes no column.
    if (W()->FindDBPage().lvuFields->selectedItems().isEmpty()) {
      ChooseRole(0);
      QCOMPARE(Images(), (QList<int>{0, 1, 2, 2}));
      QVERIFY(!W()->DataChanged);
    }
  }

  void AnEmptyHeaderShowsTheFieldName() {
    ChooseFile(WritePurchases(Dir, "noname.txt", "t\t\ta", {"1\tx\tA", "2\ty\tB"}));
    QCOMPARE(Lines(), (QStringList{"t", "Field1", "a"}));
  }

  void NextBuildsTheTransactionsAndShowsStepTwo() {
    ChooseFileAndRoles(FourColumns(), 2, 3);
    Next();
    QVERIFY(Fake.Errors.isEmpty());
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 2 из 7)"));
    QVERIFY(W()->Frame().btnPrev->isEnabled());
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(DM->DBAssociationRules->Filled());
    QCOMPARE(DM->DBAssociationRules->Transactions()->Count(), 3);
    QCOMPARE(DM->DBAssociationRules->ArticleIDs()->Count(), 3);
    QVERIFY(frmProgress->btnCancel->isVisibleTo(frmProgress));  // shown again after the building
    Back();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 1 из 7)"));
    QVERIFY(!W()->Frame().btnPrev->isEnabled());
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->DataChanged);  // only mining clears it
  }

  // The default transaction or article column given "Не используется": Next reports the missing
  // role and step 1 stays shown.
  void NextWithoutARoleColumnStaysOnStepOne_data() {
    QTest::addColumn<int>("Line");
    QTest::addColumn<QString>("Error");
    QTest::newRow("no article column")
        << 1 << QStringLiteral("Не выбрано поле, данные которого являются идентификаторами товаров");
    QTest::newRow("no transaction column")
        << 0 << QStringLiteral("Не выбрано поле, данные которого являются идентификаторами транзакций");
  }
  void NextWithoutARoleColumnStaysOnStepOne() {
    QFETCH(int, Line);
    QFETCH(QString, Error);
    ChooseFile(FourColumns());
    ClickFieldLine(Line);
    ChooseRole(2);
    Next();
    QCOMPARE(Fake.Errors, QStringList{Error});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 1 из 7)"));
    QCOMPARE(W()->PendingPage, int(TfrmWizard::NoPage));
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(!W()->Frame().btnPrev->isEnabled());  // the first page has nowhere to go back to
  }

  void ADifferentFileResetsTheRoles() {
    ChooseFile(FourColumns());
    ClickFieldLine(2);
    ChooseRole(0);
    QCOMPARE(Images(), (QList<int>{2, 1, 0, 2}));
    ChooseFile(WithMissing());
    QCOMPARE(Lines(), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(Images(), (QList<int>{2, 0, 1, 2}));
  }

  // Fewer than two usable columns: the error is shown, and the list shows the new columns (the
  // source's descriptors), so that every line stands for the column of its position.
  void TooFewUsableColumnsIsReported() {
    ChooseFile(FourColumns());
    ChooseFile(WritePurchases(Dir, "one.txt", "A\tB\tC", {"1\t\tx", "2\ty\t"}));
    QCOMPARE(Fake.Errors,
             QStringList{QStringLiteral("Нельзя использовать источник данных из-за пропущенных значений")});
    QCOMPARE(Lines(), (QStringList{"A", "B", "C"}));
    QCOMPARE(Images(), (QList<int>{0, 2, 2}));
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
  }

  void SummaryListsEverythingChosen() {
    SetDecimalSeparator(',');
    const QString File = FourColumns();
    ChooseFileAndRoles(File, 2, 3);
    Next();
    W()->RangesPage().mkeConfidenceMax->setText(QStringLiteral("09_,5_"));
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshSummary));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 3 из 7)"));
    const QString Expected =
        QStringLiteral(
            "Параметы:\n\nИсточник данных: %1\nПрочитано записей: 4\nЧеков (транзакций): 3\nТоваров: "
            "3\n\nПоля:\n"
            "\tДата - Не используется\n\tВремя - Не используется\n"
            "\tЧек - Идентификатор транзакции\n\tТовар - Идентификатор товара\n"
            "Параметры расчета правил:\n"
            "\tМинимальная поддержка = 000,10%\n\tМинимальная поддержка в чеках = 0 из 3 чеков (0,000%)\n"
            "\tМаксимальная поддержка = 100,00%\n"
            "\tМинимальная достоверность = 070,00%\n\tМаксимальная достоверность = 09_,5_%\n"
            "\tМаксимальное количество правил = 1000000")
            .arg(File);
    QCOMPARE(W()->SummaryText()->toPlainText(), Expected);
    QVERIFY(W()->SummaryText()->isReadOnly());
    // Back to step 2 does no page-leave work; the summary is rebuilt while something changed.
    Back();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 2 из 7)"));
    QTest::mouseClick(W()->RangesPage().spbSupportMin->UpButton, Qt::LeftButton);
    Next();
    QVERIFY(W()->SummaryText()->toPlainText().contains(QStringLiteral("Минимальная поддержка = 000,30%")));
    QVERIFY(Fake.Errors.isEmpty());
  }
};

QTEST_MAIN(DataSourceTest)
#include "DataSourceTest.moc"
