// The rule text view: the mined rules as one rich-text document, a block per rule built from a
// template of lines with placeholders, the reserved words ("if", "then", "and") in a font of
// their own. The view keeps the document and drives a rich-text control through
// TRichEditControl; without a control it only keeps the document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AssociationRulesConsts.h"
#include "Classes.h"
#include "Graphics.h"
#include "QD_LangFile.h"
#include "QD_Types.h"

class TAssociationRules;
class TAssnRulesDataLink;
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

// The supports and the confidences of Rules, in rule order (the input of the display order).
void RuleMeasures(const TRules& Rules, TVectorFloat& Supports, TVectorFloat& Confidences);

// The control the view writes into: a rich-text edit whose offsets count CR LF as two characters.
class TRichEditControl {
public:
  virtual ~TRichEditControl() = default;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  // Replaces the whole text (line breaks CR LF), in the control's own font.
  virtual void SetText(const std::string& Text) = 0;
  virtual void SetSelection(int Start, int Length) = 0;
  // Gives the selected characters the font's character set, colour, name, pitch, size and style.
  virtual void SetSelectionFont(const TFont& Font) = 0;
};

// The range list of the view.
class TPosition {
public:
  void AddRange(int Start, int Length, const TFont* Font);
  void AddRange(const TTextRange& Range) { FRanges.push_back(Range); }
  int Count() const { return static_cast<int>(FRanges.size()); }
  const TTextRange& operator[](int Index) const { return FRanges.at(static_cast<std::size_t>(Index)); }
  const std::vector<TTextRange>& Ranges() const { return FRanges; }
  void Clear() { FRanges.clear(); }
  // Gives every range its font in Control (when there is one), in list order, calling
  // Progress(i, Count) after each; then empties the list.
  void PaintRanges(TRichEditControl* Control, const std::function<void(int Index, int Total)>& Progress);

private:
  std::vector<TTextRange> FRanges;
};

class TAssnRulesTextView : public TComponent, public ILocalizable {
public:
  explicit TAssnRulesTextView(TComponent* AOwner = nullptr);
  ~TAssnRulesTextView() override;
  std::string ClassName() const override { return "TAssnRulesTextView"; }

  // The rich-text control drawn into (not owned); none keeps the document only.
  void SetControl(TRichEditControl* AControl);
  TRichEditControl* Control() const { return FControl; }
  // The control's own font; a new view's FontReservedWord is this font in bold.
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& AFont) { FFont = AFont; }

  // The document as it stands in the control (CR LF line breaks).
  const std::string& Text() const { return FText; }
  // The reserved-word ranges still to be coloured (emptied by the colouring pass).
  const TPosition& Ranges() const { return FRanges; }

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
  void SetFilterSupportMin(double Value);
  void SetFilterSupportMax(double Value);
  void SetFilterConfidenceMin(double Value);
  void SetFilterConfidenceMax(double Value);
  void SetSortType(TAssnRulesSortType Value);
  void SetSortBySupport(TAssnRulesSortOrder Value);
  void SetSortByConfidence(TAssnRulesSortOrder Value);

  TNotifyEvent OnBeforeRefresh;
  TNotifyEvent OnAfterRefresh;
  TPercentProgressEvent OnProgress;

  // Rebuilds from the attached miner's rules (nothing while loading or destroying).
  virtual void RefreshRules();
  // Renders the given rule list.
  void ShowRules(const TRules* Rules);
  // Empties the text (nothing while loading or destroying).
  void Clear();
  // The block of one rule; with PaintRules on it also adds the block's ranges, taken as
  // appended to the document accumulated so far.
  std::string FormatRule(const TRule& Rule, int Number);
  // The articles of an item set joined with AndTempl minus its final CR LF.
  std::string FormatArticles(const TIndexSet& ItemSet) const;
  // Copies the settings of another text view and attaches to its miner.
  void Assign(const TPersistent* Source) override;
  // Re-reads the unit's named texts.
  void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetDocument(const std::string& Text);
  void DoProgress(int Index, int Total, const std::string& Text);
  template <class T>
  void SetSetting(T& Field, T Value);
  TAssociationRules* TextMiner() const;
  // FormatArticles with the articles and their text format taken from Miner.
  std::string ArticlesText(const TIndexSet& ItemSet, const TAssociationRules* Miner) const;

  TRichEditControl* FControl = nullptr;
  TFont FFont;
  std::string FText;
  std::unique_ptr<TAssnRulesDataLink> FDataLink;
  bool FAutoRefresh = true;
  std::vector<std::string> FTemplate;
  std::vector<std::string> FAndTempl;
  TFont FFontReservedWord;
  bool FPaintRules = true;
  TAssnRulesDisplaySettings FSettings;
  int FLastPercent = -1;
  int FDocumentLength = 0;
  TPosition FRanges;
  TAssociationRules* FRulesOwner = nullptr;
};
