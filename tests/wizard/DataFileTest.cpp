// Step 1 and the kinds of data file: the detected format and changing it, basket files, the
// preview of the first records, the role legend, a file without records, quoting errors and
// the check box that loads every record (remembered). QT_SHOT_DIR set: step 1 is saved as a PNG.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "UserConfig.h"
#include "WizardTestSupport.h"

// Drives step 1 of the wizard through its widgets: a test writes a small data file, opens it with
// ChooseFile and compares the detected format, the field list, the preview grid, the Next button
// and the messages caught by Fake. QtTest calls init and cleanup around every test function and
// data row, so each starts with its own wizard. The helpers at the top read the widgets through
// W() or write the fixtures into Dir. What a test checks after a load depends on the file opened
// last, so the order of the steps within a test matters.
class DataFileTest : public TWizardTest {
  Q_OBJECT

  QComboBox* Format() const { return W()->FindDBPage().cmbFormat; }
  QTableWidget* Preview() const { return W()->FindDBPage().grdPreview; }
  QStringList PreviewTitles() const {
    QStringList Titles;
    for (int c = 0; c < Preview()->columnCount(); ++c) Titles << Preview()->horizontalHeaderItem(c)->text();
    return Titles;
  }
  // Needs a Row below rowCount() with an item in each column, since QTableWidget returns null for
  // an absent cell.
  QStringList PreviewRow(int Row) const {
    QStringList Values;
    for (int c = 0; c < Preview()->columnCount(); ++c) Values << Preview()->item(Row, c)->text();
    return Values;
  }
  // A spreadsheet's CSV: semicolons, quoted names with semicolons and quotes.
  QString SpreadsheetCsv() {
    return WriteFixture(Dir, "sales.csv",
                        {"Дата;Чек;Товар", "01.02.2024;1;\"Сок; яблочный\"", "01.02.2024;1;Хлеб",
                         "01.02.2024;2;\"Хлеб \"\"Бородинский\"\"\"", "02.02.2024;3;Хлеб"});
  }
  // Count records under one header line, three to a transaction and the articles cycling through
  // A0 to A6. Record 19, counted from 0, is transaction 19 / 3 = 6 with article A(19 % 7) = A5.
  // Count is part of the file name, so files of different sizes do not overwrite each other.
  QString Rows(int Count) {
    QStringList Lines;
    for (int i = 0; i < Count; ++i) Lines << QStringLiteral("%1\tA%2").arg(i / 3).arg(i % 7);
    return WritePurchases(Dir, QStringLiteral("rows%1.txt").arg(Count), "t\ta", Lines);
  }

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void TheDetectedFormatIsShownAndThePreviewHasTheFirstRecords() {
    ChooseFile(SpreadsheetCsv());
    QCOMPARE(Format()->currentIndex(), int(TImportFormat::Semicolon));
    QCOMPARE(Format()->currentText(), QStringLiteral("Покупки, значения через «;» (CSV)"));
    QCOMPARE(Lines(), (QStringList{"Дата", "Чек", "Товар"}));
    QCOMPARE(PreviewTitles(), (QStringList{"Дата", "Чек", "Товар"}));
    QCOMPARE(Preview()->rowCount(), 4);
    QCOMPARE(PreviewRow(0), (QStringList{"01.02.2024", "1", "Сок; яблочный"}));
    // A doubled quote inside a quoted value stands for one quote, and the outer quotes are
    // dropped.
    QCOMPARE(PreviewRow(2), (QStringList{"01.02.2024", "2", "Хлеб \"Бородинский\""}));
    QVERIFY(W()->FindDBPage().rgpFieldType->isEnabled());
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(Fake.Messages.isEmpty());

    // The preview holds the first records only.
    ChooseFile(Rows(50));
    QCOMPARE(Format()->currentIndex(), int(TImportFormat::Tab));
    QCOMPARE(Preview()->rowCount(), PreviewRecords);
    // The row expected here is record 19 of Rows, so this line also ties PreviewRecords to 20.
    QCOMPARE(PreviewRow(PreviewRecords - 1), (QStringList{"6", "A5"}));
  }

  void ChangingTheFormatImportsTheFileAgain() {
    ChooseFile(SpreadsheetCsv());
    W()->DataChanged = false;
    // Setting the index from code emits currentIndexChanged just as a user's choice does. The
    // header has no comma, so it reads as a single column and the import is refused.
    Format()->setCurrentIndex(int(TImportFormat::Comma));  // one column there: not a purchase file
    QCOMPARE(Fake.Messages,
             QStringList{QStringLiteral("Неверный формат файла!\nВ заголовке меньше двух столбцов")});
    // A refused import leaves no source behind: the name, the preview and the way to step 2 all
    // go.
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QCOMPARE(Preview()->rowCount(), 0);
    QVERIFY(!W()->Frame().btnNext->isEnabled());

    // The refusal above closed the file, so it has to be opened again before another format can be
    // tried on it.
    ChooseFile(SpreadsheetCsv());
    Format()->setCurrentIndex(int(TImportFormat::Basket));
    QVERIFY(W()->DataChanged);
    QCOMPARE(Lines(), (QStringList{"Чек", "Товар"}));
    // The header line counts as a basket too: the five lines give 1 + 2 + 1 + 2 + 1 words, the
    // quoted names being split at their blanks.
    QCOMPARE(DM->Table->RecordCount(), 7);  // the words between the blanks
  }

  void ABasketFileNeedsNoRoleChoice() {
    const QString Basket = WriteFixture(Dir, "baskets.dat", {"1 2 3", "2 3", "1 3", "3"}, "\n");
    ChooseFile(Basket);
    QCOMPARE(Format()->currentIndex(), int(TImportFormat::Basket));
    QCOMPARE(Lines(), (QStringList{"Чек", "Товар"}));
    // Image 0 marks the transaction column and image 1 the article column; 2 would mean not used.
    QCOMPARE(LineImage(0), 0);
    QCOMPARE(LineImage(1), 1);
    QVERIFY(!W()->FindDBPage().rgpFieldType->isEnabled());
    // The first basket fills rows 0 to 2, so row 3 is the first article of the second line:
    // transaction 2, article 2.
    QCOMPARE(PreviewRow(3), (QStringList{"2", "2"}));
    QVERIFY(W()->Frame().btnNext->isEnabled());
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    // One transaction for each line of the file.
    QCOMPARE(DM->DBAssociationRules->Transactions()->Count(), 4);
  }

  void TheRolePicturesHaveALegendAndTooltips() {
    for (int Role = 0; Role < 3; ++Role) {
      auto* Label = W()->findChild<QLabel*>(QStringLiteral("lblLegend%1").arg(Role));
      QVERIFY(Label);
      QVERIFY(Label->isVisible());
      // The legend repeats the captions of the role options in lower case, in the same order, so a
      // renamed option needs its legend label changed with it.
      QCOMPARE(Label->text(), W()->FindDBPage().rgpFieldTypeOptions[Role]->text().toLower());
    }
    ChooseFile(SpreadsheetCsv());
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItem(0)->toolTip(0),
             QStringLiteral("Идентификатор транзакции"));
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItem(2)->toolTip(0), QStringLiteral("Не используется"));
    // The line has to be selected first, because the role goes to the selected column.
    ClickFieldLine(2);
    ChooseRole(1);
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItem(2)->toolTip(0),
             QStringLiteral("Идентификатор товара"));
  }

  void AFileWithoutRecordsIsSaidAtOnce() {
    const QString HeaderOnly = WritePurchases(Dir, "header.txt", "Чек\tТовар", {});
    ChooseFile(HeaderOnly);
    QCOMPARE(
        Fake.Messages,
        QStringList{QStringLiteral("В файле \"%1\" нет ни одной записи, только заголовок").arg(HeaderOnly)});
    // The columns are still listed, unlike after a format error; only Next stays disabled.
    QCOMPARE(Lines(), (QStringList{"Чек", "Товар"}));
    QVERIFY(!W()->Frame().btnNext->isEnabled());
  }

  void AnUnclosedQuoteIsSaidWithItsLine() {
    ChooseFile(WriteFixture(Dir, "open.csv", {"Чек,Товар", "1,Хлеб", "2,\"Молоко", "3,Чай"}));
    QCOMPARE(Fake.Messages,
             QStringList{QStringLiteral("Неверный формат файла!\nНезакрытая кавычка в строке 3")});
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QVERIFY(!W()->Frame().btnNext->isEnabled());
  }

  void LoadingAllRecordsIsAChoiceThatIsRemembered() {
    QVERIFY(!W()->FindDBPage().cbxAllRecords->isChecked());
    // One record more than the limit, the smallest file that gets cut.
    ChooseFile(Rows(10001));
    QCOMPARE(DM->Table->RecordCount(), 10000);
    QCOMPARE(Fake.Messages, QStringList{QStringLiteral("В таблице не может быть больше 10000 записей!\n"
                                                       "Записей в файле: 10001, загружено: 10000")});
    // Ticking the box loads the file open again, whole.
    Fake.Messages.clear();
    // The click is aimed at the box itself: without a position it would go to the widget's centre,
    // which can lie beyond the caption, where a check box ignores it.
    QTest::mouseClick(W()->FindDBPage().cbxAllRecords, Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(W()->FindDBPage().cbxAllRecords->isChecked());
    QCOMPARE(DM->Table->RecordCount(), 10001);
    QVERIFY(Fake.Messages.isEmpty());
    QVERIFY(W()->Frame().btnNext->isEnabled());
    // The next start has the box ticked: the choice is in the user's configuration file.
    QFile Config(UserConfig::FileName());
    QVERIFY(Config.open(QIODevice::ReadOnly));
    // The key must directly follow its section header, so another key written ahead of it in
    // [Import] would fail this check.
    QVERIFY(Config.readAll().contains("[Import]\nLoadAllRecords=1\n"));
    // Plays a restart within one test: the wizard is torn down and the start-up steps are run
    // again, with the fake dialogs set before them. cleanup() then destroys this second wizard.
    DestroyWizard();
    SetDialogs(&Fake);
    InitializeApplication();
    CreateTopLevelObjects();
    QVERIFY(W()->FindDBPage().cbxAllRecords->isChecked());
    ChooseFile(Rows(10001));
    QCOMPARE(DM->Table->RecordCount(), 10001);
  }

  // The last column of the preview reaches the grid's right edge after every load, also when
  // the file is loaded again into a grid that is already on the screen.
  void ThePreviewsLastColumnFillsTheGridOnEveryLoad() {
    // The right edge of the last column in viewport coordinates, which equals the viewport's width
    // when the columns leave no gap and nothing to scroll. Needs at least one column.
    const auto LastColumnEnd = [this] {
      const QHeaderView* Header = Preview()->horizontalHeader();
      const int Last = Preview()->columnCount() - 1;
      return Header->sectionViewportPosition(Last) + Header->sectionSize(Last);
    };
    ChooseFile(SpreadsheetCsv());
    QCOMPARE(LastColumnEnd(), Preview()->viewport()->width());
    QTest::mouseClick(W()->FindDBPage().cbxAllRecords, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(LastColumnEnd(), Preview()->viewport()->width());
  }

  // Step 1 with a file open fits its page at the default font; QT_SHOT_DIR gets the picture.
  void StepOneLooksRightWithAFileOpen() {
    ChooseFile(SpreadsheetCsv());
    const QWidget* Page = W()->Frame().Pages[TfrmWizard::tshFindDB];
    for (const QWidget* Part : {static_cast<QWidget*>(Preview()), W()->FindDBPage().pnlLegend,
                                static_cast<QWidget*>(W()->FindDBPage().cbxAllRecords)}) {
      // The parts may sit in nested containers, so their positions are mapped to the page before
      // being compared with its rectangle.
      const QRect Place(Part->mapTo(Page, QPoint(0, 0)), Part->size());
      QVERIFY2(Page->rect().contains(Place), qPrintable(Part->objectName()));
    }
    // Room for at least three default row heights, the grid's own column header included in the
    // measure.
    QVERIFY(Preview()->height() >= 3 * Preview()->verticalHeader()->defaultSectionSize());
    const QByteArray ShotDir = qgetenv("QT_SHOT_DIR");
    if (!ShotDir.isEmpty()) W()->grab().save(QDir(QString::fromLocal8Bit(ShotDir)).filePath("step1.png"));
  }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(DataFileTest)
#include "DataFileTest.moc"
