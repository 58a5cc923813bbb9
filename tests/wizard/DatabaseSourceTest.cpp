// A database table or query as the source of step 1: the dialog, its table list and its help,
// the read with its errors and Cancel, the rules as those of the same file, the connections
// remembered without passwords; PostgreSQL on a throwaway server where one is installed.
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

#include "AssnRulesTextViewWidget.h"
#include "AssociationRules.h"
#include "DatabaseSourceDialog.h"
#include "HelpContext.h"
#include "PostgresTestServer.h"
#include "WizardTestSupport.h"

class DatabaseSourceTest : public TWizardTest {
  Q_OBJECT

  static constexpr const char* NoServer =
      "PostgreSQL server not installed (no initdb, pg_ctl and postgres under /usr/lib/postgresql/*/bin)";

  QString Shop() const { return Dir.filePath(QStringLiteral("shop.db")); }

  // Runs SQL statements on the database File (made when missing).
  static void Execute(const QString& File, const QString& Sql) {
    sqlite3* Db = nullptr;
    sqlite3_open(QFile::encodeName(File).constData(), &Db);
    char* Message = nullptr;
    const int Rc = sqlite3_exec(Db, Sql.toUtf8().constData(), nullptr, nullptr, &Message);
    const QString Error = QString::fromUtf8(Message ? Message : "");
    sqlite3_free(Message);
    sqlite3_close(Db);
    if (Rc != SQLITE_OK) qFatal("%s", qPrintable(Error));
  }

  // The receipts of FiveBaskets as a table "receipts" ("Чек", "Товар"), the articles apart in
  // "lines" (receipt, article id) and "articles" (id, name), and Numbers rows of "numbers" (i, t).
  static QString ShopSql(int Numbers = 3) {
    return QStringLiteral(
               "CREATE TABLE receipts(\"Чек\" INTEGER, \"Товар\" TEXT);"
               "INSERT INTO receipts VALUES (1, 'Хлеб'), (1, 'Молоко'), (2, 'Хлеб'), (2, 'Молоко'), (2, "
               "'Масло'),"
               " (3, 'Хлеб'), (3, 'Масло'), (4, 'Молоко'), (4, 'Масло'), (5, 'Хлеб'), (5, 'Молоко');"
               "CREATE TABLE articles(id INTEGER, name TEXT);"
               "INSERT INTO articles VALUES (1, 'Хлеб'), (2, 'Молоко'), (3, 'Масло');"
               "CREATE TABLE lines(receipt INTEGER, article INTEGER);"
               "INSERT INTO lines SELECT r.\"Чек\", a.id FROM receipts r JOIN articles a ON a.name = "
               "r.\"Товар\";"
               "CREATE TABLE numbers(i INTEGER, t TEXT);"
               "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1)"
               " INSERT INTO numbers SELECT i, 'row ' || i FROM s;")
        .arg(Numbers);
  }
  static QString ArticlesQuery() {
    return QStringLiteral(
        "SELECT l.receipt AS \"Чек\", a.name AS \"Товар\"\nFROM lines l JOIN articles a ON a.id = "
        "l.article;");
  }
  void MakeShop(int Numbers = 3) {
    QFile::remove(Shop());
    Execute(Shop(), ShopSql(Numbers));
  }

  // Opens the database dialog with the button of step 1 and runs Fill on it; the dialog is
  // cancelled when Fill leaves it open.
  void InDialog(const std::function<void(TDatabaseSourceDialog&)>& Fill) {
    bool Shown = false;
    QTimer::singleShot(0, W(), [&] {
      auto* Dialog = qobject_cast<TDatabaseSourceDialog*>(QApplication::activeModalWidget());
      if (!Dialog) return;
      Shown = true;
      Fill(*Dialog);
      if (Dialog->isVisible()) Dialog->reject();
    });
    QTest::mouseClick(W()->FindDBPage().btnOpenDatabase, Qt::LeftButton);
    QVERIFY(Shown);
  }
  static void Load(TDatabaseSourceDialog& D) {
    QVERIFY(D.btnLoad->isEnabled());
    QTest::mouseClick(D.btnLoad, Qt::LeftButton);
  }
  static void SQLiteTable(TDatabaseSourceDialog& D, const QString& File, const QString& Table) {
    QTest::mouseClick(D.rbnSQLite, Qt::LeftButton, {}, QPoint(6, 6));
    D.ledSQLiteFile->setText(File);
    QTest::mouseClick(D.rbnTable, Qt::LeftButton, {}, QPoint(6, 6));
    D.cmbTable->setEditText(Table);
  }
  static void SQLiteQuery(TDatabaseSourceDialog& D, const QString& File, const QString& Query) {
    QTest::mouseClick(D.rbnSQLite, Qt::LeftButton, {}, QPoint(6, 6));
    D.ledSQLiteFile->setText(File);
    QTest::mouseClick(D.rbnQuery, Qt::LeftButton, {}, QPoint(6, 6));
    D.memQuery->setPlainText(Query);
  }
  void OpenSQLiteTable(const QString& File, const QString& Table) {
    InDialog([&](TDatabaseSourceDialog& D) {
      SQLiteTable(D, File, Table);
      Load(D);
    });
  }

  // The rule text of step 4 for the source loaded, column Tid the transaction and Aid the
  // article, at 20 % to 100 % support and 50 % to 100 % confidence.
  QString RulesOfTheSource(int Tid = 0, int Aid = 1) {
    ClickFieldLine(Tid);
    ChooseRole(0);
    ClickFieldLine(Aid);
    ChooseRole(1);
    return RulesAt(QStringLiteral("050,00"));
  }
  // The rule text of step 4 mined again (or shown, when nothing changed) from step 2 at 20 % to
  // 100 % support and MinConfidence to 100 % confidence.
  QString RulesAt(const QString& MinConfidence) {
    GoTo(TfrmWizard::tshRanges);
    QLineEdit* Fields[] = {W()->RangesPage().mkeSupportMin, W()->RangesPage().mkeSupportMax,
                           W()->RangesPage().mkeConfidenceMin, W()->RangesPage().mkeConfidenceMax};
    const QString Percents[] = {QStringLiteral("020,00"), QStringLiteral("100,00"), MinConfidence,
                                QStringLiteral("100,00")};
    for (int i = 0; i < 4; ++i) Fields[i]->setText(Percents[i]);
    GoTo(TfrmWizard::tshRulesText);
    return W()->ResultPages().AssnRulesTextView->PlainText();
  }
  // The receipts with the shop before them: the roles to choose are not the default ones (the
  // first column the transaction, the second the article).
  static QString ShopColumnsQuery() {
    return QStringLiteral(
        "SELECT 'Центр' AS \"Магазин\", l.receipt AS \"Чек\", a.name AS \"Товар\"\n"
        "FROM lines l JOIN articles a ON a.id = l.article");
  }
  // Saves the analysis shown through the save button as Name of the test folder.
  QString SaveAs(const QString& Name) {
    const QString Path = Dir.filePath(Name);
    Fake.SaveFiles << Path;
    QTest::mouseClick(W()->Frame().btnSave, Qt::LeftButton);
    return Path;
  }
  // A new run of the program (the configuration stays) with the analysis File opened: its results
  // are shown without mining.
  void Reopen(const QString& File) {
    DestroyWizard();
    CreateWizard();
    bool Mined = false;
    DM->AssociationRules->OnBeforeMineRules = [&Mined](TObject*) { Mined = true; };
    W()->OpenFile(File);
    DM->AssociationRules->OnBeforeMineRules = nullptr;
    QVERIFY2(Fake.Errors.isEmpty(), qPrintable(Fake.Errors.join('\n')));
    QVERIFY(!Mined);
    QVERIFY(W()->ResultsOnly());
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
  }
  // The roles of the field list's lines, as their pictures show them.
  QList<int> Roles() const {
    QList<int> Result;
    for (int i = 0; i < W()->FindDBPage().lvuFields->topLevelItemCount(); ++i) Result << LineImage(i);
    return Result;
  }

  static QString FileText(const QString& Name) {
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
  }

  // A throwaway server with the shop's tables, its password neither in the environment nor in a
  // password file; nullptr where no server is installed.
  std::unique_ptr<TPostgresTestServer> ShopServer() {
    if (TPostgresTestServer::BinDir().empty()) return nullptr;
    auto Server = std::make_unique<TPostgresTestServer>();
    Server->Execute(ShopSql().toStdString());
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", QFile::encodeName(Dir.filePath(QStringLiteral("no-passfile"))));
    return Server;
  }
  static void FillServer(TDatabaseSourceDialog& D, const TPostgresTestServer& Server) {
    QTest::mouseClick(D.rbnPostgres, Qt::LeftButton, {}, QPoint(6, 6));
    D.ledHost->setText(QStringLiteral("127.0.0.1"));
    D.ledPort->setText(QString::number(Server.Port()));
    D.ledDatabase->setText(QStringLiteral("postgres"));
    D.ledUser->setText(QString::fromUtf8(TPostgresTestServer::User));
  }

private slots:
  void init() {
    CreateWizard();
    QFile::remove(RecentConnectionsFile());  // nothing remembered by an earlier test function
  }
  void cleanup() { DestroyWizard(); }

  void TableAndQueryReachStepTwoWithTheirFields_data() {
    QTest::addColumn<bool>("WholeTable");
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<QString>("PreviewTitle");
    QTest::newRow("table") << true << QStringLiteral("%1, таблица receipts")
                           << QStringLiteral("Первые записи таблицы:");
    QTest::newRow("query")
        << false
        << QStringLiteral(
               "%1, запрос: SELECT l.receipt AS \"Чек\", a.name AS \"Товар\" FROM lines l JOIN "
               "articles a ON a.id = l.article;")
        << QStringLiteral("Первые записи запроса:");
  }
  void TableAndQueryReachStepTwoWithTheirFields() {
    QFETCH(bool, WholeTable);
    QFETCH(QString, Caption);
    QFETCH(QString, PreviewTitle);
    MakeShop();
    InDialog([&](TDatabaseSourceDialog& D) {
      if (WholeTable)
        SQLiteTable(D, Shop(), QStringLiteral("receipts"));
      else
        SQLiteQuery(D, Shop(), ArticlesQuery());
      Load(D);
    });
    QCOMPARE(Fake.Log, QStringList());
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Caption.arg(Shop()));
    QCOMPARE(Lines(), (QStringList{QStringLiteral("Чек"), QStringLiteral("Товар")}));
    QCOMPARE(DM->Table->RecordCount(), 11);
    QCOMPARE(W()->FindDBPage().lblPreview->text(), PreviewTitle);
    QVERIFY(W()->Frame().btnNext->isEnabled());
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    Back();
    // Mined as the same receipts in a purchase file are.
    const QString Rules = RulesOfTheSource();
    QVERIFY(!Rules.isEmpty());
    DestroyWizard();
    CreateWizard();
    ChooseFile(FiveBaskets());
    QCOMPARE(W()->FindDBPage().lblPreview->text(), QStringLiteral("Первые записи файла:"));
    QCOMPARE(RulesOfTheSource(), Rules);
  }

  void TablesAreListedWhenTheFileIsChosen() {
    MakeShop();
    Execute(Shop(), QStringLiteral("CREATE VIEW \"Продажи\" AS SELECT * FROM receipts"));
    InDialog([&](TDatabaseSourceDialog& D) {
      QVERIFY(!D.btnLoad->isEnabled());  // no file yet
      Fake.Files << Shop();
      QTest::mouseClick(D.btnSQLiteFile, Qt::LeftButton);
      QCOMPARE(D.ledSQLiteFile->text(), Shop());
      QStringList Items;
      for (int i = 0; i < D.cmbTable->count(); ++i) Items << D.cmbTable->itemText(i);
      QCOMPARE(Items, (QStringList{"articles", "lines", "numbers", "receipts", "Продажи"}));
      QCOMPARE(D.cmbTable->currentText(), QStringLiteral("articles"));
      D.cmbTable->setCurrentIndex(3);
      Load(D);
    });
    QCOMPARE(Fake.FileFilters,
             QStringList{QStringLiteral("базы данных SQLite|*.db;*.sqlite;*.sqlite3|все файлы|*.*")});
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Shop() + QStringLiteral(", таблица receipts"));
  }

  void AnEmptyResultIsSaidAtOnce() {
    MakeShop();
    InDialog([&](TDatabaseSourceDialog& D) {
      SQLiteQuery(D, Shop(), QStringLiteral("SELECT * FROM receipts WHERE 0"));
      Load(D);
    });
    QCOMPARE(Fake.Messages,
             QStringList{QStringLiteral("В источнике \"%1, запрос: SELECT * FROM receipts WHERE 0\" нет "
                                        "ни одной записи")
                             .arg(Shop())});
    QCOMPARE(Lines(), (QStringList{QStringLiteral("Чек"), QStringLiteral("Товар")}));
    QVERIFY(!W()->Frame().btnNext->isEnabled());
  }

  void LoadNeedsAFileAndATableOrAQuery() {
    InDialog([&](TDatabaseSourceDialog& D) {
      QVERIFY(D.rbnSQLite->isChecked() && D.rbnTable->isChecked());
      QVERIFY(!D.cmbRecent->isEnabled());  // nothing remembered yet
      D.cmbTable->setEditText(QStringLiteral("receipts"));
      QVERIFY(!D.btnLoad->isEnabled());
      D.ledSQLiteFile->setText(Shop());
      QVERIFY(D.btnLoad->isEnabled());
      QTest::mouseClick(D.rbnQuery, Qt::LeftButton, {}, QPoint(6, 6));
      QVERIFY(!D.btnLoad->isEnabled());
      QVERIFY(!D.cmbTable->isEnabled() && D.memQuery->isEnabled());
      D.memQuery->setPlainText(QStringLiteral("SELECT 1, 2"));
      QVERIFY(D.btnLoad->isEnabled());
      // A server needs no part filled in: libpq has defaults for all.
      D.ledSQLiteFile->clear();
      QTest::mouseClick(D.rbnPostgres, Qt::LeftButton, {}, QPoint(6, 6));
      QCOMPARE(D.pgcEngine->currentIndex(), 1);
      QVERIFY(D.btnLoad->isEnabled());
    });
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());  // cancelled
  }

  void ErrorsAreShownWithTheirTextAndNothingIsLoaded_data() {
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Table");
    QTest::addColumn<QString>("Query");
    QTest::addColumn<QString>("Error");
    const QString Db = Dir.filePath(QStringLiteral("shop.db"));
    QTest::newRow("no such table") << Db << "nope"
                                   << ""
                                   << "Ошибка базы данных: no such table: nope";
    QTest::newRow("syntax error") << Db << ""
                                  << "SELEC 1"
                                  << "Ошибка базы данных: near \"SELEC\": syntax error";
    QTest::newRow("one column") << Db << ""
                                << "SELECT 1"
                                << "В результате запроса должно быть от 2 до 1024 столбцов";
    const QString Folder = Dir.filePath(QStringLiteral("folder"));
    QTest::newRow("a folder") << Folder << "receipts"
                              << ""
                              << "Не удается открыть базу данных \"" + Folder + "\": Is a directory";
    const QString Fifo = Dir.filePath(QStringLiteral("fifo.db"));
    QTest::newRow("a FIFO") << Fifo << "receipts"
                            << ""
                            << "Файл " + Fifo + " не является обычным файлом";
  }
  void ErrorsAreShownWithTheirTextAndNothingIsLoaded() {
    QFETCH(QString, File);
    QFETCH(QString, Table);
    QFETCH(QString, Query);
    QFETCH(QString, Error);
    MakeShop();
    QDir().mkpath(Dir.filePath(QStringLiteral("folder")));
    ::mkfifo(QFile::encodeName(Dir.filePath(QStringLiteral("fifo.db"))).constData(), 0600);
    OpenSQLiteTable(Shop(), QStringLiteral("receipts"));  // something loaded before, that must go
    QCOMPARE(DM->Table->RecordCount(), 11);
    InDialog([&](TDatabaseSourceDialog& D) {
      if (Table.isEmpty())
        SQLiteQuery(D, File, Query);
      else
        SQLiteTable(D, File, Table);
      Load(D);
    });
    QCOMPARE(Fake.Errors, QStringList{Error});
    QCOMPARE(DM->Table->RecordCount(), 0);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QCOMPARE(RecentConnections(RecentConnectionsFile()).size(), 1);  // only the source read
  }

  void CancelStopsTheRead() {
    MakeShop(50000);
    Fake.Answers << true;
    // Cancel is pressed once the read shows its progress.
    QTimer Press;
    connect(&Press, &QTimer::timeout, frmProgress, [&Press] {
      if (!frmProgress->isVisible()) return;
      Press.stop();
      QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton);
    });
    Press.start(0);
    InDialog([&](TDatabaseSourceDialog& D) {
      SQLiteTable(D, Shop(), QStringLiteral("numbers"));
      Load(D);
    });
    QCOMPARE(Fake.Questions, QStringList{QStringLiteral("Прервать ?")});
    QCOMPARE(DM->Table->RecordCount(), 0);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItemCount(), 0);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->isEnabled());
    QVERIFY(RecentConnections(RecentConnectionsFile()).isEmpty());
  }

  void RecordLimitAndLoadAllApplyAsForFiles() {
    MakeShop(12000);
    OpenSQLiteTable(Shop(), QStringLiteral("numbers"));
    QCOMPARE(Fake.Messages, QStringList{QStringLiteral("В таблице не может быть больше 10000 записей!\n"
                                                       "Записей в источнике: 12000, загружено: 10000")});
    QCOMPARE(DM->Table->RecordCount(), 10000);
    QVERIFY(!W()->FindDBPage().cmbFormat->isEnabled());  // the formats are those of files
    // "Load all records" reads the database again.
    QTest::mouseClick(W()->FindDBPage().cbxAllRecords, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(DM->Table->RecordCount(), 12000);
    QCOMPARE(Fake.Messages.size(), 1);
    QCOMPARE(Lines(), (QStringList{QStringLiteral("i"), QStringLiteral("t")}));
    // A file after the database has its formats again.
    ChooseFile(FiveBaskets());
    QVERIFY(W()->FindDBPage().cmbFormat->isEnabled());
    QCOMPARE(DM->Table->RecordCount(), 11);
  }

  void ConnectionsReadAreOfferedTheLatestFirst() {
    MakeShop();
    OpenSQLiteTable(Shop(), QStringLiteral("receipts"));
    InDialog([&](TDatabaseSourceDialog& D) {
      SQLiteQuery(D, Shop(), ArticlesQuery());
      Load(D);
    });
    OpenSQLiteTable(Shop(), QStringLiteral("receipts"));  // moves up, not in twice
    InDialog([&](TDatabaseSourceDialog& D) {
      QCOMPARE(D.cmbRecent->count(), 2);
      QCOMPARE(D.cmbRecent->itemText(0), Shop() + QStringLiteral(", таблица receipts"));
      // The latest is filled in.
      QVERIFY(D.rbnTable->isChecked());
      QCOMPARE(D.ledSQLiteFile->text(), Shop());
      QCOMPARE(D.cmbTable->currentText(), QStringLiteral("receipts"));
      // Choosing another fills it in.
      D.cmbRecent->setCurrentIndex(1);
      emit D.cmbRecent->activated(1);
      QVERIFY(D.rbnQuery->isChecked());
      QCOMPARE(D.memQuery->toPlainText(), ArticlesQuery());
      Load(D);
    });
    QCOMPARE(Lines(), (QStringList{QStringLiteral("Чек"), QStringLiteral("Товар")}));
    QCOMPARE(RecentConnections(RecentConnectionsFile()).first().Query, ArticlesQuery());
  }

  // A saved analysis remembers its database: it opens with its results, and a new run reads the
  // database again with the roles it was made with.
  void AnAnalysisOfADatabaseIsReadAgainForANewRun() {
    MakeShop();
    InDialog([&](TDatabaseSourceDialog& D) {
      SQLiteQuery(D, Shop(), ShopColumnsQuery());
      Load(D);
    });
    const QString Caption = W()->FindDBPage().ledFileName->text();
    const QString Stricter = RulesOfTheSource(1, 2);
    const QString Rules = RulesAt(QStringLiteral("030,00"));
    QVERIFY(Rules != Stricter);
    const QString Analysis = SaveAs(QStringLiteral("shop.ini"));
    const QString Saved = FileText(Analysis);
    QVERIFY2(Saved.contains(QStringLiteral("Engine=sqlite\nFile=%1\n").arg(Shop())), qPrintable(Saved));

    Reopen(Analysis);
    QCOMPARE(W()->ResultPages().AssnRulesTextView->PlainText(), Rules);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Caption);
    QCOMPARE(Lines(), (QStringList{"Магазин", "Чек", "Товар"}));
    QCOMPARE(Roles(), (QList<int>{2, 0, 1}));
    QCOMPARE(W()->FindDBPage().lblPreview->text(), QStringLiteral("Первые записи запроса:"));
    QVERIFY(!W()->FindDBPage().cmbFormat->isEnabled());
    GoTo(TfrmWizard::tshFindDB);
    QVERIFY(W()->Frame().btnNext->isEnabled());  // the way to a new run
    // A new run: no file is asked for, the database is read with the stored roles.
    QCOMPARE(RulesAt(QStringLiteral("050,00")), Stricter);
    QCOMPARE(Fake.Log, QStringList());
    QVERIFY(!W()->ResultsOnly());
    QCOMPARE(DM->Table->RecordCount(), 11);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Caption);
    QCOMPARE(Roles(), (QList<int>{2, 0, 1}));
    QCOMPARE(RecentConnections(RecentConnectionsFile()).first().Query, ShopColumnsQuery());
    // QT_SHOT_DIR set: step 1 of the database read again is saved as a picture.
    if (const QByteArray ShotDir = qgetenv("QT_SHOT_DIR"); !ShotDir.isEmpty()) {
      GoTo(TfrmWizard::tshFindDB);
      W()->grab().save(QDir(QString::fromLocal8Bit(ShotDir)).filePath(QStringLiteral("step1-database.png")));
    }

    // Saved again from the new run, and once more while only its results are shown: the same source.
    const QString Again = SaveAs(QStringLiteral("again.ini"));
    Reopen(Again);
    const QString Once = SaveAs(QStringLiteral("once.ini"));
    Reopen(Once);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Caption);
    QCOMPARE(RulesAt(QStringLiteral("030,00")), Rules);
  }

  // A database file gone since: the new run says so, the results stay, and once the file is back
  // the run goes through.
  void AnAnalysisWhoseDatabaseIsGoneSaysSo() {
    MakeShop();
    OpenSQLiteTable(Shop(), QStringLiteral("receipts"));
    const QString Rules = RulesOfTheSource();
    const QString Analysis = SaveAs(QStringLiteral("gone.ini"));
    QVERIFY(QFile::remove(Shop()));
    Reopen(Analysis);
    GoTo(TfrmWizard::tshRanges);
    W()->RangesPage().mkeConfidenceMin->setText(QStringLiteral("060,00"));
    Next();
    Next();
    QCOMPARE(
        Fake.Errors,
        QStringList{
            QStringLiteral("Не удается открыть базу данных \"%1\": No such file or directory").arg(Shop())});
    QCOMPARE(Fake.Messages, QStringList());
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(W()->ResultsOnly());
    MakeShop();
    W()->RangesPage().mkeConfidenceMin->setText(QStringLiteral("050,00"));
    GoTo(TfrmWizard::tshRulesText);
    QCOMPARE(Fake.Errors.size(), 1);
    QVERIFY(!W()->ResultsOnly());
    QCOMPARE(W()->ResultPages().AssnRulesTextView->PlainText(), Rules);
  }

  void PostgresPasswordIsAskedAndNeverRemembered() {
    const std::unique_ptr<TPostgresTestServer> Running = ShopServer();
    if (!Running) QSKIP(NoServer);
    const TPostgresTestServer& Server = *Running;
    const QString Password = QString::fromUtf8(TPostgresTestServer::Password);
    InDialog([&](TDatabaseSourceDialog& D) {
      FillServer(D, Server);
      Fake.Passwords << Password;
      QTest::mouseClick(D.btnListTables, Qt::LeftButton);
      QCOMPARE(D.cmbTable->count(), 4);
      D.cmbTable->setCurrentText(QStringLiteral("receipts"));
      Fake.Passwords << Password;
      Load(D);
    });
    QCOMPARE(Fake.PasswordsAsked, (QStringList{"solvane@127.0.0.1", "solvane@127.0.0.1"}));
    QCOMPARE(Fake.Errors, QStringList());
    QCOMPARE(
        W()->FindDBPage().ledFileName->text(),
        QStringLiteral("PostgreSQL host=127.0.0.1 port=%1 dbname=postgres user=solvane, таблица receipts")
            .arg(Server.Port()));
    QCOMPARE(Lines(), (QStringList{QStringLiteral("Чек"), QStringLiteral("Товар")}));
    QCOMPARE(DM->Table->RecordCount(), 11);
    const QString Remembered = FileText(RecentConnectionsFile());
    QVERIFY(Remembered.contains(QStringLiteral("Port=%1").arg(Server.Port())));
    QVERIFY2(!Remembered.contains(Password), qPrintable(Remembered));
    // A wrong password is the server's refusal; a declined one says nothing. Neither leaves a source.
    for (const QString& Given : {QStringLiteral("wrong"), QString()}) {
      Fake.Errors.clear();
      if (!Given.isEmpty()) Fake.Passwords << Given;
      InDialog([&](TDatabaseSourceDialog& D) {
        QVERIFY(D.rbnPostgres->isChecked());
        QCOMPARE(D.ledPort->text(), QString::number(Server.Port()));
        Load(D);
      });
      QCOMPARE(DM->Table->RecordCount(), 0);
      QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
      QCOMPARE(Fake.Errors,
               Given.isEmpty()
                   ? QStringList()
                   : QStringList{
                         QStringLiteral("Не удалось подключиться к серверу PostgreSQL: connection to server "
                                        "at \"127.0.0.1\", port %1 failed: FATAL:  password authentication "
                                        "failed for user \"solvane\"")
                             .arg(Server.Port())});
    }
  }

  // An analysis of a server keeps no password: a new run asks for it, and without it nothing is mined.
  void AnAnalysisOfAServerAsksThePasswordOnANewRun() {
    const std::unique_ptr<TPostgresTestServer> Server = ShopServer();
    if (!Server) QSKIP(NoServer);
    const QString Password = QString::fromUtf8(TPostgresTestServer::Password);
    InDialog([&](TDatabaseSourceDialog& D) {
      FillServer(D, *Server);
      QTest::mouseClick(D.rbnTable, Qt::LeftButton, {}, QPoint(6, 6));
      D.cmbTable->setEditText(QStringLiteral("receipts"));
      Fake.Passwords << Password;
      Load(D);
    });
    const QString Caption = W()->FindDBPage().ledFileName->text();
    const QString Rules = RulesOfTheSource();
    RulesAt(QStringLiteral("030,00"));
    const QString Analysis = SaveAs(QStringLiteral("server.ini"));
    const QString Saved = FileText(Analysis);
    QVERIFY2(
        Saved.contains(QStringLiteral("Engine=postgresql\nHost=127.0.0.1\nPort=%1\n").arg(Server->Port())),
        qPrintable(Saved));
    QVERIFY(!Saved.contains(Password));

    Reopen(Analysis);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Caption);
    QCOMPARE(Fake.PasswordsAsked, QStringList());
    // Declined: the results stay and step 2 is shown again.
    GoTo(TfrmWizard::tshRanges);
    W()->RangesPage().mkeConfidenceMin->setText(QStringLiteral("050,00"));
    Next();
    Next();
    QCOMPARE(Fake.Errors, QStringList{QStringLiteral("Правила не рассчитаны: база данных не прочитана.")});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QVERIFY(W()->ResultsOnly());
    Fake.Passwords << Password;
    QCOMPARE(RulesAt(QStringLiteral("050,00")), Rules);
    QCOMPARE(Fake.PasswordsAsked, (QStringList{"solvane@127.0.0.1", "solvane@127.0.0.1"}));
    QVERIFY(!W()->ResultsOnly());
  }

  void F1OpensTheTopicsOfTheDialog() {
    QCOMPARE(HelpContextOf(W()->FindDBPage().btnOpenDatabase), 240);
    InDialog([&](TDatabaseSourceDialog& D) {
      QApplication::setActiveWindow(&D);
      for (QWidget* Control : {static_cast<QWidget*>(D.ledSQLiteFile), static_cast<QWidget*>(D.cmbTable)}) {
        Control->setFocus();
        QTest::keyClick(Control, Qt::Key_F1);
      }
    });
    QCOMPARE(Fake.HelpContexts, (QList<int>{240, 250}));
    for (int Context : {240, 250})
      QVERIFY(QFile::exists(HelpTopicFile(QStringLiteral(SOLVANE_WIZARD_DIR "/Solvane.hlp"), Context)));
  }

  // Both engines' controls show their whole texts, at the default font and at 1.4 times it.
  void EveryTextFitsAtTheDefaultAndALargerFont() {
    const QFont Old = QApplication::font();
    for (double Scale : {1.0, 1.4}) {
      QFont Font = Old;
      Font.setPointSizeF(Old.pointSizeF() * Scale);
      DestroyWizard();
      QApplication::setFont(Font);
      CreateWizard();
      InDialog([&](TDatabaseSourceDialog& D) {
        for (QRadioButton* Engine : {D.rbnSQLite, D.rbnPostgres}) {
          QTest::mouseClick(Engine, Qt::LeftButton, {}, QPoint(6, 6));
          QCoreApplication::processEvents();
          const QStringList Cut = TextsCut(&D);
          QVERIFY2(Cut.isEmpty(), qPrintable(QString::number(Scale) + ": " + Cut.join('\n')));
        }
      });
    }
    DestroyWizard();
    QApplication::setFont(Old);
    CreateWizard();
  }
};

QTEST_MAIN(DatabaseSourceTest)
#include "DatabaseSourceTest.moc"
