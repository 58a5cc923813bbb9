// The rule cross table: one column per shown rule (display order and filter shared with the text
// view), one row per article of the shown rules, ordered by its id text; a fixed article column,
// a three-line header (rule number, support, confidence) and cells that show by colour and
// picture whether the row's article is in the column rule's antecedent or consequent. The view
// holds the table's structure (the rule columns only as the display order: a rule column is
// made when it is asked for) and answers the grid's cell requests; a grid control draws it and
// measures texts for it through TGridViewControl.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AssociationRulesConsts.h"
#include "Classes.h"
#include "Graphics.h"
#include "QD_BigSet.h"
#include "QD_LangFile.h"
#include "QD_MemoryManager.h"
#include "QD_Types.h"

class TAssociationRules;
class TAssnRulesDataLink;
class TRule;

// Named texts of the unit (section "AssnRulesGridView"; the three header texts are read under
// their name followed by ".Caption").
extern std::string sAssnRuleGVHeaderNumber;
extern std::string sAssnRuleGVHeaderSupport;
extern std::string sAssnRuleGVHeaderConfidence;
extern std::string sAssnRulesGVProcessName;
// The unit's table routine: replaces the four texts from Source.
void LocalizeAssnRulesGridView(TLanguageSource* Source, const std::string& Section,
                               const std::string& Prefix);
// Registers the unit's table routine after those of the units it builds on (idempotent).
void InitializeAssnRulesGridView();

// What rule cells show.
enum TAssnRulesGVPainType { ptBG = 0, ptImage = 1, ptBoth = 2 };

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// One header section: its caption and alignment.
struct TGridHeaderSection {
  std::string Caption;
  TAlignment Alignment = taLeftJustify;
  bool operator==(const TGridHeaderSection&) const = default;
};

// The header lines of the cross table.
constexpr int AssnRulesGVHeaderLines = 3;

// One column: its width, its minimum width and its three header sections, top line first.
struct TGridViewColumn {
  int MinWidth = 0;
  int Width = 0;
  std::array<TGridHeaderSection, AssnRulesGVHeaderLines> Header;
};

// The picture list of the grid: the size of its pictures (all of one size) and their number.
struct TGridImages {
  int Width = 0;
  int Height = 0;
  int Count = 0;
};

// The grid control that shows the view: it measures texts and hears when the structure changes.
class TGridViewControl {
public:
  virtual ~TGridViewControl() = default;
  // Width in pixels of Text drawn in Font.
  virtual int TextWidth(const TFont& Font, const std::string& Text) = 0;
  // The columns, header sections and rows were rebuilt or removed.
  virtual void StructureChanged() {}
  // Colours or pictures changed without a rebuild: repaint.
  virtual void Repaint() {}
};

class TAssnRulesGridView : public TComponent, public ILocalizable {
public:
  explicit TAssnRulesGridView(TComponent* AOwner = nullptr);
  ~TAssnRulesGridView() override;
  std::string ClassName() const override { return "TAssnRulesGridView"; }

  void SetControl(TGridViewControl* AControl);
  TGridViewControl* Control() const { return FControl; }
  // The grid's own font (header captions are measured in it).
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& Value) { FFont = Value; }
  // The grid's pictures (not owned); none means no pictures.
  const TGridImages* Images() const { return FImages; }
  void SetImages(const TGridImages* Value);

  bool AutoRefresh() const { return FAutoRefresh; }
  void SetAutoRefresh(bool Value);
  TAssociationRules* AssnRules() const;
  void SetAssnRules(TAssociationRules* Value);

  TColor ColorEmptyCell() const { return FColorEmptyCell; }
  TColor ColorAntecedent() const { return FColorAntecedent; }
  TColor ColorConsequent() const { return FColorConsequent; }
  TColor ColorArticle() const { return FColorArticle; }
  TColor ColorValues() const { return FColorValues; }
  void SetColorEmptyCell(TColor Value) { SetSetting(FColorEmptyCell, Value); }
  void SetColorAntecedent(TColor Value) { SetSetting(FColorAntecedent, Value); }
  void SetColorConsequent(TColor Value) { SetSetting(FColorConsequent, Value); }
  void SetColorArticle(TColor Value) { SetSetting(FColorArticle, Value); }
  void SetColorValues(TColor Value) { SetSetting(FColorValues, Value); }
  const TFont& FontArticle() const { return FFontArticle; }
  void SetFontArticle(const TFont& Value);
  const TFont& FontValues() const { return FFontValues; }
  void SetFontValues(const TFont& Value);
  TAssnRulesGVPainType PaintType() const { return FPaintType; }
  void SetPaintType(TAssnRulesGVPainType Value) { SetSetting(FPaintType, Value); }
  int ImageIndexAntecedent() const { return FImageIndexAntecedent; }
  void SetImageIndexAntecedent(int Value) { SetSetting(FImageIndexAntecedent, Value); }
  int ImageIndexConsequent() const { return FImageIndexConsequent; }
  void SetImageIndexConsequent(int Value) { SetSetting(FImageIndexConsequent, Value); }

  const TAssnRulesDisplaySettings& DisplaySettings() const { return FSettings; }
  double FilterSupportMin() const { return FSettings.FilterSupportMin; }
  double FilterSupportMax() const { return FSettings.FilterSupportMax; }
  double FilterConfidenceMin() const { return FSettings.FilterConfidenceMin; }
  double FilterConfidenceMax() const { return FSettings.FilterConfidenceMax; }
  TAssnRulesSortType SortType() const { return FSettings.SortType; }
  TAssnRulesSortOrder SortBySupport() const { return FSettings.SortBySupport; }
  TAssnRulesSortOrder SortByConfidence() const { return FSettings.SortByConfidence; }
  const TRuleSearch& Search() const { return FSettings.Search; }
  void SetFilterSupportMin(double Value) { SetSetting(FSettings.FilterSupportMin, Value); }
  void SetFilterSupportMax(double Value) { SetSetting(FSettings.FilterSupportMax, Value); }
  void SetFilterConfidenceMin(double Value) { SetSetting(FSettings.FilterConfidenceMin, Value); }
  void SetFilterConfidenceMax(double Value) { SetSetting(FSettings.FilterConfidenceMax, Value); }
  void SetSortType(TAssnRulesSortType Value) { SetSetting(FSettings.SortType, Value); }
  void SetSortBySupport(TAssnRulesSortOrder Value) { SetSetting(FSettings.SortBySupport, Value); }
  void SetSortByConfidence(TAssnRulesSortOrder Value) { SetSetting(FSettings.SortByConfidence, Value); }
  void SetSearch(const TRuleSearch& Value) { SetSetting(FSettings.Search, Value); }

  TNotifyEvent OnBeforeRefresh;
  TNotifyEvent OnAfterRefresh;
  TPercentProgressEvent OnProgress;

  // Rebuilds header, columns and rows from the attached miner (nothing while loading or destroying).
  virtual void RefreshRules();
  // Removes all header sections and columns, the article texts, the row order and the column map.
  virtual void ClearRules();

  // The table's structure: column 0 is the article column, columns 1.. the shown rules, each
  // made on request from its rule; all rule columns have the same width.
  int ColumnCount() const { return FBuilt ? static_cast<int>(FColumnMap.size()) + 1 : 0; }
  TGridViewColumn Columns(int Index) const;
  int RuleColumnWidth() const { return FRuleColumnWidth; }
  int RowCount() const { return FRowCount; }
  int FixedCount() const { return FFixedCount; }
  // Entry c - 1: the index in the miner's Rules of the rule of column c.
  const TVectorInt& ColumnMap() const { return FColumnMap; }
  // Entry r: the article set position of the article of row r.
  const TVectorInt& RowOrder() const { return FRowOrder; }
  const TIndexSet& ArticleSet() const { return FArticleSet; }
  const TVectorString& ArticleTexts() const { return FArticleTexts; }

  // The grid's cell requests.
  std::string CellText(int Column, int Row) const;
  TColor CellColor(int Column, int Row) const;
  // A picture index, or -1 for none.
  int CellImage(int Column, int Row) const;
  // The picture's offset in a cell of the given size; Default is the grid's standard offset.
  struct TOffset {
    int X = 0;
    int Y = 0;
    bool operator==(const TOffset&) const = default;
  };
  TOffset ImageOffset(int Column, int Row, int CellWidth, int CellHeight, TOffset Default) const;
  // The background of a header section (Line 0 is the top line) given the platform's colour.
  TColor HeaderSectionColor(int Column, int Line, TColor Default) const;

  void Assign(const TPersistent* Source) override;
  // Re-reads the unit's named texts.
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;

private:
  // Takes a changed setting: rebuilds with AutoRefresh on, otherwise repaints.
  template <class T>
  void SetSetting(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    if (FAutoRefresh)
      RefreshRules();
    else if (FControl != nullptr)
      FControl->Repaint();
  }
  int TextWidth(const TFont& Font, const std::string& Text) const;
  // The rule of a rule column and the article of a row, or none.
  const TRule* ColumnRule(int Column) const;
  int RowArticle(int Row) const;
  // Where the article of Row stands in the rule of Column.
  enum class TCellPart { cpNone, cpAntecedent, cpConsequent };
  TCellPart CellPart(int Column, int Row) const;
  bool PicturesShown() const;

  TGridViewControl* FControl = nullptr;
  TFont FFont;
  const TGridImages* FImages = nullptr;
  std::unique_ptr<TAssnRulesDataLink> FDataLink;
  bool FAutoRefresh = true;
  TColor FColorEmptyCell = clWhite;
  TColor FColorAntecedent = clBlue;
  TColor FColorConsequent = clRed;
  TColor FColorArticle = clLime;
  TColor FColorValues = clAqua;
  TFont FFontArticle;
  TFont FFontValues;
  TAssnRulesGVPainType FPaintType = ptBoth;
  int FImageIndexAntecedent = 0;
  int FImageIndexConsequent = 1;
  TAssnRulesDisplaySettings FSettings;

  bool FBuilt = false;
  TGridViewColumn FArticleColumn;
  int FRuleColumnWidth = 0;
  int FRowCount = 0;
  int FFixedCount = 0;
  TIndexSet FArticleSet;
  TVectorString FArticleTexts;
  TVectorInt FRowOrder;
  TVectorInt FColumnMap;
  TBudgetCharge FColumnMapCharge;
};
