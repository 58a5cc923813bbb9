// The building of the wizard's frame and of its seven pages: every control with its text, name,
// help context and place. The controls are handed back to the window, which wires them to its
// handlers.
#pragma once

#include <QSize>
#include <QString>

#include "WizardPictures.h"

class QAction;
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
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QWidget;
class TAssnRulesGridViewWidget;
class TAssnRulesTextViewWidget;
class TAssnRulesTreeWidget;
class TImageList;
class TSpinButtons;
struct TOpenDialog;

// Steps of the wizard, in page order.
enum TWizardPage {
  tshFindDB,
  tshRanges,
  tshSummary,
  tshRulesText,
  tshRulesTree,
  tshColorTable,
  tshRulesTable
};
constexpr int WizardStepCount = 7;

// 551 x 457 where the font allows; wider where a line of the pages that must not wrap needs
// more room.
QSize TextClientSize();

// The page stack and the button bar below it; Save and Export, at the left of the bar, are shown
// on the result pages only.
struct TWizardFrame {
  QStackedWidget* PageControl;
  QWidget* Pages[WizardStepCount];
  QWidget* pnlBottom;
  QPushButton* btnSave;
  QPushButton* btnExport;
  QPushButton* btnPrev;
  QPushButton* btnNext;
  QPushButton* btnExit;
};
TWizardFrame BuildFrame(QWidget* Window);

// Step 1: the file, its format, the roles of its columns and a look at its first records.
struct TFindDBPage {
  QLineEdit* ledFileName;
  QPushButton* btnOpenFile;
  QComboBox* cmbFormat;  // the formats in TImportFormat order
  QCheckBox* cbxAllRecords;
  QToolButton* btnRecentFiles;   // its menu offers the files opened last
  QPushButton* btnOpenDatabase;  // a database table or query in place of a file
  QTreeWidget* lvuFields;
  QGroupBox* rgpFieldType;
  QButtonGroup* rgpFieldTypeButtons;
  QRadioButton* rgpFieldTypeOptions[3];
  QWidget* pnlLegend;  // the role pictures with their meaning
  QLabel* lblPreview;  // the preview's title, of a file or a database
  QTableWidget* grdPreview;
};
// The meaning of a role picture (the roles' option texts).
QString FieldRoleText(int Role);
// The field list shows pictures of the size of FieldPictures; OpenDialog gets its settings.
TFindDBPage BuildFindDBPage(QWidget* Page, const TPictureList& FieldPictures, TOpenDialog& OpenDialog);

// Step 2: the four percent fields with their step buttons, the rule limit, and the colouring of
// the rule text.
struct TRangesPage {
  QLineEdit* mkeSupportMin;
  QLineEdit* mkeSupportMax;
  QLineEdit* mkeConfidenceMin;
  QLineEdit* mkeConfidenceMax;
  TSpinButtons* spbSupportMin;
  TSpinButtons* spbSupportMax;
  TSpinButtons* spbConfidenceMin;
  TSpinButtons* spbConfidenceMax;
  QLineEdit* edtMaxRules;  // the most rules a run keeps, 0 for all
  QCheckBox* cbxColorize;
};
TRangesPage BuildRangesPage(QWidget* Page);

// Step 3: the summary of the choices made.
QPlainTextEdit* BuildSummaryPage(QWidget* Page);

// The context menu of a rule grid: the copy of the selected rows (Ctrl+C) and the export command.
struct TRuleGridMenu {
  QAction* actCopy;
  QAction* actExport;
};

// Steps 4 to 7: the rule text, the rule tree with the rules of its selected node, the cross
// table and the table of all rules. The views are not attached to a miner yet.
struct TResultPages {
  TAssnRulesTextViewWidget* AssnRulesTextView;
  QCheckBox* cbxShowPercent;
  QComboBox* cmbColorType;
  TAssnRulesTreeWidget* AssnRulesTreeView;
  TImageList* iltTreeImages;  // the tree's pictures as the tree view takes them (the caller's)
  QTableView* grdRuleNodes;
  TRuleGridMenu RuleNodesMenu;
  TAssnRulesGridViewWidget* AssnRulesGridView;
  QTableView* grdRules;
  TRuleGridMenu RulesMenu;
  // The status line at the foot of each result page (steps 4 to 7, in page order): the counts of
  // the run.
  QLabel* lblStatus[4];
  // The search by article, one row below the header band of the result page shown (PlaceSearchBar):
  // the part of an article name and the side of the rules it is looked for in (TRuleSearchSide
  // order).
  QWidget* pnlSearch;
  QLineEdit* edtSearch;
  QComboBox* cmbSearchSide;
};
TResultPages BuildResultPages(QWidget* const (&Pages)[WizardStepCount], const TPictureList& TreePictures,
                              const TPictureList& GridPictures);

// Moves the search row to the result page Page, below its header band.
void PlaceSearchBar(const TResultPages& Results, QWidget* Page);

// Column titles and widths of a rule grid once its data source is set: Widths as designed,
// wider where a title needs more room; the row indicator follows the current record.
inline constexpr int RuleGridColumns = 6;
void SetUpRuleGrid(QTableView* Grid, const int (&Widths)[RuleGridColumns]);
