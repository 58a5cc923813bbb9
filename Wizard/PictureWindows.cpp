/*
 * Opens a map of the mined rules and a chart of article frequencies in windows beside the wizard.
 * TPictureWindows makes each window at its first opening and reuses it afterwards; Connect has to
 * run first, since the open methods return while FData is null. The map is refilled when the rule
 * table's model is reset, and its selected rule travels both ways between it and the two rule
 * tables. The chart is drawn again whenever its minimum support is set or the other order is
 * clicked.
 */
#include "PictureWindows.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "ArticleFrequencies.h"
#include "AssnRulesArticleChartWidget.h"
#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesRecordModel.h"
#include "AssnRulesRuleMapWidget.h"
#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "HelpContext.h"
#include "PercentField.h"
#include "UserConfig.h"
#include "WizardForm.h"

namespace {

// Help topics of the two windows.
constexpr int RuleMapHelpContext = 300;
constexpr int ArticleChartHelpContext = 310;

QHBoxLayout* ToolRow(QVBoxLayout* Layout) {
  auto* Row = new QHBoxLayout;
  Row->setContentsMargins(8, 6, 8, 0);
  Layout->addLayout(Row);
  return Row;
}

// F1 in a picture window opens its topic, as in the wizard.
void AddHelpKey(QWidget* Window, TfrmWizard& Wizard) {
  // The shortcut belongs to Window and answers only while that window is active, so the wizard's
  // own F1 handling does not cover it.
  auto* F1 = new QShortcut(QKeySequence(Qt::Key_F1), Window);
  F1->setContext(Qt::WindowShortcut);
  QObject::connect(F1, &QShortcut::activated, Window, [Window, &Wizard] { Wizard.ShowHelpFor(Window); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The rule map window

TfrmRuleMap::TfrmRuleMap(TfrmWizard& Wizard, TDM& Data)
    : QWidget(&Wizard, Qt::Window), FWizard(Wizard), FData(Data) {
  setObjectName(QStringLiteral("frmRuleMap"));
  setWindowTitle(QStringLiteral("Карта правил"));
  SetHelpContext(this, RuleMapHelpContext);
  AddHelpKey(this, Wizard);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout* Row = ToolRow(Layout);
  btnSave = new QPushButton(QStringLiteral("Сохранить рисунок..."), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  lblCount = new QLabel(this);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  Row->addWidget(btnSave);
  Row->addSpacing(12);
  Row->addWidget(lblCount, 1);
  auto* Hint = new QLabel(
      QStringLiteral("Выделите область мышью, чтобы увеличить её; двойной щелчок показывает все правила."),
      this);
  Hint->setWordWrap(true);
  Hint->setContentsMargins(8, 0, 8, 0);
  Layout->addWidget(Hint);
  RuleMap = new TAssnRulesRuleMapWidget(this);
  RuleMap->setObjectName(QStringLiteral("RuleMap"));
  Layout->addWidget(RuleMap, 1);
  resize(680, 560);

  // The hint is composed when it is asked for, from the miner's rules at that moment, so a refill
  // needs no new hint source.
  RuleMap->SetHintSource(
      [this](int Rule) { return QString::fromStdString(RuleMapHint(*FData.AssociationRules, Rule)); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(RuleMap, &TAssnRulesRuleMapWidget::RuleClicked, this,
          [this](int Rule) { SelectRuleInTables(Rule); });
  // Every refill of the rule table (a new run, a load) brings the map up to date.
  connect(FData.dsrRules, &QAbstractItemModel::modelReset, this, [this] { Refresh(); });
  FollowTables();
  // Rules mined before the window was opened have already sent their model reset, so the first
  // fill is made here.
  Refresh();
}

// Connects to the selection models the two tables have now. A view given another model gets a new
// selection model, which these connections would not follow.
void TfrmRuleMap::FollowTables() {
  const TResultPages& Results = FWizard.ResultPages();
  // A current index that stands for no rule is ignored, so the map keeps its selection when a
  // table loses its current row.
  connect(Results.grdRules->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) {
            if (const int Rule = RuleOfTableRow(Current); Rule >= 0) RuleMap->SetSelectedRule(Rule);
          });
  connect(Results.AssnRulesGridView->RulesTable()->selectionModel(), &QItemSelectionModel::currentChanged,
          this, [this](const QModelIndex& Current) {
            if (const int Rule = RuleOfCrossColumn(Current); Rule >= 0) RuleMap->SetSelectedRule(Rule);
          });
}

int TfrmRuleMap::RuleOfTableRow(const QModelIndex& Current) const {
  if (!Current.isValid()) return -1;
  // The cast is unchecked: Current must come from grdRules. The shown row is first turned into the
  // row of the data set, which then names the rule.
  const auto* Model = static_cast<const TAssnRulesRecordModel*>(Current.model());
  return FData.AssnRulesDataSetView->RuleOfRow(Model->SourceRow(Current.row()));
}

int TfrmRuleMap::RuleOfCrossColumn(const QModelIndex& Current) const {
  // With the map {4, 9}, column 1 gives rule 9 and column 2 gives -1. The validity test comes
  // first because an invalid index has column -1.
  const TVectorInt& Columns = FWizard.ResultPages().AssnRulesGridView->View().ColumnMap();
  // Model column c is the view's column c + 1, whose rule is entry c of the map.
  return Current.isValid() && Current.column() < static_cast<int>(Columns.size())
             ? Columns[static_cast<std::size_t>(Current.column())]
             : -1;
}

// Refresh uses this to set the map's selection again after replacing its rules.
int TfrmRuleMap::TableRule() const {
  const TResultPages& Results = FWizard.ResultPages();
  return FWizard.ActivePage() == TfrmWizard::tshColorTable
             ? RuleOfCrossColumn(Results.AssnRulesGridView->RulesTable()->currentIndex())
             : RuleOfTableRow(Results.grdRules->currentIndex());
}

void TfrmRuleMap::Refresh() {
  const TAssociationRules& Miner = *FData.AssociationRules;
  // The rules of the step 7 table: those the search finds.
  const TAssnRulesDataSetView& Table = *FData.AssnRulesDataSetView;
  // Null when no search is active. Otherwise it points at the table's own list and is used only
  // within this call.
  const TVectorInt* Shown = Table.Search().Active() ? &Table.SearchedRuleIndexes() : nullptr;
  RuleMap->SetMap(Miner.RulesMined() ? TRuleMap::OfMiner(Miner, Shown) : TRuleMap());
  // The tables may have moved their current row before this refill reached the map.
  RuleMap->SetSelectedRule(TableRule());
  // Counted from the map just set, so this has to stay after SetMap.
  QString Count = QStringLiteral("Правил на карте: %1").arg(RuleMap->Map().Count());
  if (RuleMap->Map().DrawsDensity()) Count += QStringLiteral(" (показана плотность)");
  lblCount->setText(Count);
}

// Answers a click on the map. Moving a table's current index makes it report the change, and the
// handlers of FollowTables hand the rule back to the map. Each table is treated separately, as a
// rule may be present in one and absent from the other.
void TfrmRuleMap::SelectRuleInTables(int Rule) {
  const TResultPages& Results = FWizard.ResultPages();
  QTableView* Table = Results.grdRules;
  const auto* Model = static_cast<const TAssnRulesRecordModel*>(Table->model());
  // The way back from RuleOfTableRow: rule to data set row, then RowOf to the row shown. A rule
  // without a row in range leaves the table as it is.
  if (const int Row = FData.AssnRulesDataSetView->RowOfRule(Rule); Row >= 0 && Row < Model->rowCount()) {
    const QModelIndex Index = Model->index(Model->RowOf(Row), 0);
    Table->selectionModel()->setCurrentIndex(Index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Table->scrollTo(Index);
  }
  TAssnRulesGridViewWidget* Cross = Results.AssnRulesGridView;
  const TVectorInt& Columns = Cross->View().ColumnMap();
  // The position in the map is the model column: in {4, 9, 2} rule 9 is column 1. Row 0 only
  // serves to form an index, since the Columns flag selects the whole column.
  const auto At = std::find(Columns.begin(), Columns.end(), Rule);
  if (At != Columns.end()) {
    QTableView* Rules = Cross->RulesTable();
    const QModelIndex Index = Rules->model()->index(0, static_cast<int>(At - Columns.begin()));
    Rules->selectionModel()->setCurrentIndex(
        Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    Rules->scrollTo(Index);
  }
}

void TfrmRuleMap::btnSaveClick() {
  // PNG comes first among the filters, matching the extension of the proposed name.
  const std::optional<QString> Name =
      Dialogs().SaveFileName(QStringLiteral("Рисунок PNG|*.png|Рисунок SVG|*.svg"), UserConfig::LastFolder(),
                             QStringLiteral("карта правил.png"));
  if (!Name) return;
  // The folder is remembered as soon as a name is chosen, even if writing the picture then fails.
  UserConfig::SetLastFolder(QFileInfo(*Name).absolutePath());
  if (!RuleMap->SavePicture(*Name))
    Dialogs().ShowError(QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(*Name)));
}

// ---------------------------------------------------------------------------------------------
// The article frequency window

TfrmArticleChart::TfrmArticleChart(TfrmWizard& Wizard, TDM& Data)
    : QWidget(&Wizard, Qt::Window), FData(Data) {
  setObjectName(QStringLiteral("frmArticleChart"));
  setWindowTitle(QStringLiteral("Частота товаров"));
  SetHelpContext(this, ArticleChartHelpContext);
  AddHelpKey(this, Wizard);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout* Row = ToolRow(Layout);
  rbtMostFrequent = new QRadioButton(QStringLiteral("Самые частые"), this);
  rbtMostFrequent->setObjectName(QStringLiteral("rbtMostFrequent"));
  rbtLeastFrequent = new QRadioButton(QStringLiteral("Самые редкие"), this);
  rbtLeastFrequent->setObjectName(QStringLiteral("rbtLeastFrequent"));
  rbtMostFrequent->setChecked(true);
  auto* Group = new QButtonGroup(this);
  Group->addButton(rbtMostFrequent);
  Group->addButton(rbtLeastFrequent);
  Row->addWidget(new QLabel(QStringLiteral("30 товаров:"), this));
  Row->addWidget(rbtMostFrequent);
  Row->addWidget(rbtLeastFrequent);
  Row->addStretch(1);
  Chart = new TAssnRulesArticleChartWidget(this);
  Chart->setObjectName(QStringLiteral("ArticleChart"));
  Layout->addWidget(Chart, 1);
  resize(600, 620);
  // buttonClicked answers clicks, not setChecked, so building the window draws no chart. The first
  // one comes from SetMinSupport, which the opener calls.
  connect(Group, &QButtonGroup::buttonClicked, this, [this] { ShowChart(); });
}

// Redraws even when Percent is unchanged; OpenArticleChart relies on this to show newly built
// transactions.
void TfrmArticleChart::SetMinSupport(std::optional<double> Percent) {
  FMinSupport = Percent;
  ShowChart();
}

void TfrmArticleChart::ShowChart() {
  const TDBAssociationRules& Source = *FData.DBAssociationRules;
  // Counted afresh at each drawing; before any transactions are built the chart gets an empty set.
  const TArticleFrequencies Frequencies =
      Source.Filled() ? TArticleFrequencies::Of(Source) : TArticleFrequencies({}, {}, 0);
  Chart->SetChart(MakeFrequencyChart(Frequencies, rbtLeastFrequent->isChecked(), FMinSupport));
}

// ---------------------------------------------------------------------------------------------
// The buttons and the windows

TPictureWindows::TPictureWindows(TfrmWizard& Wizard, QWidget* ButtonBar) : QObject(&Wizard), FWizard(Wizard) {
  btnRuleMap = new QPushButton(QStringLiteral("Карта правил"), ButtonBar);
  btnRuleMap->setObjectName(QStringLiteral("btnRuleMap"));
  // A hidden button's shortcut does not fire, so Ctrl+M works only on the pages that show the
  // button.
  btnRuleMap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  btnRuleMap->setToolTip(QStringLiteral("Правила на плоскости поддержки и достоверности (Ctrl+M)"));
  SetHelpContext(btnRuleMap, RuleMapHelpContext);
  btnArticles = new QPushButton(QStringLiteral("Частота товаров"), ButtonBar);
  btnArticles->setObjectName(QStringLiteral("btnArticles"));
  btnArticles->setToolTip(QStringLiteral("Самые частые и самые редкие товары файла"));
  SetHelpContext(btnArticles, ArticleChartHelpContext);
  btnRuleMap->hide();
  connect(btnRuleMap, &QPushButton::clicked, this, [this] { OpenRuleMap(); });
  connect(btnArticles, &QPushButton::clicked, this, [this] { OpenArticleChart(); });
}

void TPictureWindows::Connect(TDM& Data) {
  FData = &Data;
  // There is nothing to chart without a file name; the handler below enables the button once the
  // name is more than blanks.
  btnArticles->setEnabled(false);
  connect(FWizard.FindDBPage().ledFileName, &QLineEdit::textChanged, this,
          [this](const QString& Name) { btnArticles->setEnabled(!Name.trimmed().isEmpty()); });
  // Edits before step 2 has been shown are ignored, and a chart window not yet made reads the
  // field when it is opened.
  connect(FWizard.RangesPage().mkeSupportMin, &QLineEdit::textChanged, this, [this] {
    if (FArticleChart && FMinSupportSet) FArticleChart->SetMinSupport(MinSupport());
  });
}

void TPictureWindows::PageShown(int Page) {
  // The comparison relies on the page numbers following the order of the steps, with the result
  // pages last.
  btnRuleMap->setVisible(Page >= tshRulesText);
  btnArticles->setVisible(Page == tshFindDB);
  // An opened analysis sets the file name without its signals.
  if (Page == tshFindDB)
    btnArticles->setEnabled(!FWizard.FindDBPage().ledFileName->text().trimmed().isEmpty());
  // Runs once, at the first showing of step 2. The flag is never cleared, so returning to step 1
  // keeps the line.
  if (Page == tshRanges && !FMinSupportSet) {
    // Must come before the call below, because MinSupport gives nothing while the flag is false.
    FMinSupportSet = true;
    if (FArticleChart) FArticleChart->SetMinSupport(MinSupport());
  }
}

void TPictureWindows::Place(int Top, int Height) {
  // Never both shown: each takes the same place.
  for (QPushButton* Button : {btnRuleMap, btnArticles})
    Button->setGeometry(12, Top, Button->fontMetrics().horizontalAdvance(Button->text()) + 24, Height);
}

std::optional<double> TPictureWindows::MinSupport() const {
  if (!FMinSupportSet) return std::nullopt;
  // displayText keeps the blanks of the mask, and with them the digit positions: "__5,00" gives 5
  // percent. Were the blanks dropped, "5,00" would be padded on the right and read as 500 percent.
  return PercentValue(FWizard.RangesPage().mkeSupportMin->displayText());
}

QPoint BesidePosition(const QRect& WizardFrame, const QSize& Frame, const QSize& Window, const QRect& Free) {
  const QSize Outer = Window + Frame;
  // Tries the right side first. With a wizard frame at x 1000, 700 wide, a screen 1920 wide and an
  // outer width of 690, the window would start at 1707 and end past 1919, so it goes left, to 1000
  // - 698 = 302.
  QPoint At = WizardFrame.topRight() + QPoint(8, 0);
  if (At.x() + Outer.width() > Free.right()) At = WizardFrame.topLeft() - QPoint(Outer.width() + 8, 0);
  // std::clamp needs an upper bound not below the lower one. The inner max ensures that when the
  // window is larger than Free, which then puts it at Free's left or top edge.
  At.setX(std::clamp(At.x(), Free.left(), std::max(Free.left(), Free.right() + 1 - Outer.width())));
  At.setY(std::clamp(At.y(), Free.top(), std::max(Free.top(), Free.bottom() + 1 - Outer.height())));
  return At;
}

void TPictureWindows::ShowBeside(QWidget* Window) {
  // Only a hidden window is placed, so one already open stays where the user moved it, while a
  // closed one comes back beside the wizard.
  if (!Window->isVisible()) {
    const QRect Wizard = FWizard.frameGeometry();
    // Not shown yet, the window has no frame of its own: the wizard's is the same.
    const QSize Frame = Wizard.size() - FWizard.size();
    // For a top-level window move takes the corner of the frame, which is what BesidePosition
    // returns.
    if (const QScreen* Screen = FWizard.screen())
      Window->move(BesidePosition(Wizard, Frame, Window->size(), Screen->availableGeometry()));
    else
      Window->move(Wizard.topRight() + QPoint(8, 0));
  }
  Window->show();
  Window->raise();
  Window->activateWindow();
}

void TPictureWindows::OpenRuleMap() {
  if (!FData) return;
  // The wizard is the parent and deletes the window. Closing only hides it, so the pointer stays
  // valid and the window keeps its size.
  if (!FRuleMap) FRuleMap = new TfrmRuleMap(FWizard, *FData);
  ShowBeside(FRuleMap);
}

void TPictureWindows::OpenArticleChart() {
  // Without fields there is nothing to build transactions from, so the call does nothing.
  if (!FData || FData->FieldCount() == 0) return;
  // The transactions as the roles are chosen now (Next builds them again when the roles change).
  try {
    // The guard lives only inside the try block, so it is gone before the error box opens.
    TWorkGuard Guard(&FWizard);
    FWizard.BuildTransactions();
  } catch (...) {
    ReportError(std::current_exception());
    // After a failed build no window is made or brought forward.
    return;
  }
  if (!FArticleChart) FArticleChart = new TfrmArticleChart(FWizard, *FData);
  // Comes after the build, since it draws the chart from the transactions; for a window already
  // open this is also the refresh.
  FArticleChart->SetMinSupport(MinSupport());
  ShowBeside(FArticleChart);
}
