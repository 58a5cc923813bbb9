// The rule miner: frequent item sets found level by level with the candidate hash tree, the rules
// made from them, the rule tree over their antecedents, the rule texts, and the links through
// which the views learn that what they show may have changed.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "QD_BigSet.h"
#include "QD_LangFile.h"
#include "QD_PersistentList.h"
#include "QD_SettingsStore.h"
#include "QD_Types.h"

class TAssociationRules;
class TDBAssociationRules;
class THashTree;
class TTransaction;
class TAssnRulesLevelIndex;

// ---------------------------------------------------------------------------------------------
// Named texts of the unit (section "AssociationRules"); read at the moment of use.
namespace AssociationRulesTexts {
extern std::string sIfStrDefault;
extern std::string sAndStrDefault;
extern std::string sThenStrDefault;
extern std::string sCommasDefault;
extern std::string sTemplateDefault;
extern std::string msgIndexError;
extern std::string msgOutOfRangeErrF;
extern std::string msgTrainSetIsNil;
extern std::string msgFieldCountLess2;
extern std::string msgNotRulesMined;
extern std::string msgMinSupportCountLessNull;
extern std::string msgOneLargeItemSetsCountErr;
extern std::string msgVerifyTrainSetErr;
extern std::string sMinSupportName;
extern std::string sMinConfidenceName;
extern std::string sMaxSupportName;
extern std::string sMaxConfidenceName;
extern std::string sJoinSetsProgressName;
extern std::string sPruneItemsProgressName;
extern std::string sConstructTreeProgressName;
extern std::string sCountSupportProgressName;
extern std::string sSaveToFile;
extern std::string sLoadFromFile;
}  // namespace AssociationRulesTexts

// Registers the unit's table routine (idempotent; runs when the unit is initialised).
void InitializeAssociationRules();

// The unit's table routine: replaces the 23 texts from Source (section "AssociationRules" when
// Section is empty; keys Prefix + name, in table order).
void LocalizeAssociationRules(TLanguageSource* Source, const std::string& Section, const std::string& Prefix);

// ---------------------------------------------------------------------------------------------
// Host hooks: the application fills them so that a run keeps its window responsive. The engine
// itself knows no toolkit; unfilled hooks do nothing.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crAppStart = -19;  // an arrow with a small hourglass

struct TAssnRulesHost {
  std::function<void()> ProcessMessages;   // handle pending user-interface events
  std::function<TCursor()> GetCursor;      // the screen cursor now
  std::function<void(TCursor)> SetCursor;  // show a cursor
};
// The one set of hooks of the process.
TAssnRulesHost& AssnRulesHost();

// ---------------------------------------------------------------------------------------------
// An index set of article indexes with a support count.
class TItemSet : public TIndexSet {
public:
  int SupportCount = 0;  // transactions that contain the set
  bool Pruned = false;   // has a one-item-smaller subset that is not large

  // From another item set: items, SupportCount and Pruned; from a plain index set: items only.
  void Assign(const TPersistent* Source) override;
  std::string ClassName() const override { return "TItemSet"; }
  // Makes the set exactly Items[0..K-1] (strictly increasing) with capacity K.
  void SetItems(const int* Items, int K);
};

// The owning list of item sets; every allocation for its items is made in its memory manager.
class TItemSets : public TPersistentList {
public:
  TItemSet* Add() { return static_cast<TItemSet*>(TPersistentList::Add()); }
  TItemSet* AddCopy(const TItemSet* Source) {
    return static_cast<TItemSet*>(TPersistentList::AddCopy(Source));
  }
  TItemSet* Items(int Index) const { return static_cast<TItemSet*>(TPersistentList::Items(Index)); }
  // The base list's Pack, then Pack of every item set, with the list's manager active.
  void Pack();
  std::string ClassName() const override { return "TItemSets"; }

protected:
  TPersistent* CreateItem() override;
};

// ---------------------------------------------------------------------------------------------
// One rule Antecedent => Consequent made from the large set ItemSet.
class TRule : public TPersistent {
public:
  TAssociationRules* Owner = nullptr;
  TItemSet* ItemSet = nullptr;  // not owned: objects of the miner's LargeItemSets
  TItemSet* Antecedent = nullptr;
  TItemSet* Consequent = nullptr;
  double Confidence = 0;  // percent
  double Support = 0;     // percent

  std::string AntecedentText() const;
  std::string ConsequentText() const;
  std::string ClassName() const override { return "TRule"; }

protected:
  void AssignTo(TPersistent* Dest) const override;
};

// The rule list; owns its rules.
class TRules : public TPersistent {
public:
  TRules() = default;
  ~TRules() override;
  TRules(const TRules&) = delete;
  TRules& operator=(const TRules&) = delete;

  virtual TRule* Add();
  virtual void Clear();
  // With range check: msgIndexError naming "Rules".
  TRule* Rules(int Index) const;
  TRule* operator[](int Index) const { return Rules(Index); }
  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  void SetCount(int NewCount);
  void SetCapacity(int NewCapacity);
  std::string ClassName() const override { return "TRules"; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  std::vector<TRule*> FItems;  // FCapacity entries, the first FCount in use
  int FCount = 0;
  int FCapacity = 0;
};

// ---------------------------------------------------------------------------------------------
// A node of the rule tree: an antecedent prefix, the rules whose antecedent is exactly that
// prefix, and children for the articles that can come next.
class TRuleNode : public TPersistent {
public:
  explicit TRuleNode(TAssociationRules* AOwner) : Owner(AOwner) {}
  ~TRuleNode() override;
  TRuleNode(const TRuleNode&) = delete;
  TRuleNode& operator=(const TRuleNode&) = delete;

  TAssociationRules* Owner;
  int Level = -1;               // -1 for the root
  int Item = -1;                // last article of the prefix; -1 for the root
  TItemSet* ItemSet = nullptr;  // the large set equal to the prefix; none for the root

  TRule* Rules(int Index) const;  // msgIndexError naming "Rules"
  int RuleCount() const { return static_cast<int>(FRules.size()); }
  TRuleNode* SubNodes(int Index) const;  // msgIndexError naming "SubNodes"
  int SubNodeCount() const { return static_cast<int>(FSubNodes.size()); }
  TRule* AddRule(TRule* Rule);
  void DeleteRule(int Index);
  TRuleNode* AddSubNode();
  virtual void Clear();
  // Percent of transactions containing the prefix (not for the root).
  double Support() const;
  std::string ClassName() const override { return "TRuleNode"; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  friend class TRuleTree;
  // ChildOf: scratch, -1 for every article on entry and on return.
  void Expand(const TAssnRulesLevelIndex* Index, std::vector<int>& ChildOf);
  std::vector<TRuleNode*> FSubNodes;
  std::vector<TRule*> FRules;
};

class TRuleTree : public TPersistent {
public:
  explicit TRuleTree(TAssociationRules* AOwner);
  ~TRuleTree() override;
  TRuleTree(const TRuleTree&) = delete;
  TRuleTree& operator=(const TRuleTree&) = delete;

  TAssociationRules* Owner() const { return FOwner; }
  TRuleNode* Root() const { return FRoot; }
  // Rebuilds the tree from a rule list.
  void Build(const TRules* Rules);
  // Number of nodes below the root.
  int NodeCount() const;
  std::string ClassName() const override { return "TRuleTree"; }

protected:
  void AssignTo(TPersistent* Dest) const override;

private:
  TAssociationRules* FOwner;
  TRuleNode* FRoot;
};

// ---------------------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------------------
// The miner component.
class TAssociationRules : public TComponent, public ILocalizable, public IStorable {
public:
  explicit TAssociationRules(TComponent* AOwner = nullptr);
  ~TAssociationRules() override;
  std::string ClassName() const override { return "TAssociationRules"; }

  // Thresholds in percent, 0..100 (msgOutOfRangeErrF otherwise; the old value stays).
  double MinSupport() const { return FMinSupport; }
  void SetMinSupport(double Value);
  double MaxSupport() const { return FMaxSupport; }
  void SetMaxSupport(double Value);
  double MinConfidence() const { return FMinConfidence; }
  void SetMinConfidence(double Value);
  double MaxConfidence() const { return FMaxConfidence; }
  void SetMaxConfidence(double Value);

  TDBAssociationRules* TrainSet() const { return FTrainSet; }
  void SetTrainSet(TDBAssociationRules* Value);

  // Formatting; a changed value refreshes the views.
  const std::string& IfStr() const { return FIfStr; }
  void SetIfStr(const std::string& Value);
  const std::string& ThenStr() const { return FThenStr; }
  void SetThenStr(const std::string& Value);
  const std::string& AndStr() const { return FAndStr; }
  void SetAndStr(const std::string& Value);
  const std::string& Commas() const { return FCommas; }
  void SetCommas(const std::string& Value);
  const std::string& Template() const { return FTemplate; }
  void SetTemplate(const std::string& Value);
  bool UseBrackets() const { return FUseBrackets; }
  void SetUseBrackets(bool Value);
  bool UseFieldName() const { return FUseFieldName; }
  void SetUseFieldName(bool Value);

  bool BuildTreeAutomatic() const { return FBuildTreeAutomatic; }
  void SetBuildTreeAutomatic(bool Value);

  TPercentProgressEvent OnProgress;
  TNotifyEvent OnBeforeMineRules, OnProgressMineRules, OnAfterMineRules;
  TNotifyEvent OnBeforeSave, OnProgressSave, OnAfterSave;
  TNotifyEvent OnBeforeLoad, OnProgressLoad, OnAfterLoad;
  TNotifyEvent OnRefreshPresentation;

  // Results.
  TRules* Rules() const { return FRules; }
  TRuleTree* RuleTree() const { return FRuleTree; }
  TItemSets* LargeItemSets() const { return FLargeItemSets; }
  int Positions(int Index) const;  // msgIndexError naming "Positions"
  int PositionCount() const { return static_cast<int>(FPositions.size()); }
  const std::vector<std::string>& AIDList() const { return FAIDList; }
  const std::string& FieldName() const { return FFieldName; }
  int TranCount() const { return FTranCount; }
  int MinSupportCount() const { return FMinSupportCount; }
  bool RulesMined() const { return FRulesMined; }
  // May be set from a signal handler (a lock-free atomic flag).
  bool StopRequested() const { return FStopRequested.load(std::memory_order_relaxed); }
  void SetStopRequested(bool Value) { FStopRequested.store(Value, std::memory_order_relaxed); }
  TAssnRulesDataLinks* DataLinks() const { return FDataLinks; }

  // Operations.
  void MineRules();
  void BuildRuleTree();
  void ClearResults();
  const std::string& GetAID(int Index) const;
  std::string ItemSetText(const TIndexSet* ItemSet) const;
  // The large set with the same items as Set, or none (searched within the level of its size).
  TItemSet* FindItemSet(const TIndexSet* Set) const;
  TItemSet* FindItemSet(const int* Items, int Count) const;
  // Index in LargeItemSets of that very object, or -1.
  int IndexOfItemSet(const TItemSet* ItemSet) const;
  void Assign(const TPersistent* Source) override;

  void AddDataLink(TAssnRulesDataLink* Link);
  void RemoveDataLink(TAssnRulesDataLink* Link);
  void RefreshPresentation();

  // ILocalizable: runs the unit's table routine (the unit-wide texts, not this miner's properties).
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;
  // IStorable (AssociationRulesStorage).
  void LoadSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) override;
  void SaveSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) override;

  // Tells the miner that LargeItemSets and Positions were replaced from outside a run (a load):
  // FindItemSet then searches each level by binary search only when the level is in
  // lexicographic order, else linearly.
  void LevelsChanged();
  // True when Positions describes LargeItemSets: starts at 0, never decreasing, within the list,
  // and every set of level i has i + 1 items.
  bool PositionsMatchSets() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend void LoadAssociationRules(TAssociationRules&, TSettingsStore&, const std::string&,
                                   const std::string&);
  friend void SaveAssociationRules(TAssociationRules&, TSettingsStore&, const std::string&,
                                   const std::string&);
  friend class TAssnRulesMiningRun;
  friend class TAssnRulesLevelIndex;

  void SetThreshold(double& Field, double Value, const std::string& Name);
  void SetString(std::string& Field, const std::string& Value);
  void GenerateRules();

  double FMinSupport = 1, FMaxSupport = 20, FMinConfidence = 40, FMaxConfidence = 90;
  TDBAssociationRules* FTrainSet = nullptr;
  std::string FIfStr, FThenStr, FAndStr, FCommas, FTemplate;
  bool FUseBrackets = false, FUseFieldName = false, FBuildTreeAutomatic = true;

  TItemSets* FLargeItemSets = nullptr;
  TRules* FRules = nullptr;
  std::vector<std::string> FAIDList;
  TRuleTree* FRuleTree = nullptr;
  TAssnRulesDataLinks* FDataLinks = nullptr;
  std::vector<int> FPositions;
  std::string FFieldName;
  int FTranCount = 0;
  int FMinSupportCount = 0;
  bool FRulesMined = false;
  std::atomic<bool> FStopRequested{false};
  int FLastPercent = 0;  // shared by mining, saving and loading
  bool FLevelsOrdered = true;
};
