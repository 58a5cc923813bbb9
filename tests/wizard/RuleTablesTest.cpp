// The two rule grids as an analyst works with them: Ctrl+C and the context menu copy the selected
// rows as TSV to the clipboard, the menu's export writes the rule table in the order it shows
// after a sort, and the titles keep room for the sort arrow at the default and a larger font.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>

#include "AssnRulesTreeWidget.h"
#include "WizardTestSupport.h"

namespace {

// TSV records: lines at LF, fields at TAB.
QList<QStringList> ParseTsv(const QString& Text) {
  QList<QStringList> Records;
  for (const QString& Line : Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    Records << Line.split(QLatin1Char('\t'));
  return Records;
}

const QStringList Header{"ANTECEDENT", "CONSEQUENT", "SUPPORT", "CONFIDENCE", "LIFT", "COUNT"};

}  // namespace

class RuleTablesTest : public TWizardTest {
  Q_OBJECT

  // Mines the five baskets (six rules, decimal comma) and stands on step 4.
  void Mine() {
    SetDecimalSeparator(',');
    WalkToSummary(FiveBaskets(), 0, 1, {"040,00", "100,00", "050,00", "100,00"});
    Next();
    QCOMPARE(DM->RuleCount(), 6);
  }
  QTableView* Rules() const { return W()->ResultPages().grdRules; }
  QTableView* RuleNodes() const { return W()->ResultPages().grdRuleNodes; }
  // A key as the user presses it: in the active window, with the focus in Grid.
  void PressKey(QTableView* Grid, Qt::Key Key, Qt::KeyboardModifiers Modifiers = {}) {
    QApplication::setActiveWindow(W());
    Grid->setFocus();
    QTest::keyClick(Grid, Key, Modifiers);
  }
  void PressCtrlC(QTableView* Grid) { PressKey(Grid, Qt::Key_C, Qt::ControlModifier); }
  // Clicks the title of a column of Grid.
  static void ClickTitle(QTableView* Grid, int Column) {
    QHeaderView* Header = Grid->horizontalHeader();
    QTest::mouseClick(Header->viewport(), Qt::LeftButton, {},
                      QPoint(Header->sectionViewportPosition(Column) + Header->sectionSize(Column) / 2,
                             Header->height() / 2));
  }
  // Clicks row Row of Grid with Modifiers (Ctrl adds a row to the selection).
  static void ClickRow(QTableView* Grid, int Row, Qt::KeyboardModifiers Modifiers = {}) {
    const QRect Cell = Grid->visualRect(Grid->model()->index(Row, 0));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Modifiers, Cell.center());
  }
  // Each record against the grid's row of the same place in Rows: the texts as shown, the
  // figures in full with a decimal comma, which round to the two decimals shown.
  static void CompareWithRows(const QList<QStringList>& Records, QTableView* Grid, const QList<int>& Rows) {
    QCOMPARE(Records.size(), Rows.size());
    for (qsizetype i = 0; i < Rows.size(); ++i) {
      const QStringList& Record = Records[i];
      QCOMPARE(Record.size(), 6);
      auto Shown = [&](int Column) { return Grid->model()->index(Rows[i], Column).data().toString(); };
      QCOMPARE(Record[0], Shown(0));
      QCOMPARE(Record[1], Shown(1));
      for (int Column : {2, 3, 4}) {
        QVERIFY2(!Record[Column].contains(QLatin1Char('.')), qPrintable(Record[Column]));
        bool Ok = false;
        const double Value =
            QString(Record[Column]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&Ok);
        QVERIFY(Ok);
        QCOMPARE(QString::number(Value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), Shown(Column));
      }
      QCOMPARE(Record[5], Shown(5));
    }
  }
  QList<QStringList> Clipboard() const { return ParseTsv(QGuiApplication::clipboard()->text()); }
  // The rule table's rows in the order shown, as "condition => consequence".
  QStringList ShownRules() const {
    QStringList Shown;
    for (int Row = 0; Row < Rules()->model()->rowCount(); ++Row)
      Shown << Rules()->model()->index(Row, 0).data().toString() + " => " +
                   Rules()->model()->index(Row, 1).data().toString();
    return Shown;
  }

private slots:
  void init() {
    CreateWizard();
    QGuiApplication::clipboard()->clear();
  }
  void cleanup() { DestroyWizard(); }

  // Ctrl+C on the sorted rule table: the rows selected with Ctrl+click, in the order shown, under
  // the TSV writer's header.
  void CtrlCCopiesTheSelectedRowsOfTheSortedTable() {
    Mine();
    GoTo(TfrmWizard::tshRulesTable);
    ClickTitle(Rules(), 4);  // lift, ascending
    ClickTitle(Rules(), 4);  // descending
    QCOMPARE(Rules()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    ClickRow(Rules(), 4);
    ClickRow(Rules(), 1, Qt::ControlModifier);
    ClickRow(Rules(), 5, Qt::ControlModifier);
    PressCtrlC(Rules());
    const QList<QStringList> Records = Clipboard();
    QVERIFY(!Records.isEmpty());
    QCOMPARE(Records[0], Header);
    CompareWithRows(Records.mid(1), Rules(), {1, 4, 5});
  }

  // The grid below the tree copies the rules of the selected node; without a selection the
  // current row is copied; an empty grid leaves the clipboard alone.
  void CtrlCInTheNodeGridCopiesItsRules() {
    Mine();
    Next();
    PressCtrlC(RuleNodes());  // the root: no rules
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    QTreeWidget* Tree = W()->ResultPages().AssnRulesTreeView;
    Tree->setCurrentItem(
        Tree->findItems(QStringLiteral("Хлеб"), Qt::MatchStartsWith | Qt::MatchRecursive)[0]);
    QCOMPARE(RuleNodes()->model()->rowCount(), 2);
    QVERIFY(!RuleNodes()->selectionModel()->hasSelection());
    QCOMPARE(RuleNodes()->currentIndex().row(), 0);
    PressCtrlC(RuleNodes());
    CompareWithRows(Clipboard().mid(1), RuleNodes(), {0});
    RuleNodes()->selectAll();
    PressCtrlC(RuleNodes());
    QCOMPARE(Clipboard()[0], Header);
    CompareWithRows(Clipboard().mid(1), RuleNodes(), {0, 1});
  }

  // A right click opens the menu of Copy (Ctrl+C) and Export; each does what its key or button
  // does.
  void ContextMenuOffersCopyAndExport_data() {
    QTest::addColumn<bool>("NodeGrid");
    QTest::newRow("rule table") << false;
    QTest::newRow("node grid") << true;
  }
  void ContextMenuOffersCopyAndExport() {
    QFETCH(bool, NodeGrid);
    Mine();
    QTableView* Grid = Rules();
    if (NodeGrid) {
      Next();
      Grid = RuleNodes();
      QTreeWidget* Tree = W()->ResultPages().AssnRulesTreeView;
      Tree->setCurrentItem(
          Tree->findItems(QStringLiteral("Молоко"), Qt::MatchStartsWith | Qt::MatchRecursive)[0]);
    } else {
      GoTo(TfrmWizard::tshRulesTable);
    }
    QVERIFY(Grid->model()->rowCount() >= 2);
    ClickRow(Grid, 1);
    const QPoint At = Grid->visualRect(Grid->model()->index(1, 0)).center();
    // The menu is modal: it is read and its item chosen while it shows.
    QStringList Items;
    QTimer::singleShot(0, this, [&] {
      auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (Menu == nullptr) return;
      for (QAction* Action : Menu->actions())
        Items << Action->text() + QLatin1Char('|') + Action->shortcut().toString();
      Menu->actions()[0]->trigger();
      Menu->close();
    });
    QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Grid->viewport()->mapToGlobal(At));
    QApplication::sendEvent(Grid->viewport(), &Event);
    QCOMPARE(Items, (QStringList{"&Копировать|Ctrl+C", "&Экспорт...|"}));
    QCOMPARE(Clipboard()[0], Header);
    CompareWithRows(Clipboard().mid(1), Grid, {1});
    // Export asks for a file as the bar's button does, and writes the rule table.
    const QString File = Dir.filePath("menu.tsv");
    Fake.SaveFiles << File;
    Grid->actions()[1]->trigger();
    QCOMPARE(Fake.SaveFilters.size(), 1);
    QFile Written(File);
    QVERIFY(Written.open(QIODevice::ReadOnly));
    QCOMPARE(ParseTsv(QString::fromUtf8(Written.readAll())).size(), 1 + 6);
  }

  void F1InARuleGridOpensTheTopicOfTheTables() {
    Mine();
    Next();
    PressKey(RuleNodes(), Qt::Key_F1);
    GoTo(TfrmWizard::tshRulesTable);
    PressKey(Rules(), Qt::Key_F1);
    QCOMPARE(Fake.HelpContexts, (QList<int>{400, 400}));
  }

  // Exports through the bar's button to a TSV file Name and reads back its rules as
  // "condition => consequence", after checking the header.
  QStringList ExportedRules(const QString& Name) {
    const QString File = Dir.filePath(Name);
    Fake.SaveFiles << File;
    QTest::mouseClick(W()->Frame().btnExport, Qt::LeftButton);
    if (!Fake.Errors.isEmpty()) qWarning() << Fake.Errors;
    QFile Written(File);
    if (!Written.open(QIODevice::ReadOnly)) return {QStringLiteral("not written")};
    const QList<QStringList> Records = ParseTsv(QString::fromUtf8(Written.readAll()));
    if (Records.isEmpty() || Records[0] != Header) return {QStringLiteral("no header")};
    QStringList Exported;
    for (const QStringList& Record : Records.mid(1)) Exported << Record[0] + " => " + Record[1];
    return Exported;
  }

  // The export writes the rule table's rows as the table shows them after a sort by condition,
  // then after the reverse, then with a search that narrows them.
  void ExportWritesTheRuleTableInTheOrderItShows() {
    Mine();
    GoTo(TfrmWizard::tshRulesTable);
    for (Qt::SortOrder Order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      ClickTitle(Rules(), 0);
      QCOMPARE(Rules()->horizontalHeader()->sortIndicatorOrder(), Order);
      const QStringList Exported = ExportedRules(QStringLiteral("sorted%1.tsv").arg(int(Order)));
      QCOMPARE(Exported.size(), 6);
      QCOMPARE(Exported, ShownRules());
      QVERIFY(Exported.first().startsWith(Order == Qt::AscendingOrder ? QStringLiteral("Масло")
                                                                      : QStringLiteral("Хлеб")));
    }
    W()->ResultPages().edtSearch->setText(QStringLiteral("масло"));
    QTest::keyClick(W()->ResultPages().edtSearch, Qt::Key_Return);
    QCOMPARE(Rules()->model()->rowCount(), 4);
    QCOMPARE(Rules()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    const QStringList Found = ExportedRules(QStringLiteral("found.tsv"));
    QCOMPARE(Found, ShownRules());
    QVERIFY(Found.first().startsWith(QStringLiteral("Хлеб")));
  }

  // With the arrow in a column, its title is not cut: the label beside the arrow holds the whole
  // title, at the default font and at 1.4 times it.
  void TitlesFitBesideTheSortArrow() {
    AtTwoFonts([this](double Scale) {
      Mine();
      GoTo(TfrmWizard::tshRulesTable);
      for (QTableView* Grid : {Rules(), RuleNodes()}) {
        QHeaderView* Header = Grid->horizontalHeader();
        for (int Column = 0; Column < 6; ++Column) {
          Header->setSortIndicator(Column, Qt::DescendingOrder);
          QStyleOptionHeader Option;
          Option.initFrom(Header);
          Option.state |= QStyle::State_Horizontal;
          Option.orientation = Qt::Horizontal;
          Option.rect = QRect(0, 0, Header->sectionSize(Column), Header->height());
          Option.section = Column;
          Option.text = Header->model()->headerData(Column, Qt::Horizontal).toString();
          Option.textAlignment = Header->defaultAlignment();
          Option.sortIndicator = QStyleOptionHeader::SortDown;
          const QRect Label = Header->style()->subElementRect(QStyle::SE_HeaderLabel, &Option, Header);
          const QRect Arrow = Header->style()->subElementRect(QStyle::SE_HeaderArrow, &Option, Header);
          const int Need = Header->fontMetrics().horizontalAdvance(Option.text);
          QVERIFY2(
              Label.width() >= Need && !Label.intersects(Arrow),
              qPrintable(QStringLiteral("%1 at %2: the label is %3 wide beside the arrow at %4, needs %5")
                             .arg(Option.text)
                             .arg(Scale)
                             .arg(Label.width())
                             .arg(Arrow.x())
                             .arg(Need)));
        }
        Header->setSortIndicator(2, Qt::DescendingOrder);
      }
      const QByteArray ShotDir = qgetenv("QT_SHOT_DIR");
      if (!ShotDir.isEmpty())
        W()->grab().save(
            QDir(QString::fromLocal8Bit(ShotDir)).filePath(QStringLiteral("step7-sorted-%1.png").arg(Scale)));
    });
  }
};

QTEST_MAIN(RuleTablesTest)
#include "RuleTablesTest.moc"
