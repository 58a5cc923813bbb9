// Leaving the summary: mining with the four percent fields, the work flags (leaving the summary
// twice mines once), the redirect to step 2 when no rule is found, when the run fails or when the
// user interrupts it, and Cancel answered No.
#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "QD_MemoryManager.h"
#include "WizardTestSupport.h"

class MiningTest : public TWizardTest {
  Q_OBJECT

  int Runs = 0;
  // Counts the mining runs from here on.
  void CountRuns() {
    Runs = 0;
    TNotifyEvent Old = DM->AssociationRules->OnBeforeMineRules;
    DM->AssociationRules->OnBeforeMineRules = [this, Old](TObject* Sender) {
      ++Runs;
      Old(Sender);
    };
  }
  const QStringList Found{"040,00", "100,00", "050,00", "100,00"};
  const QString NoRuleMessage = QStringLiteral(
      "Не было найдено ни одного правила !\nПопробуйте задать другие числовые характеристики.");
  const QString InterruptedMessage =
      QStringLiteral("Поиск правил прерван !\nЗадайте числовые характеристики и запустите поиск снова.");

  // The message box of a run that kept Kept of Found rules.
  static QString LimitMessage(int Found, int Kept) {
    return QStringLiteral(
               "message: Найдено правил: %1, показаны %2 лучших по поддержке и достоверности;\n"
               "увеличьте минимальную поддержку или достоверность или задайте большее "
               "максимальное количество правил.")
        .arg(Found)
        .arg(Kept);
  }
  // Ten purchases: three of the articles 1..14 and seven of 1 and 2. From a support of 30 % down
  // every subset of the fourteen is large (4.8 million rules); above it only 1 and 2 are.
  QString Explosion() {
    QStringList Lines;
    for (int t = 1; t <= 10; ++t)
      for (int a = 1; a <= (t <= 3 ? 14 : 2); ++a) Lines << QStringLiteral("%1\t%2").arg(t).arg(a);
    return WritePurchases(Dir, "explosion.txt", "Чек\tТовар", Lines);
  }

private slots:
  void init() { CreateWizard(); }
  void cleanup() {
    DestroyWizard();
    SetTotalByteBudget(0);
  }

  void NextOnTheSummaryMinesAndShowsTheRules() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    Next();
    QCOMPARE(Runs, 1);
    QVERIFY(Fake.Log.isEmpty());
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 4 из 7)"));
    QCOMPARE(DM->AssociationRules->MinSupport(), 40.0);
    QCOMPARE(DM->AssociationRules->MaxSupport(), 100.0);
    QCOMPARE(DM->AssociationRules->MinConfidence(), 50.0);
    QCOMPARE(DM->AssociationRules->MaxConfidence(), 100.0);
    QCOMPARE(DM->RuleCount(), 6);
    QVERIFY(!W()->DataChanged);
    QVERIFY(!W()->ParamsChanged);
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(W()->Frame().btnPrev->isEnabled() && W()->Frame().btnNext->isEnabled() &&
            W()->Frame().btnExit->isEnabled());
  }

  void LeavingTheSummaryTwiceMinesOnce() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    Next();
    const TRule* First = DM->AssociationRules->Rules()->Rules(0);
    Back();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshSummary));
    QCOMPARE(Runs, 1);  // Back from step 4 does nothing
    Next();
    QCOMPARE(Runs, 1);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->AssociationRules->Rules()->Rules(0), First);
    // Back to step 1 and forward again: the transactions are rebuilt only while the data changed.
    GoTo(TfrmWizard::tshFindDB);
    GoTo(TfrmWizard::tshRulesText);
    QCOMPARE(Runs, 1);
  }

  void BackFromTheSummaryDoesNotMine() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    Back();
    QCOMPARE(Runs, 0);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
  }

  void AStepButtonAfterARunMinesAgain() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    Next();
    GoTo(TfrmWizard::tshRanges);
    QTest::mouseClick(W()->RangesPage().spbConfidenceMin->UpButton, Qt::LeftButton);
    QVERIFY(W()->ParamsChanged);
    Next();
    QVERIFY(
        W()->SummaryText()->toPlainText().contains(QStringLiteral("Минимальная достоверность = 050,20%")));
    Next();
    QCOMPARE(Runs, 2);
    QCOMPARE(DM->AssociationRules->MinConfidence(), 50.2);
    QCOMPARE(DM->RuleCount(), 4);  // the two rules of confidence 50 % are gone
  }

  void UncheckingTheColouringMinesAgain() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    Next();
    GoTo(TfrmWizard::tshRanges);
    QTest::mouseClick(W()->RangesPage().cbxColorize, Qt::LeftButton, {}, QPoint(5, 5));
    Next();
    Next();
    QCOMPARE(Runs, 2);
  }

  void NoRuleFoundReturnsToStepTwo() {
    WalkToSummary(FiveBaskets(), 0, 1, {"040,00", "100,00", "090,00", "100,00"});
    CountRuns();
    Next();
    QCOMPARE(Fake.Log, QStringList{QStringLiteral("message: ") + NoRuleMessage});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 2 из 7)"));
    QCOMPARE(W()->PendingPage, int(TfrmWizard::NoPage));
    QVERIFY(W()->ParamsChanged);
    QVERIFY(W()->DataChanged);
    QVERIFY(W()->isEnabled());
    // The parameters count as changed: the next pass mines again.
    Next();
    Next();
    QCOMPARE(Runs, 2);
  }

  // A value above 100 is reported on leaving step 2, with the decimal separator of the fields;
  // nothing is mined and no no-rule message comes.
  void AValueAboveOneHundredIsReportedOnStepTwo() {
    SetDecimalSeparator(',');
    ChooseFileAndRoles(FiveBaskets(), 0, 1);
    Next();
    W()->RangesPage().mkeSupportMin->setText("040,00");
    W()->RangesPage().mkeSupportMax->setText("999,99");
    Next();
    QCOMPARE(Fake.Log,
             QStringList{QStringLiteral("error: Значение [999,99] свойства [Максимальная Поддержка] "
                                        "выходит за допустимые пределы [0,00; 100,00]")});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 2 из 7)"));
    QVERIFY(!DM->AssociationRules->RulesMined());
    QVERIFY(W()->isEnabled());
    // Put right, the run goes on.
    W()->RangesPage().mkeSupportMax->setText("100,00");
    Next();
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(Fake.Log.size(), 1);
  }

  // With rules of an earlier run held, a failing run still ends on step 2 with its error alone
  // (not first a no-rule message).
  void AFailingRunAfterASuccessfulOneEndsOnStepTwo() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    Next();
    GoTo(TfrmWizard::tshRanges);
    W()->RangesPage().mkeSupportMin->setText(QStringLiteral("000,00"));
    Next();
    Next();
    QCOMPARE(Fake.Log.size(), 1);
    QVERIFY(Fake.Log[0].startsWith(
        QStringLiteral("error: Невозможно вычислить правила.\nВозможные причины: \n")));
    QVERIFY(!Fake.Log[0].contains(QLatin1Char('\r')));
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
  }

  void CancelAnsweredYesDuringMiningReturnsToStepTwo() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    Fake.Answers << true;
    QTimer::singleShot(0, frmProgress, [] {
      QVERIFY(frmProgress->isVisible());
      QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton);
    });
    Next();
    QCOMPARE(Fake.Log, (QStringList{QStringLiteral("question: Прервать ?"),
                                    QStringLiteral("message: ") + InterruptedMessage}));
    QCOMPARE(Runs, 1);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QVERIFY(W()->ParamsChanged);
    QVERIFY(!W()->Interrupted);
    QVERIFY(!DM->AssociationRules->RulesMined());
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
  }

  // A Cancel in the stages after the item sets, those of the engine and those that build the
  // result pages: the same message, no rules, no page shown in part, step 2; a second run works.
  void CancelInARuleStageSaysTheRunWasInterrupted_data() {
    QTest::addColumn<QString>("Stage");
    const std::string* Stages[] = {&AssociationRulesTexts::sGenerateRulesProgressName,
                                   &AssociationRulesTexts::sBuildRuleTreeProgressName,
                                   &AssociationRulesTexts::sSortRulesProgressName,
                                   &sAssnRulesTextViewProcessName,
                                   &sAssnRulesGVProcessName,
                                   &AssnRulesTreeViewTexts::sAssnRulesTreeViewProcessName};
    for (const std::string* Stage : Stages) QTest::newRow(Stage->c_str()) << QString::fromStdString(*Stage);
  }
  void CancelInARuleStageSaysTheRunWasInterrupted() {
    QFETCH(QString, Stage);
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    Fake.Answers << true;
    {
      TCancelAtStage Cancel(Stage);
      Next();
      QVERIFY(Cancel.Clicked);
    }
    QCOMPARE(Fake.Log, (QStringList{QStringLiteral("question: Прервать ?"),
                                    QStringLiteral("message: ") + InterruptedMessage}));
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QVERIFY(!DM->AssociationRules->RulesMined());
    QCOMPARE(DM->RuleCount(), 0);
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    const TResultPages& Pages = W()->ResultPages();
    QCOMPARE(Pages.AssnRulesTextView->View().BlockCount(), 0);
    QCOMPARE(Pages.AssnRulesGridView->View().ColumnCount(), 0);
    QCOMPARE(Pages.AssnRulesTreeView->View()->ItemCount(), 0);
    QCOMPARE(Pages.grdRules->model()->rowCount(), 0);

    Fake.Log.clear();
    Next();
    Next();
    QVERIFY(Fake.Log.isEmpty());
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(Pages.AssnRulesTextView->View().BlockCount(), 6);
    QCOMPARE(Pages.AssnRulesGridView->View().ColumnCount(), 7);
    QCOMPARE(Pages.grdRules->model()->rowCount(), 6);
  }

  // A Cancel while the rule table is sorted by a header click keeps the order it had and its
  // header; the next click sorts.
  void CancelDuringTheTableSortKeepsTheOrder() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    Next();
    GoTo(TfrmWizard::tshRulesTable);
    QTableView* Grid = W()->ResultPages().grdRules;
    QStringList Before;
    for (int Row = 0; Row < Grid->model()->rowCount(); ++Row)
      Before << Grid->model()->index(Row, 1).data().toString();
    QHeaderView* Header = Grid->horizontalHeader();
    auto ClickConsequentTitle = [&] {
      QTest::mouseClick(Header->viewport(), Qt::LeftButton, {},
                        QPoint(Header->sectionViewportPosition(1) + 5, Header->height() / 2));
    };
    Fake.Answers << true;
    {
      TCancelAtStage Cancel(QString::fromStdString(AssociationRulesTexts::sSortTableProgressName));
      ClickConsequentTitle();
      QVERIFY(Cancel.Clicked);
    }
    QCOMPARE(Fake.Log, QStringList{QStringLiteral("question: Прервать ?")});
    QStringList After;
    for (int Row = 0; Row < Grid->model()->rowCount(); ++Row)
      After << Grid->model()->index(Row, 1).data().toString();
    QCOMPARE(After, Before);
    QCOMPARE(Header->sortIndicatorSection(), -1);
    QVERIFY(W()->isEnabled());
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    // The Cancel ended the sort alone: a search then rebuilds every page.
    W()->ResultPages().edtSearch->setText(QStringLiteral("Масло"));
    W()->tmrSearch->stop();
    W()->ApplySearch();
    QCOMPARE(W()->ResultPages().AssnRulesTextView->View().BlockCount(), 4);
    QVERIFY(!frmProgress->isVisible());

    ClickConsequentTitle();
    QCOMPARE(Header->sortIndicatorSection(), 1);
    QStringList Sorted;
    for (int Row = 0; Row < Grid->model()->rowCount(); ++Row)
      Sorted << Grid->model()->index(Row, 1).data().toString();
    QCOMPARE(Sorted.first(), QStringLiteral("Масло"));
    QVERIFY(Sorted != Before);
    QCOMPARE(DM->RuleCount(), 6);
  }

  // While the run of step 3 goes on, the page shown is step 4's, and the caption says so.
  void TheCaptionNamesThePageShownWhileMining() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    QStringList Seen;
    TPercentProgressEvent Old = DM->AssociationRules->OnProgress;
    DM->AssociationRules->OnProgress = [&, Old](TObject* Sender, int Percent, const std::string& Text) {
      Old(Sender, Percent, Text);
      Seen << QStringLiteral("%1: %2").arg(W()->Step()).arg(W()->windowTitle());
    };
    Next();
    QVERIFY(!Seen.isEmpty());
    for (const QString& S : Seen) QCOMPARE(S, QStringLiteral("4: Solvane (Шаг 4 из 7)"));
  }

  // The limit keeps the rules of the highest support, then confidence, and says how many there
  // were; 0 keeps them all.
  void TheRuleLimitKeepsTheBestAndSaysHowManyThereWere() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    W()->RangesPage().edtMaxRules->setText(QStringLiteral("2"));  // the run reads it
    Next();
    QCOMPARE(Fake.Log, QStringList{LimitMessage(6, 2)});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 2);
    // Bread and milk (support 60 %): milk => bread and bread => milk, both of confidence 75 %.
    const TRule* A = DM->AssociationRules->Rules()->Rules(0);
    const TRule* B = DM->AssociationRules->Rules()->Rules(1);
    QCOMPARE(A->Support, 60.0);
    QCOMPARE(B->Support, 60.0);
    QCOMPARE(A->Confidence, 75.0);
    QCOMPARE(DM->AssociationRules->MaxRules(), 2);

    GoTo(TfrmWizard::tshRanges);
    W()->RangesPage().edtMaxRules->setText(QStringLiteral("0"));
    Fake.Log.clear();
    Next();
    Next();
    QVERIFY(Fake.Log.isEmpty());
    QCOMPARE(DM->RuleCount(), 6);
  }

  // Millions of rules at a low support: the limit keeps a thousand of them and says so.
  void AnExplosionOfRulesEndsWithTheLimitMessage() {
    WalkToSummary(Explosion(), 0, 1, {"010,00", "100,00", "000,00", "100,00"});
    W()->RangesPage().edtMaxRules->setText(QStringLiteral("1000"));
    Next();
    QCOMPARE(Fake.Log, QStringList{LimitMessage(4750202, 1000)});
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 1000);
    // The two rules of articles 1 and 2 (support 100 %) are among them; the rest have 30 %.
    int Full = 0;
    for (int i = 0; i < DM->RuleCount(); ++i)
      Full += DM->AssociationRules->Rules()->Rules(i)->Support == 100.0;
    QCOMPARE(Full, 2);
  }

  // Beyond the memory budget the run ends on step 2 with the arena's message; the wizard stays
  // usable, and a run with a higher support within the same budget shows its rules.
  void ARunBeyondTheBudgetReturnsToStepTwoAndAHigherSupportWorks() {
    WalkToSummary(Explosion(), 0, 1, {"010,00", "100,00", "000,00", "100,00"});
    W()->RangesPage().edtMaxRules->setText(QStringLiteral("0"));
    SetTotalByteBudget(TotalBytesHeld() + BudgetBytesCharged() + (64u << 20));
    Next();
    QCOMPARE(Fake.Log.size(), 1);
    QVERIFY2(Fake.Log[0].startsWith(QStringLiteral("error: Не удается выделить кусок памяти размером ")),
             qPrintable(Fake.Log[0]));
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(!DM->AssociationRules->RulesMined());
    QCOMPARE(DM->RuleCount(), 0);

    Fake.Log.clear();
    W()->RangesPage().mkeSupportMin->setText(QStringLiteral("050,00"));
    Next();
    Next();
    QVERIFY(Fake.Log.isEmpty());
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 2);
  }

  void CancelAnsweredNoLetsTheRunFinish() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    Fake.Answers << false;
    QTimer::singleShot(0, frmProgress, [] { QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton); });
    Next();
    QCOMPARE(Fake.Questions.size(), 1);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 6);
  }

  // A Cancel confirmed during an import does not send a later, complete run back to step 2.
  void ACancelledImportDoesNotInterruptALaterRun() {
    Fake.Answers << true;
    QTimer::singleShot(0, frmProgress, [] { QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton); });
    ChooseFile(FiveBaskets());
    QVERIFY(W()->Interrupted);
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 6);
  }

  // Closing the window while mining runs stops the run; the window closes once it has returned.
  void CloseDuringMiningWaitsForTheRun() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    QTimer::singleShot(0, W(), [this] {
      W()->close();
      QVERIFY(W()->isVisible());
    });
    Next();
    QVERIFY(!DM->AssociationRules->RulesMined());
    QTRY_VERIFY(!W()->isVisible());
  }

  // A second Next cannot start inside the event processing of a running one.
  void NoSecondNextInsideARun() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    CountRuns();
    QTimer::singleShot(0, W(), [this] { W()->btnNextClick(); });
    Next();
    QCOMPARE(Runs, 1);
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
  }

  void ANewFileClearsTheResults() {
    WalkToSummary(FiveBaskets(), 0, 1, Found);
    Next();
    QVERIFY(DM->AssociationRules->RulesMined());
    GoTo(TfrmWizard::tshFindDB);
    ChooseFile(WritePurchases(Dir, "other.txt", "a\tb", {"1\tx", "2\ty"}));
    QVERIFY(!DM->AssociationRules->RulesMined());
    QCOMPARE(DM->RuleCount(), 0);
    QVERIFY(W()->DataChanged);
  }
};

QTEST_MAIN(MiningTest)
#include "MiningTest.moc"
