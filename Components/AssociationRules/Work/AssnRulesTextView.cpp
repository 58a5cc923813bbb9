/*
 * Lays out mined rules as text blocks and formats each block on request. ShowRules sorts and
 * filters a rule list into FShown, then SetBlocks stores that order, works out the first lines
 * where blocks differ in height, and tells the control. Block texts are not stored: BlockText,
 * BlockRanges, Text and Ranges all go through FormatRule, which fills the template's values first
 * and its reserved words last. The blocks point into the miner's rule list, so Notification drops
 * them when that miner is destroyed. Most setters rebuild through RefreshRules while AutoRefresh
 * is on.
 */
#include "AssnRulesTextView.h"

#include <algorithm>

#include "AssnRulesStageProgress.h"
#include "AssociationRules.h"
#include "QD_BigSet.h"
#include "QD_Text.h"
#include "SysUtils.h"

std::string sAssnRulesTextViewProcessName = "Отображение текста правил";
std::string sAssnRulesTextViewPaintProcessName = "Раскраска текста правил";
std::string sTextViewAndTemplDef = " [AND] ";
// Split at each CR this gives six lines, the last one empty because of the closing double CR,
// which puts a blank line between two rules.
std::string sTextViewTemplateDef =
    "  Правило № [INDEX]\r[IF] [ANTECEDENT]\r[THEN] [CONSEQUENT]\rПоддержка = [SUPPORT]%\r"
    "Достоверность = [CONFIDENCE]%\r\r";

void LocalizeAssnRulesTextView(TLanguageSource* Source, const std::string& Section,
                               const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssnRulesTextView",
                    {{"sAssnRulesTextViewProcessName", &sAssnRulesTextViewProcessName, false},
                     {"sAssnRulesTextViewPaintProcessName", &sAssnRulesTextViewPaintProcessName, false},
                     {"sTextViewAndTemplDef", &sTextViewAndTemplDef, false},
                     {"sTextViewTemplateDef", &sTextViewTemplateDef, false}});
}

void InitializeAssnRulesTextView() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  InitializeAssociationRules();
  RegisterTextTable(&LocalizeAssnRulesTextView);
}

namespace {
// Objects of one unit are initialized in the order of their definitions, so the four texts above
// are constructed before their table is registered here.
const bool GInit = (InitializeAssnRulesTextView(), true);

constexpr char CRLF[] = "\r\n";

// Byte position of Token in S from From on, ASCII letters compared without case; npos if none.
// The tokens are ASCII, and no byte of a multi-byte UTF-8 character equals an ASCII one.
std::size_t FindIgnoreCase(const std::string& S, const std::string& Token, std::size_t From) {
  // An empty token would match at every position, and ReplaceAllIgnoreCase would then never move
  // on.
  if (Token.empty() || S.size() < Token.size()) return std::string::npos;
  for (std::size_t i = From; i + Token.size() <= S.size(); ++i) {
    std::size_t k = 0;
    while (k < Token.size() && AsciiUpper(S[i + k]) == AsciiUpper(Token[k])) ++k;
    if (k == Token.size()) return i;
  }
  return std::string::npos;
}

int CharCount(std::string_view S) { return static_cast<int>(Utf8Length(S)); }

}  // namespace

std::string StringsText(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + CRLF;
  return Text;
}

std::vector<std::string> SplitStringsText(const std::string& Text) {
  std::vector<std::string> Lines;
  std::size_t i = 0;
  while (i < Text.size()) {
    std::size_t End = Text.find_first_of("\r\n", i);
    if (End == std::string::npos) {
      Lines.push_back(Text.substr(i));
      break;
    }
    Lines.push_back(Text.substr(i, End - i));
    i = End + 1;
    // CR LF counts as one break, while two CRs are two: "a\r\rb" gives "a", "" and "b".
    if (Text[End] == '\r' && i < Text.size() && Text[i] == '\n') ++i;
  }
  return Lines;
}

std::string ReplaceFirstIgnoreCase(const std::string& S, const std::string& Token, const std::string& By) {
  const std::size_t At = FindIgnoreCase(S, Token, 0);
  if (At == std::string::npos) return S;
  return S.substr(0, At) + By + S.substr(At + Token.size());
}

std::string ReplaceAllIgnoreCase(const std::string& S, const std::string& Token, const std::string& By) {
  std::string Out;
  std::size_t From = 0;
  for (std::size_t At; (At = FindIgnoreCase(S, Token, From)) != std::string::npos; From = At + Token.size())
    Out.append(S, From, At - From).append(By);
  Out.append(S, From, std::string::npos);
  return Out;
}

std::string JoinArticleTexts(const std::vector<std::string>& Ids, const TArticleTextFormat& Format,
                             const std::string& Separator) {
  std::string Out;
  for (std::size_t i = 0; i < Ids.size(); ++i) {
    // The id is quoted first, then named, then bracketed: id 7 with Commas ' and FieldName ID
    // gives (ID='7') when both options are on.
    std::string T = Format.Commas + Ids[i] + Format.Commas;
    if (Format.UseFieldName) T = Format.FieldName + "=" + T;
    if (Format.UseBrackets) T = "(" + T + ")";
    Out += T;
    if (i + 1 < Ids.size()) Out += Separator;
  }
  return Out;
}

// Finds the tokens in T as it stands, then moves each range by the length changes of the tokens
// before it. With "if" and "and", the text "[IF] a[AND]b" has tokens at positions 1 and 7. The
// first range starts at 0 with length 2 and leaves a shift of 2 - 4 = -2, so the second starts at
// 7 - 2 - 1 = 4 with length 3, which is where "and" stands in "if aandb".
std::vector<TTextRange> ReservedWordRanges(const std::string& T, const TReservedWords& Words,
                                           int DocumentLength, const TFont* Font) {
  struct TEntry {
    int Position;  // one-based, in characters
    int WordLength;
    int TokenLength;
  };
  std::vector<TEntry> Entries;
  // Byte offsets become character positions here, since the ranges count characters and the texts
  // may hold multi-byte UTF-8. The cut falls just before an ASCII bracket and so never splits a
  // character.
  auto Position = [&](std::size_t Byte) { return CharCount(std::string_view(T).substr(0, Byte)) + 1; };
  if (std::size_t At = T.find("[IF]"); At != std::string::npos)
    Entries.push_back({Position(At), CharCount(Words.IfStr), 4});
  if (std::size_t At = T.find("[THEN]"); At != std::string::npos)
    Entries.push_back({Position(At), CharCount(Words.ThenStr), 6});
  for (std::size_t At = T.find("[AND]"); At != std::string::npos; At = T.find("[AND]", At + 5))
    Entries.push_back({Position(At), CharCount(Words.AndStr), 5});
  // The entries were collected by kind, but Shift is right only when they are visited in text
  // order; a template may name [THEN] before [IF].
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TEntry& A, const TEntry& B) { return A.Position < B.Position; });
  int Shift = 0;
  std::vector<TTextRange> Ranges;
  for (const TEntry& E : Entries) {
    Ranges.push_back({E.Position + Shift + DocumentLength - 1, E.WordLength, Font});
    Shift += E.WordLength - E.TokenLength;
  }
  return Ranges;
}

std::string ReplaceReservedWords(const std::string& T, const TReservedWords& Words) {
  std::string S = ReplaceFirstIgnoreCase(T, "[IF]", Words.IfStr);
  S = ReplaceFirstIgnoreCase(S, "[THEN]", Words.ThenStr);
  return ReplaceAllIgnoreCase(S, "[AND]", Words.AndStr);
}

std::string ExpandRuleValues(const std::string& T, const TRuleBlockValues& Values) {
  std::string S = ReplaceFirstIgnoreCase(T, "[INDEX]", std::to_string(Values.Number));
  S = ReplaceFirstIgnoreCase(S, "[SUPPORT]", FloatToStrF(Values.Support, 2));
  S = ReplaceFirstIgnoreCase(S, "[CONFIDENCE]", FloatToStrF(Values.Confidence, 2));
  S = ReplaceFirstIgnoreCase(S, "[ANTECEDENT]", Values.Antecedent);
  return ReplaceFirstIgnoreCase(S, "[CONSEQUENT]", Values.Consequent);
}

TVectorInt ShownRuleOrder(const TRules& Rules, const TAssnRulesDisplaySettings& Settings,
                          TAssnRulesStageProgress* Stage) {
  auto Measures = [&Rules](int i) { return std::pair{Rules.Rules(i)->Support, Rules.Rules(i)->Confidence}; };
  // The matcher needs the id list of the rules' miner, so without an active search, a first rule
  // or its owner, the order rests on the filter and sort settings alone.
  if (!Settings.Search.Active() || Rules.Count() == 0 || Rules.Rules(0)->Owner == nullptr)
    return AssnRulesShownOrder(Rules.Count(), Measures, Settings, nullptr, Stage);
  // The first rule's owner stands for the whole list. The matcher is built once and used by
  // reference for every rule, so it has to live until the order is made.
  const TRuleSearchMatcher Matcher(Rules.Rules(0)->Owner->AIDList(), Settings.Search);
  return AssnRulesShownOrder(
      Rules.Count(), Measures, Settings, [&](int i) { return Matcher.Matches(*Rules.Rules(i)); }, Stage);
}

// ---------------------------------------------------------------------------------------------

namespace {

class TAssnRulesTextViewDataLink : public TAssnRulesDataLink {
public:
  explicit TAssnRulesTextViewDataLink(TAssnRulesTextView* AView) : TAssnRulesDataLink(AView), FView(AView) {}
  void RefreshPresentation() override {
    // The blocks are the miner's rules: without a rebuild they go with them.
    if (FView->AutoRefresh())
      FView->RefreshRules();
    else
      FView->Clear();
  }

private:
  TAssnRulesTextView* FView;
};

}  // namespace

// The templates are split from the named texts as they read at this moment; a later Localize
// changes those texts but not the template of an existing view.
TAssnRulesTextView::TAssnRulesTextView(TComponent* AOwner)
    : TComponent(AOwner),
      FDataLink(std::make_unique<TAssnRulesTextViewDataLink>(this)),
      FTemplate(SplitStringsText(sTextViewTemplateDef)),
      FAndTempl(SplitStringsText(sTextViewAndTemplDef)) {
  // A copy, so a later SetFont does not reach the reserved words.
  FFontReservedWord = FFont;
  FFontReservedWord.Style |= fsBold;
}

TAssnRulesTextView::~TAssnRulesTextView() {
  Destroying();
  // Left to the implicit member destruction, the link would go after the templates, settings and
  // blocks declared below it; here it goes while they still exist.
  FDataLink.reset();
}

void TAssnRulesTextView::SetControl(TTextViewControl* AControl) {
  FControl = AControl;
  // A control attached late hears of the blocks that are already there.
  if (FControl != nullptr) FControl->BlocksChanged();
}

TAssociationRules* TAssnRulesTextView::AssnRules() const { return FDataLink->AssnRules(); }

void TAssnRulesTextView::SetAssnRules(TAssociationRules* Value) {
  TAssociationRules* Old = AssnRules();
  if (Old != nullptr && Old != Value) RemoveFreeNotification(Old);
  // Asked for before the link attaches, so that the miner's destruction reaches Notification.
  if (Value != nullptr) FreeNotification(Value);
  FDataLink->SetAssnRules(Value);
  if (Value == nullptr && FAutoRefresh) Clear();
}

void TAssnRulesTextView::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // The owner of the shown rules may differ from the attached miner, because ShowRules accepts any
  // rule list.
  if (AComponent != nullptr && AComponent == FRulesOwner) {
    // Cleared first, so that SetBlocks does not call RemoveFreeNotification on the component being
    // removed. SetBlocks is used instead of Clear because Clear does nothing while the view is
    // loading or being destroyed, and the pointers into the rules must go even then.
    FRulesOwner = nullptr;
    SetBlocks({});
  }
  // A miner being destroyed has already let the link go (its link list sets every link to
  // none), so normally no miner is attached any more when this is heard.
  if (AComponent != nullptr && AComponent == static_cast<TComponent*>(AssnRules())) SetAssnRules(nullptr);
  if (AssnRules() == nullptr && FAutoRefresh) Clear();
}

void TAssnRulesTextView::SetAutoRefresh(bool Value) {
  FAutoRefresh = Value;
  if (Value) RefreshRules();
}

void TAssnRulesTextView::SetTemplate(const std::vector<std::string>& Value) {
  // The lists are compared as joined texts; an equal one returns before the costly rebuild.
  if (StringsText(Value) == StringsText(FTemplate)) return;
  FTemplate = Value;
  if (FAutoRefresh) RefreshRules();
}

void TAssnRulesTextView::SetAndTempl(const std::vector<std::string>& Value) {
  if (StringsText(Value) == StringsText(FAndTempl)) return;
  FAndTempl = Value;
  if (FAutoRefresh) RefreshRules();
}

void TAssnRulesTextView::SetFontReservedWord(const TFont& Value) {
  FFontReservedWord = Value;
  if (FAutoRefresh) RefreshRules();
}

template <class T>
void TAssnRulesTextView::SetSetting(T& Field, T Value) {
  // Setting the value already held must not sort and lay out all the rules again.
  if (Field == Value) return;
  Field = Value;
  if (FAutoRefresh) RefreshRules();
}

void TAssnRulesTextView::SetFilterSupportMin(double Value) { SetSetting(FSettings.FilterSupportMin, Value); }
void TAssnRulesTextView::SetFilterSupportMax(double Value) { SetSetting(FSettings.FilterSupportMax, Value); }
void TAssnRulesTextView::SetFilterConfidenceMin(double Value) {
  SetSetting(FSettings.FilterConfidenceMin, Value);
}
void TAssnRulesTextView::SetFilterConfidenceMax(double Value) {
  SetSetting(FSettings.FilterConfidenceMax, Value);
}
void TAssnRulesTextView::SetSortType(TAssnRulesSortType Value) { SetSetting(FSettings.SortType, Value); }
void TAssnRulesTextView::SetSortBySupport(TAssnRulesSortOrder Value) {
  SetSetting(FSettings.SortBySupport, Value);
}
void TAssnRulesTextView::SetSortByConfidence(TAssnRulesSortOrder Value) {
  SetSetting(FSettings.SortByConfidence, Value);
}
void TAssnRulesTextView::SetSearch(const TRuleSearch& Value) { SetSetting(FSettings.Search, Value); }

bool TAssnRulesTextView::SetBlocks(TVectorInt Shown, TAssnRulesStageProgress* Stage) {
  // The capacity has to be read before the move below, which takes the buffer away from Shown.
  FShownCharge.Set(Shown.capacity() * sizeof(int));
  FShown = std::move(Shown);
  FFirstLines.clear();
  // The table is needed only when a separator brings line breaks; otherwise BlockFirstLine
  // multiplies by the template's line count. Blocks of 6, 8 and 6 lines give the entries 0, 6, 14
  // and 20, the last being the document's line count.
  if (!FShown.empty() && SeparatorLineBreaks() > 0) {
    FFirstLines.reserve(FShown.size() + 1);
    long long Line = 0;
    for (int i = 0; i < BlockCount(); ++i) {
      // A stop empties FShown, so the code below treats the view as empty and lets the rules go; a
      // half-filled table is never left behind.
      if (Stage != nullptr && !Stage->Step(i)) {
        FFirstLines.clear();
        FShown.clear();
        break;
      }
      FFirstLines.push_back(Line);
      // BlockLineCount looks the rule up through FRules, so FRules must be set before blocks are
      // laid out.
      Line += BlockLineCount(i);
    }
    if (!FShown.empty()) FFirstLines.push_back(Line);
  }
  // An empty view keeps no pointer to a miner or its list. This also covers a filter or search
  // that drops every rule.
  if (FShown.empty()) {
    FShownCharge.Set(0);
    if (FRulesOwner != nullptr) RemoveFreeNotification(FRulesOwner);
    FRulesOwner = nullptr;
    FRules = nullptr;
  }
  // Told last, when order, line table and owner agree, because the control may ask for blocks from
  // within the call.
  if (FControl != nullptr) FControl->BlocksChanged();
  return Stage == nullptr || !Stage->Stopped();
}

void TAssnRulesTextView::Clear() {
  if (IsLoadingOrDestroying()) return;
  SetBlocks({});
}

void TAssnRulesTextView::RefreshRules() {
  if (IsLoadingOrDestroying()) return;
  // Clearing comes before the check, so a view whose miner has no mined rules ends up empty
  // instead of keeping old blocks.
  Clear();
  TAssociationRules* Miner = AssnRules();
  if (Miner != nullptr && Miner->RulesMined()) ShowRules(Miner->Rules());
}

TAssociationRules* TAssnRulesTextView::TextMiner() const {
  // The miner whose rules are shown comes before the attached one, as its ids and text format
  // belong to the blocks.
  return FRulesOwner != nullptr ? FRulesOwner : AssnRules();
}

// Works in two stages, each with its own progress: sorting and filtering the rules, then laying
// out the blocks. The view is emptied first, so a list without rules, or one whose owner has no
// mined rules, leaves it empty and fires neither refresh event.
void TAssnRulesTextView::ShowRules(const TRules* Rules) {
  if (IsLoadingOrDestroying()) return;
  Clear();
  if (Rules == nullptr || Rules->Count() == 0) return;
  TAssociationRules* Owner = Rules->Rules(0)->Owner;
  if (Owner == nullptr || !Owner->RulesMined()) return;
  if (OnBeforeRefresh) OnBeforeRefresh(this);
  const int n = Rules->Count();
  TAssnRulesStageProgress Sorting = PageStage(
      this, OnProgress, Owner, AssociationRulesTexts::sSortRulesProgressName, AssnRulesShownOrderSteps(n));
  TVectorInt Shown = ShownRuleOrder(*Rules, FSettings, &Sorting);
  // A stopped sort leaves the view as Clear left it. OnAfterRefresh still follows below, so each
  // OnBeforeRefresh gets its counterpart.
  if (!Sorting.Stopped()) {
    Sorting.Finish();
    TAssnRulesStageProgress Laying = PageStage(this, OnProgress, Owner, sAssnRulesTextViewProcessName, n);
    // Owner, notification and list are set before SetBlocks, which reads the rules to count lines
    // and releases all three again if no block remains.
    FRulesOwner = Owner;
    FreeNotification(Owner);
    FRules = Rules;
    FBlocksPainted = FPaintRules;
    if (SetBlocks(std::move(Shown), &Laying)) Laying.Finish();
  }
  if (OnAfterRefresh) OnAfterRefresh(this);
}

const TRule* TAssnRulesTextView::BlockRule(int Block) const {
  if (FRules == nullptr || Block < 0 || Block >= BlockCount()) return nullptr;
  const int Index = FShown[static_cast<std::size_t>(Block)];
  // FShown holds indexes, not rules, so each one is checked against the list's present count
  // before use.
  return Index < FRules->Count() ? FRules->Rules(Index) : nullptr;
}

std::string TAssnRulesTextView::BlockText(int Block) const {
  const TRule* Rule = BlockRule(Block);
  return Rule != nullptr ? FormatRule(*Rule, Block + 1) : std::string();
}

std::vector<TTextRange> TAssnRulesTextView::BlockRanges(int Block) const {
  std::vector<TTextRange> Ranges;
  if (const TRule* Rule = BlockRule(Block); Rule != nullptr && FBlocksPainted)
    FormatRule(*Rule, Block + 1, &Ranges);
  return Ranges;
}

int TAssnRulesTextView::SeparatorLineBreaks() const {
  // StringsText ends every line with a break and ArticlesText cuts the last one off, so n lines
  // bring n - 1 breaks: one line gives 0, three give 2.
  return FAndTempl.empty() ? 0 : static_cast<int>(FAndTempl.size()) - 1;
}

// Counts lines without formatting the block, so it must agree with what FormatRule writes. With a
// template of 6 lines, a separator with 1 break, 3 articles in the antecedent and 1 in the
// consequent, the count is 6 + 1 x 2 + 1 x 0 = 8.
int TAssnRulesTextView::BlockLineCount(int Block) const {
  int Lines = static_cast<int>(FTemplate.size());
  const int Breaks = SeparatorLineBreaks();
  const TRule* Rule = BlockRule(Block);
  if (Breaks == 0 || Rule == nullptr) return Lines;
  // ExpandRuleValues fills each side once, where the template names it.
  const std::string Template = StringsText(FTemplate);
  auto Separators = [](const TIndexSet* Side) {
    return Side != nullptr ? std::max(Side->Count() - 1, 0) : 0;
  };
  // Replacing by nothing and comparing tells whether the template names this side, using the same
  // caseless search that ExpandRuleValues fills it with. A side it does not name adds no lines.
  if (ReplaceFirstIgnoreCase(Template, "[ANTECEDENT]", "") != Template)
    Lines += Breaks * Separators(Rule->Antecedent);
  if (ReplaceFirstIgnoreCase(Template, "[CONSEQUENT]", "") != Template)
    Lines += Breaks * Separators(Rule->Consequent);
  return Lines;
}

long long TAssnRulesTextView::BlockFirstLine(int Block) const {
  // BlockCount() itself is allowed, since LineCount asks for the line after the last block; a
  // filled table has an entry for it.
  Block = std::clamp(Block, 0, BlockCount());
  if (!FFirstLines.empty()) return FFirstLines[static_cast<std::size_t>(Block)];
  // Both factors are widened first, so that many rules times many lines do not overflow int.
  return static_cast<long long>(Block) * static_cast<long long>(FTemplate.size());
}

std::string TAssnRulesTextView::Text() const {
  std::string Document;
  for (int i = 0; i < BlockCount(); ++i) Document += BlockText(i);
  return Document;
}

std::vector<TTextRange> TAssnRulesTextView::Ranges() const {
  std::vector<TTextRange> All;
  int Offset = 0;
  for (int i = 0; i < BlockCount(); ++i) {
    for (TTextRange R : BlockRanges(i)) {
      R.Start += Offset;
      All.push_back(R);
    }
    // The offset grows by the finished text, with the words already in place, counted in
    // characters: after a first block of 40 characters, a range at 3 in the second starts at 43.
    Offset += CharCount(BlockText(i));
  }
  return All;
}

std::string TAssnRulesTextView::FormatArticles(const TIndexSet& ItemSet) const {
  return ArticlesText(ItemSet, TextMiner());
}

std::string TAssnRulesTextView::ArticlesText(const TIndexSet& ItemSet, const TAssociationRules* Miner) const {
  if (Miner == nullptr) return std::string();
  std::vector<std::string> Ids;
  for (int i = 0; i < ItemSet.Count(); ++i) Ids.push_back(Miner->GetAID(ItemSet.Items(i)));
  TArticleTextFormat Format{Miner->Commas(), Miner->FieldName(), Miner->UseFieldName(), Miner->UseBrackets()};
  std::string Separator = StringsText(FAndTempl);
  // Cuts the CR LF that StringsText puts after the last line, so the default separator stays "
  // [AND] " on one line. Its token is left for FormatRule to replace.
  Separator.resize(Separator.size() >= 2 ? Separator.size() - 2 : 0);
  return JoinArticleTexts(Ids, Format, Separator);
}

std::string TAssnRulesTextView::FormatRule(const TRule& Rule, int Number,
                                           std::vector<TTextRange>* Ranges) const {
  // The rule's own miner comes first, so ids and words fit the rule even when it is not among the
  // shown blocks.
  TAssociationRules* Miner = Rule.Owner != nullptr ? Rule.Owner : TextMiner();
  TRuleBlockValues Values{Number, Rule.Support, Rule.Confidence,
                          Rule.Antecedent != nullptr ? ArticlesText(*Rule.Antecedent, Miner) : std::string(),
                          Rule.Consequent != nullptr ? ArticlesText(*Rule.Consequent, Miner) : std::string()};
  // The values go in first because the article separators bring further [AND] tokens, which the
  // steps below have to find.
  const std::string T = ExpandRuleValues(StringsText(FTemplate), Values);
  TReservedWords Words;
  // Without a miner the three words stay empty, so the tokens simply disappear from the text.
  if (Miner != nullptr) Words = {Miner->IfStr(), Miner->ThenStr(), Miner->AndStr()};
  // Must run before the replacement, as it locates the tokens themselves. The ranges point at the
  // view's own font, so they must not be used after the view is gone.
  if (Ranges != nullptr) *Ranges = ReservedWordRanges(T, Words, 0, &FFontReservedWord);
  return ReplaceReservedWords(T, Words);
}

// Copies the template, display and refresh settings and the reserved-word font; the view's own
// font, its control and its event handlers stay as they are.
void TAssnRulesTextView::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TAssnRulesTextView*>(Source);
  if (Other == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (Other == this) return;
  // Taken field by field, so that the copy rebuilds once, when it attaches.
  FFontReservedWord = Other->FFontReservedWord;
  FPaintRules = Other->FPaintRules;
  FSettings = Other->FSettings;
  FAndTempl = Other->FAndTempl;
  FTemplate = Other->FTemplate;
  FAutoRefresh = Other->FAutoRefresh;
  // Attaching is needed only when the miners differ; with the same miner the new settings take
  // effect through an explicit rebuild.
  if (Other->AssnRules() != AssnRules())
    SetAssnRules(Other->AssnRules());
  else if (FAutoRefresh)
    RefreshRules();
}

void TAssnRulesTextView::Localize(TLanguageSource* Source, const std::string& Section,
                                  const std::string& Prefix) {
  // The named texts are shared by all views, so this call changes them for every view, not just
  // this one.
  LocalizeAssnRulesTextView(Source, Section, Prefix);
}
