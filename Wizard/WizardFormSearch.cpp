// The search of the result pages: the search row's text and side given to the four views in one
// go, and the keys of the row.
#include <algorithm>

#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include "AssnRulesDataSetView.h"
#include "AssnRulesGridViewWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "DataModule.h"
#include "ProgressForm.h"
#include "WizardForm.h"

namespace {

// From this many rules a search is shown with the progress window, as the views' builds are.
constexpr int SearchProgressRules = 100000;

}  // namespace

void TfrmWizard::WireSearch() {
  tmrSearch = new QTimer(this);
  tmrSearch->setObjectName(QStringLiteral("tmrSearch"));
  tmrSearch->setSingleShot(true);
  tmrSearch->setInterval(SearchPause);
  connect(tmrSearch, &QTimer::timeout, this, [this] { ApplySearch(); });
  connect(FResults.edtSearch, &QLineEdit::textEdited, this, [this] { edtSearchChange(); });
  connect(FResults.edtSearch, &QLineEdit::returnPressed, this, [this] { ApplySearch(); });
  // The clear button empties the text without an edit of the user's.
  connect(FResults.edtSearch, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (Text.isEmpty()) ApplySearch();
  });
  connect(FResults.cmbSearchSide, &QComboBox::activated, this, [this] { ApplySearch(); });
  auto* Find = new QShortcut(QKeySequence::Find, this);
  Find->setContext(Qt::WindowShortcut);
  connect(Find, &QShortcut::activated, this, [this] {
    if (ActivePage() < tshRulesText) return;
    FResults.edtSearch->setFocus(Qt::ShortcutFocusReason);
    FResults.edtSearch->selectAll();
  });
}

void TfrmWizard::edtSearchChange() { tmrSearch->start(); }

TRuleSearch TfrmWizard::ShownSearch() const {
  return FData != nullptr ? FData->AssnRulesDataSetView->Search() : TRuleSearch();
}

void TfrmWizard::ApplySearch() {
  tmrSearch->stop();
  if (FData == nullptr) return;
  if (WorkRunning()) {
    // Typed while the views were rebuilt: taken once they are done.
    tmrSearch->start();
    return;
  }
  const TRuleSearch Search{FResults.edtSearch->text().toStdString(),
                           static_cast<TRuleSearchSide>(std::max(0, FResults.cmbSearchSide->currentIndex()))};
  if (Search == ShownSearch()) return;
  QWidget* Focus = focusWidget();
  const bool Long = FData->RuleCount() >= SearchProgressRules;
  if (Long) {
    FProgress->btnCancel->hide();
    BeginProcess();
  }
  FProcessHeld = true;
  // The tree first: it keeps its selected node where the search keeps it.
  RebuildTreeKeepingSelection([&Search](TAssnRulesTreeView& View) { View.SetSearch(Search); });
  {
    TWorkGuard Guard(this);
    try {
      FResults.AssnRulesTextView->View().SetSearch(Search);
      FResults.AssnRulesGridView->View().SetSearch(Search);
      FData->AssnRulesDataSetView->SetSearch(Search);
    } catch (...) {
      ReportError(std::current_exception());
    }
  }
  FProcessHeld = false;
  if (Long) {
    EndProcess();
    FProgress->btnCancel->show();
  }
  UpdateStatusLines();
  if (Focus != nullptr && Focus->isVisible()) Focus->setFocus(Qt::OtherFocusReason);
}
