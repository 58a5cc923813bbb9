// The wizard window: seven pages walked with Back and Next, the work done on leaving a page
// forward, the process bracket around long work, help by context number.
#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "Dialogs.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TAssnRulesTextViewWidget;
class TAssnRulesTreeWidget;
class TImageList;
class TAssnRulesGridViewWidget;
class TDBGridHinter;
class TObject;

// The up and down step buttons beside a percent field.
class TSpinButtons : public QWidget {
  Q_OBJECT

public:
  explicit TSpinButtons(QWidget* Parent);
  QToolButton* UpButton;
  QToolButton* DownButton;

signals:
  void UpClick();
  void DownClick();
};

// A list of pictures of one size, addressed by index.
struct TPictureList {
  int Width = 0;
  int Height = 0;
  std::vector<QPixmap> Pictures;
};

class TfrmWizard : public QWidget {
  Q_OBJECT

public:
  explicit TfrmWizard(QWidget* Parent = nullptr);
  ~TfrmWizard() override;

  // Steps of the wizard, in page order.
  enum TPage { tshFindDB, tshRanges, tshSummary, tshRulesText, tshRulesTree, tshColorTable, tshRulesTable };
  static constexpr int StepCount = 7;
  static constexpr int NoPage = -1;

  // The fixed client size: 551 x 457, grown where the platform's fonts need more room.
  QSize ClientSize() const { return FClientSize; }

  // Wizard state.
  bool DataChanged = true;
  bool ParamsChanged = true;
  int PendingPage = NoPage;
  bool Canceled = false;
  bool Interrupted = false;
  QString BaseCaption = QStringLiteral("Solvane");
  QPoint LastMousePos{0, 0};
  TDBGridHinter* GridHinter;

  // Frame.
  QStackedWidget* PageControl;
  QWidget* pnlBottom;
  QPushButton* btnPrev;
  QPushButton* btnNext;
  QPushButton* btnExit;
  QWidget* Pages[StepCount];

  // Step 1: data source.
  QLineEdit* ledFileName;
  QPushButton* btnOpenFile;
  TOpenDialog OpenDialog;
  QTreeWidget* lvuFields;
  QGroupBox* rgpFieldType;
  QButtonGroup* rgpFieldTypeButtons;
  QRadioButton* rgpFieldTypeOptions[3];
  TPictureList iltField;

  // Step 2: ranges.
  QLineEdit* mkeSupportMin;
  QLineEdit* mkeSupportMax;
  QLineEdit* mkeConfidenceMin;
  QLineEdit* mkeConfidenceMax;
  TSpinButtons* spbSupportMin;
  TSpinButtons* spbSupportMax;
  TSpinButtons* spbConfidenceMin;
  TSpinButtons* spbConfidenceMax;
  QCheckBox* cbxColorize;

  // Step 3: summary.
  QPlainTextEdit* memSummary;

  // Steps 4 to 7: results.
  TAssnRulesTextViewWidget* AssnRulesTextView = nullptr;
  QCheckBox* cbxShowPercent;
  QComboBox* cmbColorType;
  TAssnRulesTreeWidget* AssnRulesTreeView = nullptr;
  QTableView* grdRuleNodes;
  TAssnRulesGridViewWidget* AssnRulesGridView = nullptr;
  QTableView* grdRules;
  TPictureList iltTree;                 // the tree's standard pictures: 0 a node with children, 1 a leaf
  TImageList* iltTreeImages = nullptr;  // the same pictures as the tree view takes them
  TPictureList iltGrid;  // the cross table's pictures: 0 an antecedent cell, 1 a consequent cell
  QTimer* tmrShowHint;

  // Attaches the three views to the miner (once the data module exists).
  void ConnectViews();
  // Column titles and widths of the two rule grids (once their data sources are set).
  void SetUpGrids();

  // The page shown, as a TPage.
  int ActivePage() const;
  // The step number of the page shown, 1 to 7.
  int Step() const { return ActivePage() + 1; }

  // Shows Page without the work of leaving the page shown (a redirect).
  void ActivatePage(int Page);
  void UpdateCaption();
  void HideTabs();
  // The process bracket around every long operation.
  void BeginProcess();
  void EndProcess();

  // Buttons and their work.
  void btnPrevClick();
  void btnNextClick();
  void btnExitClick();
  // After every page change made by Back or Next: the caption names the step now shown.
  void PageControlChange();
  void btnOpenFileClick();
  // Opens FileName as if it had been chosen in the file dialog (command line, drop, the dialog).
  void OpenFile(const QString& FileName);

  // Step 1.
  void tshFindDBShow();
  void tshFindDBHide();
  void lvuFieldsClick();
  void rgpFieldTypeClick(int Option);
  void UpdateFieldImages();
  void BuildTransactions();

  // Steps 2 and 3.
  void mkeSupportMinChange();
  // The step buttons of the four percent fields; all eight follow the one rule of StepPercent.
  void spbSupportMinUpClick();
  void spbSupportMinDownClick();
  void spbSupportMaxUpClick();
  void spbSupportMaxDownClick();
  void spbConfidenceMinUpClick();
  void spbConfidenceMinDownClick();
  void spbConfidenceMaxUpClick();
  void spbConfidenceMaxDownClick();
  void StepPercent(QLineEdit* Field, bool Up);
  void cbxColorizeClick();
  // The text view's PaintRules (taken at its next refresh).
  void SetPaintRules(bool Paint);
  void tshSummaryShow();
  void tshSummaryHide();
  void BuildSummary();
  void StartMining();

  // The percent fields: the value in exact hundredths (unfilled positions count as 0).
  static int PercentHundredths(const QString& Text);
  static double PercentValue(const QString& Text) { return PercentHundredths(Text) / 100.0; }
  static QString FormatPercent(int Hundredths);
  static QString IncPercent(int Hundredths);
  static QString DecPercent(int Hundredths);

  // Steps 4 to 7.
  void AssnRulesTextViewBeforeRefresh();
  void AssnRulesTextViewAfterRefresh();
  void AssnRulesTextViewProgress(TObject* Sender, int APercentValue, const std::string& AProgressText);
  void AssnRulesTextViewEnter();
  void AssnRulesTextViewExit();
  void AssnRulesTextViewSelectionChange();
  void cbxShowPercentClick();
  void cmbColorTypeChange(int Index);
  // A key pressed while the colour list has the focus: true when it is discarded (every key but
  // the ones that move the focus on or open help).
  bool cmbColorTypeKeyDown(QKeyEvent* Key);
  void tshRulesTreeShow();
  void tshRulesTreeHide();
  void tshRulesTableShow();
  void tshRulesTableHide();
  void tmrShowHintTimer();
  // The grid line hints follow Grid while its page is shown.
  void AttachGridHints(QTableView* Grid);
  void DetachGridHints();

  // Help: the help file of the program and the context that F1 opens for a widget.
  QString HelpFile;
  static int HelpContextOf(const QWidget* Widget);
  void ShowHelpFor(const QWidget* Widget);

  // True while long work started by the user runs (a Next, an import, a tree rebuild).
  bool WorkRunning() const { return FWorkDepth > 0; }

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  friend class TWorkGuard;
  void FormCreate();
  void FormShow();
  void CreateFrame();
  void CreateFindDBPage();
  void CreateRangesPage();
  void CreateSummaryPage();
  void CreateResultPages();
  void CreatePictures();
  QWidget* CreateHeaderBand(QWidget* Page, const QString& Title, const QString& Description, bool White);
  // The layout of page Index with its header band at the top.
  QVBoxLayout* CreatePageLayout(int Index, const QString& Title, const QString& Description, bool White);
  // Shows page Index: its show handler runs, then the hide handler of the page left.
  void ChangePage(int Index);
  void CallShowHandler(int Page);
  void CallHideHandler(int Page);
  void FocusActivePage();
  void WorkEnded();

  void PlaceFrame();
  QSize FClientSize{551, 457};
  int FActivePage = tshFindDB;
  bool FNextCommand = false;  // the page is being left by the Next command
  int FWorkDepth = 0;
  bool FCloseRequested = false;
  QMetaObject::Connection FTextSelectionConnection;
};

// Counts long work started by the user, so that none starts inside another and a close
// requested meanwhile waits for the work to return.
class TWorkGuard {
public:
  explicit TWorkGuard(TfrmWizard* Wizard) : FWizard(Wizard) { ++FWizard->FWorkDepth; }
  ~TWorkGuard();
  TWorkGuard(const TWorkGuard&) = delete;
  TWorkGuard& operator=(const TWorkGuard&) = delete;

private:
  TfrmWizard* FWizard;
};

extern TfrmWizard* frmWizard;
