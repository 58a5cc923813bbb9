// The search of the result pages: typed into its line it narrows the four views, the rule map
// and the status lines to the rules with a matching article, on the side chosen; cleared, it
// gives everything back. The row moves with the result page shown and fits at a larger font.
#include <set>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>

#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRuleMapWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssociationRules.h"
#include "PictureWindows.h"
#include "WizardTestSupport.h"

class SearchTest : public TWizardTest {
  Q_OBJECT

  const TResultPages& Results() const { return W()->ResultPages(); }
  const TRules& Rules() const { return *DM->AssociationRules->Rules(); }

  // Eight receipts whose article names differ in case and script: twelve rules or so.
  void Mine() {
    SetDecimalSeparator(',');
    const QString File = WritePurchases(Dir, "shop.txt", "Чек\tТовар",
                                        {"1\tХлеб белый",
                                         "1\tМолоко",
                                         "1\tМасло",
                                         "2\tХлеб белый",
                                         "2\tМолоко",
                                         "3\tхлебцы",
                                         "3\tМОЛОЧНЫЙ коктейль",
                                         "4\tхлебцы",
                                         "4\tМОЛОЧНЫЙ коктейль",
                                         "4\tСыр",
                                         "5\tХлеб белый",
                                         "5\tМасло",
                                         "5\tСыр",
                                         "6\tМолоко",
                                         "6\tСыр",
                                         "7\tХлеб белый",
                                         "7\tМолоко",
                                         "7\tСыр",
                                         "8\tхлебцы",
                                         "8\tМасло"});
    WalkToSummary(File, 0, 1, {"020,00", "100,00", "040,00", "100,00"});
    Next();
    QCOMPARE(W()->ActivePage(), int(TfrmWizard::tshRulesText));
    QVERIFY(Rules().Count() > 8);
  }

  // The reference: the rules with an article on Side whose name holds Part, Qt's own case folding.
  std::set<int> Expected(const QString& Part, TRuleSearchSide Side) const {
    auto Holds = [&](const TIndexSet* Set) {
      for (int Article : *Set)
        if (QString::fromStdString(DM->AssociationRules->GetAID(Article))
                .toCaseFolded()
                .contains(Part.toCaseFolded()))
          return true;
      return false;
    };
    std::set<int> Found;
    for (int I = 0; I < Rules().Count(); ++I) {
      const TRule& Rule = *Rules().Rules(I);
      const bool Condition = Holds(Rule.Antecedent), Consequence = Holds(Rule.Consequent);
      if (Side == rsAntecedent ? Condition : Side == rsConsequent ? Consequence : Condition || Consequence)
        Found.insert(I);
    }
    return Found;
  }

  // What each view shows, as the indexes of its rules.
  std::set<int> TextRules() const {
    // The text blocks come in the cross table's display order.
    const TAssnRulesTextView& Text = Results().AssnRulesTextView->View();
    const TVectorInt& Columns = Results().AssnRulesGridView->View().ColumnMap();
    std::set<int> Shown;
    for (int Block = 0; Block < Text.BlockCount(); ++Block) {
      const int Rule =
          Block < static_cast<int>(Columns.size()) ? Columns[static_cast<std::size_t>(Block)] : -1;
      if (Rule >= 0 && Text.BlockText(Block) == Text.FormatRule(*Rules().Rules(Rule), Block + 1))
        Shown.insert(Rule);
    }
    return Text.BlockCount() == static_cast<int>(Shown.size()) ? Shown : std::set<int>{-1};
  }
  std::set<int> CrossRules() const {
    const TVectorInt& Columns = Results().AssnRulesGridView->View().ColumnMap();
    // The widget shows a column per rule of the map.
    if (Results().AssnRulesGridView->RulesTable()->model()->columnCount() != static_cast<int>(Columns.size()))
      return {-1};
    return {Columns.begin(), Columns.end()};
  }
  // The step 7 table's rows, read back by their texts.
  std::set<int> TableRules() const {
    const QAbstractItemModel* Model = Results().grdRules->model();
    std::set<int> Shown;
    int Rule = 0;
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
      const QString Condition = Model->index(Row, 0).data().toString();
      const QString Consequence = Model->index(Row, 1).data().toString();
      while (Rule < Rules().Count() &&
             (QString::fromStdString(Rules().Rules(Rule)->AntecedentText()) != Condition ||
              QString::fromStdString(Rules().Rules(Rule)->ConsequentText()) != Consequence))
        ++Rule;
      Shown.insert(Rule++);
    }
    return Shown;
  }
  // The rules under the nodes the tree widget shows, and whether every node leads to one.
  std::set<int> TreeRules(bool& EveryNodeLeadsToARule) const {
    TAssnRulesTreeView& Tree = *Results().AssnRulesTreeView->View();
    std::set<int> Shown;
    EveryNodeLeadsToARule = true;
    int Nodes = 0;
    for (TTreeNode* Node : Tree.AllNodes()) {
      ++Nodes;
      if (Node->Data == nullptr) continue;
      bool Own = false;
      for (int I = 0; I < Node->Data->RuleCount(); ++I)
        if (Tree.RuleShown(*Node->Data->Rules(I))) {
          Own = true;
          for (int R = 0; R < Rules().Count(); ++R)
            if (Rules().Rules(R) == Node->Data->Rules(I)) Shown.insert(R);
        }
      EveryNodeLeadsToARule = EveryNodeLeadsToARule && (Own || Node->HasChildren());
    }
    int Items = 0;
    for (QTreeWidgetItemIterator It(Results().AssnRulesTreeView); *It; ++It) ++Items;
    if (Items != Nodes) EveryNodeLeadsToARule = false;
    return Shown;
  }
  std::set<int> MapRules() const {
    std::set<int> Shown;
    for (const TRuleMapPoint& Point : W()->PictureWindows().RuleMapWindow()->RuleMap->Map().Points())
      Shown.insert(Point.Rule);
    return Shown;
  }

  void CheckEveryViewShows(const std::set<int>& Want) {
    QCOMPARE(TextRules(), Want);
    QCOMPARE(CrossRules(), Want);
    QCOMPARE(TableRules(), Want);
    bool Paths = false;
    QCOMPARE(TreeRules(Paths), Want);
    QVERIFY(Paths);
    QCOMPARE(MapRules(), Want);
  }

  // Types Text key by key (QTest::keyClicks takes Latin-1 letters only).
  static void Type(QWidget* Widget, const QString& Text) {
    for (const QChar Letter : Text)
      QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_unknown, QString(Letter), {});
  }

  void ChooseSide(TRuleSearchSide Side) {
    Results().cmbSearchSide->setCurrentIndex(Side);
    emit Results().cmbSearchSide->activated(Side);
  }

private slots:
  void init() { CreateWizard(); }
  void cleanup() { DestroyWizard(); }

  void TypingNarrowsEveryViewTheMapAndTheStatusLines() {
    Mine();
    W()->PictureWindows().OpenRuleMap();
    const std::set<int> All = Expected(QString(), rsEither);
    const QString AllStatus = Results().lblStatus[0]->text();
    QVERIFY(!AllStatus.contains(QStringLiteral("Показано")));
    CheckEveryViewShows(All);

    // Typed: applied after a pause in typing.
    QApplication::setActiveWindow(W());
    Results().edtSearch->setFocus();
    QCOMPARE(QApplication::focusWidget(), Results().edtSearch);
    Type(Results().edtSearch, QStringLiteral("мол"));
    QTRY_COMPARE(W()->ShownSearch().Text, std::string("мол"));
    QCOMPARE(QApplication::focusWidget(), Results().edtSearch);
    const std::set<int> Milk = Expected(QStringLiteral("мол"), rsEither);
    QVERIFY(!Milk.empty() && Milk.size() < All.size());
    CheckEveryViewShows(Milk);
    const QString Shown = QStringLiteral("Показано %1 из %2 правил").arg(Milk.size()).arg(All.size());
    for (QLabel* Status : Results().lblStatus)
      QVERIFY2(Status->text().startsWith(Shown), qPrintable(Status->text()));

    // Each side, in capitals: the same folding.
    Results().edtSearch->setText(QStringLiteral("ХЛЕБ"));
    QTest::keyClick(Results().edtSearch, Qt::Key_Return);
    for (TRuleSearchSide Side : {rsAntecedent, rsConsequent, rsEither}) {
      ChooseSide(Side);
      QCOMPARE(W()->ShownSearch().Side, Side);
      const std::set<int> Bread = Expected(QStringLiteral("хлеб"), Side);
      QVERIFY(!Bread.empty());
      CheckEveryViewShows(Bread);
    }
    // Nothing found: empty views, the count says so.
    Results().edtSearch->setText(QStringLiteral("чай"));
    QTest::keyClick(Results().edtSearch, Qt::Key_Return);
    CheckEveryViewShows({});
    QVERIFY(Results().lblStatus[3]->text().startsWith(QStringLiteral("Показано 0 из %1").arg(All.size())));

    // Cleared: every rule again, the status line as before.
    Results().edtSearch->clear();
    QCOMPARE(W()->ShownSearch(), TRuleSearch());
    CheckEveryViewShows(All);
    for (QLabel* Status : Results().lblStatus) QCOMPARE(Status->text(), AllStatus);
  }

  // The row stands on the page shown, Ctrl+F takes the focus to it, F1 opens its topic, and a
  // search stays while the user walks the pages.
  void TheRowFollowsThePagesAndOpensItsHelp() {
    Mine();
    Results().edtSearch->setText(QStringLiteral("сыр"));
    QTest::keyClick(Results().edtSearch, Qt::Key_Return);
    const std::set<int> Cheese = Expected(QStringLiteral("сыр"), rsEither);
    for (int Page = TfrmWizard::tshRulesTree; Page <= TfrmWizard::tshRulesTable; ++Page) {
      Next();
      QCOMPARE(W()->ActivePage(), Page);
      QCOMPARE(Results().pnlSearch->parentWidget(), W()->Frame().Pages[Page]);
      QVERIFY(Results().pnlSearch->isVisible());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
      QCOMPARE(QApplication::focusWidget(), Results().edtSearch);
      QTest::keyClick(Results().edtSearch, Qt::Key_F1);
      QCOMPARE(Fake.HelpContexts.last(), 320);
      QCOMPARE(CrossRules(), Cheese);
    }
    QCOMPARE(TableRules(), Cheese);
    // Export writes the rules found, each with an article of that name.
    Fake.SaveFiles << Dir.filePath("found.csv");
    QTest::mouseClick(W()->Frame().btnExport, Qt::LeftButton);
    QFile Csv(Dir.filePath("found.csv"));
    QVERIFY(Csv.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(Csv.readAll().mid(3)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(Lines.size(), static_cast<int>(Cheese.size()) + 1);
    for (const QString& Line : Lines.mid(1))
      QVERIFY2(Line.section(';', 0, 1).contains(QStringLiteral("Сыр")), qPrintable(Line));
  }

  // On every result page the row and the page's texts fit, at the default font and at 1.4 times
  // it; QT_SHOT_DIR keeps a picture of each page with a search.
  void TheRowFitsOnEveryResultPageAtTwoFonts() {
    AtTwoFonts([this](double Scale) {
      Mine();
      Results().edtSearch->setText(QStringLiteral("мол"));
      QTest::keyClick(Results().edtSearch, Qt::Key_Return);
      for (int Page = TfrmWizard::tshRulesText; Page <= TfrmWizard::tshRulesTable; ++Page) {
        GoTo(Page);
        QCoreApplication::processEvents();
        const QStringList Cut = TextsCut(W()->Frame().Pages[Page]);
        QVERIFY2(Cut.isEmpty(), qPrintable(Cut.join(QLatin1Char('\n'))));
        for (QWidget* Control :
             {static_cast<QWidget*>(Results().edtSearch), static_cast<QWidget*>(Results().cmbSearchSide)})
          QVERIFY2(Control->width() >= Control->minimumSizeHint().width() &&
                       Control->height() >= Control->sizeHint().height(),
                   qPrintable(Control->objectName()));
        QVERIFY(Results().cmbSearchSide->width() >= Results().cmbSearchSide->sizeHint().width());
        QVERIFY(W()->Frame().PageControl->height() >= W()->Frame().Pages[Page]->minimumSizeHint().height());
        const QByteArray ShotDir = qgetenv("QT_SHOT_DIR");
        if (!ShotDir.isEmpty())
          W()->grab().save(QDir(QString::fromLocal8Bit(ShotDir))
                               .filePath(QStringLiteral("search-step%1-%2.png").arg(Page + 1).arg(Scale)));
      }
    });
  }
};

QTEST_MAIN(SearchTest)
#include "SearchTest.moc"
