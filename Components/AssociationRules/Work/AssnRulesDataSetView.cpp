#include "AssnRulesDataSetView.h"

#include "AssnRulesTreeNodeDataSet.h"

namespace AssnRulesDataSetViewTexts {
std::string sAssnRulesDataSetViewProcessName = "Заполнение набора данных, содержащего правила";
std::string sAntecedentField = "Условие";
std::string sConsequentField = "Следствие";
std::string sSupportField = "Поддержка";
std::string sConfidenceField = "Достоверность";
}  // namespace AssnRulesDataSetViewTexts

using namespace AssnRulesDataSetViewTexts;

void LocalizeAssnRulesDataSetView(TLanguageSource* Source, const std::string& Section,
                                  const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssnRulesDataSetView",
                    {{"sAssnRulesDataSetViewProcessName", &sAssnRulesDataSetViewProcessName, false},
                     {"sAntecedentField", &sAntecedentField, true},
                     {"sConsequentField", &sConsequentField, true},
                     {"sSupportField", &sSupportField, true},
                     {"sConfidenceField", &sConfidenceField, true}});
}

void InitializeAssnRulesDataSetView() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  InitializeAssnRulesTreeNodeDataSet();
  RegisterTextTable(&LocalizeAssnRulesDataSetView);
}

namespace {
const bool GInit = (InitializeAssnRulesDataSetView(), true);
}

TAssnRulesDataSetViewDataLink::TAssnRulesDataSetViewDataLink(TAssnRulesDataSetView* ADataSet)
    : TAssnRulesDataLink(ADataSet), FDataSet(ADataSet) {}

void TAssnRulesDataSetViewDataLink::RefreshPresentation() {
  if (FDataSet->AutoRefresh())
    FDataSet->RefreshRules();
  else
    FDataSet->RulesGone();
}

TAssnRulesDataSetView::TAssnRulesDataSetView(TComponent* AOwner)
    : TRulesMemTable(AOwner), FDataLink(std::make_unique<TAssnRulesDataSetViewDataLink>(this)) {
  SetLabels();
  SetRuleTextDisplayWidths();
}

TAssnRulesDataSetView::~TAssnRulesDataSetView() {
  Destroying();
  FDataLink->SetAssnRules(nullptr);
  FDataLink.reset();
}

void TAssnRulesDataSetView::SetLabels() {
  SetDisplayLabels(sAntecedentField, sConsequentField, sSupportField, sConfidenceField);
}

TAssociationRules* TAssnRulesDataSetView::AssnRules() const { return FDataLink->AssnRules(); }

void TAssnRulesDataSetView::SetAssnRules(TAssociationRules* Value) {
  if (Value != nullptr && Value != AssnRules()) Value->FreeNotification(this);
  FDataLink->SetAssnRules(Value);
  if (Value == nullptr && FAutoRefresh) ClearRules();
}

void TAssnRulesDataSetView::SetAutoRefresh(bool Value) {
  FAutoRefresh = Value;
  if (Value) RefreshRules();
}

void TAssnRulesDataSetView::SetActive(bool Value) {
  TRulesMemTable::SetActive(Value);
  if (Active()) {
    SetRuleTextDisplayWidths();
    RefreshRules();
  }
}

void TAssnRulesDataSetView::ClearRules() { ClearRecords(); }

void TAssnRulesDataSetView::RefreshRules() {
  const bool Refilled = Refill([this] {
    FLastPercent = -1;
    if (OnBeforeRefresh) OnBeforeRefresh(this);
    EmptyTable();
    SetLabels();
    TAssociationRules* Miner = AssnRules();
    if (Miner == nullptr || !Miner->RulesMined()) return;
    const int N = Miner->Rules()->Count();
    DoProgress(-1, N);
    AppendRules(*Miner->Rules());
    DoProgress(N - 1, N);
  });
  if (Refilled && OnAfterRefresh) OnAfterRefresh(this);
}

void TAssnRulesDataSetView::DoProgress(int Index, int Total) {
  if (Total == 0) return;
  const int Percent = static_cast<int>(static_cast<long long>(Index + 1) * 100 / Total);
  ReportChangedPercent(OnProgress, this, Percent, FLastPercent, sAssnRulesDataSetViewProcessName);
}

void TAssnRulesDataSetView::Notification(TComponent* AComponent, TOperation Operation) {
  TRulesMemTable::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove || !FDataLink) return;
  if (AComponent == AssnRules()) FDataLink->SetAssnRules(nullptr);
  if (AssnRules() == nullptr && FAutoRefresh) ClearRules();
}

void TAssnRulesDataSetView::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TAssnRulesDataSetView*>(Source);
  if (Other == nullptr) {
    TRulesMemTable::Assign(Source);
    return;
  }
  if (Other == this) return;
  SetAutoRefresh(Other->FAutoRefresh);
  SetAssnRules(Other->AssnRules());
}

void TAssnRulesDataSetView::Localize(TLanguageSource* Source, const std::string& Section,
                                     const std::string& Prefix) {
  LocalizeAssnRulesDataSetView(Source, Section, Prefix);
}
