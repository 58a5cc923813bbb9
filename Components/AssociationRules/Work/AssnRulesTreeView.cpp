/*
 * Turns the miner's mined rule tree into display nodes below one caption node, draws their bar
 * pictures and tells registered links which node is selected. A miner change arrives through
 * FDataLink at MinerChanged, which either rebuilds through RefreshRules, BuildItems and AddNodes,
 * or marks the data stale and tells the links that the rules are gone. A rebuild runs inside one
 * bulk update, so the widget hears of changed nodes once, at the end. Nodes hold plain pointers
 * into the miner's tree, so SelectedRuleNode checks the miner and FDataStale before it hands one
 * out.
 */
#include "AssnRulesTreeView.h"

#include <algorithm>
#include <cmath>

#include "AssnRulesStageProgress.h"
#include "AssnRulesTextView.h"
#include "SysUtils.h"

namespace AssnRulesTreeViewTexts {
std::string sAssnRulesStandart = "Ассоциативные правила (стандартно)";
std::string sAssnRulesSupportAntecedent = "Ассоциативные правила (по поддержке условия)";
std::string sAssnRulesSupportRule = "Ассоциативные правила (по поддержке правил)";
std::string sAssnRulesConfidenceRule = "Ассоциативные правила (по достоверности правил)";
std::string sAssnRulesTreeViewProcessName = "Отображение дерева правил";
}  // namespace AssnRulesTreeViewTexts

using namespace AssnRulesTreeViewTexts;

void LocalizeAssnRulesTreeView(TLanguageSource* Source, const std::string& Section,
                               const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssnRulesTreeView",
                    {{"sAssnRulesStandart", &sAssnRulesStandart, true},
                     {"sAssnRulesSupportAntecedent", &sAssnRulesSupportAntecedent, true},
                     {"sAssnRulesSupportRule", &sAssnRulesSupportRule, true},
                     {"sAssnRulesConfidenceRule", &sAssnRulesConfidenceRule, true},
                     {"sAssnRulesTreeViewProcessName", &sAssnRulesTreeViewProcessName, false}});
}

void InitializeAssnRulesTreeView() {
  static bool Done = false;
  if (Done) return;
  // Set before the calls, so this unit registers once even if it is called again from inside them.
  Done = true;
  InitializeAssnRulesTextView();
  RegisterTextTable(&LocalizeAssnRulesTreeView);
}

namespace {
const bool GInit = (InitializeAssnRulesTreeView(), true);
}

// ---- tree links -------------------------------------------------------------------------------

TTreeViewDataLink::TTreeViewDataLink(TComponent* AComponent) : FComponent(AComponent) {}

// Leaves the view's list, which holds plain pointers. If the view dies first, its destructor nulls
// FTreeView, so whichever side goes first leaves no dangling pointer behind.
TTreeViewDataLink::~TTreeViewDataLink() {
  if (FTreeView != nullptr) FTreeView->RemoveDataLink(this);
}

void TTreeViewDataLink::SetTreeView(TAssnRulesTreeView* Value) {
  if (Value == FTreeView) return;
  if (FTreeView != nullptr) FTreeView->RemoveDataLink(this);
  // Must be set before AddDataLink, which calls RefreshPresentation at once; the link reads the
  // view through this field.
  FTreeView = Value;
  if (FTreeView != nullptr) FTreeView->AddDataLink(this);
}

int TTreeViewDataLinks::IndexOf(const TTreeViewDataLink* Link) const {
  for (std::size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I] == Link) return static_cast<int>(I);
  return -1;
}

// Drops the first entry equal to Link; one that is not in the list is ignored.
void TTreeViewDataLinks::Remove(const TTreeViewDataLink* Link) {
  int I = IndexOf(Link);
  if (I >= 0) FItems.erase(FItems.begin() + I);
}

void TTreeViewDataLinks::RefreshPresentation() {
  // A link may leave the list while it is told; walk a copy and skip those that left.
  const auto Items = FItems;
  for (TTreeViewDataLink* Link : Items)
    if (Link != nullptr && IndexOf(Link) >= 0) Link->RefreshPresentation();
}

void TTreeViewDataLinks::RulesGone() {
  const auto Items = FItems;
  for (TTreeViewDataLink* Link : Items)
    if (Link != nullptr && IndexOf(Link) >= 0) Link->RulesGone();
}

TAssnRulesTreeViewDataLink::TAssnRulesTreeViewDataLink(TAssnRulesTreeView* AView)
    : TAssnRulesDataLink(AView), FView(AView) {}

void TAssnRulesTreeViewDataLink::RefreshPresentation() { FView->MinerChanged(); }

// ---- nodes ------------------------------------------------------------------------------------

int TTreeNode::Level() const {
  // Counts the parents: the caption node gives 0, an article node directly below it 1.
  int L = 0;
  for (const TTreeNode* P = FParent; P != nullptr; P = P->FParent) ++L;
  return L;
}

TTreeNode* TTreeNode::AddChild(std::string AText) {
  auto Node = std::make_unique<TTreeNode>();
  Node->Text = std::move(AText);
  Node->FParent = this;
  FChildren.push_back(std::move(Node));
  return FChildren.back().get();
}

// ---- the view ---------------------------------------------------------------------------------

TAssnRulesTreeView::TAssnRulesTreeView(TComponent* AOwner)
    : TComponent(AOwner),
      FDataLink(std::make_unique<TAssnRulesTreeViewDataLink>(this)),
      FBarImageList(new TImageList(this)) {
  FBarImageList->SetWidth(FBitMapWidth);
  FBarImageList->SetHeight(FBitMapHeight);
}

TAssnRulesTreeView::~TAssnRulesTreeView() {
  Destroying();
  // The links are detached without being told.
  const auto Links = FDataLinks;
  FDataLinks.Clear();
  for (int I = 0; I < Links.Count(); ++I)
    if (Links.Items(I) != nullptr) Links.Items(I)->FTreeView = nullptr;
  // Detached while FDataLink still exists, since AssnRules() reads through it. After the reset,
  // the FDataLink checks in Notification keep it from being used.
  FDataLink->SetAssnRules(nullptr);
  FDataLink.reset();
  OnUpdateControl = nullptr;
  OnSelectControl = nullptr;
}

TAssociationRules* TAssnRulesTreeView::AssnRules() const { return FDataLink->AssnRules(); }

void TAssnRulesTreeView::SetAssnRules(TAssociationRules* Value) {
  if (Value == AssnRules()) return;
  if (Value != nullptr) Value->FreeNotification(this);
  FDataLink->SetAssnRules(Value);
}

void TAssnRulesTreeView::MinerChanged() {
  // The miner's notification that arrives while this view switches BuildTreeAutomatic on in
  // the middle of its own rebuild is ignored: the rebuild goes on with the tree just built.
  if (FRebuilding) return;
  if (FAutoRefresh) {
    RefreshRules();
    return;
  }
  // Set before the links are told, so that a link asking for SelectedRuleNode during the notice
  // gets none, not a pointer into the old rule tree.
  FDataStale = true;
  FDataLinks.RulesGone();
}

void TAssnRulesTreeView::EndUpdate() {
  if (FUpdateCount == 0) return;
  // Only the outermost EndUpdate reports, and only if something changed. The flag is cleared
  // first, so a handler can start another update.
  if (--FUpdateCount == 0 && FItemsChanged) {
    FItemsChanged = false;
    if (OnUpdateControl) OnUpdateControl();
  }
}

void TAssnRulesTreeView::ItemsChanged() {
  if (FUpdateCount > 0) {
    FItemsChanged = true;
    return;
  }
  if (OnUpdateControl) OnUpdateControl();
}

void TAssnRulesTreeView::SetImages(TImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  ItemsChanged();
}

void TAssnRulesTreeView::ClearItems() {
  if (FItems.empty() && FSelected == nullptr) return;
  // Remembered before the nodes are destroyed, because FSelected must be null by the time any
  // handler runs.
  bool HadSelection = FSelected != nullptr;
  FItems.clear();
  FSelected = nullptr;
  ItemsChanged();
  if (HadSelection && !IsLoadingOrDestroying()) {
    // The selected node went with the others: the selection is now empty.
    if (OnChange) OnChange(this);
    // Kept back during a bulk update, while OnChange and the links are still told.
    if (OnSelectControl && FUpdateCount == 0) OnSelectControl();
    RefreshPresentation();
  }
}

void TAssnRulesTreeView::ClearRules() {
  if (IsLoadingOrDestroying()) return;
  BeginUpdate();
  ClearItems();
  EndUpdate();
}

void TAssnRulesTreeView::RefreshRules() {
  if (IsLoadingOrDestroying()) return;
  if (FRebuilding) return;
  // Handlers called during the build may ask for another rebuild or make the miner report a
  // change; while this is set, both requests return without touching the half-built nodes.
  FRebuilding = true;
  struct Guard {
    TAssnRulesTreeView* V;
    // Runs on every way out, exceptions included. FRebuilding is cleared before EndUpdate, because
    // OnUpdateControl may fire there and its handler may then start a new rebuild.
    ~Guard() {
      V->FTempImageList.reset();
      V->FRebuilding = false;
      V->EndUpdate();
    }
  };
  {
    BeginUpdate();
    Guard G{this};
    ClearItems();
    // Cleared before the build, since selecting the caption node at its end already makes the
    // links ask for the selected rule node.
    FDataStale = false;
    TAssociationRules* Miner = AssnRules();
    if (Miner != nullptr && Miner->RulesMined()) BuildItems(*Miner);
  }
  // Fired after the guard has ended the update, so the handler sees the finished nodes and may
  // call RefreshRules again.
  if (OnAfterRefresh) OnAfterRefresh(this);
}

void TAssnRulesTreeView::BuildItems(TAssociationRules& Miner) {
  if (OnBeforeRefresh) OnBeforeRefresh(this);
  // No list is shown while the pictures are made: the bars collect in FTempImageList and reach
  // FBarImageList only when the build was not stopped.
  SetImages(nullptr);
  FIndent = 0;
  FTempImageList = std::make_unique<TImageList>();
  FTempImageList->SetWidth(FBitMapWidth);
  FTempImageList->SetHeight(FBitMapHeight);

  auto Caption = std::make_unique<TTreeNode>();
  switch (FPaintType) {
    case ptStandart: Caption->Text = sAssnRulesStandart; break;
    case ptSupportAntecedent: Caption->Text = sAssnRulesSupportAntecedent; break;
    case ptSupportRule: Caption->Text = sAssnRulesSupportRule; break;
    case ptConfidenceRule: Caption->Text = sAssnRulesConfidenceRule; break;
  }
  TTreeNode* CaptionNode = Caption.get();
  FItems.push_back(std::move(Caption));
  FItemsChanged = true;

  Miner.SetBuildTreeAutomatic(true);
  TRuleTree* Tree = Miner.RuleTree();
  // Made before AddNodes, which filters by it; RuleShown goes on using it until the next rebuild,
  // so linked tables apply the same search as the nodes.
  FMatcher = TRuleSearchMatcher(Miner.AIDList(), FSearch);
  // The empty bar takes index 0, which the caption node uses; bars of article nodes start at index
  // 1.
  if (FPaintType != ptStandart) FTempImageList->AddMasked(DrawBar(nullptr), FBitMapMask);

  TAssnRulesStageProgress Stage = PageStage(
      this, OnProgress, &Miner, AssnRulesTreeViewTexts::sAssnRulesTreeViewProcessName, Tree->NodeCount());
  FAddedNodes = 0;
  FBarOfFill.clear();
  AddNodes(Tree->Root(), CaptionNode, Stage);
  FBarOfFill.clear();
  if (Stage.Stopped()) {
    // A stop leaves no nodes.
    ClearItems();
    return;
  }
  // With bars, 0 is the empty one. In the standard view the indexes refer to StandartImageList: 0
  // for a node with children, 1 for one without.
  CaptionNode->ImageIndex = CaptionNode->SelectedIndex =
      FPaintType != ptStandart || CaptionNode->HasChildren() ? 0 : 1;

  FBarImageList->Clear();
  FBarImageList->SetHeight(FBitMapHeight);
  FBarImageList->SetWidth(FBitMapWidth);
  FBarImageList->MoveFrom(*FTempImageList);
  FTempImageList.reset();
  SetImages(FPaintType != ptStandart ? FBarImageList : FStandartImageList);
  FItemsChanged = true;

  Stage.Finish();
  for (TTreeNode* Node : AllNodes()) Node->Expanded = true;
  // The update is still open, so OnSelectControl stays silent, but OnChange and the links are
  // told. The caption node has no rule node, so a linked table ends up empty.
  SetSelected(CaptionNode);
}

bool TAssnRulesTreeView::ShowsRuleOf(const TRuleNode* RuleNode) const {
  for (int I = 0; I < RuleNode->RuleCount(); ++I)
    if (FMatcher.Matches(*RuleNode->Rules(I))) return true;
  return false;
}

// Walks the rule tree depth first and adds a node before its children are known, because they need
// it as parent; the search decides afterwards whether it stays. False means that nothing was kept
// or that the stage stopped, so callers must ask Stage.Stopped() to tell the two apart.
bool TAssnRulesTreeView::AddNodes(TRuleNode* RuleNode, TTreeNode* TreeNode, TAssnRulesStageProgress& Stage) {
  TAssociationRules* Miner = AssnRules();
  Assert(Miner != nullptr && Miner->RulesMined(), "an attached miner with mined rules");
  bool Kept = false;
  for (int I = 0; I < RuleNode->SubNodeCount(); ++I) {
    TRuleNode* Child = RuleNode->SubNodes(I);
    std::string Text = Miner->GetAID(Child->Item);
    // A bar value of 12.5 adds " (12.50%)" to the article's name.
    if (FShowPercent && FPaintType != ptStandart) Text += Format(" (%4.2f%%)", {BarValue(Child)});
    // Counts nodes as they are visited, including those the search removes later, because the
    // total comes from the whole rule tree.
    if (!Stage.Step(FAddedNodes++)) return false;
    TTreeNode* Node = TreeNode->AddChild(std::move(Text));
    Node->Data = Child;
    const bool Below = AddNodes(Child, Node, Stage);
    if (Stage.Stopped()) return false;
    // A node goes only if a search is active, nothing below it was kept and none of its own rules
    // match. It is still the last child of TreeNode, so pop_back removes exactly this one.
    if (!Below && FMatcher.Active() && !ShowsRuleOf(Child)) {
      TreeNode->FChildren.pop_back();
      continue;
    }
    Kept = true;
    if (FPaintType != ptStandart) {
      // Nodes whose bars fill the same columns share one picture.
      const int Fill = BarFillColumns(FBitMapWidth, BarValue(Child));
      // Count() is the index the next added picture will get, so the map entry is right only if
      // AddMasked follows at once for a new width.
      auto [At, New] = FBarOfFill.try_emplace(Fill, FTempImageList->Count());
      if (New) FTempImageList->AddMasked(DrawBar(Child), FBitMapMask);
      Node->ImageIndex = Node->SelectedIndex = At->second;
    } else {
      Node->ImageIndex = Node->SelectedIndex = Node->HasChildren() ? 0 : 1;
    }
  }
  return Kept;
}

double TAssnRulesTreeView::BarValue(const TRuleNode* RuleNode) const {
  if (RuleNode == nullptr) return 0;
  switch (FPaintType) {
    case ptStandart: return 0;
    case ptSupportAntecedent: return RuleNode->Support();
    case ptSupportRule:
    case ptConfidenceRule: {
      int N = RuleNode->RuleCount();
      // A node without rules has no mean; returning here avoids dividing by zero.
      if (N == 0) return 0;
      double Sum = 0;
      for (int I = 0; I < N; ++I)
        Sum += FPaintType == ptSupportRule ? RuleNode->Rules(I)->Support : RuleNode->Rules(I)->Confidence;
      // The mean covers all rules of the node, also those the search hides: confidences of 40 and
      // 60 give 50.
      return Sum / N;
    }
  }
  return 0;
}

TColor TAssnRulesTreeView::BarColor() const {
  switch (FPaintType) {
    case ptSupportAntecedent: return FColorSupportAntecedent;
    case ptSupportRule: return FColorSupportRule;
    case ptConfidenceRule: return FColorConfidenceRule;
    case ptStandart: break;
  }
  // The standard view has no fill colour of its own and gets the background colour.
  return FColorBar;
}

int BarFillColumns(int Width, double Value) {
  // Rounded to nearest, halves to even (the default floating-point rounding mode).
  const double Filled = std::nearbyint((Width - 1) * Value / 100.0);
  // With a width of 50, a value of 100 fills 49 columns and 50 gives 24.5, which rounds to 24. The
  // clamp comes before the cast because converting a double outside the range of int is undefined;
  // infinities and NaN give 0.
  return std::isfinite(Filled) ? static_cast<int>(std::clamp(Filled, -1.0, static_cast<double>(Width))) : 0;
}

TBitmap DrawBarPicture(int Width, int Height, int OutHeight, TColor ColorBar, TColor ColorFrame,
                       TColor ColorFill, bool HasValue, double Value) {
  const int W = Width, H = Height, M = OutHeight;
  TBitmap Bar(W, H, 0xFFFFFF);
  Bar.FillRect(1, M, W, H - M, ColorBar);
  if (HasValue) Bar.FillRect(1, M, 1 + BarFillColumns(W, Value), H - M, ColorFill);
  // Drawn last, so the frame lies over the outer pixels of the fill. At width 50 a full bar covers
  // columns 1 to 49, and the frame then takes column 49.
  Bar.FrameRect(0, M, W, H - M, ColorFrame);
  return Bar;
}

TBitmap TAssnRulesTreeView::DrawBar(const TRuleNode* RuleNode) const {
  // A null RuleNode gives frame and background only, which is how the empty bar at index 0 is
  // made.
  return DrawBarPicture(FBitMapWidth, FBitMapHeight, FOutHeight, FColorBar, FColorFrame, BarColor(),
                        RuleNode != nullptr, FPaintType == ptStandart ? 0.0 : BarValue(RuleNode));
}

std::vector<TTreeNode*> TAssnRulesTreeView::AllNodes() const {
  std::vector<TTreeNode*> Out;
  std::vector<TTreeNode*> Stack;
  // Pushed in reverse, here and for the children below, so that popping from the back yields
  // display order, each parent before its children. The explicit stack avoids recursion.
  for (auto It = FItems.rbegin(); It != FItems.rend(); ++It) Stack.push_back(It->get());
  while (!Stack.empty()) {
    TTreeNode* N = Stack.back();
    Stack.pop_back();
    Out.push_back(N);
    for (int I = N->Count() - 1; I >= 0; --I) Stack.push_back(N->Item(I));
  }
  return Out;
}

// Null counts as valid because it clears the selection. Otherwise the parents are followed up to a
// top-level node, so Node must still exist when this is called.
bool TAssnRulesTreeView::ValidNode(const TTreeNode* Node) const {
  if (Node == nullptr) return true;
  const TTreeNode* Top = Node;
  while (Top->Parent() != nullptr) Top = Top->Parent();
  for (const auto& Item : FItems)
    if (Item.get() == Top) return true;
  return false;
}

void TAssnRulesTreeView::SetSelected(TTreeNode* Node) {
  Assert(ValidNode(Node), "a node of this tree view");
  if (Node == FSelected) return;
  // Stored before the handlers run, so that they and the links read the new selection.
  FSelected = Node;
  if (OnChange) OnChange(this);
  if (OnSelectControl && FUpdateCount == 0) OnSelectControl();
  RefreshPresentation();
}

void TAssnRulesTreeView::RefreshPresentation() {
  if (IsLoadingOrDestroying()) return;
  FDataLinks.RefreshPresentation();
  if (OnRefreshPresentation) OnRefreshPresentation(this);
}

TRuleNode* TAssnRulesTreeView::SelectedRuleNode() const {
  TAssociationRules* Miner = AssnRules();
  // After a change that was not rebuilt, Data may point at a rule node that no longer exists, so a
  // stale view gives none.
  if (Miner == nullptr || !Miner->RulesMined() || FSelected == nullptr || FDataStale) return nullptr;
  return FSelected->Data;
}

void TAssnRulesTreeView::AddDataLink(TTreeViewDataLink* Link) {
  if (Link == nullptr) return;
  FDataLinks.Add(Link);
  // A new link is told at once, so it starts from the current selection without waiting for the
  // next change.
  if (!IsLoadingOrDestroying()) Link->RefreshPresentation();
}

void TAssnRulesTreeView::RemoveDataLink(TTreeViewDataLink* Link) { FDataLinks.Remove(Link); }

void TAssnRulesTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FStandartImageList) SetStandartImageList(nullptr);
  // FDataLink is tested first because AssnRules() dereferences it, and a notification can arrive
  // after the destructor has reset it.
  if (FDataLink && AComponent == AssnRules()) SetAssnRules(nullptr);
  // With the miner gone, the nodes would point into its rule tree, so they are removed while
  // AutoRefresh is on.
  if (FDataLink && AssnRules() == nullptr && FAutoRefresh) ClearRules();
}

void TAssnRulesTreeView::SetAutoRefresh(bool Value) {
  FAutoRefresh = Value;
  // Setting it to true rebuilds even if it was on already, which also brings stale data up to
  // date.
  if (Value) RefreshRules();
}

// Shared by the drawing setters: an equal value costs nothing, a new one is stored and rebuilds
// the whole tree, because captions, bars and filtering depend on these settings. The rebuild does
// not ask AutoRefresh.
template <typename T>
void TAssnRulesTreeView::SetDrawing(T& Field, T Value) {
  if (Field == Value) return;
  Field = Value;
  RefreshRules();
}

void TAssnRulesTreeView::SetBitMapWidth(int Value) { SetDrawing(FBitMapWidth, Value); }
void TAssnRulesTreeView::SetBitMapHeight(int Value) { SetDrawing(FBitMapHeight, Value); }
void TAssnRulesTreeView::SetBitMapMask(TColor Value) { SetDrawing(FBitMapMask, Value); }
void TAssnRulesTreeView::SetOutHeight(int Value) { SetDrawing(FOutHeight, Value); }
void TAssnRulesTreeView::SetColorBar(TColor Value) { SetDrawing(FColorBar, Value); }
void TAssnRulesTreeView::SetColorFrame(TColor Value) { SetDrawing(FColorFrame, Value); }
void TAssnRulesTreeView::SetColorSupportAntecedent(TColor Value) {
  SetDrawing(FColorSupportAntecedent, Value);
}
void TAssnRulesTreeView::SetColorSupportRule(TColor Value) { SetDrawing(FColorSupportRule, Value); }
void TAssnRulesTreeView::SetColorConfidenceRule(TColor Value) { SetDrawing(FColorConfidenceRule, Value); }
void TAssnRulesTreeView::SetPaintType(TAssnRulesPaintType Value) { SetDrawing(FPaintType, Value); }
void TAssnRulesTreeView::SetShowPercent(bool Value) { SetDrawing(FShowPercent, Value); }
void TAssnRulesTreeView::SetSearch(const TRuleSearch& Value) { SetDrawing(FSearch, Value); }

void TAssnRulesTreeView::SetStandartImageList(TImageList* Value) {
  if (Value == FStandartImageList) return;
  // The nodes never keep pointing at a list that is going away, rebuilt or not.
  if (FImages != nullptr && FImages == FStandartImageList) SetImages(nullptr);
  FStandartImageList = Value;
  if (Value != nullptr) Value->FreeNotification(this);
  // Only the standard view shows this list; with bars the nodes refer to FBarImageList, so no
  // rebuild is needed.
  if (FPaintType == ptStandart) RefreshRules();
}

void TAssnRulesTreeView::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TAssnRulesTreeView*>(Source);
  if (Other == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (Other == this) return;
  // The setters are used, not the fields, so each setting that differs rebuilds this view from the
  // miner it has at that moment.
  SetBitMapWidth(Other->FBitMapWidth);
  SetBitMapHeight(Other->FBitMapHeight);
  SetBitMapMask(Other->FBitMapMask);
  SetOutHeight(Other->FOutHeight);
  SetPaintType(Other->FPaintType);
  SetColorBar(Other->FColorBar);
  SetColorFrame(Other->FColorFrame);
  SetColorSupportRule(Other->FColorSupportRule);
  SetColorSupportAntecedent(Other->FColorSupportAntecedent);
  SetColorConfidenceRule(Other->FColorConfidenceRule);
  FBarImageList->Assign(Other->FBarImageList);
  SetShowPercent(Other->FShowPercent);
  SetSearch(Other->FSearch);
  SetAutoRefresh(Other->FAutoRefresh);
  // Attached last, so that changes reported by the new miner meet the copied settings and the
  // copied AutoRefresh.
  SetAssnRules(Other->AssnRules());
}

void TAssnRulesTreeView::Localize(TLanguageSource* Source, const std::string& Section,
                                  const std::string& Prefix) {
  LocalizeAssnRulesTreeView(Source, Section, Prefix);
}
