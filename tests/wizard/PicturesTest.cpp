// The picture windows of the wizard: the rule map opened by its key and button on the result
// pages only, a click on it selecting the rule in the step 7 table and on the cross table and
// those tables marking theirs on the map, saving the picture, help; the article frequency chart
// of step 1 with the minimum support line once step 2 was shown.
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

#include "AssnRulesArticleChartWidget.h"
#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesRuleMapWidget.h"
#include "AssociationRules.h"
#include "PictureWindows.h"
#include "WizardTestSupport.h"

class PicturesTest : public TWizardTest {
  Q_OBJECT

  TPictureWindows& Pictures() const { return W()->PictureWindows(); }

  // Mines the five baskets (six rules) and stands on step 4.
  void Mine() {
    SetDecimalSeparator(',');
    WalkToSummary(FiveBaskets(), 0, 1, {"040,00", "100,00", "050,00", "100,00"});
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
  }
  // Ctrl+M where the wizard has the focus (the button's shortcut clicks it a moment later).
  void PressMapKey() {
    QApplication::setActiveWindow(W());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
  }
  void OpenMapByKey() {
    PressMapKey();
    QTRY_VERIFY(Pictures().RuleMapWindow() && Pictures().RuleMapWindow()->isVisible());
  }
  TAssnRulesRuleMapWidget* Map() const { return Pictures().RuleMapWindow()->RuleMap; }
  // The rule of the current column of the cross table, or -1.
  int CrossTableRule() const {
    TAssnRulesGridViewWidget* Cross = W()->ResultPages().AssnRulesGridView;
    const QModelIndex Current = Cross->RulesTable()->currentIndex();
    return Current.isValid() ? Cross->View().ColumnMap()[static_cast<std::size_t>(Current.column())] : -1;
  }

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void RuleMapOpensOnTheResultPagesOnly() {
    QVERIFY(Pictures().btnArticles->isVisible());
    QVERIFY(!Pictures().btnRuleMap->isVisible());
    Mine();
    QVERIFY(Pictures().btnRuleMap->isVisible());
    QVERIFY(!Pictures().btnArticles->isVisible());
    OpenMapByKey();
    // Not modal: the wizard still takes Back.
    QVERIFY(!Pictures().RuleMapWindow()->isModal());
    // On the screen, and beside the wizard where the screen has room for both.
    const QRect MapRect = Pictures().RuleMapWindow()->geometry();
    const QRect Free = W()->screen()->availableGeometry();
    QVERIFY(Free.contains(MapRect.topLeft()));
    if (Free.width() >= W()->frameGeometry().width() + MapRect.width() + 8)
      QVERIFY(!MapRect.intersects(W()->geometry()));
    QCOMPARE(Map()->Map().Count(), 6);
    QCOMPARE(Pictures().RuleMapWindow()->lblCount->text(), QStringLiteral("Правил на карте: 6"));
    Back();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshSummary));
    QVERIFY(!Pictures().btnRuleMap->isVisible());
    Pictures().RuleMapWindow()->close();
    PressMapKey();
    QTest::qWait(300);
    QVERIFY(!Pictures().RuleMapWindow()->isVisible());
    // The button opens it as the key does.
    GoTo(TfrmWizard::tshRulesTable);
    QTest::mouseClick(Pictures().btnRuleMap, Qt::LeftButton);
    QVERIFY(Pictures().RuleMapWindow()->isVisible());
  }

  void ClickSelectsTheRuleInBothTablesAndTheyMarkTheirs() {
    Mine();
    OpenMapByKey();
    Pictures().RuleMapWindow()->resize(700, 560);
    QCoreApplication::processEvents();
    QTableView* Table = W()->ResultPages().grdRules;
    for (int Rule = 0; Rule < 6; ++Rule) {
      // Rules of equal figures share a point: the click takes the one drawn on top.
      const QPoint At = Map()->RulePosition(Rule);
      const int Picked = Map()->RuleAt(At);
      QVERIFY(Picked >= 0);
      QTest::mouseClick(Map(), Qt::LeftButton, {}, At);
      QCOMPARE(Map()->SelectedRule(), Picked);
      QCOMPARE(Table->currentIndex().row(), Picked);
      QVERIFY(Table->selectionModel()->isRowSelected(Picked, {}));
      QCOMPARE(CrossTableRule(), Picked);
    }
    Table->setCurrentIndex(Table->model()->index(2, 1));
    QCOMPARE(Map()->SelectedRule(), 2);
    TAssnRulesGridViewWidget* Cross = W()->ResultPages().AssnRulesGridView;
    Cross->RulesTable()->setCurrentIndex(Cross->RulesTable()->model()->index(1, 4));
    QCOMPARE(Map()->SelectedRule(), Cross->View().ColumnMap()[4]);
  }

  // Opened after a rule was chosen, and refilled by a search, the map marks the rule the table of
  // the page shown stands on.
  void MapMarksTheTablesCurrentRuleWhenOpenedAndRefilled() {
    Mine();
    GoTo(TfrmWizard::tshRulesTable);
    QTableView* Table = W()->ResultPages().grdRules;
    Table->setCurrentIndex(Table->model()->index(3, 0));
    OpenMapByKey();
    QCOMPARE(Map()->SelectedRule(), 3);
    W()->ResultPages().edtSearch->setText(QStringLiteral("масло"));
    QTest::keyClick(W()->ResultPages().edtSearch, Qt::Key_Return);
    QVERIFY(Map()->Map().Count() < 6);
    const QModelIndex Current = Table->currentIndex();
    QVERIFY(Current.isValid());
    const auto* Model = static_cast<const TAssnRulesRecordModel*>(Table->model());
    QCOMPARE(Map()->SelectedRule(), DM->AssnRulesDataSetView->RuleOfRow(Model->SourceRow(Current.row())));
    // On the cross table's step, its current column counts.
    Pictures().RuleMapWindow()->close();
    GoTo(TfrmWizard::tshColorTable);
    QTableView* Cross = W()->ResultPages().AssnRulesGridView->RulesTable();
    Cross->setCurrentIndex(Cross->model()->index(1, 1));
    const int CrossRule = CrossTableRule();
    Table->setCurrentIndex(Table->model()->index(0, 0));
    OpenMapByKey();
    QCOMPARE(Map()->SelectedRule(), CrossRule);
  }

  // A picture window goes right of the wizard, else left of it, and stays on the screen with
  // the frame the window manager draws around it.
  void PictureWindowsGoBesideTheWizardInsideTheScreen_data() {
    QTest::addColumn<QRect>("Wizard");
    QTest::addColumn<QSize>("Window");
    QTest::addColumn<QPoint>("Expected");
    const QSize Frame(2, 22);
    QTest::newRow("right") << QRect(100, 100, 640, 480) << QSize(600, 500) << QPoint(747, 100);
    QTest::newRow("left") << QRect(900, 100, 640, 480) << QSize(600, 500) << QPoint(290, 100);
    QTest::newRow("over the wizard") << QRect(481, 100, 640, 480) << QSize(600, 500) << QPoint(0, 100);
    QTest::newRow("up to the bottom, frame included")
        << QRect(481, 271, 640, 480) << QSize(600, 868) << QPoint(0, 1000 - 868 - Frame.height());
    QTest::newRow("taller than the screen") << QRect(481, 271, 640, 480) << QSize(600, 1200) << QPoint(0, 0);
  }
  void PictureWindowsGoBesideTheWizardInsideTheScreen() {
    QFETCH(QRect, Wizard);
    QFETCH(QSize, Window);
    QFETCH(QPoint, Expected);
    QCOMPARE(BesidePosition(Wizard, QSize(2, 22), Window, QRect(0, 0, 1600, 1000)), Expected);
  }

  void SavesThePictureAndReportsAFileItCannotWrite() {
    Mine();
    OpenMapByKey();
    TfrmRuleMap* Window = Pictures().RuleMapWindow();
    const QString Png = Dir.filePath("map.png");
    Fake.SaveFiles << Png;
    QTest::mouseClick(Window->btnSave, Qt::LeftButton);
    QCOMPARE(Fake.SaveFilters.last(), QStringLiteral("Рисунок PNG|*.png|Рисунок SVG|*.svg"));
    QCOMPARE(QImage(Png).size(), Map()->size());
    const QString Missing = Dir.filePath("missing/map.svg");
    Fake.SaveFiles << Missing;
    QTest::mouseClick(Window->btnSave, Qt::LeftButton);
    QCOMPARE(Fake.Errors,
             QStringList{QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(Missing)});
    // F1 in the window opens its topic.
    QApplication::setActiveWindow(Window);
    Window->RuleMap->setFocus();
    QTest::keyClick(Window->RuleMap, Qt::Key_F1);
    QCOMPARE(Fake.HelpContexts, QList<int>{300});
  }

  void ArticleChartShowsTheFileAndTheMinimumSupportOnceSet() {
    QVERIFY(!Pictures().btnArticles->isEnabled());
    ChooseFileAndRoles(FiveBaskets(), 0, 1);
    QVERIFY(Pictures().btnArticles->isEnabled());
    QTest::mouseClick(Pictures().btnArticles, Qt::LeftButton);
    TfrmArticleChart* Window = Pictures().ArticleChartWindow();
    QVERIFY(Window && Window->isVisible());
    const TFrequencyChart& Chart = Window->Chart->Chart();
    QCOMPARE(Chart.Bars.size(), std::size_t(3));
    QCOMPARE(Chart.Bars[0].Support, 80.0);
    QCOMPARE(Chart.Bars[1].Support, 80.0);
    QCOMPARE(Chart.Bars[2].Article, std::string("Масло"));
    QCOMPARE(Chart.Bars[2].Support, 60.0);
    QVERIFY(!Chart.MinSupport);
    QTest::mouseClick(Window->rbtLeastFrequent, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(Window->Chart->Chart().Bars[0].Article, std::string("Масло"));

    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRanges));
    W()->RangesPage().mkeSupportMin->setText(QStringLiteral("070,00"));
    QCOMPARE(Window->Chart->Chart().MinSupport, std::optional<double>(70.0));
    QVERIFY(!Window->Chart->Chart().CanTakePart(0));
    QVERIFY(Window->Chart->Chart().CanTakePart(2));
  }
};

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
