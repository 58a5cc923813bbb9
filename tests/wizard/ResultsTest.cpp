// What the four result pages show after a run: the rule text with its bold reserved words, the
// tree with its display options and the rules of the selected node, the cross table, the table
// of all rules with its titles and widths, Next on the last step, and the grid line hints.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssociationRules.h"
#include "GrdLineHinter.h"
#include "QD_Text.h"
#include "WizardTestSupport.h"

class ResultsTest : public TWizardTest {
  Q_OBJECT

  // Mines the five baskets (six rules) and stands on step 4.
  void Mine() {
    SetDecimalSeparator(',');
    WalkToSummary(FiveBaskets(), 0, 1, {"040,00", "100,00", "050,00", "100,00"});
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(DM->RuleCount(), 6);
  }
  // The words of the rule text set in bold: those of the view's ranges, and of them the words
  // on screen as they are drawn.
  QStringList BoldWords() const {
    QStringList Words;
    const std::string Text = W()->ResultPages().AssnRulesTextView->View().Text();
    for (const TTextRange& R : W()->ResultPages().AssnRulesTextView->View().Ranges()) {
      const std::size_t From = Utf8Left(Text, static_cast<std::size_t>(R.Start)).size();
      Words << QString::fromStdString(
          Utf8Left(std::string_view(Text).substr(From), static_cast<std::size_t>(R.Length)));
    }
    return Words;
  }
  QStringList DrawnBoldWords() const {
    QStringList Words;
    const QTextDocument* Document = W()->ResultPages().AssnRulesTextView->Window();
    for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next())
      for (auto It = Block.begin(); !It.atEnd(); ++It)
        if (It.fragment().charFormat().fontWeight() >= QFont::Bold) Words << It.fragment().text();
    return Words;
  }
  QTreeWidgetItem* TreeItem(const QString& Caption) const {
    const QList<QTreeWidgetItem*> Found =
        W()->ResultPages().AssnRulesTreeView->findItems(Caption, Qt::MatchStartsWith | Qt::MatchRecursive);
    return Found.isEmpty() ? nullptr : Found.first();
  }
  // The designed width, or the width the title and the sort arrow need at the platform's font
  // where that is more.
  static void CheckColumnWidth(QHeaderView* Header, int Column, int Designed) {
    QCOMPARE(Header->sectionSize(Column), std::max(Designed, Header->sectionSizeHint(Column)));
  }

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  // The three views carry their pages' settings and are attached to the data module's miner.
  void ResultViewsCarryTheirPageSettings() {
    TFont Regular;
    Regular.Name = "MS Sans Serif";
    Regular.Height = 11;
    Regular.Color = clWindowText;
    TFont Bold = Regular;
    Bold.Style = fsBold;

    const TAssnRulesTextView& Text = W()->ResultPages().AssnRulesTextView->View();
    QCOMPARE(Text.AssnRules(), DM->AssociationRules);
    QVERIFY(Text.AutoRefresh());
    QCOMPARE(Text.Template(),
             (std::vector<std::string>{"  Правило № [INDEX]", "[IF] [ANTECEDENT]", "[THEN] [CONSEQUENT]",
                                       "Поддержка = [SUPPORT]%", "Достоверность = [CONFIDENCE]%", ""}));
    QCOMPARE(Text.AndTempl(), std::vector<std::string>{" [AND] "});
    QVERIFY(Text.FontReservedWord() == Bold);
    QVERIFY(Text.PaintRules());
    QCOMPARE(W()->ResultPages().AssnRulesTextView->Window()->defaultTextOption().wrapMode(),
             QTextOption::NoWrap);

    const TAssnRulesTreeView* Tree = W()->ResultPages().AssnRulesTreeView->View();
    QCOMPARE(Tree->AssnRules(), DM->AssociationRules);
    QVERIFY(Tree->AutoRefresh());
    QCOMPARE(Tree->BitMapWidth(), 50);
    QCOMPARE(Tree->BitMapHeight(), 16);
    QCOMPARE(Tree->BitMapMask(), clWhite);
    QCOMPARE(Tree->OutHeight(), 2);
    QCOMPARE(Tree->ColorBar(), clWhite);
    QCOMPARE(Tree->ColorFrame(), clBlack);
    QCOMPARE(Tree->ColorSupportAntecedent(), clGreen);
    QCOMPARE(Tree->ColorSupportRule(), clBlue);
    QCOMPARE(Tree->ColorConfidenceRule(), clYellow);
    QCOMPARE(Tree->PaintType(), ptSupportAntecedent);
    QCOMPARE(Tree->StandartImageList(), W()->ResultPages().iltTreeImages);
    QVERIFY(Tree->ShowPercent());
    QCOMPARE(Tree->Indent(), 19);
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->height(), 185);

    const TAssnRulesGridView& Grid = W()->ResultPages().AssnRulesGridView->View();
    QCOMPARE(Grid.AssnRules(), DM->AssociationRules);
    QVERIFY(Grid.AutoRefresh());
    QCOMPARE(Grid.ColorEmptyCell(), clWhite);
    QCOMPARE(Grid.ColorAntecedent(), clBlue);
    QCOMPARE(Grid.ColorConsequent(), clRed);
    QCOMPARE(Grid.ColorArticle(), clLime);
    QCOMPARE(Grid.ColorValues(), clAqua);
    QVERIFY(Grid.FontArticle() == Regular);
    QVERIFY(Grid.FontValues() == Regular);
    QCOMPARE(Grid.PaintType(), ptImage);
    QCOMPARE(Grid.ImageIndexAntecedent(), 0);
    QCOMPARE(Grid.ImageIndexConsequent(), 1);
    // The wizard's own grid pictures.
    const QList<QPixmap>& Pictures = W()->ResultPages().AssnRulesGridView->Pictures();
    QCOMPARE(Pictures.size(), 2);
    for (int i = 0; i < 2; ++i)
      QCOMPARE(Pictures[i].toImage(), W()->GridPictures().Pictures[static_cast<size_t>(i)].toImage());

    // Both the text and the cross table show every rule, by support then confidence, descending.
    auto CheckAllRulesBySupportAndConfidence = [](const auto& View) {
      QCOMPARE(View.FilterSupportMin(), -1.0);
      QCOMPARE(View.FilterSupportMax(), -1.0);
      QCOMPARE(View.FilterConfidenceMin(), -1.0);
      QCOMPARE(View.FilterConfidenceMax(), -1.0);
      QCOMPARE(View.SortType(), stSupportConfidence);
      QCOMPARE(View.SortBySupport(), soDesc);
      QCOMPARE(View.SortByConfidence(), soDesc);
    };
    CheckAllRulesBySupportAndConfidence(Text);
    CheckAllRulesBySupportAndConfidence(Grid);
  }

  void RuleTextShowsSixLineBlocksWithBoldReservedWords() {
    Mine();
    const QString Text = W()->ResultPages().AssnRulesTextView->PlainText();
    QVERIFY2(Text.startsWith(QStringLiteral("  Правило № 1\nЕсли ")), qPrintable(Text.left(80)));
    QCOMPARE(Text.count(QStringLiteral("Правило № ")), 6);
    QVERIFY(Text.contains(QStringLiteral("Поддержка = 60,00%\nДостоверность = 75,00%\n\n")));
    const QStringList Bold = BoldWords();
    QCOMPARE(Bold.count(QStringLiteral("Если")), 6);
    QCOMPARE(Bold.count(QStringLiteral("То")), 6);
    const QStringList Drawn = DrawnBoldWords();
    QVERIFY(Drawn.size() >= 2);
    QCOMPARE(Drawn, Bold.mid(0, Drawn.size()));
    QVERIFY(!W()->ResultPages().AssnRulesTextView->HasSelection());
    // Typing changes nothing.
    QTest::keyClicks(W()->ResultPages().AssnRulesTextView, QStringLiteral("xy"));
    QCOMPARE(W()->ResultPages().AssnRulesTextView->PlainText(), Text);
    // Colouring off: the next pass through step 3 mines again and the text has no bold words.
    GoTo(TfrmWizard::tshRanges);
    QTest::mouseClick(W()->RangesPage().cbxColorize, Qt::LeftButton, {}, QPoint(5, 5));
    Next();
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QCOMPARE(W()->ResultPages().AssnRulesTextView->PlainText().count(QStringLiteral("Правило № ")), 6);
    QVERIFY(BoldWords().isEmpty());
    QVERIFY(DrawnBoldWords().isEmpty());
  }

  void SelectingTheRuleTextCollapsesToTheCaret() {
    Mine();
    TAssnRulesTextViewWidget* Text = W()->ResultPages().AssnRulesTextView;
    Text->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(Text->hasFocus());
    Text->SetSelection({0, 2}, {0, 10});
    QVERIFY(!Text->HasSelection());
    QCOMPARE(Text->Caret(), (TTextPoint{0, 10}));
    // Dragging the mouse moves the caret and leaves no selection.
    QWidget* Viewport = Text->viewport();
    const QPoint From(10, 5), To(120, 60);
    QMouseEvent Press(QEvent::MouseButtonPress, From, Viewport->mapToGlobal(From), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Viewport, &Press);
    QMouseEvent Move(QEvent::MouseMove, To, Viewport->mapToGlobal(To), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Viewport, &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, To, Viewport->mapToGlobal(To), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Viewport, &Release);
    QVERIFY(!Text->HasSelection());
    QCOMPARE(Text->Caret(), Text->PointAt(To));
    // Without the focus the view behaves normally.
    W()->Frame().btnNext->setFocus();
    QCoreApplication::processEvents();
    Text->SetSelection({0, 2}, {0, 10});
    QVERIFY(Text->HasSelection());
  }

  void TreeShowsTheAntecedentsAndTheRulesOfTheSelectedNode() {
    Mine();
    Next();
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 5 из 7)"));
    QTreeWidget* Tree = W()->ResultPages().AssnRulesTreeView;
    QCOMPARE(Tree->topLevelItemCount(), 1);
    QCOMPARE(Tree->topLevelItem(0)->text(0), QStringLiteral("Ассоциативные правила (по поддержке условия)"));
    QTreeWidgetItem* Bread = TreeItem(QStringLiteral("Хлеб"));
    QVERIFY(Bread);
    QCOMPARE(Bread->text(0), QStringLiteral("Хлеб (80,00%)"));
    QCOMPARE(Tree->topLevelItem(0)->childCount(), 3);
    // The caption node is selected: no rules below.
    QCOMPARE(W()->ResultPages().grdRuleNodes->model()->rowCount(), 0);
    Tree->setCurrentItem(Bread);
    QCOMPARE(W()->ResultPages().grdRuleNodes->model()->rowCount(), 2);  // bread -> milk, bread -> butter
    QCOMPARE(W()->ResultPages().grdRuleNodes->model()->index(0, 0).data().toString(), QStringLiteral("Хлеб"));
    // Titles and widths of the node grid.
    QHeaderView* Header = W()->ResultPages().grdRuleNodes->horizontalHeader();
    const QStringList Titles{"Условие", "Следствие", "Под-ка", "Дост-ть", "Лифт", "Чеков"};
    const int Widths[] = {160, 137, 53, 54, 42, 48};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(W()->ResultPages().grdRuleNodes->model()->headerData(i, Qt::Horizontal).toString(), Titles[i]);
      CheckColumnWidth(Header, i, Widths[i]);
    }
    const QByteArray ShotDir = qgetenv("QT_SHOT_DIR");
    if (!ShotDir.isEmpty()) W()->grab().save(QDir(QString::fromLocal8Bit(ShotDir)).filePath("step5.png"));
  }

  void ColourListAndPercentBoxRebuildTheTree() {
    Mine();
    Next();
    // "Стандартно", chosen with the mouse: no bars and no percent suffixes.
    W()->ResultPages().cmbColorType->setCurrentIndex(0);
    emit W()->ResultPages().cmbColorType->activated(0);
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->View()->PaintType(), ptStandart);
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->topLevelItem(0)->text(0),
             QStringLiteral("Ассоциативные правила (стандартно)"));
    QVERIFY(TreeItem(QStringLiteral("Хлеб")));
    QCOMPARE(TreeItem(QStringLiteral("Хлеб"))->text(0), QStringLiteral("Хлеб"));
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
    QVERIFY(frmProgress->btnCancel->isVisibleTo(frmProgress));
    // Mean confidence of the node's rules, then the percent box off: the suffixes go, the bars stay.
    W()->ResultPages().cmbColorType->setCurrentIndex(3);
    emit W()->ResultPages().cmbColorType->activated(3);
    QCOMPARE(TreeItem(QStringLiteral("Хлеб"))->text(0), QStringLiteral("Хлеб (62,50%)"));
    QTest::mouseClick(W()->ResultPages().cbxShowPercent, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!W()->ResultPages().AssnRulesTreeView->View()->ShowPercent());
    QCOMPARE(TreeItem(QStringLiteral("Хлеб"))->text(0), QStringLiteral("Хлеб"));
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->View()->PaintType(), ptConfidenceRule);
    // The options keep their state when the pages are walked.
    Back();
    Next();
    QVERIFY(!W()->ResultPages().cbxShowPercent->isChecked());
    QCOMPARE(W()->ResultPages().cmbColorType->currentIndex(), 3);
  }

  // A Cancel while the tree is rebuilt for a new colour type or the percent box puts the choice
  // before it back, with its whole tree.
  void CancelDuringATreeRebuildKeepsTheChoiceBefore() {
    Mine();
    Next();
    const QString Stage = QString::fromStdString(AssnRulesTreeViewTexts::sAssnRulesTreeViewProcessName);
    QComboBox* List = W()->ResultPages().cmbColorType;
    const int Before = List->currentIndex();
    Fake.Answers << true << true;
    {
      TCancelAtStage Cancel(Stage);
      List->setCurrentIndex(3);
      emit List->activated(3);
      QVERIFY(Cancel.Clicked);
    }
    QCOMPARE(List->currentIndex(), Before);
    QCOMPARE(int(W()->ResultPages().AssnRulesTreeView->View()->PaintType()), Before);
    QCOMPARE(TreeItem(QStringLiteral("Хлеб"))->text(0), QStringLiteral("Хлеб (80,00%)"));
    {
      TCancelAtStage Cancel(Stage);
      QTest::mouseClick(W()->ResultPages().cbxShowPercent, Qt::LeftButton, {}, QPoint(5, 5));
      QVERIFY(Cancel.Clicked);
    }
    QVERIFY(W()->ResultPages().cbxShowPercent->isChecked());
    QVERIFY(W()->ResultPages().AssnRulesTreeView->View()->ShowPercent());
    QCOMPARE(TreeItem(QStringLiteral("Хлеб"))->text(0), QStringLiteral("Хлеб (80,00%)"));
    QCOMPARE(Fake.Questions.size(), 2);
    QVERIFY(W()->isEnabled());
    QVERIFY(!frmProgress->isVisible());
  }

  // A colour type chosen with the mouse, then Down and Esc: the list keeps the focus and swallows
  // both keys; the wizard stays open.
  void ColourListKeepsTheFocusAfterAChoiceWithTheMouse() {
    Mine();
    Next();
    QComboBox* List = W()->ResultPages().cmbColorType;
    QTest::mouseClick(List, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QAbstractItemView* Popup = List->view();
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // a click right after opening is the opening one
    QTest::mouseClick(Popup->viewport(), Qt::LeftButton, {},
                      Popup->visualRect(Popup->model()->index(2, 0)).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->View()->PaintType(), ptSupportRule);
    QApplication::setActiveWindow(W());  // as the window manager does once the drop-down is gone
    QCOMPARE(QApplication::focusWidget(), List);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(150);  // Exit is pressed with a short animation
    QVERIFY(W()->isVisible());
    QCOMPARE(List->currentIndex(), 2);
  }

  // The percent box and the colour list rebuild the tree; the selected node stays selected and the
  // grid below keeps its rules.
  void RebuildingTheTreeKeepsTheSelectedNode() {
    Mine();
    Next();
    QTreeWidgetItem* Milk = TreeItem(QStringLiteral("Молоко"));
    QVERIFY(Milk);
    W()->ResultPages().AssnRulesTreeView->setCurrentItem(Milk);
    const int Rows = W()->ResultPages().grdRuleNodes->model()->rowCount();
    QVERIFY(Rows > 0);
    QTest::mouseClick(W()->ResultPages().cbxShowPercent, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(W()->ResultPages().AssnRulesTreeView->currentItem());
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->currentItem()->text(0), QStringLiteral("Молоко"));
    QCOMPARE(W()->ResultPages().grdRuleNodes->model()->rowCount(), Rows);
    W()->ResultPages().cmbColorType->setCurrentIndex(0);
    emit W()->ResultPages().cmbColorType->activated(0);
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->currentItem()->text(0), QStringLiteral("Молоко"));
    QCOMPARE(W()->ResultPages().grdRuleNodes->model()->rowCount(), Rows);
  }

  // Ctrl+End and Ctrl+Home go to the end and to the start of the rule text.
  void CtrlEndAndCtrlHomeScrollTheRuleText() {
    SetDecimalSeparator(',');
    QStringList Rows;
    for (int t = 0; t < 40; ++t)
      for (int a = 0; a < 6; ++a)
        if ((t + a) % 3 != 0) Rows << QStringLiteral("%1\tТовар %2").arg(t).arg(a);
    WalkToSummary(WritePurchases(Dir, "many.txt", "Чек\tТовар", Rows), 0, 1,
                  {"010,00", "100,00", "010,00", "100,00"});
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QScrollBar* Bar = W()->ResultPages().AssnRulesTextView->verticalScrollBar();
    QVERIFY(Bar->maximum() > 0);
    QCOMPARE(Bar->value(), 0);
    W()->ResultPages().AssnRulesTextView->setFocus();
    QTest::keyClick(W()->ResultPages().AssnRulesTextView, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Bar->value(), Bar->maximum());
    QTest::keyClick(W()->ResultPages().AssnRulesTextView, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Bar->value(), 0);
  }

  void CrossTableHasARowPerArticleAndAColumnPerRule() {
    Mine();
    GoTo(TfrmWizard::tshColorTable);
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 6 из 7)"));
    const TAssnRulesGridView& Grid = W()->ResultPages().AssnRulesGridView->View();
    QCOMPARE(Grid.ColumnCount(), 7);  // the article column and six rules
    QCOMPARE(Grid.RowCount(), 3);
    QCOMPARE(W()->ResultPages().AssnRulesGridView->Pictures().size(), 2);
    QCOMPARE(W()->ResultPages().AssnRulesGridView->Pictures()[0].size(), QSize(12, 12));
  }

  void RulesTableListsEveryRuleAndNextIsDisabledThere() {
    Mine();
    GoTo(TfrmWizard::tshRulesTable);
    QCOMPARE(W()->windowTitle(), QStringLiteral("Solvane (Шаг 7 из 7)"));
    QVERIFY(!W()->Frame().btnNext->isEnabled());
    QVERIFY(W()->Frame().btnPrev->isEnabled());
    QAbstractItemModel* Model = W()->ResultPages().grdRules->model();
    QCOMPARE(Model->rowCount(), 6);
    const QStringList Titles{"Условие", "Следствие", "Под-ка", "Дост-ть", "Лифт", "Чеков"};
    const int Widths[] = {157, 140, 51, 58, 42, 48};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(Model->headerData(i, Qt::Horizontal).toString(), Titles[i]);
      CheckColumnWidth(W()->ResultPages().grdRules->horizontalHeader(), i, Widths[i]);
    }
    // A rule of confidence 66.67 % shows two decimals; every figure has two, the count none.
    bool Found = false;
    for (int Row = 0; Row < 6; ++Row) {
      Found |= Model->index(Row, 3).data().toString() == QStringLiteral("66,67");
      for (int Column : {2, 3, 4})
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+,\\d\\d$"))
                    .match(Model->index(Row, Column).data().toString())
                    .hasMatch());
      QVERIFY(QRegularExpression(QStringLiteral("^\\d+$"))
                  .match(Model->index(Row, 5).data().toString())
                  .hasMatch());
    }
    QVERIFY(Found);
    // No arrow at first: the rules in the miner's order.
    QCOMPARE(W()->ResultPages().grdRules->horizontalHeader()->sortIndicatorSection(), -1);
    const QByteArray ShotDir = qgetenv("QT_SHOT_DIR");
    if (!ShotDir.isEmpty()) W()->grab().save(QDir(QString::fromLocal8Bit(ShotDir)).filePath("step7.png"));
    QVERIFY(W()->tmrShowHint->isActive());
    QCOMPARE(W()->GridHinter->Grid, W()->ResultPages().grdRules);
    Back();
    QVERIFY(W()->Frame().btnNext->isEnabled());
    QVERIFY(!W()->tmrShowHint->isActive());
    QCOMPARE(W()->GridHinter->Grid, static_cast<QTableView*>(nullptr));
  }

  // The mouse rests over a rule text wider than its column: the hint shows at the second tick,
  // moving the mouse hides it at the next one; leaving the page hides it too.
  void HintShowsOverATruncatedCellWhileTheMouseRests() {
    WalkToSummary(
        WritePurchases(Dir, "long.txt", "t\ta",
                       {"1\tОчень длинное название товара, шире колонки условия правила", "1\tМолоко",
                        "2\tОчень длинное название товара, шире колонки условия правила", "2\tМолоко"}),
        0, 1, {"050,00", "100,00", "050,00", "100,00"});
    Next();
    GoTo(TfrmWizard::tshRulesTable);
    QTableView* Grid = W()->ResultPages().grdRules;
    QVERIFY(Grid->model()->rowCount() >= 1);
    int Row = 0;
    while (!Grid->model()->index(Row, 0).data().toString().startsWith(QStringLiteral("Очень"))) ++Row;
    const QRect Cell = Grid->visualRect(Grid->model()->index(Row, 0));
    QCursor::setPos(Grid->viewport()->mapToGlobal(Cell.center()));
    W()->tmrShowHintTimer();  // the mouse has moved since the last tick
    QVERIFY(!W()->GridHinter->HintWindow()->isVisible());
    W()->tmrShowHintTimer();  // it rested for one interval
    QVERIFY(W()->GridHinter->HintWindow()->isVisible());
    QVERIFY(W()->GridHinter->HintWindow()->text().startsWith(QStringLiteral("Очень длинное")));
    QCursor::setPos(QCursor::pos() + QPoint(3, 0));
    W()->tmrShowHintTimer();
    QVERIFY(!W()->GridHinter->HintWindow()->isVisible());
    W()->tmrShowHintTimer();
    QVERIFY(W()->GridHinter->HintWindow()->isVisible());
    Back();
    QVERIFY(!W()->GridHinter->HintWindow()->isVisible());
    // The title row shows no hint.
    Next();
    QCursor::setPos(Grid->horizontalHeader()->mapToGlobal(QPoint(20, 4)));
    W()->tmrShowHintTimer();
    W()->tmrShowHintTimer();
    QVERIFY(!W()->GridHinter->HintWindow()->isVisible());
  }

  void TreePageDrivesTheHintsOfItsGrid() {
    Mine();
    Next();
    QVERIFY(W()->tmrShowHint->isActive());
    QCOMPARE(W()->GridHinter->Grid, W()->ResultPages().grdRuleNodes);
    Next();
    QVERIFY(!W()->tmrShowHint->isActive());
    QCOMPARE(W()->GridHinter->Grid, static_cast<QTableView*>(nullptr));
  }

  void ANewFileEmptiesEveryResultPage() {
    Mine();
    GoTo(TfrmWizard::tshFindDB);
    ChooseFile(WritePurchases(Dir, "other.txt", "a\tb", {"1\tx", "2\ty"}));
    QCOMPARE(W()->ResultPages().AssnRulesTextView->PlainText(), QString());
    QCOMPARE(W()->ResultPages().AssnRulesTreeView->topLevelItemCount(), 0);
    QCOMPARE(W()->ResultPages().AssnRulesGridView->View().RowCount(), 0);
    QCOMPARE(W()->ResultPages().grdRules->model()->rowCount(), 0);
    QCOMPARE(W()->ResultPages().grdRuleNodes->model()->rowCount(), 0);
  }
};

QTEST_MAIN(ResultsTest)
#include "ResultsTest.moc"
