// The rule miner: its thresholds and text format, the run that finds the large item sets
// (AssnRulesMiningRun.h), the rules made from them (AssnRulesItemSets.h), the rule tree over their
// antecedents (AssnRulesRuleTree.h), the rule texts, and the links through which the views learn
// that what they show may have changed (AssnRulesDataLinks.h). The unit's named texts and the
// host hooks are here too.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssnRulesDataLinks.h"
#include "AssnRulesItemSets.h"
#include "AssnRulesRuleTree.h"
#include "Classes.h"
#include "QD_LangFile.h"
#include "QD_SettingsStore.h"
#include "QD_Types.h"

class TDBAssociationRules;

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
extern std::string sGenerateRulesProgressName;
extern std::string sBuildRuleTreeProgressName;
extern std::string msgRulesLimitedF;
extern std::string sSortRulesProgressName;
extern std::string sSelectRulesProgressName;
extern std::string sSortTableProgressName;
}  // namespace AssociationRulesTexts

// Registers the unit's table routine (idempotent; runs when the unit is initialised).
void InitializeAssociationRules();

// The unit's table routine: replaces the 28 texts from Source (section "AssociationRules" when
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
// How the rule texts are written: the words of "if", "then" and "and", the quotes around an
// article (Commas), the template of a whole rule, brackets around each article and its field name.
struct TAssnRulesTextFormat {
  std::string IfStr, ThenStr, AndStr, Commas, Template;
  bool UseBrackets = false, UseFieldName = false;
};

// The miner's results as one whole, which a load reads apart from the miner and then exchanges
// with the miner's in one step. Members are destroyed tree first, then the rules it refers to,
// then their item sets.
struct TAssnRulesResults {
  std::unique_ptr<TItemSets> Sets;
  std::unique_ptr<TRules> Rules;
  std::unique_ptr<TRuleTree> Tree;
  std::vector<int> Positions;
  std::vector<std::string> AIDList;
  std::string FieldName;
  int TranCount = 0;
  bool RulesMined = false;

  // No results: empty sets and rules, and an empty rule tree owned by Owner.
  static TAssnRulesResults Empty(TAssociationRules* Owner);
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

  // The most rules a run keeps (those first in the views' default order); 0 keeps every rule.
  int MaxRules() const { return FMaxRules; }
  void SetMaxRules(int Value);

  TDBAssociationRules* TrainSet() const { return FTrainSet; }
  void SetTrainSet(TDBAssociationRules* Value);

  // Formatting; a changed value refreshes the views.
  const std::string& IfStr() const { return FFormat.IfStr; }
  void SetIfStr(const std::string& Value);
  const std::string& ThenStr() const { return FFormat.ThenStr; }
  void SetThenStr(const std::string& Value);
  const std::string& AndStr() const { return FFormat.AndStr; }
  void SetAndStr(const std::string& Value);
  const std::string& Commas() const { return FFormat.Commas; }
  void SetCommas(const std::string& Value);
  const std::string& Template() const { return FFormat.Template; }
  void SetTemplate(const std::string& Value);
  bool UseBrackets() const { return FFormat.UseBrackets; }
  void SetUseBrackets(bool Value);
  bool UseFieldName() const { return FFormat.UseFieldName; }
  void SetUseFieldName(bool Value);

  bool BuildTreeAutomatic() const { return FBuildTreeAutomatic; }
  // False: a run finds the large item sets only and makes no rules (not stored with the settings).
  bool MakeRules() const { return FMakeRules; }
  void SetMakeRules(bool Value) { FMakeRules = Value; }
  void SetBuildTreeAutomatic(bool Value);

  TPercentProgressEvent OnProgress;
  TNotifyEvent OnBeforeMineRules, OnProgressMineRules, OnAfterMineRules;
  TNotifyEvent OnBeforeSave, OnProgressSave, OnAfterSave;
  TNotifyEvent OnBeforeLoad, OnProgressLoad, OnAfterLoad;
  TNotifyEvent OnRefreshPresentation;
  // When assigned, a run hands over every rule as it is made, in rule-list order, and keeps none
  // in Rules: for a caller that writes the rules out and needs no list. The rule lives for the
  // call, the item sets it names as long as the results.
  TRuleEvent OnRule;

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
  // Rules the last run found, and those it kept (in Rules, or handed to OnRule); fewer kept when
  // MaxRules cut them.
  std::int64_t FoundRuleCount() const { return FFoundRuleCount; }
  std::int64_t KeptRuleCount() const { return FKeptRuleCount; }
  bool RulesLimited() const { return FFoundRuleCount > FKeptRuleCount; }
  // msgRulesLimitedF for the last run, or empty when it kept every rule.
  std::string RulesLimitedMessage() const;
  bool RulesMined() const { return FRulesMined; }
  // May be set from a signal handler (a lock-free atomic flag).
  bool StopRequested() const { return FStopRequested.load(std::memory_order_relaxed); }
  void SetStopRequested(bool Value) { FStopRequested.store(Value, std::memory_order_relaxed); }
  TAssnRulesDataLinks* DataLinks() const { return FDataLinks; }

  // Operations.
  void MineRules();
  // Builds the rule tree with its progress; a stop leaves it empty.
  void BuildRuleTree();
  void ClearResults();
  const std::string& GetAID(int Index) const;
  // The text of a set: its articles' texts joined by the separator.
  std::string ItemSetText(const TIndexSet* ItemSet) const;
  std::string ArticleText(int Index) const;
  std::string ArticleSeparator() const;
  // The large set with the same items as Set, or none (searched within the level of its size).
  TItemSet* FindItemSet(const TIndexSet* Set) const;
  TItemSet* FindItemSet(const int* Items, int Count) const;
  // Index in LargeItemSets of that very object, or -1.
  int IndexOfItemSet(const TItemSet* ItemSet) const;
  void Assign(const TPersistent* Source) override;

  void AddDataLink(TAssnRulesDataLink* Link);
  void RemoveDataLink(TAssnRulesDataLink* Link);
  void RefreshPresentation();

  // The progress of a run, a save or a load, which share one last told percent: ReportProgress
  // tells OnProgress the percent at once, ReportProgressChange only when it differs from the last.
  void ReportProgress(int Percent, const std::string& Text) {
    if (!OnProgress) return;
    FLastPercent = Percent;
    OnProgress(this, Percent, Text);
  }
  void ReportProgressChange(int Percent, const std::string& Text) {
    if (OnProgress && Percent != FLastPercent) ReportProgress(Percent, Text);
  }

  // ILocalizable: runs the unit's table routine (the unit-wide texts, not this miner's properties).
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;
  // IStorable (AssociationRulesStorage).
  void LoadSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) override;
  void SaveSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) override;

  // For a load (AssociationRulesStorage). ExchangeResults swaps the miner's results with Results
  // as a whole and calls LevelsChanged. SetLoadedTextFormat and SetLoadedBuildTreeAutomatic take the
  // stored values without the refresh or the tree build of the setters: the load refreshes the
  // views once, after its results are in place.
  void ExchangeResults(TAssnRulesResults& Results);
  void SetLoadedTextFormat(const TAssnRulesTextFormat& Value) { FFormat = Value; }
  void SetLoadedBuildTreeAutomatic(bool Value) { FBuildTreeAutomatic = Value; }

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
  void SetThreshold(double& Field, double Value, const std::string& Name);
  void SetString(std::string& Field, const std::string& Value);
  // False when stopped.
  bool GenerateRules();
  // Drops the rules and the tree of a run that was stopped or failed after its item sets.
  void DropUnfinishedRules();

  double FMinSupport = 1, FMaxSupport = 20, FMinConfidence = 40, FMaxConfidence = 90;
  int FMaxRules = 0;
  TDBAssociationRules* FTrainSet = nullptr;
  TAssnRulesTextFormat FFormat;
  bool FBuildTreeAutomatic = true;
  bool FMakeRules = true;

  TItemSets* FLargeItemSets = nullptr;
  TRules* FRules = nullptr;
  std::vector<std::string> FAIDList;
  TRuleTree* FRuleTree = nullptr;
  TAssnRulesDataLinks* FDataLinks = nullptr;
  std::vector<int> FPositions;
  std::string FFieldName;
  int FTranCount = 0;
  int FMinSupportCount = 0;
  std::int64_t FFoundRuleCount = 0;
  std::int64_t FKeptRuleCount = 0;
  bool FRulesMined = false;
  std::atomic<bool> FStopRequested{false};
  int FLastPercent = 0;  // shared by mining, saving and loading
  bool FLevelsOrdered = true;
};
