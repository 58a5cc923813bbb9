// The wizard frame without data: the start state, the caption, Esc and the accelerators, help by
// context number, the percent fields and their step buttons, the progress window's Cancel and the
// grid line hints.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWhatsThis>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "GrdLineHinter.h"
#include "HelpContext.h"
#include "PercentField.h"
#include "WizardTestSupport.h"

// Drives a live wizard window: a test picks a page or control, sends synthetic keys or clicks,
// then compares the widgets, the wizard's flags and what Fake has recorded. Qt Test runs init and
// cleanup around each test function and each data row, so a test starts from a fresh wizard; one
// that destroys it midway must create another. Pages are switched directly through PageControl,
// bypassing Back and Next, and events are processed next so that the page is laid out before it is
// measured or clicked. Fake logs help requests and questions, and answers queued in it must be
// there before the click that asks.
class FrameTest : public TWizardTest {
  Q_OBJECT

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void StartsOnStepOneWithBackAndNextDisabled() {
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QCOMPARE(W()->Frame().PageControl->currentWidget(), W()->Frame().Pages[TfrmWizard::tshFindDB]);
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 1 из 7)"));
    QVERIFY(!W()->Frame().btnPrev->isEnabled());
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->Frame().btnExit->isEnabled());
    QVERIFY(W()->DataChanged);
    QVERIFY(W()->ParamsChanged);
    QCOMPARE(W()->PendingPage, int(TfrmWizard::NoPage));
    QVERIFY(!W()->Canceled);
    QVERIFY(!W()->Interrupted);
    QCOMPARE(W()->FindDBPage().ledFileName->text(), QString());
    QCOMPARE(W()->FindDBPage().lvuFields->topLevelItemCount(), 0);
    // With no table open there is no field to give a role to, so none of the role options may be
    // checked.
    for (QRadioButton* Option : W()->FindDBPage().rgpFieldTypeOptions) QVERIFY(!Option->isChecked());
    QVERIFY(W()->RangesPage().cbxColorize->isChecked());
    QVERIFY(W()->ResultPages().cbxShowPercent->isChecked());
    QCOMPARE(W()->ResultPages().cmbColorType->currentIndex(), 1);
    // The hint timer is only configured at the start, to 500 milliseconds, and must not be running
    // yet.
    QVERIFY(!W()->tmrShowHint->isActive());
    QCOMPARE(W()->tmrShowHint->interval(), 500);
    // At the designed size, at least the designed client area; it can grow and be maximised.
    QVERIFY(W()->width() >= 551 && W()->height() >= 457);
    // The start size is also the minimum size, so from here the window can only grow.
    QCOMPARE(W()->size(), W()->ClientSize());
    QCOMPARE(W()->minimumSize(), W()->ClientSize());
    QVERIFY(W()->maximumSize().width() > 4000);
    QVERIFY(W()->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(W()->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(W()->windowFlags() & Qt::WindowContextHelpButtonHint);
    QVERIFY(W()->acceptDrops());
  }

  // The controls of every page grow with the window; its size and the grids' column widths are
  // there again at the next start.
  void TheWindowGrowsAndKeepsItsSize() {
    const QSize Designed = W()->size();
    struct TGrowing {
      int Page;
      QWidget* Widget;
    } Growing[] = {
        {TfrmWizard::tshFindDB, W()->FindDBPage().grdPreview},
        {TfrmWizard::tshRulesText, W()->ResultPages().AssnRulesTextView},
        {TfrmWizard::tshRulesTree, W()->ResultPages().AssnRulesTreeView},
        {TfrmWizard::tshRulesTree, W()->ResultPages().grdRuleNodes},
        {TfrmWizard::tshColorTable, W()->ResultPages().AssnRulesGridView},
        {TfrmWizard::tshRulesTable, W()->ResultPages().grdRules},
    };
    // Sizes are kept in the order of Growing; the second loop pairs Before[i] with Growing[i].
    QList<QSize> Before;
    for (const TGrowing& G : Growing) {
      // A stacked widget lays out only its current page, so each page has to be shown before the
      // sizes on it mean anything.
      W()->Frame().PageControl->setCurrentIndex(G.Page);
      QCoreApplication::processEvents();
      Before << G.Widget->size();
    }
    QTableView* Rules = W()->ResultPages().grdRules;
    const int Widths[3] = {Rules->columnWidth(0), Rules->columnWidth(1), Rules->columnWidth(2)};
    W()->resize(Designed + QSize(300, 200));
    for (qsizetype i = 0; i < std::ssize(Growing); ++i) {
      W()->Frame().PageControl->setCurrentIndex(Growing[i].Page);
      QCoreApplication::processEvents();
      const QSize Now = Growing[i].Widget->size();
      // Of the 300 by 200 pixels added, each widget must gain at least 280 in width but only 90 in
      // height. The rule tree and the node grid sit on the same page and must both pass, so the
      // lower figure leaves room for them to divide the height.
      QVERIFY2(Now.width() >= Before[i].width() + 280 && Now.height() >= Before[i].height() + 90,
               qPrintable(Growing[i].Widget->objectName()));
    }
    // QRect::right() is the last column inside the button. In a window 851 pixels wide it has to
    // be 838, which leaves columns 839 to 850, a margin of 12 pixels.
    QCOMPARE(W()->Frame().btnExit->geometry().right(), W()->width() - 13);
    // The condition and consequence columns take the width the window has grown by.
    QCOMPARE(Rules->columnWidth(0), Widths[0] + 150);
    QCOMPARE(Rules->columnWidth(1), Widths[1] + 150);
    QCOMPARE(Rules->columnWidth(2), Widths[2]);
    QCOMPARE(W()->Frame().pnlBottom->geometry().bottom(), W()->height() - 1);
    // A width no automatic layout has produced here, so that finding 321 after the restart shows
    // the stored value was read back.
    W()->ResultPages().grdRules->setColumnWidth(0, 321);
    W()->close();

    // The old window is gone before the new one is built, so the size and widths checked below can
    // only come from what was stored.
    DestroyWizard();
    CreateWizard();
    QCoreApplication::processEvents();
    QCOMPARE(W()->size(), Designed + QSize(300, 200));
    QCOMPARE(W()->ResultPages().grdRules->columnWidth(0), 321);
    QCOMPARE(W()->ResultPages().grdRules->columnWidth(1), Widths[1] + 150);
    W()->resize(Designed);
    // Shrinking by 300 pixels takes 150 back from the restored column, 321 to 171, so a width set
    // by hand follows the window as an automatic one does.
    QCOMPARE(W()->ResultPages().grdRules->columnWidth(0), 321 - 150);
    // Never smaller than designed, whatever the configuration says.
    W()->resize(100, 100);
    // The request for 100 by 100 is raised to the minimum size, which equals the designed size.
    QCOMPARE(W()->size(), Designed);
  }

  void ButtonsAndTextsAreThoseOfTheWizard() {
    // The ampersand marks the accelerator letter. PressAccelerator reads that letter from the
    // caption, so moving the mark changes which key the accelerator tests send.
    QCOMPARE(W()->Frame().btnPrev->text(), QStringLiteral("< &Назад"));
    QCOMPARE(W()->Frame().btnNext->text(), QStringLiteral("Д&алее >"));
    QCOMPARE(W()->Frame().btnExit->text(), QStringLiteral("&Выход"));
    QCOMPARE(W()->FindDBPage().rgpFieldType->title(), QStringLiteral("Тип поля"));
    QCOMPARE(W()->FindDBPage().rgpFieldTypeOptions[0]->text(), QStringLiteral("Идентификатор транзакции"));
    QCOMPARE(W()->FindDBPage().rgpFieldTypeOptions[1]->text(), QStringLiteral("Идентификатор товара"));
    QCOMPARE(W()->FindDBPage().rgpFieldTypeOptions[2]->text(), QStringLiteral("Не используется"));
    QCOMPARE(W()->ResultPages().cmbColorType->count(), 4);
    QCOMPARE(W()->ResultPages().cmbColorType->itemText(0), QStringLiteral("Стандартно"));
    QCOMPARE(W()->ResultPages().cmbColorType->itemText(3), QStringLiteral("По Достоверности Правил"));
    const struct {
      int Page;
      const char* Title;
    } Titles[] = {{TfrmWizard::tshFindDB, "Выбор таблицы транзакций (покупок)"},
                  {TfrmWizard::tshRanges, "Ввод даных для расчета правил"},
                  {TfrmWizard::tshSummary, "Параметры поиска"},
                  {TfrmWizard::tshRulesText, "Ассоциативные правила в текстовом виде"},
                  {TfrmWizard::tshRulesTree, "Дерево ассоциативных правил"},
                  {TfrmWizard::tshColorTable, "Перекрестная таблица"},
                  {TfrmWizard::tshRulesTable, "Таблица правил"}};
    for (const auto& T : Titles) {
      // The heading is found by name: the page's object name followed by "Title". Renaming a page
      // without its label makes this lookup return null.
      auto* Label =
          W()->Frame().Pages[T.Page]->findChild<QLabel*>(W()->Frame().Pages[T.Page]->objectName() + "Title");
      QVERIFY(Label);
      QCOMPARE(Label->text(), QString::fromUtf8(T.Title));
      QVERIFY(Label->font().bold());
    }
    auto* TableDescription =
        W()->Frame().Pages[TfrmWizard::tshRulesTable]->findChild<QLabel*>("tshRulesTableDescription");
    QCOMPARE(TableDescription->text(),
             QStringLiteral("Здесь ассоциативные правила представлены  в табличном виде."));
  }

  // Every label and button shows its whole text at the default font.
  void EveryTextFitsItsControl() {
    for (int Page = 0; Page < TfrmWizard::StepCount; ++Page) {
      W()->Frame().PageControl->setCurrentIndex(Page);
      QCoreApplication::processEvents();
      // The bar's buttons of the result pages (Save, Export) are measured on every page.
      const QStringList Cut = TextsCut(W()->Frame().Pages[Page]) + TextsCut(W()->Frame().pnlBottom, true);
      QVERIFY2(Cut.isEmpty(), qPrintable(Cut.join(QLatin1Char('\n'))));
    }
    // The bar's buttons keep apart: Export ends before Back begins.
    QVERIFY(W()->Frame().btnSave->geometry().right() < W()->Frame().btnExport->x());
    // right() is the last column of Export, so adding 16 demands at least 15 free columns: with
    // Export ending at 200, Back may begin at 216 or later.
    QVERIFY(W()->Frame().btnExport->geometry().right() + 16 <= W()->Frame().btnPrev->x());
    // EveryTextFitsAtALargerFont calls this test as a plain function, so the wizard is handed back
    // on its first page.
    W()->Frame().PageControl->setCurrentIndex(0);
  }

  // A label beside its control ("Тип раскраски:", "Минимальная (%):") keeps a gap to it.
  void LabelsKeepAGapToTheControlBesideThem() {
    // Counts the pairs really measured; without it the test would pass with nothing checked if the
    // labels lost their buddies.
    int Checked = 0;
    for (int Page = 0; Page < TfrmWizard::StepCount; ++Page) {
      W()->Frame().PageControl->setCurrentIndex(Page);
      QCoreApplication::processEvents();
      for (QLabel* Label : W()->Frame().Pages[Page]->findChildren<QLabel*>()) {
        QWidget* Buddy = Label->buddy();
        if (!Buddy) continue;
        // Label and control may have different parents, so both rectangles are converted to window
        // coordinates before they are compared.
        const QRect L(Label->mapTo(W(), QPoint(0, 0)), Label->size());
        const QRect B(Buddy->mapTo(W(), QPoint(0, 0)), Buddy->size());
        if (B.left() < L.right()) continue;  // the control is below its label
        ++Checked;
        // The gap is measured from the end of the drawn text, not of the label, which may be wider
        // than its text. The ampersand is removed because it is not drawn. A text starting at 20
        // and 80 pixels wide ends at 100, so the control must begin at 104 or later.
        const int TextRight = L.left() + Label->contentsRect().left() +
                              Label->fontMetrics().horizontalAdvance(QString(Label->text()).remove('&'));
        QVERIFY2(B.left() - TextRight >= 4,
                 qPrintable(QStringLiteral("label \"%1\" ends %2 pixels before its control")
                                .arg(Label->text())
                                .arg(B.left() - TextRight)));
      }
    }
    QVERIFY(Checked >= 5);  // the four percent fields and the colour list
    W()->Frame().PageControl->setCurrentIndex(0);
  }

  // With a larger default font the window grows until every text fits again.
  void EveryTextFitsAtALargerFont() {
    // The application font is shared by all tests in this process, so it is saved here and put
    // back at the end.
    const QFont Old = QApplication::font();
    // The wizard is rebuilt around the font change because the test is about the size it chooses
    // while being created.
    DestroyWizard();
    QFont Large = Old;
    Large.setPointSizeF(Old.pointSizeF() * 1.4);
    QApplication::setFont(Large);
    CreateWizard();
    QVERIFY(W()->width() > 551);
    EveryTextFitsItsControl();
    for (int Page = 0; Page < TfrmWizard::StepCount; ++Page)
      QVERIFY(W()->Frame().PageControl->height() >= W()->Frame().Pages[Page]->minimumSizeHint().height());
    // The enlarged wizard goes first, then the font is restored, and the last CreateWizard leaves
    // an ordinary window for cleanup to destroy.
    DestroyWizard();
    QApplication::setFont(Old);
    CreateWizard();
  }

  // Esc presses Exit from every control that has no use for the key.
  void EscPressesExit_data() {
    QTest::addColumn<int>("Page");
    QTest::addColumn<QString>("Control");
    // An empty control name means that the key goes to the window itself, with no control focused
    // by the test.
    QTest::newRow("window") << int(TfrmWizard::tshFindDB) << QString();
    QTest::newRow("file name") << int(TfrmWizard::tshFindDB) << "ledFileName";
    QTest::newRow("field list") << int(TfrmWizard::tshFindDB) << "lvuFields";
    QTest::newRow("percent field") << int(TfrmWizard::tshRanges) << "mkeSupportMin";
    QTest::newRow("colouring box") << int(TfrmWizard::tshRanges) << "cbxColorize";
    QTest::newRow("summary") << int(TfrmWizard::tshSummary) << "memSummary";
    QTest::newRow("rule text") << int(TfrmWizard::tshRulesText) << "AssnRulesTextView";
    QTest::newRow("rule tree") << int(TfrmWizard::tshRulesTree) << "AssnRulesTreeView";
    QTest::newRow("node grid") << int(TfrmWizard::tshRulesTree) << "grdRuleNodes";
    QTest::newRow("percent box") << int(TfrmWizard::tshRulesTree) << "cbxShowPercent";
    QTest::newRow("rules grid") << int(TfrmWizard::tshRulesTable) << "grdRules";
  }
  void EscPressesExit() {
    QFETCH(int, Page);
    QFETCH(QString, Control);
    // The page has to be showing first, since a control on a hidden page cannot take the focus at
    // once.
    W()->Frame().PageControl->setCurrentIndex(Page);
    QCoreApplication::processEvents();
    QWidget* Target = W();
    if (!Control.isEmpty()) {
      Target = W()->findChild<QWidget*>(Control);
      QVERIFY(Target);
      Target->setFocus();
      QCOMPARE(QApplication::focusWidget(), Target);
    }
    QVERIFY(W()->isVisible());
    QTest::keyClick(Target, Qt::Key_Escape);
    // Closing is awaited, not checked at once, because Exit is pressed with a short animation and
    // acts only after it.
    QTRY_VERIFY(!W()->isVisible());
  }

  // Alt with the marked (Cyrillic) letter of a button's caption.
  static void PressAccelerator(QPushButton* Button) {
    const QKeySequence Mnemonic = QKeySequence::mnemonic(Button->text());
    // A failed QVERIFY returns from this helper only; the calling test goes on and then fails at
    // its own check.
    QVERIFY(!Mnemonic.isEmpty());
    // key() drops the Alt modifier and leaves the letter. For "&Выход" that is the capital В,
    // U+0412, sent below with the lower-case text "в" as a keyboard would without Shift.
    const int Key = Mnemonic[0].key();
    QTest::sendKeyEvent(QTest::Click, Button->window(), Qt::Key(Key), QString(QChar(Key)).toLower(),
                        Qt::AltModifier);
  }

  void AltAcceleratorOfExitCloses() {
    PressAccelerator(W()->Frame().btnExit);
    QTRY_VERIFY(!W()->isVisible());
  }

  void AcceleratorOfADisabledButtonDoesNothing() {
    // Relies on the start state, in which Next is disabled because no table has been chosen.
    PressAccelerator(W()->Frame().btnNext);
    QCoreApplication::processEvents();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshFindDB));
    QVERIFY(W()->isVisible());
  }

  void F1OpensTheTopicOfTheFocusedControlOrItsPage_data() {
    QTest::addColumn<QString>("Control");
    QTest::addColumn<int>("Context");
    QTest::newRow("file name") << "ledFileName" << 130;
    QTest::newRow("field list") << "lvuFields" << 140;
    QTest::newRow("role option inside the group") << "rgpFieldType1" << 150;
    // This button expects the number of its page, 20, the same as the page's own topic.
    QTest::newRow("open button: the page") << "btnOpenFile" << 20;
    QTest::newRow("format list") << "cmbFormat" << 160;
    QTest::newRow("all records box") << "cbxAllRecords" << 180;
    QTest::newRow("recent files") << "btnRecentFiles" << 230;
  }
  void F1OpensTheTopicOfTheFocusedControlOrItsPage() {
    QFETCH(QString, Control);
    QFETCH(int, Context);
    auto* Widget = W()->findChild<QWidget*>(Control);
    QVERIFY(Widget);
    Widget->setFocus();
    // The key goes to whichever widget holds the focus after setFocus, because Qt may pass the
    // focus on to a proxy of the named control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // Comparing the whole list also proves that the key asked for help exactly once.
    QCOMPARE(Fake.HelpContexts, QList<int>{Context});
    QCOMPARE(QFileInfo(Fake.HelpFile).fileName(), QStringLiteral("Solvane.hlp"));
  }

  void HelpModeClickOpensTheTopicOfTheControlClicked() {
    // The colouring box lies on step 2: show it, enter help mode, click.
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRanges);
    QCoreApplication::processEvents();
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(W()->RangesPage().cbxColorize, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(Fake.HelpContexts, QList<int>{170});
    // One click ends help mode, which is why it has to be entered again for the second control.
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QVERIFY(W()->RangesPage().cbxColorize->isChecked());  // the click opened help, it did not toggle the box
    // A control without a context of its own: its page's topic.
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(W()->RangesPage().mkeSupportMax, Qt::LeftButton, {}, QPoint(5, 5));
    // The parentheses keep the preprocessor from taking the comma inside the braces as a separator
    // between macro arguments.
    QCOMPARE(Fake.HelpContexts, (QList<int>{170, 30}));
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshFindDB);
  }

  void EveryContextHasAHelpPageBesideTheProgram() {
    const QString HelpFile = QStringLiteral(SOLVANE_WIZARD_DIR) + QStringLiteral("/Solvane.hlp");
    // The list is kept by hand: a context number added to the program is checked for a help page
    // only once it is added here.
    for (int Context :
         {20, 30, 40, 50, 60, 70, 80, 130, 140, 150, 160, 170, 180, 190, 210, 220, 230, 240, 250, 400}) {
      QFile Page(HelpTopicFile(HelpFile, Context));
      QVERIFY2(Page.open(QIODevice::ReadOnly), qPrintable(Page.fileName()));
      const QString Text = QString::fromUtf8(Page.readAll());
      QVERIFY(Text.contains(QStringLiteral("<h1>")));
      QVERIFY(Text.contains(QStringLiteral("lang=\"ru\"")));
    }
    for (int Page = 0; Page < TfrmWizard::StepCount; ++Page)
      QVERIFY(HelpContextOf(W()->Frame().Pages[Page]) > 0);
  }

  // Without a desktop program for HTML pages the program's own window shows the topic and follows
  // its links; the wizard still ends the program when it closes.
  void HelpWindowShowsTheTopicAndFollowsItsLinks() {
    const QString HelpFile = QStringLiteral(SOLVANE_WIZARD_DIR) + QStringLiteral("/Solvane.hlp");
    QTextBrowser* Help = ShowHelpWindow(HelpTopicFile(HelpFile, 20));
    QVERIFY(Help && Help->isVisible());
    QCOMPARE(Help->windowTitle(), QStringLiteral("Solvane: Шаг 1. Выбор таблицы транзакций (покупок)"));
    QVERIFY(Help->toPlainText().contains(QStringLiteral("Типы полей")));
    // Without this attribute an open help window does not count when Qt decides whether the last
    // window has closed, so it cannot keep the program running after the wizard.
    QVERIFY(!Help->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(ShowHelpWindow(HelpTopicFile(HelpFile, 30)), Help);  // one window, new topic
    QVERIFY(Help->windowTitle().startsWith(QStringLiteral("Solvane: Шаг 2")));
    // The relative address is resolved against the topic now shown, so the help pages must lie in
    // one folder for their links to work.
    Help->setSource(QUrl(QStringLiteral("Solvane-80.html")));  // a link of the page's own list
    QVERIFY(Help->windowTitle().startsWith(QStringLiteral("Solvane: Шаг 3")));
    // QPointer becomes null when the browser is deleted, so the wait below requires Esc to destroy
    // the window, not just hide it.
    QPointer<QTextBrowser> Watch(Help);
    QApplication::setActiveWindow(Help);
    QTest::keyClick(Help, Qt::Key_Escape);
    QTRY_VERIFY(!Watch);
  }

  void StepButtonsMoveByExactlyTwentyHundredths_data() {
    QTest::addColumn<QString>("Start");
    QTest::addColumn<bool>("Up");
    QTest::addColumn<QString>("Result");
    QTest::newRow("up to the top") << "099,90" << true << "100,00";
    QTest::newRow("up at the top") << "100,00" << true << "100,00";
    // Up caps the result at 100,00 even when the start is already above it, so here the value
    // falls.
    QTest::newRow("up above the top") << "150,00" << true << "100,00";
    QTest::newRow("up") << "004,20" << true << "004,40";
    QTest::newRow("up from zero") << "000,00" << true << "000,20";
    QTest::newRow("up across a unit") << "009,90" << true << "010,10";
    // Down stops at zero: 10 hundredths less 20 would be negative and gives 000,00, while 000,21
    // two rows below still leaves 000,01.
    QTest::newRow("down from 000,10") << "000,10" << false << "000,00";
    QTest::newRow("down from 000,20") << "000,20" << false << "000,00";
    QTest::newRow("down from 000,21") << "000,21" << false << "000,01";
    QTest::newRow("down from 004,20") << "004,20" << false << "004,00";
    QTest::newRow("down from 100,00") << "100,00" << false << "099,80";
    // Down applies no upper limit: 99999 hundredths less 20 are 99979, not 100,00.
    QTest::newRow("down from 999,99") << "999,99" << false << "999,79";
  }
  void StepButtonsMoveByExactlyTwentyHundredths() {
    QFETCH(QString, Start);
    QFETCH(bool, Up);
    QFETCH(QString, Result);
    // Fields and Spins run in parallel: the buttons at index i must change the field at index i.
    QLineEdit* Fields[] = {W()->RangesPage().mkeSupportMin, W()->RangesPage().mkeSupportMax,
                           W()->RangesPage().mkeConfidenceMin, W()->RangesPage().mkeConfidenceMax};
    TSpinButtons* Spins[] = {W()->RangesPage().spbSupportMin, W()->RangesPage().spbSupportMax,
                             W()->RangesPage().spbConfidenceMin, W()->RangesPage().spbConfidenceMax};
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRanges);
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
      Fields[i]->setText(Start);
      // Cleared after setText, since that change marks the parameters too and would hide whether
      // the button did.
      W()->ParamsChanged = false;
      QTest::mouseClick(Up ? Spins[i]->UpButton : Spins[i]->DownButton, Qt::LeftButton);
      QCOMPARE(Fields[i]->displayText(), Result);
      // At 100,00 Up leaves the text as it was, so no change is reported and the flag has to stay
      // false.
      QCOMPARE(W()->ParamsChanged, Result != Start);  // the field's change marks the parameters
    }
  }

  // Fifty steps up from 000,10 give 010,10 exactly: no drift of binary fractions.
  void ManyStepsDoNotDrift() {
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRanges);
    QCoreApplication::processEvents();
    for (int i = 0; i < 50; ++i) QTest::mouseClick(W()->RangesPage().spbSupportMin->UpButton, Qt::LeftButton);
    QCOMPARE(W()->RangesPage().mkeSupportMin->displayText(), QStringLiteral("010,10"));
    // The way down ends at 1010 - 50 * 20 = 10 hundredths. It never meets the stop at zero, which
    // would hide an error in the steps.
    for (int i = 0; i < 50; ++i)
      QTest::mouseClick(W()->RangesPage().spbSupportMin->DownButton, Qt::LeftButton);
    QCOMPARE(W()->RangesPage().mkeSupportMin->displayText(), QStringLiteral("000,10"));
  }

  void PercentFieldsStartWithTheirInitialTexts() {
    QCOMPARE(W()->RangesPage().mkeSupportMin->displayText(), QStringLiteral("000,10"));
    QCOMPARE(W()->RangesPage().mkeSupportMax->displayText(), QStringLiteral("100,00"));
    QCOMPARE(W()->RangesPage().mkeConfidenceMin->displayText(), QStringLiteral("070,00"));
    QCOMPARE(W()->RangesPage().mkeConfidenceMax->displayText(), QStringLiteral("098,00"));
    // The shown text has a fixed shape of three digits, a comma and two digits.
    QCOMPARE(W()->RangesPage().mkeSupportMin->displayText().size(), 6);
  }

  // Deleting the second digit leaves an unfilled position, read as 0.
  void AnUnfilledPositionReadsAsZero() {
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRanges);
    QCoreApplication::processEvents();
    QLineEdit* Field = W()->RangesPage().mkeSupportMin;
    Field->setFocus();
    // Position 1 lies before the second digit. In a masked field Delete blanks that place and does
    // not pull the later digits to the left.
    Field->setCursorPosition(1);
    W()->ParamsChanged = false;
    QTest::keyClick(Field, Qt::Key_Delete);
    QCOMPARE(Field->displayText(), QStringLiteral("0_0,10"));
    QVERIFY(W()->ParamsChanged);
    // The blank counts as 0, so "0_0,10" reads as 000,10: 10 hundredths, or 0.1 percent.
    // displayText() is used because text() leaves out the blanks of a mask.
    QCOMPARE(PercentHundredths(Field->displayText()), 10);
    QCOMPARE(PercentValue(Field->displayText()), 0.1);
    // A step also fills the gap: 10 + 20 = 30 hundredths, written back as a complete text.
    QTest::mouseClick(W()->RangesPage().spbSupportMin->UpButton, Qt::LeftButton);
    QCOMPARE(Field->displayText(), QStringLiteral("000,30"));
    // Letters are refused by the mask.
    Field->setCursorPosition(0);
    QTest::keyClicks(Field, QStringLiteral("x"));
    QCOMPARE(Field->displayText(), QStringLiteral("000,30"));
  }

  void ColorizeBoxMarksTheParametersChanged() {
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRanges);
    QCoreApplication::processEvents();
    W()->ParamsChanged = false;
    // A check box reacts only to clicks on its mark and text. The default click at the centre
    // could land in empty space when the box is stretched, so a point near its left edge is given.
    QTest::mouseClick(W()->RangesPage().cbxColorize, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!W()->RangesPage().cbxColorize->isChecked());
    QVERIFY(W()->ParamsChanged);
  }

  void BracketLocksTheWizardAndShowsTheProgressWindow() {
    W()->BeginProcess();
    QVERIFY(frmProgress->isVisible());
    QCOMPARE(frmProgress->windowTitle(), QStringLiteral("Выполняется обработка"));
    QCOMPARE(frmProgress->ProgressBar->value(), 0);
    QCOMPARE(frmProgress->ProgressBar->width(), 257);
    QVERIFY(!W()->isEnabled());
    QVERIFY(!W()->Frame().btnNext->isEnabled() && !W()->Frame().btnPrev->isEnabled() &&
            !W()->Frame().btnExit->isEnabled());
    W()->EndProcess();
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(W()->isEnabled());
    // EndProcess does not bring back the earlier button states: Next was disabled before the
    // bracket and is enabled after it. Back stays disabled because of the page shown.
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(!W()->Frame().btnPrev->isEnabled());  // the data source page is shown
    QVERIFY(W()->Frame().btnExit->isEnabled());
  }

  void CancelAnsweredNoChangesNothing() {
    W()->BeginProcess();
    // The answer is queued before the click, since the question is asked and answered while the
    // click is being handled.
    Fake.Answers << false;
    QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton);
    QCOMPARE(Fake.Questions, QStringList{QStringLiteral("Прервать ?")});
    QCOMPARE(Fake.LastCaption, QStringLiteral("Solvane"));
    QVERIFY(!W()->Canceled);
    QVERIFY(!W()->Interrupted);
    QVERIFY(frmProgress->isVisible());
    // The bracket is closed in every test that opens it, so the wizard is no longer locked when
    // cleanup destroys it.
    W()->EndProcess();
  }

  void CancelAnsweredYesRaisesTheFlagsAndClosesTheWindow() {
    W()->BeginProcess();
    Fake.Answers << true;
    QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton);
    QVERIFY(W()->Canceled);
    QVERIFY(W()->Interrupted);
    QVERIFY(!frmProgress->isVisible());
    W()->EndProcess();
    // The next bracket clears Canceled only.
    W()->BeginProcess();
    QVERIFY(!W()->Canceled);
    QVERIFY(W()->Interrupted);
    W()->EndProcess();
  }

  void EscInTheProgressWindowAsksAsCancelDoes() {
    W()->BeginProcess();
    // No answer is queued, and the window is expected to stay open, so an unanswered question has
    // to count as No here.
    QTest::keyClick(frmProgress, Qt::Key_Escape);
    QCOMPARE(Fake.Questions, QStringList{QStringLiteral("Прервать ?")});
    QVERIFY(frmProgress->isVisible());
    // With Cancel hidden (work that cannot be cancelled) Esc asks nothing.
    frmProgress->btnCancel->hide();
    QTest::keyClick(frmProgress, Qt::Key_Escape);
    // Still the one question from the first Esc; the second added none.
    QCOMPARE(Fake.Questions.size(), 1);
    frmProgress->btnCancel->show();
    W()->EndProcess();
  }

  void ProgressRelayShowsTextAndPercentOnlyWhileTheWindowShows() {
    // The progress handler is called directly, with no sender, in place of a running calculation.
    // Outside a bracket its text must be dropped, so the label stays empty.
    DM->DBAssociationRulesProgress(nullptr, 40, "Подсчет поддержки");
    QCOMPARE(frmProgress->lblDescription->text(), QString());
    W()->BeginProcess();
    DM->DBAssociationRulesProgress(nullptr, 40, "Подсчет поддержки");
    QCOMPARE(frmProgress->lblDescription->text(), QStringLiteral("Подсчет поддержки"));
    QCOMPARE(frmProgress->ProgressBar->value(), 40);
    W()->EndProcess();
  }

  void ColourListSwallowsEveryKey() {
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRulesTree);
    QCoreApplication::processEvents();
    W()->ResultPages().cmbColorType->setFocus();
    QTest::keyClick(W()->ResultPages().cmbColorType, Qt::Key_Down);
    QTest::keyClick(W()->ResultPages().cmbColorType, Qt::Key_Up);
    // Down and Up alone would cancel out on an ordinary list, from 1 to 2 and back. End would move
    // it to the last of the four entries, so this key is the one that shows they are swallowed.
    QTest::keyClick(W()->ResultPages().cmbColorType, Qt::Key_End);
    QCOMPARE(W()->ResultPages().cmbColorType->currentIndex(), 1);
    QTest::keyClick(W()->ResultPages().cmbColorType, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(W()->isVisible());  // Esc did not press Exit
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshFindDB);
  }

  // Esc that closes the colour list's drop-down closes only the drop-down. On X11 the key reaches
  // the list of the drop-down once it is already closed; it must not press Exit from there.
  void EscInTheColourDropDownLeavesTheWizardOpen() {
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshRulesTree);
    QCoreApplication::processEvents();
    W()->ResultPages().cmbColorType->setFocus();
    W()->ResultPages().cmbColorType->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Sends the late key straight to the list of the closed drop-down, so the case is covered on
    // platforms where it does not arise by itself.
    QTest::keyClick(W()->ResultPages().cmbColorType->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QTest::qWait(150);  // Exit is pressed with a short animation
    QVERIFY(W()->isVisible());
    QCOMPARE(W()->ResultPages().cmbColorType->currentIndex(), 1);
    W()->Frame().PageControl->setCurrentIndex(TfrmWizard::tshFindDB);
  }

  void HinterShowsTheWholeTextOfANarrowCell() {
    // The grid does not own its model, so the model is declared first and outlives it. The hinter
    // comes after the grid and is destroyed before it.
    QStandardItemModel Model(2, 2);
    const QString Long = QStringLiteral("Очень длинное название товара, которое не помещается в ячейку");
    Model.setItem(0, 0, new QStandardItem(Long));
    Model.setItem(0, 1, new QStandardItem(QStringLiteral("1")));
    QTableView Grid;
    Grid.setModel(&Model);
    Grid.setColumnWidth(0, 60);
    Grid.resize(300, 150);
    Grid.show();
    // The window must really be on screen before cell positions are turned into screen coordinates
    // for the cursor.
    QVERIFY(QTest::qWaitForWindowExposed(&Grid));
    TDBGridHinter Hinter;
    Hinter.ShowCellHint();  // no grid: nothing
    QVERIFY(!Hinter.HintWindow()->isVisible());
    Hinter.Grid = &Grid;
    const QRect Cell = Grid.visualRect(Model.index(0, 0));
    // ShowCellHint takes no arguments and finds the cell under the mouse cursor, so the cursor is
    // placed before each call.
    QCursor::setPos(Grid.viewport()->mapToGlobal(Cell.center()));
    Hinter.ShowCellHint();
    QVERIFY(Hinter.HintWindow()->isVisible());
    QCOMPARE(Hinter.HintWindow()->text(), Long);
    const QPoint TopLeft = Grid.viewport()->mapToGlobal(Cell.topLeft());
    // The hint starts at the cell's top left corner and keeps its height, so it lies over the cut
    // text. Its width is that of the text plus 15: a text 400 pixels wide gives a hint of 415.
    QCOMPARE(Hinter.HintWindow()->geometry(),
             QRect(TopLeft.x(), TopLeft.y(), QFontMetrics(Grid.font()).horizontalAdvance(Long) + 15,
                   Cell.height()));
    Hinter.HideCellHint();
    QVERIFY(!Hinter.HintWindow()->isVisible());
    // A text that fits, and the title row: no hint.
    QCursor::setPos(Grid.viewport()->mapToGlobal(Grid.visualRect(Model.index(0, 1)).center()));
    Hinter.ShowCellHint();
    QVERIFY(!Hinter.HintWindow()->isVisible());
    // The point lies above column 0, whose first cell does not fit its text, so only recognising
    // the title row can keep the hint away.
    QCursor::setPos(Grid.horizontalHeader()->mapToGlobal(QPoint(20, 5)));
    Hinter.ShowCellHint();
    QVERIFY(!Hinter.HintWindow()->isVisible());
    // The same check at the side: this point is level with row 0 but on the row header, outside
    // the cells.
    QCursor::setPos(Grid.verticalHeader()->mapToGlobal(QPoint(3, Cell.center().y())));
    Hinter.ShowCellHint();
    QVERIFY(!Hinter.HintWindow()->isVisible());
  }
};

// Supplies main() with the QApplication the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FrameTest)
#include "FrameTest.moc"
