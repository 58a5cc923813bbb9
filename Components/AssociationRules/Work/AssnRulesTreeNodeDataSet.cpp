/*
 * Keeps an in-memory table filled with the rules of the node selected in a followed tree view. The
 * data link registers with that view and turns each selection notice into RefreshRules while
 * AutoRefresh is on. RefreshRules takes the selected rule node and appends the rules that the
 * view's search shows. The view is reached only through FDataLink, so the link must exist whenever
 * AssnRulesTreeView() is called.
 */
#include "AssnRulesTreeNodeDataSet.h"

#include "AssnRulesGridView.h"

namespace AssnRulesTreeNodeDataSetTexts {
std::string sAntecedentField = "Условие";
std::string sConsequentField = "Следствие";
std::string sSupportField = "Поддержка";
std::string sConfidenceField = "Достоверность";
std::string sLiftField = "Лифт";
std::string sCountField = "Чеков";
}  // namespace AssnRulesTreeNodeDataSetTexts

using namespace AssnRulesTreeNodeDataSetTexts;

void LocalizeAssnRulesTreeNodeDataSet(TLanguageSource* Source, const std::string& Section,
                                      const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssnRulesTreeNodeDataSet",
                    {{"sAntecedentField", &sAntecedentField, true},
                     {"sConsequentField", &sConsequentField, true},
                     {"sSupportField", &sSupportField, true},
                     {"sConfidenceField", &sConfidenceField, true},
                     {"sLiftField", &sLiftField, true},
                     {"sCountField", &sCountField, true}});
}

void InitializeAssnRulesTreeNodeDataSet() {
  static bool Done = false;
  if (Done) return;
  // Set before the calls below, so a nested or repeated call returns at once and registers nothing
  // twice.
  Done = true;
  InitializeAssnRulesTreeView();
  InitializeAssnRulesGridView();
  RegisterTextTable(&LocalizeAssnRulesTreeNodeDataSet);
}

namespace {
const bool GInit = (InitializeAssnRulesTreeNodeDataSet(), true);
}

TAssnRulesTreeNodeDataSetDataLink::TAssnRulesTreeNodeDataSetDataLink(TAssnRulesTreeNodeDataSet* ADataSet)
    : TTreeViewDataLink(ADataSet), FDataSet(ADataSet) {}

void TAssnRulesTreeNodeDataSetDataLink::RefreshPresentation() {
  if (FDataSet->AutoRefresh()) FDataSet->RefreshRules();
}

void TAssnRulesTreeNodeDataSetDataLink::RulesGone() { FDataSet->RulesGone(); }

TAssnRulesTreeNodeDataSet::TAssnRulesTreeNodeDataSet(TComponent* AOwner)
    : TRulesMemTable(AOwner), FDataLink(std::make_unique<TAssnRulesTreeNodeDataSetDataLink>(this)) {
  SetLabels();
  SetRuleTextDisplayWidths();
  SetReadOnly(true);
}

TAssnRulesTreeNodeDataSet::~TAssnRulesTreeNodeDataSet() {
  Destroying();
  // The link leaves the view's list before it is destroyed; after the reset, Notification sees the
  // null FDataLink and returns early.
  FDataLink->SetTreeView(nullptr);
  FDataLink.reset();
}

void TAssnRulesTreeNodeDataSet::SetLabels() {
  SetDisplayLabels(
      {sAntecedentField, sConsequentField, sSupportField, sConfidenceField, sLiftField, sCountField});
}

void TAssnRulesTreeNodeDataSet::SetAssnRulesTreeView(TAssnRulesTreeView* Value) {
  // Asks to be notified when the view is removed, so that Notification can drop the pointer.
  if (Value != nullptr && Value != AssnRulesTreeView()) Value->FreeNotification(this);
  FDataLink->SetTreeView(Value);
}

void TAssnRulesTreeNodeDataSet::SetAutoRefresh(bool Value) {
  FAutoRefresh = Value;
  if (Value) RefreshRules();
}

void TAssnRulesTreeNodeDataSet::SetActive(bool Value) {
  TRulesMemTable::SetActive(Value);
  // Asks the table's real state, not Value, so rows are read only if it did open.
  if (Active()) {
    SetRuleTextDisplayWidths();
    RefreshRules();
  }
}

void TAssnRulesTreeNodeDataSet::ClearRules() { ClearRecords(); }

void TAssnRulesTreeNodeDataSet::RefreshRules() {
  Refill([this] {
    EmptyTable();
    // Localize changes only the shared texts, so new labels reach the fields here, at the next
    // refill.
    SetLabels();
    TAssnRulesTreeView* Tree = AssnRulesTreeView();
    TRuleNode* Node = Tree != nullptr ? Tree->SelectedRuleNode() : nullptr;
    // With no view, no selection or the caption node selected, the table stays empty.
    if (Node == nullptr) return;
    for (int I = 0; I < Node->RuleCount(); ++I)
      if (Tree->RuleShown(*Node->Rules(I))) AppendRule(*Node->Rules(I));
  });
}

void TAssnRulesTreeNodeDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TRulesMemTable::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove || !FDataLink) return;
  if (AComponent == AssnRulesTreeView()) FDataLink->SetTreeView(nullptr);
  // The view's destructor may have detached the link already, so emptying depends on the link
  // having no view, not on which component went.
  if (AssnRulesTreeView() == nullptr && FAutoRefresh) ClearRules();
}

void TAssnRulesTreeNodeDataSet::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TAssnRulesTreeNodeDataSet*>(Source);
  if (Other == nullptr) {
    TRulesMemTable::Assign(Source);
    return;
  }
  if (Other == this) return;
  // Copied before the view, because attaching notifies the link at once and the link obeys
  // AutoRefresh.
  SetAutoRefresh(Other->FAutoRefresh);
  SetAssnRulesTreeView(Other->AssnRulesTreeView());
}

void TAssnRulesTreeNodeDataSet::Localize(TLanguageSource* Source, const std::string& Section,
                                         const std::string& Prefix) {
  LocalizeAssnRulesTreeNodeDataSet(Source, Section, Prefix);
}
