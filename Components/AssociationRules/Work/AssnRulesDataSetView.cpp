/*
 * Fills an in-memory table with the miner's rules, either all of them or those matching a search.
 * The data link reports changes of the miner, and RefreshRules then rebuilds the table if
 * automatic refresh is on. During a search FSearched maps table rows to rule numbers, so it has to
 * be replaced together with the records. The miner is not owned: free notification detaches the
 * view when the miner goes away.
 */
#include "AssnRulesDataSetView.h"

#include <algorithm>

#include "AssnRulesTreeNodeDataSet.h"

namespace AssnRulesDataSetViewTexts {
std::string sAssnRulesDataSetViewProcessName = "Заполнение набора данных, содержащего правила";
std::string sAntecedentField = "Условие";
std::string sConsequentField = "Следствие";
std::string sSupportField = "Поддержка";
std::string sConfidenceField = "Достоверность";
std::string sLiftField = "Лифт";
std::string sCountField = "Чеков";
}  // namespace AssnRulesDataSetViewTexts

using namespace AssnRulesDataSetViewTexts;

void LocalizeAssnRulesDataSetView(TLanguageSource* Source, const std::string& Section,
                                  const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssnRulesDataSetView",
                    {{"sAssnRulesDataSetViewProcessName", &sAssnRulesDataSetViewProcessName, false},
                     {"sAntecedentField", &sAntecedentField, true},
                     {"sConsequentField", &sConsequentField, true},
                     {"sSupportField", &sSupportField, true},
                     {"sConfidenceField", &sConfidenceField, true},
                     {"sLiftField", &sLiftField, true},
                     {"sCountField", &sCountField, true}});
}

void InitializeAssnRulesDataSetView() {
  // The function may be called explicitly as well as through GInit; the flag keeps the text table
  // from being registered twice.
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
  // Without automatic refresh the table is not refilled here, but it still has to learn that the
  // rules behind it may have changed.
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
  // Detaching goes through the link, not through this class's SetAssnRules, so no records are
  // cleared during destruction. Notification tests FDataLink for null because it may be called
  // once the link is gone.
  FDataLink->SetAssnRules(nullptr);
  FDataLink.reset();
}

void TAssnRulesDataSetView::SetLabels() {
  SetDisplayLabels(
      {sAntecedentField, sConsequentField, sSupportField, sConfidenceField, sLiftField, sCountField});
}

TAssociationRules* TAssnRulesDataSetView::AssnRules() const { return FDataLink->AssnRules(); }

void TAssnRulesDataSetView::SetAssnRules(TAssociationRules* Value) {
  // Asks for the opRemove call that lets Notification drop the pointer before it dangles.
  if (Value != nullptr && Value != AssnRules()) Value->FreeNotification(this);
  FDataLink->SetAssnRules(Value);
  // Attaching a miner refreshes through the link, but detaching notifies nobody, so the old rules
  // are cleared here.
  if (Value == nullptr && FAutoRefresh) ClearRules();
}

void TAssnRulesDataSetView::SetAutoRefresh(bool Value) {
  FAutoRefresh = Value;
  if (Value) RefreshRules();
}

void TAssnRulesDataSetView::SetActive(bool Value) {
  // The base class goes first, since Active() below must give the resulting state, not the
  // requested one.
  TRulesMemTable::SetActive(Value);
  if (Active()) {
    SetRuleTextDisplayWidths();
    RefreshRules();
  }
}

void TAssnRulesDataSetView::SetSearch(const TRuleSearch& Value) {
  if (Value == FSearch) return;
  FSearch = Value;
  if (FAutoRefresh) RefreshRules();
}

int TAssnRulesDataSetView::RuleOfRow(int Row) const {
  // Without a search, rows and rules share their numbers, and Row is returned without a range
  // check.
  if (!FSearch.Active()) return Row;
  return Row >= 0 && Row < static_cast<int>(FSearched.size()) ? FSearched[static_cast<std::size_t>(Row)] : -1;
}

int TAssnRulesDataSetView::RowOfRule(int Rule) const {
  if (!FSearch.Active()) return Rule >= 0 && Rule < RecordCount() ? Rule : -1;
  // The binary search relies on FSearched being in ascending order. With {2, 5, 9}, rule 5 is in
  // row 1, while rule 6 lands on 9 and gives -1.
  const auto At = std::lower_bound(FSearched.begin(), FSearched.end(), Rule);
  return At != FSearched.end() && *At == Rule ? static_cast<int>(At - FSearched.begin()) : -1;
}

void TAssnRulesDataSetView::SetSearched(TVectorInt Rules) {
  // The capacity is read before the move, which would leave Rules without its buffer.
  FSearchedCharge.Set(Rules.capacity() * sizeof(int));
  FSearched = std::move(Rules);
}

void TAssnRulesDataSetView::ClearRules() {
  SetSearched({});
  ClearRecords();
}

void TAssnRulesDataSetView::RefreshRules() {
  const bool Refilled = Refill([this] {
    // No real percentage equals -1, so the first report of 0 counts as a change.
    FLastPercent = -1;
    if (OnBeforeRefresh) OnBeforeRefresh(this);
    EmptyTable();
    SetSearched({});
    SetLabels();
    TAssociationRules* Miner = AssnRules();
    // Leaves only the lambda: the table stays empty, and OnAfterRefresh still runs if Refill
    // reports success.
    if (Miner == nullptr || !Miner->RulesMined()) return;
    const TRules& Rules = *Miner->Rules();
    const int N = Rules.Count();
    // Index -1 stands for nothing done and gives 0 percent; N - 1 at the end gives 100.
    DoProgress(-1, N);
    if (FSearch.Active()) {
      SetSearched(SearchedRules(Rules, TRuleSearchMatcher(Miner->AIDList(), FSearch)));
      for (const int Rule : FSearched) AppendRule(*Rules.Rules(Rule));
    } else {
      AppendRules(Rules);
    }
    DoProgress(N - 1, N);
  });
  if (Refilled && OnAfterRefresh) OnAfterRefresh(this);
}

void TAssnRulesDataSetView::DoProgress(int Index, int Total) {
  if (Total == 0) return;
  // The product is formed in 64 bits, as 30 million rules times 100 would overflow an int.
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
  // The search is copied directly and first, so that the refreshes set off by the next two calls
  // already use it.
  FSearch = Other->FSearch;
  SetAutoRefresh(Other->FAutoRefresh);
  SetAssnRules(Other->AssnRules());
}

void TAssnRulesDataSetView::Localize(TLanguageSource* Source, const std::string& Section,
                                     const std::string& Prefix) {
  LocalizeAssnRulesDataSetView(Source, Section, Prefix);
}
