// Opening a purchase file on step 1: the import inside the process bracket, its messages, Cancel
// answered Yes and No, the same file twice, closing the window while the import runs, a file
// dropped on the window and the command line.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "MemoryTable.h"
#include "WizardTestSupport.h"

// Drives a wizard window through the opening of purchase files and compares the page, the table in
// DM and what Fake recorded of questions, messages and errors. Qt Test calls init and cleanup
// around every test function and data row, so each starts with a newly created wizard. ChooseFile
// returns after the import has ended, so whatever must happen in the middle of one is put on a
// zero-delay timer beforehand and fires when the import processes events. The command line test
// also gets a wizard but checks a separate process.
class ImportTest : public TWizardTest {
  Q_OBJECT

  QString ThreeRecords() {
    // Every call writes the same rows under the same name, so a test that calls it twice opens one
    // and the same path.
    return WritePurchases(Dir, "three.txt", "Чек\tТовар", {"1\tХлеб", "1\tМолоко", "2\tХлеб"});
  }
  // Presses Cancel from inside the import's event processing, answering the question with Yes.
  void CancelDuringImport(bool Answer) {
    // To be called before ChooseFile: the answer has to be queued before the question comes. It is
    // whatever the caller passes, true for Yes and false for No.
    Fake.Answers << Answer;
    // The label is read at the moment of the question, since its text may be different once the
    // import has returned.
    Fake.OnQuestion = [this] { ProgressTextWhileAsked = frmProgress->lblDescription->text(); };
    // With frmProgress as context object, the click is dropped if that window is destroyed before
    // the timer fires.
    QTimer::singleShot(0, frmProgress, [] { QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton); });
  }
  QString ProgressTextWhileAsked;

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void FileDialogIsOpenedWithThePurchaseAndBasketFileTypes() {
    QTest::mouseClick(W()->FindDBPage().btnOpenFile, Qt::LeftButton);  // cancelled: nothing happens
    // Comparing with a list of one entry also proves that the click opened the dialog exactly
    // once.
    QCOMPARE(Fake.FileFilters,
             QStringList{QStringLiteral(
                 "файлы покупок и корзин|*.txt;*.tsv;*.csv;*.dat|анализы|*.ini|все файлы|*.*")});
    // The expected folder is taken from the current directory of the test process, and cleanPath
    // removes differences of spelling such as a trailing slash.
    QCOMPARE(QDir::cleanPath(Fake.FileInitialDirs.first()), QDir::current().filePath(QStringLiteral("data")));
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QVERIFY(!W()->Frame().btnNext->isEnabled());
  }

  void ImportFillsTheTableAndEnablesNext() {
    const QString File = ThreeRecords();
    // Cleared first, so that the check below can only pass if the import set it.
    W()->DataChanged = false;
    ChooseFile(File);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), File);
    QVERIFY(W()->DataChanged);
    QCOMPARE(DM->Table->FieldCount(), 2);
    // The field name is generated from the column's position; the header text of the file goes to
    // the display label.
    QCOMPARE(DM->Table->Fields(0)->FieldName(), std::string("Field0"));
    QCOMPARE(DM->Table->Fields(1)->DisplayLabel(), std::string("Товар"));
    QCOMPARE(DM->Table->RecordCount(), 3);
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(!W()->Frame().btnPrev->isEnabled());
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(Fake.Messages.isEmpty());
    QVERIFY(Fake.Errors.isEmpty());
  }

  void InvalidFormatShowsTheMessageAndEmptiesTheName() {
    // A good file comes first, so that there is a name, a field list and an enabled Next for the
    // bad one to take away.
    ChooseFile(ThreeRecords());
    // The header has no tab and so gives one column, fewer than the two required.
    const QString Bad = WriteFixture(Dir, "bad.txt", {"one-column-header", "1"});
    ChooseFile(Bad);
    QCOMPARE(Fake.Messages,
             QStringList{QStringLiteral("Неверный формат файла!\nВ заголовке меньше двух столбцов")});
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItemCount(), 0);
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
  }

  void RecordLimitKeepsTheFirstTenThousand() {
    QStringList Rows;
    // i runs from 0 to 10000, which makes 10001 rows, one above the limit. i / 3 puts three
    // neighbouring rows into one purchase and i % 7 cycles through seven articles; the row left
    // out is the last, "3333" with "A4".
    for (int i = 0; i < 10001; ++i) Rows << QStringLiteral("%1\tA%2").arg(i / 3).arg(i % 7);
    // The message box is the only window over the wizard: the progress window is gone.
    bool ProgressShown = true;
    // The flag starts as true, so the check fails as well if no message comes at all.
    Fake.OnMessage = [&](const QString&) { ProgressShown = frmProgress->isVisible(); };
    ChooseFile(WritePurchases(Dir, "big.txt", "t\ta", Rows));
    QVERIFY(!ProgressShown);
    QCOMPARE(Fake.Messages, QStringList{QStringLiteral("В таблице не может быть больше 10000 записей!\n"
                                                       "Записей в файле: 10001, загружено: 10000")});
    QCOMPARE(DM->Table->RecordCount(), 10000);
    QCOMPARE(DM->RecordsRead, 10000);
    QCOMPARE(DM->RecordsInFile, 10001);
    // Unlike a wrong format, a file cut at the limit counts as opened: its name stays and Next is
    // on.
    QVERIFY(!W()->FindDBPage().ledFileName->text().isEmpty());
    QVERIFY(W()->Frame().btnNext->isEnabled());
  }

  void CancelAnsweredYesStopsTheImport() {
    CancelDuringImport(true);
    ChooseFile(ThreeRecords());
    QCOMPARE(Fake.Questions, QStringList{QStringLiteral("Прервать ?")});
    QCOMPARE(ProgressTextWhileAsked, QStringLiteral("Загрузка даных"));
    QVERIFY(W()->Canceled);
    QVERIFY(W()->Interrupted);
    QCOMPARE(DM->Table->FieldCount(), 2);  // the new fields stay
    QCOMPARE(DM->Table->RecordCount(), 0);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItemCount(), 0);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
  }

  void CancelAnsweredNoLetsTheImportFinish() {
    CancelDuringImport(false);
    ChooseFile(ThreeRecords());
    QCOMPARE(Fake.Questions.size(), 1);
    QVERIFY(!W()->Canceled);
    QCOMPARE(DM->Table->RecordCount(), 3);
    QVERIFY(!W()->FindDBPage().ledFileName->text().isEmpty());
  }

  void TheSameFileAgainDoesNothing() {
    const QString File = ThreeRecords();
    ChooseFile(File);
    QCOMPARE(DM->Table->RecordCount(), 3);
    // The file now holds one record instead of three under the same path, so a reload would show
    // as a count of 1.
    WritePurchases(Dir, "three.txt", "Чек\tТовар", {"1\tХлеб"});
    W()->DataChanged = false;
    ChooseFile(File);
    QCOMPARE(DM->Table->RecordCount(), 3);  // not even a reload
    QVERIFY(!W()->DataChanged);
  }

  // Said before any import, in Russian, naming the file; the name field empties and Next goes off.
  void FilesThatCannotBeReadAreSaidAtOnce() {
    const QString Locked = WritePurchases(Dir, "locked.txt", "Чек\tТовар", {"1\tХлеб"});
    QFile::setPermissions(Locked, QFileDevice::WriteOwner);
    const bool Root = QFileInfo(Locked).isReadable();  // root reads it all the same
    // Each entry pairs a path with the exact text expected for it. /dev/null exists but is a
    // device, which ties this case to Unix-like systems.
    struct {
      QString Path;
      QString Error;
    } Cases[] = {
        {Dir.filePath("missing.txt"),
         QStringLiteral("Файл \"%1\" не найден").arg(Dir.filePath("missing.txt"))},
        {Dir.path(), QStringLiteral("\"%1\" - это папка, а не файл").arg(Dir.path())},
        {QStringLiteral("/dev/null"), QStringLiteral("Файл /dev/null не является обычным файлом")},
        {Locked, QStringLiteral("Нет прав на чтение файла \"%1\"").arg(Locked)},
    };
    for (const auto& Case : Cases) {
      if (Case.Path == Locked && Root) continue;
      // Each case starts from a filled page. From the second round on this also shows that a
      // refused file lifts the rule that the same file again does nothing: three.txt must load
      // anew for Next to come on.
      ChooseFile(ThreeRecords());
      QVERIFY(W()->Frame().btnNext->isEnabled());
      Fake.Errors.clear();
      ChooseFile(Case.Path);
      QCOMPARE(Fake.Errors, QStringList{Case.Error});
      QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
      QCOMPARE(W()->FindDBPage().lvuFields->topLevelItemCount(), 0);
      QCOMPARE(W()->FindDBPage().grdPreview->rowCount(), 0);
      QVERIFY(!W()->Frame().btnNext->isEnabled());
      QVERIFY(W()->isEnabled());
      QVERIFY(!frmProgress->isVisible());
    }
  }

  // Closing the window while the import runs stops the import; the window closes once it returned.
  void CloseDuringTheImportWaitsForIt() {
    // A failed QVERIFY in here leaves only the lambda; the test is marked as failed but runs on.
    QTimer::singleShot(0, W(), [this] {
      QVERIFY(W()->WorkRunning());
      W()->close();
      QVERIFY(W()->isVisible());  // not yet: the import still uses the table
    });
    ChooseFile(ThreeRecords());
    QCOMPARE(DM->Table->RecordCount(), 0);
    QVERIFY(W()->Canceled);
    QVERIFY(Fake.Questions.isEmpty());  // closing asks nothing
    // The window closes some time after ChooseFile has returned, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(!W()->isVisible());
  }

  // A second import cannot start inside the event processing of a running one.
  void NoImportStartsInsideAnother() {
    const QString Other = WritePurchases(Dir, "other.txt", "x\ty", {"1\t2"});
    // Had this import run, the name would be that of other.txt or the table would hold its single
    // record.
    QTimer::singleShot(0, W(), [this, Other] { W()->OpenFile(Other); });
    const QString File = ThreeRecords();
    ChooseFile(File);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), File);
    QCOMPARE(DM->Table->RecordCount(), 3);
  }

  void AFileDroppedOnStepOneOpens() {
    const QString File = ThreeRecords();
    // The events keep only a pointer to the data, so it must outlive both of them.
    QMimeData Mime;
    Mime.setUrls({QUrl::fromLocalFile(File)});
    QDragEnterEvent Enter(QPoint(50, 50), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W(), &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent Drop(QPointF(50, 50), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W(), &Drop);
    // Retried, because the file may be opened after the drop event has already returned.
    QTRY_COMPARE(W()->FindDBPage().ledFileName->text(), File);
    QCOMPARE(DM->Table->RecordCount(), 3);
    // Two files at once are refused.
    QMimeData Two;
    Two.setUrls({QUrl::fromLocalFile(File), QUrl::fromLocalFile(File)});
    QDragEnterEvent EnterTwo(QPoint(50, 50), Qt::CopyAction, &Two, Qt::LeftButton, Qt::NoModifier);
    // Cleared by hand, so that an accepted event could only be the window's doing.
    EnterTwo.setAccepted(false);
    QCoreApplication::sendEvent(W(), &EnterTwo);
    QVERIFY(!EnterTwo.isAccepted());
  }

  void CommandLineAnswersHelpAndVersion_data() {
    QTest::addColumn<QString>("Option");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<bool>("ToErrors");  // the answer goes to standard error, not to standard output
    QTest::addColumn<QString>("Expected");
    QTest::addColumn<bool>("AtStart");  // the answer starts with Expected, else contains it
    // Help and version end with code 0 on standard output; an unknown option ends with 2 and must
    // be named on standard error.
    QTest::newRow("help") << "--help" << 0 << false << "solvane [ФАЙЛ]" << false;
    QTest::newRow("version") << "--version" << 0 << false << "Solvane " << true;
    QTest::newRow("unknown option") << "--frobnicate" << 2 << true << "--frobnicate" << false;
  }
  void CommandLineAnswersHelpAndVersion() {
    QFETCH(QString, Option);
    QFETCH(int, ExitCode);
    QFETCH(bool, ToErrors);
    QFETCH(QString, Expected);
    QFETCH(bool, AtStart);
    QProcess Program;
    // SOLVANE_WIZARD_DIR has to be a string literal, as QStringLiteral takes nothing else. The
    // option is passed as an argument list, so no shell splits or expands it.
    Program.start(QStringLiteral(SOLVANE_WIZARD_DIR) + QStringLiteral("/solvane"), {Option});
    // Also false when the program could not be started; the exit code means something only after
    // this has succeeded.
    QVERIFY(Program.waitForFinished(10000));
    QCOMPARE(Program.exitCode(), ExitCode);
    const QString Answer =
        QString::fromUtf8(ToErrors ? Program.readAllStandardError() : Program.readAllStandardOutput());
    // On failure the whole answer is printed, as the condition alone would not show what the
    // program said.
    QVERIFY2(AtStart ? Answer.startsWith(Expected) : Answer.contains(Expected), qPrintable(Answer));
  }
};

// Generates main with the application object the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(ImportTest)
#include "ImportTest.moc"
