// Saved analyses and the files around them: an analysis saved and opened again shows the same
// results without mining, also after its purchase file moved (a new run then asks for it); a
// results file of solvane-mine opens the same way; the recent files and the last folder; the
// export of the shown rules.
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include "AssnRulesTextView.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssociationRules.h"
#include "PictureWindows.h"
#include "QD_IniFile.h"
#include "UserConfig.h"
#include "WizardTestSupport.h"

namespace {

// The rules of the miner as text: conditions, results, support and confidence, in list order.
QStringList RuleTexts() {
  QStringList Texts;
  const TRules& Rules = *DM->AssociationRules->Rules();
  for (int i = 0; i < Rules.Count(); ++i)
    Texts << QString::fromStdString(
        Rules.Rules(i)->AntecedentText() + " => " + Rules.Rules(i)->ConsequentText() + " " +
        FloatToStrF(Rules.Rules(i)->Support, 6) + " " + FloatToStrF(Rules.Rules(i)->Confidence, 6));
  return Texts;
}

QString ReadAll(const QString& Name) {
  QFile File(Name);
  if (!File.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(File.readAll());
}

}  // namespace

class AnalysisTest : public TWizardTest {
  Q_OBJECT

  // Mines the five baskets of the file Purchases (six rules) and stands on step 4.
  QString Purchases;
  void Mine() {
    SetDecimalSeparator(',');
    Purchases = FiveBaskets();
    WalkToSummary(Purchases, 0, 1, {"040,00", "100,00", "050,00", "100,00"});
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 6);
  }
  QString Save(const QString& Name) {
    const QString Path = Dir.filePath(Name);
    Fake.SaveFiles << Path;
    QTest::mouseClick(W()->Frame().btnSave, Qt::LeftButton);
    return Path;
  }
  // The wizard of a new run of the program (the configuration stays).
  void Restart() {
    DestroyWizard();
    CreateWizard();
  }
  QLineEdit* const* Percents() const {
    static QLineEdit* Fields[4];
    Fields[0] = W()->RangesPage().mkeSupportMin;
    Fields[1] = W()->RangesPage().mkeSupportMax;
    Fields[2] = W()->RangesPage().mkeConfidenceMin;
    Fields[3] = W()->RangesPage().mkeConfidenceMax;
    return Fields;
  }
  QStringList PercentTexts() const {
    QStringList Texts;
    for (int i = 0; i < 4; ++i) Texts << Percents()[i]->text();
    return Texts;
  }

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void SaveAndCommandsAreOnTheResultPagesOnly() {
    QVERIFY(!W()->Frame().btnSave->isVisible());
    QVERIFY(!W()->Frame().btnExport->isVisible());
    Mine();
    for (int Page = TfrmWizard::tshRulesText; Page <= TfrmWizard::tshRulesTable; ++Page) {
      GoTo(Page);
      QVERIFY(W()->Frame().btnSave->isVisible());
      QVERIFY(W()->Frame().btnExport->isVisible());
    }
    GoTo(TfrmWizard::tshSummary);
    QVERIFY(!W()->Frame().btnSave->isVisible());
  }

  void AnAnalysisReopensEqualWithoutMining() {
    Mine();
    const QStringList Rules = RuleTexts();
    const QString Text = W()->ResultPages().AssnRulesTextView->PlainText();
    for (QLabel* Status : W()->ResultPages().lblStatus)
      QCOMPARE(Status->text(),
               QStringLiteral(
                   "Записей: 11; товаров: 3; минимальная поддержка: 2 из 5 чеков (40,000%); правил: 6"));
    const QString Analysis = Save("analysis.ini");
    QVERIFY(Fake.Errors.isEmpty());
    QCOMPARE(Fake.SaveFilters, QStringList{QStringLiteral("анализы|*.ini")});
    QVERIFY(QFile::exists(Analysis));

    Restart();
    bool Mined = false;
    DM->AssociationRules->OnBeforeMineRules = [&Mined](TObject*) { Mined = true; };
    W()->OpenFile(Analysis);
    QVERIFY2(Fake.Errors.isEmpty(), qPrintable(Fake.Errors.join('\n')));
    QVERIFY(!Mined);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QVERIFY(W()->ResultsOnly());
    QCOMPARE(RuleTexts(), Rules);
    QCOMPARE(W()->ResultPages().AssnRulesTextView->PlainText(), Text);
    QCOMPARE(W()->ResultPages().lblStatus[0]->text(),
             QStringLiteral("Товаров: 3; минимальная поддержка: 2 из 5 чеков (40,000%); правил: 6"));
    QCOMPARE(W()->ResultPages().grdRules->model()->rowCount(), 6);
    QVERIFY(W()->ResultPages().AssnRulesTreeView->topLevelItemCount() > 0);
    // The settings of the run: thresholds, source and column roles.
    QCOMPARE(PercentTexts(), (QStringList{"040,00", "100,00", "050,00", "100,00"}));
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Purchases);
    QCOMPARE(Lines(), (QStringList{"Чек", "Товар"}));
    QCOMPARE(LineImage(0), 0);
    QCOMPARE(LineImage(1), 1);
    // Back to step 3, which lists the analysis' settings, and Next: the results stand for them,
    // nothing is mined.
    GoTo(TfrmWizard::tshSummary);
    const QString Summary = W()->SummaryText()->toPlainText();
    for (const QString& Line :
         {QStringLiteral("Источник данных: ") + Purchases, QStringLiteral("\tЧек - Идентификатор транзакции"),
          QStringLiteral("\tМинимальная поддержка = 040,00%"),
          QStringLiteral("\tМаксимальная достоверность = 100,00%")})
      QVERIFY2(Summary.contains(Line), qPrintable(Summary));
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QVERIFY(!Mined);
    QVERIFY(Fake.Messages.isEmpty());
    // Saved again while only its results are known: the same analysis.
    const QString Again = Save("again.ini");
    Restart();
    W()->OpenFile(Again);
    QCOMPARE(RuleTexts(), Rules);
    QCOMPARE(PercentTexts(), (QStringList{"040,00", "100,00", "050,00", "100,00"}));
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Purchases);
    QCOMPARE(Lines(), (QStringList{"Чек", "Товар"}));
    QCOMPARE(LineImage(1), 1);
  }

  void ANewRunAsksForAPurchaseFileThatMoved() {
    Mine();
    const QStringList Rules = RuleTexts();
    const QString Analysis = Save("moved.ini");
    const QString Moved = Dir.filePath("elsewhere.txt");
    QVERIFY(QFile::rename(Purchases, Moved));

    Restart();
    W()->OpenFile(Analysis);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(RuleTexts(), Rules);
    GoTo(TfrmWizard::tshRanges);
    W()->RangesPage().mkeConfidenceMin->setText("060,00");
    Next();
    Fake.Files << Moved;
    Next();
    QCOMPARE(Fake.Messages,
             QStringList{QStringLiteral("Файл покупок \"%1\" не найден.\nУкажите, где он находится теперь.")
                             .arg(Purchases)});
    QVERIFY2(Fake.Errors.isEmpty(), qPrintable(Fake.Errors.join('\n')));
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QVERIFY(!W()->ResultsOnly());
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Moved);
    // The stored roles were taken: the same rules, those of confidence 60 % or more.
    QCOMPARE(DM->RuleCount(), 4);
    GoTo(TfrmWizard::tshFindDB);
    QVERIFY(W()->PictureWindows().btnArticles->isEnabled());
  }

  void ANewRunWithoutTheFileSaysWhy() {
    Mine();
    const QString Analysis = Save("gone.ini");
    QVERIFY(QFile::remove(Purchases));
    Restart();
    W()->OpenFile(Analysis);
    GoTo(TfrmWizard::tshRanges);
    W()->RangesPage().mkeConfidenceMin->setText("060,00");
    Next();
    Next();  // the file dialog is cancelled
    QCOMPARE(Fake.Errors, QStringList{QStringLiteral("Правила не рассчитаны: не указан файл покупок.")});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
  }

  void AResultsFileOfTheMinerOpensTheSameWay() {
    Mine();
    const QStringList Rules = RuleTexts();
    // What solvane-mine --save-results writes: the miner's settings and results only.
    const QString Results = Dir.filePath("results.ini");
    {
      TIniFileStore Store(QFile::encodeName(Results).toStdString());
      DM->AssociationRules->SaveSettings(&Store, "", "");
      Store.UpdateFile();
    }
    Restart();
    W()->OpenFile(Results);
    QVERIFY2(Fake.Errors.isEmpty(), qPrintable(Fake.Errors.join('\n')));
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(RuleTexts(), Rules);
    // The minima the miner stored; the maxima, not stored, the widest.
    QCOMPARE(PercentTexts(), (QStringList{"040,00", "100,00", "050,00", "100,00"}));
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
  }

  // A Cancel while the pages of an analysis are built leaves none of them shown in part: step 1,
  // no results, the wizard usable; the same analysis then opens whole.
  void ACancelWhileTheResultPagesAreBuiltShowsNoResults() {
    Mine();
    const QString Analysis = Save("analysis.ini");
    Restart();
    Fake.Answers << true;
    {
      TCancelAtStage Cancel(QString::fromStdString(sAssnRulesTextViewProcessName));
      W()->OpenFile(Analysis);
      QVERIFY(Cancel.Clicked);
    }
    QCOMPARE(Fake.Log, (QStringList{QStringLiteral("question: Прервать ?"),
                                    QStringLiteral("message: Открытие анализа прервано !")}));
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(!DM->AssociationRules->RulesMined());
    QCOMPARE(W()->ResultPages().AssnRulesTextView->View().BlockCount(), 0);
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());

    W()->OpenFile(Analysis);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(W()->ResultPages().AssnRulesTextView->View().BlockCount(), 6);
  }

  void AFileWithoutResultsIsRefused() {
    const QString Empty = WriteFixture(Dir, "empty.ini", {"[AssnR\\Param]", "MinSupport=1"});
    W()->OpenFile(Empty);
    QCOMPARE(Fake.Errors,
             QStringList{QStringLiteral("Файл \"%1\" не содержит вычисленных правил").arg(Empty)});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QVERIFY(!W()->ResultsOnly());
  }

  void AnAnalysisDroppedOnAResultPageOpens() {
    Mine();
    const QString Analysis = Save("dropped.ini");
    GoTo(TfrmWizard::tshRulesTree);
    QMimeData Mime;
    Mime.setUrls({QUrl::fromLocalFile(Analysis)});
    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &Drop);
    QTRY_COMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QVERIFY(W()->ResultsOnly());
    // A purchase file is still taken on step 1 only.
    Mime.setUrls({QUrl::fromLocalFile(FiveBaskets())});
    QDragEnterEvent Other(QPoint(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &Other);
    QVERIFY(!Other.isAccepted());
  }

  void RecentFilesKeepTheLastEightAndTheFolder() {
    QStringList Files;
    for (int i = 0; i < 10; ++i)
      Files << WritePurchases(Dir, QStringLiteral("f%1.txt").arg(i), "a\tb", {"1\tx"});
    for (const QString& File : Files) ChooseFile(File);
    ChooseFile(Files[4]);  // again: moves to the top, once
    QStringList Expected = {Files[4], Files[9], Files[8], Files[7], Files[6], Files[5], Files[3], Files[2]};
    QCOMPARE(UserConfig::RecentFiles(), Expected);
    QVERIFY(UserConfig::FileName().startsWith(Dir.filePath("config")));
    QVERIFY(QFile::exists(UserConfig::FileName()));

    Restart();
    QMenu* Menu = W()->FindDBPage().btnRecentFiles->menu();
    emit Menu->aboutToShow();
    QStringList Shown;
    for (QAction* Action : Menu->actions()) Shown << Action->text();
    QCOMPARE(Shown, Expected);
    Menu->actions()[2]->trigger();
    QCOMPARE(W()->FindDBPage().ledFileName->text(), Files[8]);
    // The file dialog starts in the folder of the last file.
    QTest::mouseClick(W()->FindDBPage().btnOpenFile, Qt::LeftButton);
    QCOMPARE(Fake.FileInitialDirs.last(), QFileInfo(Files[8]).absolutePath());
  }

  void ExportWritesTheShownRulesInTheChosenFormat() {
    Mine();
    Fake.SaveFiles << Dir.filePath("rules.csv") << Dir.filePath("rules.json") << Dir.filePath("rules.html");
    for (int i = 0; i < 3; ++i) QTest::mouseClick(W()->Frame().btnExport, Qt::LeftButton);
    QVERIFY2(Fake.Errors.isEmpty(), qPrintable(Fake.Errors.join('\n')));
    // CSV with the locale's separator (a decimal comma: semicolons), in the rule table's order:
    // unsorted, the miner's list, which starts with the rules of the three articles.
    QFile CsvFile(Dir.filePath("rules.csv"));
    QVERIFY(CsvFile.open(QIODevice::ReadOnly));
    const QByteArray CsvBytes = CsvFile.readAll();
    QVERIFY(CsvBytes.startsWith("\xEF\xBB\xBF"));  // the byte-order mark spreadsheet programs look for
    const QStringList Csv = QString::fromUtf8(CsvBytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(Csv.size(), 7);
    QCOMPARE(Csv[0], QStringLiteral("ANTECEDENT;CONSEQUENT;SUPPORT;CONFIDENCE;LIFT;COUNT"));
    QCOMPARE(Csv[1].section(';', 2, 2), QStringLiteral("40"));
    QCOMPARE(Csv[6].section(';', 2, 2), QStringLiteral("60"));
    QVERIFY(ReadAll(Dir.filePath("rules.json"))
                .startsWith("{\"transactions\": 5, \"articles\": 3, \"rules\": ["));
    // The HTML page holds the rule text's words, in the rule text's order (support first).
    const QString Html = ReadAll(Dir.filePath("rules.html"));
    QVERIFY(Html.contains("<b>Если</b>"));
    QCOMPARE(Html.count("Правило №"), 6);
    QVERIFY(Html.indexOf("Поддержка = 60,00%") < Html.indexOf("Поддержка = 40,00%"));
  }
};

QTEST_MAIN(AnalysisTest)
#include "AnalysisTest.moc"
