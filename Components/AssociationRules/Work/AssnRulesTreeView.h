// The rule tree view: the miner's rule tree as a tree of nodes below one caption node, each
// article node with a bar picture of its support or of its rules' mean support or confidence,
// and the tree links through which other components follow the selected node. Toolkit-free: a
// widget shows the nodes, their captions and pictures and reports the user's selection.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssnRulesRuleSearch.h"
#include "AssociationRules.h"
#include "Classes.h"
#include "ImageList.h"
#include "QD_LangFile.h"
#include "QD_MemoryManager.h"
#include "QD_Types.h"

// What the bars show (stored by name: the names below).
enum TAssnRulesPaintType { ptStandart = 0, ptSupportAntecedent = 1, ptSupportRule = 2, ptConfidenceRule = 3 };

// Named texts of the unit (section "AssnRulesTreeView"; every key followed by ".Caption").
namespace AssnRulesTreeViewTexts {
extern std::string sAssnRulesStandart;
extern std::string sAssnRulesSupportAntecedent;
extern std::string sAssnRulesSupportRule;
extern std::string sAssnRulesConfidenceRule;
extern std::string sAssnRulesTreeViewProcessName;
}  // namespace AssnRulesTreeViewTexts
void LocalizeAssnRulesTreeView(TLanguageSource* Source, const std::string& Section,
                               const std::string& Prefix);
// Registers the table routine with the localization manager after the tables of the units
// registered before it (idempotent; run when the unit is initialised).
void InitializeAssnRulesTreeView();

// A bar picture of Width x Height pixels, white at first: the background ColorBar fills
// (1, OutHeight)-(Width, Height - OutHeight); with HasValue the first R columns of it from column 1
// get ColorFill, R = (Width - 1) x Value / 100 rounded to nearest with halves to even; a one-pixel
// ColorFrame frame borders (0, OutHeight)-(Width, Height - OutHeight). Rectangles include their
// left and top edges, not their right and bottom ones.
TBitmap DrawBarPicture(int Width, int Height, int OutHeight, TColor ColorBar, TColor ColorFrame,
                       TColor ColorFill, bool HasValue, double Value);
// R above: the columns a bar of Width pixels fills for Value.
int BarFillColumns(int Width, double Value);

class TAssnRulesTreeView;
class TAssnRulesStageProgress;

// A link through which a component follows the selection of a rule tree view.
class TTreeViewDataLink : public TPersistent {
public:
  explicit TTreeViewDataLink(TComponent* AComponent);
  ~TTreeViewDataLink() override;
  TTreeViewDataLink(const TTreeViewDataLink&) = delete;
  TTreeViewDataLink& operator=(const TTreeViewDataLink&) = delete;
  std::string ClassName() const override { return "TTreeViewDataLink"; }

  TComponent* Component() const { return FComponent; }
  TAssnRulesTreeView* TreeView() const { return FTreeView; }
  // Leaves the old view and registers with the new one, which notifies the link at once.
  void SetTreeView(TAssnRulesTreeView* Value);
  // Told of every selection change of the followed view.
  virtual void RefreshPresentation() = 0;
  // Told when the miner's results changed under a view that does not rebuild: the rules of its
  // nodes are gone.
  virtual void RulesGone() {}

private:
  friend class TAssnRulesTreeView;
  TComponent* FComponent;
  TAssnRulesTreeView* FTreeView = nullptr;
};

// The registered tree links of a view (not owned).
class TTreeViewDataLinks {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TTreeViewDataLink* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  void Add(TTreeViewDataLink* Link) { FItems.push_back(Link); }
  int IndexOf(const TTreeViewDataLink* Link) const;
  void Remove(const TTreeViewDataLink* Link);
  void Clear() { FItems.clear(); }
  // RefreshPresentation (RulesGone) of every entry that is set, first to last.
  void RefreshPresentation();
  void RulesGone();

private:
  std::vector<TTreeViewDataLink*> FItems;
};

// The miner's link of a tree view: rebuilds the view when the miner reports a change.
class TAssnRulesTreeViewDataLink : public TAssnRulesDataLink {
public:
  explicit TAssnRulesTreeViewDataLink(TAssnRulesTreeView* AView);
  void RefreshPresentation() override;

private:
  TAssnRulesTreeView* FView;
};

// One node of the tree: its caption, the rule node it shows (none for the caption node), its
// picture indexes and whether it is expanded. Nodes grow with the rules: they draw on the budget.
class TTreeNode : public TBudgetAllocated {
public:
  std::string Text;
  TRuleNode* Data = nullptr;
  int ImageIndex = -1;
  int SelectedIndex = -1;
  bool Expanded = false;

  TTreeNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int Index) const { return FChildren.at(static_cast<std::size_t>(Index)).get(); }
  bool HasChildren() const { return !FChildren.empty(); }
  // 0 for a top-level node.
  int Level() const;
  TTreeNode* AddChild(std::string AText);

private:
  friend class TAssnRulesTreeView;
  TTreeNode* FParent = nullptr;
  TBudgetVector<std::unique_ptr<TTreeNode>> FChildren;
};

class TAssnRulesTreeView : public TComponent, public ILocalizable {
public:
  static constexpr TColor DefaultBitMapMask = 0xFFFFFF;
  static constexpr TColor DefaultColorBar = 0xFFFFFF;
  static constexpr TColor DefaultColorFrame = 0x000000;
  static constexpr TColor DefaultColorSupportAntecedent = 0x008000;
  static constexpr TColor DefaultColorSupportRule = 0x0000FF;
  static constexpr TColor DefaultColorConfidenceRule = 0xFFFF00;

  explicit TAssnRulesTreeView(TComponent* AOwner = nullptr);
  ~TAssnRulesTreeView() override;
  std::string ClassName() const override { return "TAssnRulesTreeView"; }

  // Rebuilds the nodes from the miner's rule tree (nothing while loading or destroying).
  void RefreshRules();
  // Removes all nodes (not while loading or destroying).
  virtual void ClearRules();
  // Tells every tree link of the selection, then fires OnRefreshPresentation.
  virtual void RefreshPresentation();
  // The rule node of the selected node: only with an attached miner whose rules are mined and a
  // selected article node; none for the caption node.
  TRuleNode* SelectedRuleNode() const;
  void AddDataLink(TTreeViewDataLink* Link);
  void RemoveDataLink(TTreeViewDataLink* Link);
  const TTreeViewDataLinks& DataLinks() const { return FDataLinks; }
  // The bar picture of RuleNode (frame and background only for none).
  TBitmap DrawBar(const TRuleNode* RuleNode) const;
  // The bar value of RuleNode under the current PaintType, in percent.
  double BarValue(const TRuleNode* RuleNode) const;
  TColor BarColor() const;

  // Copies the drawing settings, the bar pictures, ShowPercent and AutoRefresh of another tree
  // view and attaches to its miner.
  void Assign(const TPersistent* Source) override;
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;

  // Properties.
  bool AutoRefresh() const { return FAutoRefresh; }
  void SetAutoRefresh(bool Value);
  TAssociationRules* AssnRules() const;
  void SetAssnRules(TAssociationRules* Value);
  int BitMapWidth() const { return FBitMapWidth; }
  void SetBitMapWidth(int Value);
  int BitMapHeight() const { return FBitMapHeight; }
  void SetBitMapHeight(int Value);
  TColor BitMapMask() const { return FBitMapMask; }
  void SetBitMapMask(TColor Value);
  int OutHeight() const { return FOutHeight; }
  void SetOutHeight(int Value);
  TColor ColorBar() const { return FColorBar; }
  void SetColorBar(TColor Value);
  TColor ColorFrame() const { return FColorFrame; }
  void SetColorFrame(TColor Value);
  TColor ColorSupportAntecedent() const { return FColorSupportAntecedent; }
  void SetColorSupportAntecedent(TColor Value);
  TColor ColorSupportRule() const { return FColorSupportRule; }
  void SetColorSupportRule(TColor Value);
  TColor ColorConfidenceRule() const { return FColorConfidenceRule; }
  void SetColorConfidenceRule(TColor Value);
  TAssnRulesPaintType PaintType() const { return FPaintType; }
  void SetPaintType(TAssnRulesPaintType Value);
  TImageList* StandartImageList() const { return FStandartImageList; }
  void SetStandartImageList(TImageList* Value);
  bool ShowPercent() const { return FShowPercent; }
  void SetShowPercent(bool Value);
  // With a search the tree keeps only the nodes on the paths to the rules it shows (a node whose
  // own rules are all hidden stays when a node below it is kept); the bars and percents stay
  // those of all the node's rules.
  const TRuleSearch& Search() const { return FSearch; }
  void SetSearch(const TRuleSearch& Value);
  // Whether the search of the last rebuild shows Rule (every rule without one).
  bool RuleShown(const TRule& Rule) const { return FMatcher.Matches(Rule); }
  TNotifyEvent OnRefreshPresentation;
  TNotifyEvent OnBeforeRefresh;
  TNotifyEvent OnAfterRefresh;
  TPercentProgressEvent OnProgress;

  // The tree control's own state.
  bool ReadOnly() const { return true; }
  int Indent() const { return FIndent; }
  void SetIndent(int Value) { FIndent = Value; }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TTreeNode* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  // Every node, depth first in display order.
  std::vector<TTreeNode*> AllNodes() const;
  TTreeNode* Selected() const { return FSelected; }
  // Selects Node (none clears the selection); a change runs OnChange, then RefreshPresentation.
  void SetSelected(TTreeNode* Node);
  // The pictures the nodes' indexes refer to: the bar list, StandartImageList or none.
  TImageList* Images() const { return FImages; }
  // The bars: the empty one first, then one per fill width that a node's bar has, in the order
  // the nodes were added (children before their parent).
  const TImageList& BarImageList() const { return *FBarImageList; }
  bool IsUpdating() const { return FUpdateCount > 0; }
  // The tree's own change event: the selection changed.
  TNotifyEvent OnChange;
  // For the widget that shows the view: nodes or pictures changed (told once after a bulk
  // update), and the selection changed outside a bulk update.
  std::function<void()> OnUpdateControl;
  std::function<void()> OnSelectControl;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TAssnRulesTreeViewDataLink;
  void MinerChanged();
  // The body of a rebuild with mined rules: the caption node, the article nodes and their bars.
  void BuildItems(TAssociationRules& Miner);
  // Adds the nodes below RuleNode that the search keeps; false when it kept none or the stage
  // stopped (Stage.Stopped() tells which).
  bool AddNodes(TRuleNode* RuleNode, TTreeNode* TreeNode, TAssnRulesStageProgress& Stage);
  bool ShowsRuleOf(const TRuleNode* RuleNode) const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void ItemsChanged();
  void ClearItems();
  bool ValidNode(const TTreeNode* Node) const;
  void SetImages(TImageList* Value);
  template <typename T>
  void SetDrawing(T& Field, T Value);

  std::unique_ptr<TAssnRulesTreeViewDataLink> FDataLink;
  TTreeViewDataLinks FDataLinks;
  TImageList* FBarImageList;  // owned (a child component)
  std::unique_ptr<TImageList> FTempImageList;
  int FAddedNodes = 0;
  // While the nodes are added: the picture of each bar fill width made so far.
  std::map<int, int> FBarOfFill;

  bool FAutoRefresh = true;
  int FBitMapWidth = 50;
  int FBitMapHeight = 16;
  TColor FBitMapMask = DefaultBitMapMask;
  int FOutHeight = 2;
  TColor FColorBar = DefaultColorBar;
  TColor FColorFrame = DefaultColorFrame;
  TColor FColorSupportAntecedent = DefaultColorSupportAntecedent;
  TColor FColorSupportRule = DefaultColorSupportRule;
  TColor FColorConfidenceRule = DefaultColorConfidenceRule;
  TAssnRulesPaintType FPaintType = ptSupportAntecedent;
  TImageList* FStandartImageList = nullptr;
  bool FShowPercent = true;
  TRuleSearch FSearch;
  TRuleSearchMatcher FMatcher;  // of FSearch, made at each rebuild from the miner's articles

  int FIndent = 19;
  TBudgetVector<std::unique_ptr<TTreeNode>> FItems;
  TTreeNode* FSelected = nullptr;
  TImageList* FImages = nullptr;
  int FUpdateCount = 0;
  bool FItemsChanged = false;
  bool FRebuilding = false;
  // Set when the miner reported a change that was not rebuilt (AutoRefresh off): the nodes'
  // rule nodes may no longer exist, so SelectedRuleNode gives none until the next rebuild.
  bool FDataStale = false;
};
