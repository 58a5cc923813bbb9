// Steps 4 to 7: the handlers of the result pages (the rule text's events, the tree's rebuilds,
// the grids' hints).
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "GrdLineHinter.h"
#include "WizardForm.h"

void TfrmWizard::AssnRulesTextViewBeforeRefresh() { BeginProcess(); }

void TfrmWizard::AssnRulesTextViewAfterRefresh() { EndProcess(); }

void TfrmWizard::AssnRulesTextViewProgress(TObject* Sender, int APercentValue,
                                           const std::string& AProgressText) {
  FData->DBAssociationRulesProgress(Sender, APercentValue, AProgressText);
}

// While the rule text has the focus every selection collapses to the caret.
void TfrmWizard::AssnRulesTextViewEnter() {
  disconnect(FTextSelectionConnection);
  FTextSelectionConnection = connect(FResults.AssnRulesTextView, &TAssnRulesTextViewWidget::selectionChanged,
                                     this, [this] { AssnRulesTextViewSelectionChange(); });
}

void TfrmWizard::AssnRulesTextViewExit() { disconnect(FTextSelectionConnection); }

void TfrmWizard::AssnRulesTextViewSelectionChange() {
  if (FResults.AssnRulesTextView->HasSelection()) FResults.AssnRulesTextView->CollapseSelection();
}

void TfrmWizard::RebuildTreeKeepingSelection(const std::function<void(TAssnRulesTreeView&)>& Change,
                                             const std::function<void(TAssnRulesTreeView&)>& Undo) {
  if (WorkRunning()) return;
  TWorkGuard Guard(this);
  TAssnRulesTreeView& View = *FResults.AssnRulesTreeView->View();
  // The node shown by its rule node (the caption node has none), found again after the rebuild.
  const bool CaptionSelected = View.Selected() != nullptr && View.Selected()->Data == nullptr;
  TRuleNode* Kept = View.SelectedRuleNode();
  try {
    Change(View);
    // A rebuild stopped by Cancel leaves no half tree: the setting before it comes back.
    if (Canceled && Undo) Undo(View);
  } catch (...) {
    ReportError(std::current_exception());
    return;
  }
  if (Kept == nullptr && !CaptionSelected) return;
  for (TTreeNode* Node : View.AllNodes()) {
    if (Node->Data != Kept || (Kept == nullptr && Node->Parent() != nullptr)) continue;
    View.SetSelected(Node);
    for (QTreeWidgetItem* Item = FResults.AssnRulesTreeView->currentItem(); Item && Item->parent();)
      (Item = Item->parent())->setExpanded(true);
    break;
  }
}

void TfrmWizard::cbxShowPercentClick() {
  RebuildTreeKeepingSelection(
      [this](TAssnRulesTreeView& View) { View.SetShowPercent(FResults.cbxShowPercent->isChecked()); },
      [this](TAssnRulesTreeView& View) {
        const QSignalBlocker Block(FResults.cbxShowPercent);
        FResults.cbxShowPercent->setChecked(!FResults.cbxShowPercent->isChecked());
        View.SetShowPercent(FResults.cbxShowPercent->isChecked());
      });
}

void TfrmWizard::cmbColorTypeChange(int Index) {
  if (Index < 0 || Index > 3) return;
  const TAssnRulesPaintType Before = FResults.AssnRulesTreeView->View()->PaintType();
  RebuildTreeKeepingSelection(
      [Index](TAssnRulesTreeView& View) { View.SetPaintType(static_cast<TAssnRulesPaintType>(Index)); },
      [this, Before](TAssnRulesTreeView& View) {
        const QSignalBlocker Block(FResults.cmbColorType);
        FResults.cmbColorType->setCurrentIndex(Before);
        View.SetPaintType(Before);
      });
  // Chosen with the mouse, the list had given the focus to its drop-down: it takes it back, so
  // that the next key reaches the list (which swallows it), not the window.
  FResults.cmbColorType->setFocus(Qt::OtherFocusReason);
}

bool TfrmWizard::cmbColorTypeKeyDown(QKeyEvent* Key) {
  const int Code = Key->key();
  if (Code == Qt::Key_Tab || Code == Qt::Key_Backtab || Code == Qt::Key_F1) return false;
  Key->accept();
  return true;
}

void TfrmWizard::AttachGridHints(QTableView* Grid) {
  GridHinter->Grid = Grid;
  tmrShowHint->start();
}

void TfrmWizard::DetachGridHints() {
  tmrShowHint->stop();
  GridHinter->HideCellHint();
  GridHinter->Grid = nullptr;
}

void TfrmWizard::tshRulesTreeShow() { AttachGridHints(FResults.grdRuleNodes); }

void TfrmWizard::tshRulesTreeHide() { DetachGridHints(); }

void TfrmWizard::tshRulesTableShow() {
  FFrame.btnNext->setEnabled(false);  // the last step
  AttachGridHints(FResults.grdRules);
}

void TfrmWizard::tshRulesTableHide() {
  FFrame.btnNext->setEnabled(true);
  DetachGridHints();
}

void TfrmWizard::tmrShowHintTimer() {
  const QPoint Pos = QCursor::pos();
  if (Pos == LastMousePos) {
    GridHinter->ShowCellHint();
    return;
  }
  LastMousePos = Pos;
  GridHinter->HideCellHint();
}
