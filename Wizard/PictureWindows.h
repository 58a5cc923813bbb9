// The wizard's two picture windows, non-modal beside it: the rule map of the result pages (steps
// 4 to 7), whose selected rule follows the table of step 7 and the cross table both ways, and the
// article frequency chart of step 1 with the minimum support of step 2 as a line. Their buttons
// sit on the left of the button bar, each shown on its own pages.
#pragma once

#include <optional>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QModelIndex;
class QPushButton;
class QRadioButton;
class TAssnRulesArticleChartWidget;
class TAssnRulesRuleMapWidget;
class TDM;
class TfrmWizard;

class TfrmRuleMap : public QWidget {
  Q_OBJECT

public:
  TfrmRuleMap(TfrmWizard& Wizard, TDM& Data);

  TAssnRulesRuleMapWidget* RuleMap;
  QPushButton* btnSave;
  QLabel* lblCount;

  // Takes the rules the wizard shows now.
  void Refresh();
  // Selects Rule (an index in the miner's list) in the table of step 7 and on the cross table.
  void SelectRuleInTables(int Rule);
  void btnSaveClick();

private:
  void FollowTables();
  // The rule of a current index of the table of step 7, of the cross table, or -1.
  int RuleOfTableRow(const QModelIndex& Current) const;
  int RuleOfCrossColumn(const QModelIndex& Current) const;
  // The rule of the current index of the table shown (the cross table on its step, else the table
  // of step 7), or -1.
  int TableRule() const;

  TfrmWizard& FWizard;
  TDM& FData;
};

class TfrmArticleChart : public QWidget {
  Q_OBJECT

public:
  TfrmArticleChart(TfrmWizard& Wizard, TDM& Data);

  QRadioButton* rbtMostFrequent;
  QRadioButton* rbtLeastFrequent;
  TAssnRulesArticleChartWidget* Chart;

  // The chart of the transactions built now; the line of the minimum support, none before step 2 was shown.
  void SetMinSupport(std::optional<double> Percent);

private:
  void ShowChart();

  TDM& FData;
  std::optional<double> FMinSupport;
};

// Where a picture window of client size Window goes beside the wizard (WizardFrame, its frame
// on the screen, which the window manager draws Frame around the client): right of it, or left
// of it when the screen's Free area has no room there, and always inside Free, frame included,
// overlapping the wizard rather than out of sight. The top left of the frame.
QPoint BesidePosition(const QRect& WizardFrame, const QSize& Frame, const QSize& Window, const QRect& Free);

class TPictureWindows : public QObject {
  Q_OBJECT

public:
  // The buttons go on ButtonBar.
  TPictureWindows(TfrmWizard& Wizard, QWidget* ButtonBar);

  QPushButton* btnRuleMap;   // "Карта правил", Ctrl+M, steps 4 to 7
  QPushButton* btnArticles;  // "Частота товаров", step 1
  void Connect(TDM& Data);
  // Shows the buttons of Page; step 2 sets the minimum support line from then on.
  void PageShown(int Page);
  // Places the buttons at the left of the bar, Top and Height as the wizard's buttons.
  void Place(int Top, int Height);

  // The windows, made when first opened (none before).
  TfrmRuleMap* RuleMapWindow() const { return FRuleMap; }
  TfrmArticleChart* ArticleChartWindow() const { return FArticleChart; }
  void OpenRuleMap();
  void OpenArticleChart();

private:
  std::optional<double> MinSupport() const;
  void ShowBeside(QWidget* Window);

  TfrmWizard& FWizard;
  TDM* FData = nullptr;
  TfrmRuleMap* FRuleMap = nullptr;
  TfrmArticleChart* FArticleChart = nullptr;
  bool FMinSupportSet = false;
};
