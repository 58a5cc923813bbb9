// The rule text view: the mined rules as one rich-text document, a block per rule built from a
// template of lines with placeholders, the reserved words ("if", "then", "and") in a font of
// their own. The view keeps only the display order of the shown rules; a block's text and its
// reserved-word ranges are made when they are asked for, so that a control draws just the blocks
// on screen (TTextViewControl hears when the blocks change).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AssociationRulesConsts.h"
#include "Classes.h"
#include "Graphics.h"
#include "QD_LangFile.h"
#include "QD_MemoryManager.h"
#include "QD_Types.h"

class TAssociationRules;
class TAssnRulesDataLink;
class TAssnRulesStageProgress;
class TRule;
class TRules;
class TIndexSet;

// Named texts of the unit (section "AssnRulesTextView").
extern std::string sAssnRulesTextViewProcessName;
extern std::string sAssnRulesTextViewPaintProcessName;
extern std::string sTextViewAndTemplDef;
extern std::string sTextViewTemplateDef;
// The unit's table routine: replaces the four texts from Source.
void LocalizeAssnRulesTextView(TLanguageSource* Source, const std::string& Section,
                               const std::string& Prefix);
// Registers the unit's table routine after those of the units it builds on (idempotent).
void InitializeAssnRulesTextView();

// Lines of a string list as one text: every line followed by CR LF.
std::string StringsText(const std::vector<std::string>& Lines);
// A text split into lines at CR LF, CR or LF; a final line break ends the last line.
std::vector<std::string> SplitStringsText(const std::string& Text);

// Replaces the first occurrence (or every occurrence, left to right, without rescanning the
// replacements) of Token in S, letters compared without case.
std::string ReplaceFirstIgnoreCase(const std::string& S, const std::string& Token, const std::string& By);
std::string ReplaceAllIgnoreCase(const std::string& S, const std::string& Token, const std::string& By);

// How article ids are written in the rule text.
struct TArticleTextFormat {
  std::string Commas;
  std::string FieldName;
  bool UseFieldName = false;
  bool UseBrackets = false;
};
// The article id texts written one after another with Separator between two of them.
std::string JoinArticleTexts(const std::vector<std::string>& Ids, const TArticleTextFormat& Format,
                             const std::string& Separator);

// The words that replace the reserved tokens.
struct TReservedWords {
  std::string IfStr;
  std::string ThenStr;
  std::string AndStr;
};

// One character range of the document (offsets and lengths count characters, CR LF as two).
struct TTextRange {
  int Start = 0;
  int Length = 0;
  const TFont* Font = nullptr;
  bool operator==(const TTextRange&) const = default;
};

// The ranges of the reserved words of a block T that still holds the tokens "[IF]", "[THEN]"
// and "[AND]" (found case-sensitively: the first [IF], the first [THEN], every [AND]), as
// offsets into the document after the tokens are replaced, the block being appended to a
// document of DocumentLength characters.
std::vector<TTextRange> ReservedWordRanges(const std::string& T, const TReservedWords& Words,
                                           int DocumentLength, const TFont* Font);
// T with the first [IF], the first [THEN] and every [AND] replaced, letters compared without case.
std::string ReplaceReservedWords(const std::string& T, const TReservedWords& Words);

// The values that fill one rule's block.
struct TRuleBlockValues {
  int Number = 0;
  double Support = 0;
  double Confidence = 0;
  std::string Antecedent;
  std::string Consequent;
};
// T with "[INDEX]", "[SUPPORT]", "[CONFIDENCE]", "[ANTECEDENT]" and "[CONSEQUENT]" replaced, in
// this order, each its first occurrence, letters compared without case.
std::string ExpandRuleValues(const std::string& T, const TRuleBlockValues& Values);

// The display order of Rules without those the filter or the search drops; with a Stage (of
// AssnRulesShownOrderSteps steps) empty when the stage stopped.
TVectorInt ShownRuleOrder(const TRules& Rules, const TAssnRulesDisplaySettings& Settings,
                          TAssnRulesStageProgress* Stage = nullptr);

// The control that shows the view: told when the blocks were rebuilt or emptied; it asks the view
// for the blocks it draws.
class TTextViewControl {
public:
  virtual ~TTextViewControl() = default;
  virtual void BlocksChanged() = 0;
};

class TAssnRulesTextView : public TComponent, public ILocalizable {
public:
  explicit TAssnRulesTextView(TComponent* AOwner = nullptr);
  ~TAssnRulesTextView() override;
  std::string ClassName() const override { return "TAssnRulesTextView"; }

  // The control that shows the blocks (not owned); none keeps the blocks only.
  void SetControl(TTextViewControl* AControl);
  TTextViewControl* Control() const { return FControl; }
  // The control's own font; a new view's FontReservedWord is this font in bold.
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& AFont) { FFont = AFont; }

  // The blocks of the shown rules in display order; block i is the rule numbered i + 1.
  int BlockCount() const { return static_cast<int>(FShown.size()); }
  // The text of a block (CR LF line breaks, each line ended by one).
  std::string BlockText(int Block) const;
  // The reserved-word ranges of a block, as offsets into its text; none with PaintRules off.
  std::vector<TTextRange> BlockRanges(int Block) const;
  // The lines of a block: the template's, and one more for every line break that the separators
  // between articles bring.
  int BlockLineCount(int Block) const;
  // The first line of a block in the document (in constant time while all blocks have the
  // template's line count).
  long long BlockFirstLine(int Block) const;
  // The lines of all blocks.
  long long LineCount() const { return BlockFirstLine(BlockCount()); }
  // The whole document, every block after the other, and its reserved-word ranges as offsets into
  // it (CR LF counted as two characters); both made on request, for copying and checking.
  std::string Text() const;
  std::vector<TTextRange> Ranges() const;

  bool AutoRefresh() const { return FAutoRefresh; }
  void SetAutoRefresh(bool Value);
  TAssociationRules* AssnRules() const;
  void SetAssnRules(TAssociationRules* Value);
  const std::vector<std::string>& Template() const { return FTemplate; }
  void SetTemplate(const std::vector<std::string>& Value);
  const std::vector<std::string>& AndTempl() const { return FAndTempl; }
  void SetAndTempl(const std::vector<std::string>& Value);
  const TFont& FontReservedWord() const { return FFontReservedWord; }
  void SetFontReservedWord(const TFont& Value);
  bool PaintRules() const { return FPaintRules; }
  void SetPaintRules(bool Value) { FPaintRules = Value; }

  const TAssnRulesDisplaySettings& DisplaySettings() const { return FSettings; }
  double FilterSupportMin() const { return FSettings.FilterSupportMin; }
  double FilterSupportMax() const { return FSettings.FilterSupportMax; }
  double FilterConfidenceMin() const { return FSettings.FilterConfidenceMin; }
  double FilterConfidenceMax() const { return FSettings.FilterConfidenceMax; }
  TAssnRulesSortType SortType() const { return FSettings.SortType; }
  TAssnRulesSortOrder SortBySupport() const { return FSettings.SortBySupport; }
  TAssnRulesSortOrder SortByConfidence() const { return FSettings.SortByConfidence; }
  const TRuleSearch& Search() const { return FSettings.Search; }
  void SetFilterSupportMin(double Value);
  void SetFilterSupportMax(double Value);
  void SetFilterConfidenceMin(double Value);
  void SetFilterConfidenceMax(double Value);
  void SetSortType(TAssnRulesSortType Value);
  void SetSortBySupport(TAssnRulesSortOrder Value);
  void SetSortByConfidence(TAssnRulesSortOrder Value);
  void SetSearch(const TRuleSearch& Value);

  TNotifyEvent OnBeforeRefresh;
  TNotifyEvent OnAfterRefresh;
  TPercentProgressEvent OnProgress;

  // Rebuilds from the attached miner's rules (nothing while loading or destroying).
  virtual void RefreshRules();
  // Renders the given rule list.
  void ShowRules(const TRules* Rules);
  // Empties the text (nothing while loading or destroying).
  void Clear();
  // The block of one rule; with Ranges given also its reserved-word ranges, offsets into the
  // block.
  std::string FormatRule(const TRule& Rule, int Number, std::vector<TTextRange>* Ranges = nullptr) const;
  // The articles of an item set joined with AndTempl minus its final CR LF.
  std::string FormatArticles(const TIndexSet& ItemSet) const;
  // Copies the settings of another text view and attaches to its miner.
  void Assign(const TPersistent* Source) override;
  // Re-reads the unit's named texts.
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // With a Stage, a stop leaves the view without blocks; false then.
  bool SetBlocks(TVectorInt Shown, TAssnRulesStageProgress* Stage = nullptr);
  // The rule of a block, or none when the rules changed under a view that does not rebuild.
  const TRule* BlockRule(int Block) const;
  // The line breaks one separator between two articles brings.
  int SeparatorLineBreaks() const;
  template <class T>
  void SetSetting(T& Field, T Value);
  TAssociationRules* TextMiner() const;
  // FormatArticles with the articles and their text format taken from Miner.
  std::string ArticlesText(const TIndexSet& ItemSet, const TAssociationRules* Miner) const;

  TTextViewControl* FControl = nullptr;
  TFont FFont;
  std::unique_ptr<TAssnRulesDataLink> FDataLink;
  bool FAutoRefresh = true;
  std::vector<std::string> FTemplate;
  std::vector<std::string> FAndTempl;
  TFont FFontReservedWord;
  bool FPaintRules = true;
  // PaintRules as it was when the blocks were built: toggling it alone does not rebuild.
  bool FBlocksPainted = true;
  TAssnRulesDisplaySettings FSettings;
  // The miner and the rule list of the shown blocks, and entry i: the list index of block i's rule.
  TAssociationRules* FRulesOwner = nullptr;
  const TRules* FRules = nullptr;
  TVectorInt FShown;
  TBudgetCharge FShownCharge;
  // Entry i: the first line of block i, one entry past the end; empty while all blocks have the
  // template's line count.
  TBudgetVector<long long> FFirstLines;
};
