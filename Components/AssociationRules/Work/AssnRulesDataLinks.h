// The links through which the views learn that what the miner shows may have changed: each view
// owns a link, the miner keeps the list of the links attached to it.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"

class TAssociationRules;

// The link a view owns to hear that the miner's results or formatting may have changed.
class TAssnRulesDataLink : public TPersistent {
public:
  explicit TAssnRulesDataLink(TComponent* AComponent) : FComponent(AComponent) {}
  ~TAssnRulesDataLink() override;
  TAssnRulesDataLink(const TAssnRulesDataLink&) = delete;
  TAssnRulesDataLink& operator=(const TAssnRulesDataLink&) = delete;

  TComponent* Component() const { return FComponent; }
  TAssociationRules* AssnRules() const { return FAssnRules; }
  // Detaches from the current miner and attaches to AValue (which refreshes the view at once).
  void SetAssnRules(TAssociationRules* AValue);
  virtual void RefreshPresentation() = 0;
  std::string ClassName() const override { return "TAssnRulesDataLink"; }

private:
  friend class TAssnRulesDataLinks;
  TComponent* FComponent;
  TAssociationRules* FAssnRules = nullptr;
};

// The miner's list of links; does not own them.
class TAssnRulesDataLinks : public TObject {
public:
  TAssnRulesDataLinks() = default;
  // Sets AssnRules of every link still in the list to none, without notifying any view.
  ~TAssnRulesDataLinks() override;
  TAssnRulesDataLinks(const TAssnRulesDataLinks&) = delete;
  TAssnRulesDataLinks& operator=(const TAssnRulesDataLinks&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TAssnRulesDataLink* Items(int Index) const;
  int IndexOf(const TAssnRulesDataLink* Link) const;
  void Add(TAssnRulesDataLink* Link) { FItems.push_back(Link); }
  void Remove(TAssnRulesDataLink* Link);
  // Notifies every link in list order.
  virtual void RefreshPresentation();
  std::string ClassName() const override { return "TAssnRulesDataLinks"; }

private:
  std::vector<TAssnRulesDataLink*> FItems;
};
