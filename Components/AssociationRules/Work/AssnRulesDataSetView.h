// The rule table dataset: a read-only in-memory table with one record per rule of a miner that
// its search shows, in the order of the miner's rule list, refilled whenever the miner reports a
// change.
#pragma once

#include <memory>
#include <string>

#include "AssnRulesRuleSearch.h"
#include "AssociationRules.h"
#include "QD_LangFile.h"
#include "QD_MemoryManager.h"
#include "QD_Types.h"
#include "QD_Utils.h"
#include "RulesMemTable.h"

// Named texts of the unit (section "AssnRulesDataSetView"; the six labels are read under their
// name followed by ".Caption").
namespace AssnRulesDataSetViewTexts {
extern std::string sAssnRulesDataSetViewProcessName;
extern std::string sAntecedentField;
extern std::string sConsequentField;
extern std::string sSupportField;
extern std::string sConfidenceField;
extern std::string sLiftField;
extern std::string sCountField;
}  // namespace AssnRulesDataSetViewTexts
void LocalizeAssnRulesDataSetView(TLanguageSource* Source, const std::string& Section,
                                  const std::string& Prefix);
// Registers the table routine with the localization manager after the tables of the units
// registered before it (idempotent; run when the unit is initialised).
void InitializeAssnRulesDataSetView();

class TAssnRulesDataSetView;

// The miner's link of the dataset: refills it when the miner reports a change.
class TAssnRulesDataSetViewDataLink : public TAssnRulesDataLink {
public:
  explicit TAssnRulesDataSetViewDataLink(TAssnRulesDataSetView* ADataSet);
  void RefreshPresentation() override;

private:
  TAssnRulesDataSetView* FDataSet;
};

class TAssnRulesDataSetView : public TRulesMemTable, public ILocalizable {
public:
  explicit TAssnRulesDataSetView(TComponent* AOwner = nullptr);
  ~TAssnRulesDataSetView() override;
  std::string ClassName() const override { return "TAssnRulesDataSetView"; }

  // Empties the table (not while loading or destroying).
  virtual void ClearRules();
  // Refills the table from the miner's rules (opening it first when it is closed).
  virtual void RefreshRules();
  // Opening also sets the text fields' display widths and refills the table.
  void SetActive(bool Value) override;
  // Copies AutoRefresh and the search and attaches to the same miner.
  void Assign(const TPersistent* Source) override;
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;

  bool AutoRefresh() const { return FAutoRefresh; }
  void SetAutoRefresh(bool Value);
  TAssociationRules* AssnRules() const;
  void SetAssnRules(TAssociationRules* Value);
  // The search: a change refills the table with the rules it shows (AutoRefresh on).
  const TRuleSearch& Search() const { return FSearch; }
  void SetSearch(const TRuleSearch& Value);
  // With a search, the indexes in the miner's rule list of the rows' rules (ascending); empty
  // without one, when row r is rule r.
  const TVectorInt& SearchedRuleIndexes() const { return FSearched; }
  // The index in the miner's rule list of the rule of a row, and the row of a rule (-1 when it
  // is not shown).
  int RuleOfRow(int Row) const;
  int RowOfRule(int Rule) const;
  TNotifyEvent OnBeforeRefresh;
  TNotifyEvent OnAfterRefresh;
  TPercentProgressEvent OnProgress;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DoProgress(int Index, int Total);
  void SetLabels();
  void SetSearched(TVectorInt Rules);

  int FLastPercent = -1;
  std::unique_ptr<TAssnRulesDataSetViewDataLink> FDataLink;
  bool FAutoRefresh = true;
  TRuleSearch FSearch;
  TVectorInt FSearched;
  TBudgetCharge FSearchedCharge;
};
