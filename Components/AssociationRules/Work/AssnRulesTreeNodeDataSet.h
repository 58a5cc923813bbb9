// The tree-node rule dataset: a read-only in-memory table that holds the rules of the node
// selected in a rule tree view that its search shows, refilled on every selection change of that
// view.
#pragma once

#include <memory>
#include <string>

#include "AssnRulesTreeView.h"
#include "QD_LangFile.h"
#include "QD_Utils.h"
#include "RulesMemTable.h"

// Named texts of the unit (section "AssnRulesTreeNodeDataSet"; every key followed by ".Caption").
namespace AssnRulesTreeNodeDataSetTexts {
extern std::string sAntecedentField;
extern std::string sConsequentField;
extern std::string sSupportField;
extern std::string sConfidenceField;
extern std::string sLiftField;
extern std::string sCountField;
}  // namespace AssnRulesTreeNodeDataSetTexts
void LocalizeAssnRulesTreeNodeDataSet(TLanguageSource* Source, const std::string& Section,
                                      const std::string& Prefix);
// Registers the table routine with the localization manager after the tables of the units
// registered before it (idempotent; run when the unit is initialised).
void InitializeAssnRulesTreeNodeDataSet();

class TAssnRulesTreeNodeDataSet;

// The tree link of the dataset: refills it on every selection change of the followed tree.
class TAssnRulesTreeNodeDataSetDataLink : public TTreeViewDataLink {
public:
  explicit TAssnRulesTreeNodeDataSetDataLink(TAssnRulesTreeNodeDataSet* ADataSet);
  void RefreshPresentation() override;
  void RulesGone() override;

private:
  TAssnRulesTreeNodeDataSet* FDataSet;
};

class TAssnRulesTreeNodeDataSet : public TRulesMemTable, public ILocalizable {
public:
  explicit TAssnRulesTreeNodeDataSet(TComponent* AOwner = nullptr);
  ~TAssnRulesTreeNodeDataSet() override;
  std::string ClassName() const override { return "TAssnRulesTreeNodeDataSet"; }

  // Refills the table from the followed tree's selected node (opening it first when closed).
  virtual void RefreshRules();
  // Empties the table (not while loading or destroying).
  virtual void ClearRules();
  // Opening also sets the text fields' display widths and refills the table.
  void SetActive(bool Value) override;
  // Copies AutoRefresh and follows the same tree view.
  void Assign(const TPersistent* Source) override;
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;

  bool AutoRefresh() const { return FAutoRefresh; }
  void SetAutoRefresh(bool Value);
  TAssnRulesTreeView* AssnRulesTreeView() const { return FDataLink->TreeView(); }
  void SetAssnRulesTreeView(TAssnRulesTreeView* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetLabels();

  std::unique_ptr<TAssnRulesTreeNodeDataSetDataLink> FDataLink;
  bool FAutoRefresh = true;
};
