/*
 * Turns the rules of an attached miner into a cross table and answers a grid's questions about its
 * columns, cells and pictures. RefreshRules does the building: it fixes the column order, gathers
 * the articles of the shown rules, sorts them into rows, measures the widths and then tells the
 * control. Later requests go from a column through FColumnMap to the miner's own rule list, and
 * from a row through FRowOrder to FArticleSet and FArticleTexts, which run in parallel. Changes
 * reach RefreshRules from the miner through the data link, or from the setters while AutoRefresh
 * is on.
 */
#include "AssnRulesGridView.h"

#include <algorithm>

#include "AssnRulesStageProgress.h"
#include "AssnRulesTextView.h"
#include "AssnRulesTreeView.h"
#include "AssociationRules.h"
#include "QD_Text.h"
#include "QD_Utils.h"
#include "SysUtils.h"

std::string sAssnRuleGVHeaderNumber = "№";
std::string sAssnRuleGVHeaderSupport = "Поддержка (%)";
std::string sAssnRuleGVHeaderConfidence = "Достоверность (%)";
std::string sAssnRulesGVProcessName = "Заполнение таблицы правил";

void LocalizeAssnRulesGridView(TLanguageSource* Source, const std::string& Section,
                               const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssnRulesGridView",
                    {{"sAssnRuleGVHeaderNumber", &sAssnRuleGVHeaderNumber, true},
                     {"sAssnRuleGVHeaderSupport", &sAssnRuleGVHeaderSupport, true},
                     {"sAssnRuleGVHeaderConfidence", &sAssnRuleGVHeaderConfidence, true},
                     {"sAssnRulesGVProcessName", &sAssnRulesGVProcessName, false}});
}

void InitializeAssnRulesGridView() {
  static bool Done = false;
  if (Done) return;
  // Set before the calls below, so that a nested call returns at once instead of registering
  // twice.
  Done = true;
  InitializeAssnRulesTextView();
  InitializeAssnRulesTreeView();  // the tree view's table comes before this one
  RegisterTextTable(&LocalizeAssnRulesGridView);
}

namespace {

// Runs the registration during static initialisation. It stands below the text variables because
// objects of one unit are constructed in order, so the strings exist by then.
const bool GInit = (InitializeAssnRulesGridView(), true);

class TAssnRulesGridViewDataLink : public TAssnRulesDataLink {
public:
  explicit TAssnRulesGridViewDataLink(TAssnRulesGridView* AView) : TAssnRulesDataLink(AView), FView(AView) {}
  void RefreshPresentation() override {
    if (FView->AutoRefresh()) FView->RefreshRules();
  }

private:
  // Not owned: the view owns this link, so the pointer stays valid for the link's whole life.
  TAssnRulesGridView* FView;
};

}  // namespace

TAssnRulesGridView::TAssnRulesGridView(TComponent* AOwner)
    : TComponent(AOwner), FDataLink(std::make_unique<TAssnRulesGridViewDataLink>(this)) {
  FFontArticle = FFont;
  FFontValues = FFont;
}

TAssnRulesGridView::~TAssnRulesGridView() {
  // Must come before the link goes: a refresh set off while detaching then ends at the
  // IsLoadingOrDestroying check.
  Destroying();
  FDataLink.reset();
}

void TAssnRulesGridView::SetControl(TGridViewControl* AControl) {
  FControl = AControl;
  if (FControl != nullptr) FControl->StructureChanged();
}

void TAssnRulesGridView::SetImages(const TGridImages* Value) {
  FImages = Value;
  if (FControl != nullptr) FControl->Repaint();
}

TAssociationRules* TAssnRulesGridView::AssnRules() const { return FDataLink->AssnRules(); }

void TAssnRulesGridView::SetAssnRules(TAssociationRules* Value) { FDataLink->SetAssnRules(Value); }

void TAssnRulesGridView::SetAutoRefresh(bool Value) {
  FAutoRefresh = Value;
  // Catches up with changes made while refreshing was off.
  if (Value) RefreshRules();
}

void TAssnRulesGridView::SetFontArticle(const TFont& Value) {
  FFontArticle = Value;
  if (FAutoRefresh) RefreshRules();
}

void TAssnRulesGridView::SetFontValues(const TFont& Value) {
  FFontValues = Value;
  if (FAutoRefresh) RefreshRules();
}

// Utf8Length counts characters, not bytes, so Cyrillic captions are not counted double. With a
// font height of 13 the estimate is 7 per character, hence 42 for "100.00".
int TAssnRulesGridView::TextWidth(const TFont& Font, const std::string& Text) const {
  if (FControl != nullptr) return FControl->TextWidth(Font, Text);
  // Without a control: an average character half as wide as the font is high.
  return static_cast<int>(Utf8Length(Text)) * ((Font.Height + 1) / 2);
}

void TAssnRulesGridView::ClearRules() {
  if (IsLoadingOrDestroying()) return;
  // With FBuilt off, ColumnCount gives 0 whatever FColumnMap holds.
  FBuilt = false;
  FArticleColumn = TGridViewColumn();
  FRuleColumnWidth = 0;
  FRowCount = 0;
  FFixedCount = 0;
  FArticleTexts.clear();
  FRowOrder.clear();
  FColumnMap.clear();
  if (FControl != nullptr) FControl->StructureChanged();
}

void TAssnRulesGridView::RefreshRules() {
  if (IsLoadingOrDestroying()) return;
  // Clearing comes before the miner is checked, so a detached miner or one without rules leaves an
  // empty table, and neither refresh event fires.
  ClearRules();
  TAssociationRules* Miner = AssnRules();
  if (Miner == nullptr || !Miner->RulesMined() || Miner->Rules() == nullptr || Miner->Rules()->Count() == 0)
    return;
  const TRules& Rules = *Miner->Rules();
  if (OnBeforeRefresh) OnBeforeRefresh(this);
  // A stop leaves the table empty.
  auto Stopped = [this] {
    ClearRules();
    // Fired after a stop too, to pair with the OnBeforeRefresh already sent.
    if (OnAfterRefresh) OnAfterRefresh(this);
  };
  {
    TAssnRulesStageProgress Sorting =
        PageStage(this, OnProgress, Miner, AssociationRulesTexts::sSortRulesProgressName,
                  AssnRulesShownOrderSteps(Rules.Count()));
    FColumnMap = ShownRuleOrder(Rules, FSettings, &Sorting);
    if (Sorting.Stopped()) return Stopped();
    Sorting.Finish();
  }
  // Charges the allocated capacity, which can exceed the number of entries.
  FColumnMapCharge.Set(FColumnMap.capacity() * sizeof(int));
  const int n = static_cast<int>(FColumnMap.size());
  TAssnRulesStageProgress Filling = PageStage(this, OnProgress, Miner, sAssnRulesGVProcessName, n);

  int W = -1;
  // When the filter hides every rule, the rows are skipped but the article column is still made:
  // ColumnCount is then 1, not 0.
  if (n > 0) {
    // IncludeSet merges into what is there, so the set has to start empty.
    FArticleSet.SetCount(0);
    for (int c = 0; c < n; ++c) {
      if (!Filling.Step(c)) return Stopped();
      if (const TItemSet* Set = Rules.Rules(FColumnMap[static_cast<std::size_t>(c)])->ItemSet; Set != nullptr)
        FArticleSet.IncludeSet(Set);
    }
    // Text i belongs to set position i. RowArticle and CellText rely on this, so only FRowOrder is
    // sorted, never the texts.
    for (int i = 0; i < FArticleSet.Count(); ++i)
      FArticleTexts.push_back(Miner->GetAID(FArticleSet.Items(i)));
    for (const std::string& Text : FArticleTexts) W = std::max(W, TextWidth(FFontArticle, Text));
    TVectorInt Descending;
    SortIndexByString(FArticleTexts, Descending);
    // Reverses the index list: {2, 0, 1} becomes {1, 0, 2}, and row 0 then shows the article at
    // position 1.
    FRowOrder.assign(Descending.rbegin(), Descending.rend());
  }

  FArticleColumn.Header = {TGridHeaderSection{sAssnRuleGVHeaderNumber, taLeftJustify},
                           TGridHeaderSection{sAssnRuleGVHeaderSupport, taLeftJustify},
                           TGridHeaderSection{sAssnRuleGVHeaderConfidence, taLeftJustify}};
  // The column must fit its captions as well as the article texts, and the two are measured in
  // different fonts.
  for (const TGridHeaderSection& Section : FArticleColumn.Header)
    W = std::max(W, TextWidth(FFont, Section.Caption));
  FArticleColumn.MinWidth = W + 12;
  FArticleColumn.Width = FArticleColumn.MinWidth;

  // The longest text that two decimals give for a percentage up to 100. One width serves all rule
  // columns: a text of 42 beside a picture of 16 gives 42 + 12 = 54.
  int V = TextWidth(FFontValues, "100.00");
  if (PicturesShown()) V = std::max(V, FImages->Width);
  FRuleColumnWidth = V + 12;
  // The flag and the counts are set before StructureChanged, because a control that reads the
  // structure in that call would otherwise see no columns.
  FBuilt = true;
  FRowCount = static_cast<int>(FArticleTexts.size());
  FFixedCount = 1;
  if (FControl != nullptr) FControl->StructureChanged();
  Filling.Finish();
  if (OnAfterRefresh) OnAfterRefresh(this);
}

TGridViewColumn TAssnRulesGridView::Columns(int Index) const {
  Assert(Index >= 0 && Index < ColumnCount(), "column index inside the table");
  if (Index == 0) return FArticleColumn;
  const TRule* Rule = ColumnRule(Index);
  TGridViewColumn Column;
  // The caption is the column's place in the display order, not the rule's index in the miner:
  // column 3 reads "3" even if FColumnMap[2] is 17.
  Column.Header = {TGridHeaderSection{std::to_string(Index), taCenter},
                   TGridHeaderSection{Format("%4.2f", {Rule->Support}), taRightJustify},
                   TGridHeaderSection{Format("%4.2f", {Rule->Confidence}), taRightJustify}};
  Column.MinWidth = FRuleColumnWidth;
  Column.Width = FRuleColumnWidth;
  return Column;
}

// True also guarantees that FImages is not null; the callers that read the picture size depend on
// that.
bool TAssnRulesGridView::PicturesShown() const {
  return FImages != nullptr && (FPaintType == ptImage || FPaintType == ptBoth);
}

const TRule* TAssnRulesGridView::ColumnRule(int Column) const {
  TAssociationRules* Miner = AssnRules();
  if (Miner == nullptr || Miner->Rules() == nullptr || Column < 1 ||
      Column > static_cast<int>(FColumnMap.size()))
    return nullptr;
  const int Index = FColumnMap[static_cast<std::size_t>(Column - 1)];
  // The map is a snapshot while the list belongs to the miner, so the index is checked against the
  // current count.
  if (Index < 0 || Index >= Miner->Rules()->Count()) return nullptr;
  return Miner->Rules()->Rules(Index);
}

// Takes two steps: with FRowOrder {1, 0, 2}, row 0 leads to position 1 and so to
// FArticleSet.Items(1). A row outside the table gives -1.
int TAssnRulesGridView::RowArticle(int Row) const {
  if (Row < 0 || Row >= static_cast<int>(FRowOrder.size())) return -1;
  const int Position = FRowOrder[static_cast<std::size_t>(Row)];
  if (Position < 0 || Position >= FArticleSet.Count()) return -1;
  return FArticleSet.Items(Position);
}

std::string TAssnRulesGridView::CellText(int Column, int Row) const {
  // Only the article column has text; rule cells speak through CellColor and CellImage.
  if (Column != 0 || Row < 0 || Row >= static_cast<int>(FRowOrder.size())) return std::string();
  const int Position = FRowOrder[static_cast<std::size_t>(Row)];
  if (Position < 0 || Position >= static_cast<int>(FArticleTexts.size())) return std::string();
  return FArticleTexts[static_cast<std::size_t>(Position)];
}

TAssnRulesGridView::TCellPart TAssnRulesGridView::CellPart(int Column, int Row) const {
  const TRule* Rule = ColumnRule(Column);
  const int Article = RowArticle(Row);
  if (Rule == nullptr || Article < 0) return TCellPart::cpNone;
  // The antecedent is tested first, so it wins if an article is in both parts. Column 0 has no
  // rule and ends as cpNone above.
  if (Rule->Antecedent != nullptr && Rule->Antecedent->Contains(Article)) return TCellPart::cpAntecedent;
  if (Rule->Consequent != nullptr && Rule->Consequent->Contains(Article)) return TCellPart::cpConsequent;
  return TCellPart::cpNone;
}

TColor TAssnRulesGridView::CellColor(int Column, int Row) const {
  if (Column == 0) return FColorArticle;
  // In picture-only mode the background stays neutral, whichever part the article is in.
  if (FPaintType == ptImage) return FColorEmptyCell;
  switch (CellPart(Column, Row)) {
    case TCellPart::cpAntecedent: return FColorAntecedent;
    case TCellPart::cpConsequent: return FColorConsequent;
    case TCellPart::cpNone: break;
  }
  return FColorEmptyCell;
}

int TAssnRulesGridView::CellImage(int Column, int Row) const {
  if (FImages == nullptr || Column == 0 || FPaintType == ptBG) return -1;
  switch (CellPart(Column, Row)) {
    case TCellPart::cpAntecedent: return FImageIndexAntecedent;
    case TCellPart::cpConsequent: return FImageIndexConsequent;
    case TCellPart::cpNone: break;
  }
  return -1;
}

TAssnRulesGridView::TOffset TAssnRulesGridView::ImageOffset(int Column, int Row, int CellWidth,
                                                            int CellHeight, TOffset Default) const {
  if (Column == 0 || !PicturesShown()) return Default;
  TOffset Result = Default;
  // Centres the picture on each axis: a cell 54 wide and a picture 16 wide give (54 - 16) / 2 =
  // 19. An axis without a positive size keeps its default.
  if (CellWidth > 0) Result.X = (CellWidth - FImages->Width) / 2;
  if (CellHeight > 0) Result.Y = (CellHeight - FImages->Height) / 2;
  return Result;
}

TColor TAssnRulesGridView::HeaderSectionColor(int Column, int Line, TColor Default) const {
  // Colours just the support and confidence lines of rule columns; the number line and the article
  // column keep the platform's colour.
  return (Column > 0 && Line > 0) ? FColorValues : Default;
}

void TAssnRulesGridView::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TAssnRulesGridView*>(Source);
  if (Other == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (Other == this) return;
  // Fields are written directly, not through their setters, since each setter could start a
  // rebuild of its own. The control, the pictures, the grid's own font and the events stay as they
  // are.
  FSettings = Other->FSettings;
  FImageIndexAntecedent = Other->FImageIndexAntecedent;
  FImageIndexConsequent = Other->FImageIndexConsequent;
  FPaintType = Other->FPaintType;
  FColorEmptyCell = Other->FColorEmptyCell;
  FColorAntecedent = Other->FColorAntecedent;
  FColorConsequent = Other->FColorConsequent;
  FColorArticle = Other->FColorArticle;
  FColorValues = Other->FColorValues;
  FFontArticle = Other->FFontArticle;
  FFontValues = Other->FFontValues;
  FAutoRefresh = Other->FAutoRefresh;
  // FAutoRefresh has to be copied before this point, because the link consults it when a newly
  // attached miner reports. With the same miner nothing is attached, so the rebuild is called for
  // directly.
  if (Other->AssnRules() != AssnRules())
    SetAssnRules(Other->AssnRules());
  else if (FAutoRefresh)
    RefreshRules();
}

void TAssnRulesGridView::Localize(TLanguageSource* Source, const std::string& Section,
                                  const std::string& Prefix) {
  // Writes the unit's shared strings, not fields of this view; RefreshRules copies them into the
  // header.
  LocalizeAssnRulesGridView(Source, Section, Prefix);
}
