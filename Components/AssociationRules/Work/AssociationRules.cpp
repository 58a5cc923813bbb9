/*
 * Mines association rules from a set of transactions and holds the results for the views linked to
 * it. MineRules clears the old results, works out the least support count and lets a mining run
 * fill the large item sets and their positions; GenerateRules then splits those sets into rules,
 * and BuildRuleTree arranges the rules as a tree. Rules and tree nodes point into the item sets,
 * so copying or exchanging results has to take them together. FPositions[K - 1] is the index of
 * the first set of K items, on which lookup and rule generation rely. MineRules and the text
 * setters reach the views through RefreshPresentation.
 */
#include "AssociationRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "AssnRulesMiningRun.h"
#include "AssnRulesRuleSelection.h"
#include "AssnRulesSplits.h"
#include "AssnRulesStageProgress.h"
#include "AssociationRulesStorage.h"
#include "DBAssociationRules.h"

// ---------------------------------------------------------------------------------------------
// Named texts

namespace AssociationRulesTexts {
std::string sIfStrDefault = "Если";
std::string sAndStrDefault = "И";
std::string sThenStrDefault = "То";
std::string sCommasDefault;
std::string sTemplateDefault =
    "[IF] [ANTECEDENT] [THEN] [CONSEQUENT] (Поддержка = [SUPPORT]%; Достоверность = [CONFIDENCE]%)";
std::string msgIndexError =
    "Индекс [%d] выходит за диапазон допустимыхзначений [%d; %d] объекта(массива) [%s]";
// The first %f has to be the value and the later ones the limits: OutOfRangeTemplate changes the
// precision of the first one only. A translation must keep this order.
std::string msgOutOfRangeErrF = "Значение [%f] свойства [%s] выходит за допустимые пределы [%f; %f]";
std::string msgTrainSetIsNil = "Не проинициализировано свойство TrainSet";
std::string msgFieldCountLess2 = "Количество полей должно быть >= 2";
std::string msgNotRulesMined = "Сначала нужно вычислить правила";
std::string msgMinSupportCountLessNull =
    "Невозможно вычислить правила.\rВозможные причины: \r  1) маленький объем обучающей выборки,\r  2) "
    "маленькое значение минимальной поддержки.";
std::string msgOneLargeItemSetsCountErr =
    "Невозможно вычислить правила.\rВозможная причина - слишком большое значение минимальной поддержки";
std::string msgVerifyTrainSetErr = "Предварительно нужно заполнить транзакции";
std::string sMinSupportName = "Минимальная Поддержка";
std::string sMinConfidenceName = "Минимальная Достоверность";
std::string sMaxSupportName = "Максимальная Поддержка";
std::string sMaxConfidenceName = "Максимальная Достоверность";
std::string sJoinSetsProgressName = "Объединение множеств";
std::string sPruneItemsProgressName = "Отсечение избыточных множеств";
std::string sConstructTreeProgressName = "Построение хэш-дерева";
std::string sCountSupportProgressName = "Подсчет поддержки";
std::string sSaveToFile = "Сохранение в файл";
std::string sLoadFromFile = "Загрузка из файла";
std::string sGenerateRulesProgressName = "Построение правил";
std::string sBuildRuleTreeProgressName = "Построение дерева правил";
// The found count comes first and the kept count second, in the order RulesLimitedMessage passes
// them.
std::string msgRulesLimitedF =
    "Найдено правил: %d, показаны %d лучших по поддержке и достоверности;\r\nувеличьте минимальную "
    "поддержку или достоверность или задайте большее максимальное количество правил.";
std::string sSortRulesProgressName = "Сортировка правил";
std::string sSortTableProgressName = "Сортировка таблицы правил";
std::string sSelectRulesProgressName = "Отбор лучших правил";
}  // namespace AssociationRulesTexts

using namespace AssociationRulesTexts;

// Pairs each key with the address of the text it can replace, so a new text needs both a variable
// above and an entry here. The texts are shared by the whole program.
void LocalizeAssociationRules(TLanguageSource* Source, const std::string& Section,
                              const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "AssociationRules",
                    {
                        {"sIfStrDefault", &sIfStrDefault, false},
                        {"sAndStrDefault", &sAndStrDefault, false},
                        {"sThenStrDefault", &sThenStrDefault, false},
                        {"sCommasDefault", &sCommasDefault, false},
                        {"sTemplateDefault", &sTemplateDefault, false},
                        {"msgIndexError", &AssociationRulesTexts::msgIndexError, false},
                        {"msgOutOfRangeErrF", &AssociationRulesTexts::msgOutOfRangeErrF, false},
                        {"msgTrainSetIsNil", &msgTrainSetIsNil, false},
                        {"msgFieldCountLess2", &AssociationRulesTexts::msgFieldCountLess2, false},
                        {"msgNotRulesMined", &msgNotRulesMined, false},
                        {"msgMinSupportCountLessNull", &msgMinSupportCountLessNull, false},
                        {"msgOneLargeItemSetsCountErr", &msgOneLargeItemSetsCountErr, false},
                        {"msgVerifyTrainSetErr", &msgVerifyTrainSetErr, false},
                        {"sMinSupportName", &sMinSupportName, false},
                        {"sMinConfidenceName", &sMinConfidenceName, false},
                        {"sMaxSupportName", &sMaxSupportName, false},
                        {"sMaxConfidenceName", &sMaxConfidenceName, false},
                        {"sJoinSetsProgressName", &sJoinSetsProgressName, false},
                        {"sPruneItemsProgressName", &sPruneItemsProgressName, false},
                        {"sConstructTreeProgressName", &sConstructTreeProgressName, false},
                        {"sCountSupportProgressName", &sCountSupportProgressName, false},
                        {"sSaveToFile", &AssociationRulesTexts::sSaveToFile, false},
                        {"sLoadFromFile", &AssociationRulesTexts::sLoadFromFile, false},
                        {"sGenerateRulesProgressName", &sGenerateRulesProgressName, false},
                        {"sBuildRuleTreeProgressName", &sBuildRuleTreeProgressName, false},
                        {"msgRulesLimitedF", &msgRulesLimitedF, false},
                        {"sSortRulesProgressName", &sSortRulesProgressName, false},
                        {"sSortTableProgressName", &sSortTableProgressName, false},
                        {"sSelectRulesProgressName", &sSelectRulesProgressName, false},
                    });
}

// Done is set before the nested calls, so a call that comes back here while they are running
// returns at once, and the text table is registered a single time.
void InitializeAssociationRules() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  InitializeQD_BigSet();
  InitializeDBAssociationRules();
  RegisterTextTable(&LocalizeAssociationRules);
}

namespace {
// Runs the initialization while the program's static objects are being built, after the texts
// above, which are defined earlier in the same file. A further explicit call does nothing because
// of Done.
const bool GUnitInitialized = (InitializeAssociationRules(), true);
}  // namespace

// One host for the whole program, made on the first call. Its callbacks may be unset, which is why
// MineRules tests each of them before use.
TAssnRulesHost& AssnRulesHost() {
  static TAssnRulesHost Host;
  return Host;
}

// ---------------------------------------------------------------------------------------------
// TAssociationRules

TAssociationRules::TAssociationRules(TComponent* AOwner) : TComponent(AOwner) {
  // The defaults are copied, so a change of language after construction leaves the format of this
  // object as it is and affects only objects made later.
  FFormat.IfStr = sIfStrDefault;
  FFormat.AndStr = sAndStrDefault;
  FFormat.ThenStr = sThenStrDefault;
  FFormat.Template = sTemplateDefault;
  FFormat.Commas = sCommasDefault;
  FLargeItemSets = new TItemSets();
  FRules = new TRules();
  FRuleTree = new TRuleTree(this);
  FDataLinks = new TAssnRulesDataLinks();
}

TAssociationRules::~TAssociationRules() {
  // Marks the object as being destroyed before anything is freed, so that RefreshPresentation
  // returns early and no view is asked to draw results that are going away. The tree, the rules
  // and the sets then go in the reverse order of who points at whom.
  Destroying();
  delete FRuleTree;
  FRuleTree = nullptr;
  delete FRules;
  FRules = nullptr;
  delete FLargeItemSets;
  FLargeItemSets = nullptr;
  FAIDList.clear();
  // The member is emptied before the list is deleted: a link that calls RemoveDataLink during the
  // deletion then finds no list, instead of changing the one being destroyed.
  TAssnRulesDataLinks* Links = FDataLinks;
  FDataLinks = nullptr;
  delete Links;
}

namespace {

// The range message shows a value as it was given: with two decimals, or with as many more as it
// takes to read it back (100.0001 is not shown as 100.00, which would look within the range).
std::string OutOfRangeTemplate(double Value) {
  // Adds one decimal at a time until the printed text reads back as the same number: 100.0001
  // fails at 2 and 3 decimals and stops at 4. A value that never reads back equal, such as NaN,
  // ends the loop at 17. The buffer has room for the largest double, whose whole part has 309
  // digits.
  int Digits = 2;
  for (char Buffer[512]; Digits < 17; ++Digits) {
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Digits, Value);
    if (std::strtod(Buffer, nullptr) == Value) break;
  }
  std::string Template = AssociationRulesTexts::msgOutOfRangeErrF;
  // Only the first %f gets the new precision, for example "%.4f"; the limits keep theirs. A
  // template without %f is returned unchanged.
  if (const std::size_t At = Template.find("%f"); At != std::string::npos)
    Template.replace(At, 2, "%." + std::to_string(Digits) + "f");
  return Template;
}

}  // namespace

void TAssociationRules::SetThreshold(double& Field, double Value, const std::string& Name) {
  // The test is negated so that NaN, for which both comparisons are false, is refused as well.
  // Both ends, 0 and 100, are allowed, and Field keeps its old value when this throws.
  if (!(Value >= 0 && Value <= 100))
    throw Exception(Format(OutOfRangeTemplate(Value), {Value, Name, 0.0, 100.0}));
  Field = Value;
}

void TAssociationRules::SetMinSupport(double Value) { SetThreshold(FMinSupport, Value, sMinSupportName); }
void TAssociationRules::SetMaxSupport(double Value) { SetThreshold(FMaxSupport, Value, sMaxSupportName); }
void TAssociationRules::SetMinConfidence(double Value) {
  SetThreshold(FMinConfidence, Value, sMinConfidenceName);
}
// Zero means no limit, and a negative value is stored as zero. GenerateRules tests for exactly 0
// to choose the way without selection.
void TAssociationRules::SetMaxRules(int Value) { FMaxRules = std::max(Value, 0); }

std::string TAssociationRules::RulesLimitedMessage() const {
  if (!RulesLimited()) return std::string();
  return Format(msgRulesLimitedF,
                {static_cast<long long>(FFoundRuleCount), static_cast<long long>(FKeptRuleCount)});
}

void TAssociationRules::SetMaxConfidence(double Value) {
  SetThreshold(FMaxConfidence, Value, sMaxConfidenceName);
}

void TAssociationRules::SetTrainSet(TDBAssociationRules* Value) {
  // The free notification makes the train set report its destruction to Notification, so it has to
  // move along with the pointer. Mined results stay valid after a change, because GenerateRules
  // copied the article names and the field name out of the train set.
  if (Value == FTrainSet) return;
  if (FTrainSet != nullptr) RemoveFreeNotification(FTrainSet);
  FTrainSet = Value;
  if (FTrainSet != nullptr) FreeNotification(FTrainSet);
}

void TAssociationRules::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Forgets a train set that is being destroyed, so that the next MineRules throws
  // msgTrainSetIsNil rather than reading a freed object.
  if (Operation == TOperation::opRemove && FTrainSet != nullptr &&
      AComponent == static_cast<TComponent*>(FTrainSet))
    FTrainSet = nullptr;
}

void TAssociationRules::SetString(std::string& Field, const std::string& Value) {
  // Setting the same text again costs no refresh of the views. The rules themselves don't depend
  // on these texts, so nothing has to be mined anew.
  if (Field == Value) return;
  Field = Value;
  RefreshPresentation();
}

void TAssociationRules::SetIfStr(const std::string& Value) { SetString(FFormat.IfStr, Value); }
void TAssociationRules::SetThenStr(const std::string& Value) { SetString(FFormat.ThenStr, Value); }
void TAssociationRules::SetAndStr(const std::string& Value) { SetString(FFormat.AndStr, Value); }
void TAssociationRules::SetCommas(const std::string& Value) { SetString(FFormat.Commas, Value); }
void TAssociationRules::SetTemplate(const std::string& Value) { SetString(FFormat.Template, Value); }

void TAssociationRules::SetUseBrackets(bool Value) {
  if (Value == FFormat.UseBrackets) return;
  FFormat.UseBrackets = Value;
  RefreshPresentation();
}

void TAssociationRules::SetUseFieldName(bool Value) {
  if (Value == FFormat.UseFieldName) return;
  FFormat.UseFieldName = Value;
  RefreshPresentation();
}

void TAssociationRules::SetBuildTreeAutomatic(bool Value) {
  if (Value == FBuildTreeAutomatic) return;
  FBuildTreeAutomatic = Value;
  // Switching the option on builds the tree for rules already mined, without waiting for the next
  // run. Switching it off leaves an existing tree in place.
  if (FBuildTreeAutomatic && FRulesMined) BuildRuleTree();
  RefreshPresentation();
}

// Index counts the levels from 0: Positions(0) is where the sets of one item begin, Positions(1)
// where the pairs begin.
int TAssociationRules::Positions(int Index) const {
  if (Index < 0 || Index >= PositionCount()) AssnRulesIndexError(Index, PositionCount() - 1, "Positions");
  return FPositions[Index];
}

const std::string& TAssociationRules::GetAID(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FAIDList.size()))
    throw Exception(Format("List index out of bounds (%d)", {static_cast<long long>(Index)}));
  return FAIDList[Index];
}

std::string TAssociationRules::ArticleText(int Index) const {
  // The order of the steps fixes the nesting: Commas goes directly around the article, the field
  // name before that, the brackets outside. Article Bread of field Item, with a double quote as
  // Commas and both options on, gives (Item="Bread").
  std::string T = FFormat.Commas + GetAID(Index) + FFormat.Commas;
  if (FFormat.UseFieldName) T = FFieldName + "=" + T;
  if (FFormat.UseBrackets) T = "(" + T + ")";
  return T;
}

std::string TAssociationRules::ArticleSeparator() const { return " " + FFormat.AndStr + " "; }

std::string TAssociationRules::ItemSetText(const TIndexSet* ItemSet) const {
  Assert(ItemSet != nullptr, "TAssociationRules.ItemSetText: an item set");
  std::string Result;
  const int N = ItemSet->Count();
  // The separator goes between articles but not after the last, so three articles get two
  // separators and an empty set gives an empty text.
  for (int I = 0; I < N; ++I) {
    Result += ArticleText(ItemSet->Items(I));
    if (I < N - 1) Result += ArticleSeparator();
  }
  return Result;
}

TItemSet* TAssociationRules::FindItemSet(const TIndexSet* Set) const {
  if (Set == nullptr) return nullptr;
  return FindItemSet(Set->Data(), Set->Count());
}

// Looks for a set with the same items, not the same object, among the sets of K items alone. With
// positions 0, 5, 9 and 12 sets in the list, K = 2 searches indexes 5 to 8 and K = 3 searches 9 to
// 11, the last level ending with the list. Any other K returns null.
TItemSet* TAssociationRules::FindItemSet(const int* Items, int K) const {
  if (K <= 0 || K > PositionCount()) return nullptr;
  const int Lo0 = FPositions[K - 1];
  const int Hi0 = K < PositionCount() ? FPositions[K] : FLargeItemSets->Count();
  // Positions that point outside the list, or a level without sets, end the search before any set
  // is read.
  if (Lo0 < 0 || Hi0 > FLargeItemSets->Count() || Lo0 >= Hi0) return nullptr;
  // Without the order that LevelsChanged checks, the level has to be walked from end to end. The
  // count is compared first, since such a level may hold sets of another length and CompareItems
  // is told to compare K items.
  if (!FLevelsOrdered) {
    for (int I = Lo0; I < Hi0; ++I) {
      TItemSet* S = FLargeItemSets->Items(I);
      if (S->Count() == K && CompareItems(S->Data(), Items, K) == 0) return S;
    }
    return nullptr;
  }
  // Binary search over the half-open range from Lo to Hi. It depends on the strictly ascending
  // order of the level: each comparison that finds no match discards the half that can't hold the
  // set.
  int Lo = Lo0, Hi = Hi0;
  while (Lo < Hi) {
    const int Mid = Lo + (Hi - Lo) / 2;
    TItemSet* S = FLargeItemSets->Items(Mid);
    const int C = CompareItems(S->Data(), Items, K);
    if (C == 0) return S;
    if (C < 0)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  return nullptr;
}

// Compares pointers, so an equal set that belongs to another list gives -1. The scan begins at the
// level of the set's own size, as smaller sets stand before it; a size without a level makes it
// begin at 0.
int TAssociationRules::IndexOfItemSet(const TItemSet* ItemSet) const {
  if (ItemSet == nullptr) return -1;
  const int K = ItemSet->Count();
  const int Start = K >= 1 && K <= PositionCount() ? FPositions[K - 1] : 0;
  for (int I = std::max(Start, 0); I < FLargeItemSets->Count(); ++I)
    if (FLargeItemSets->Items(I) == ItemSet) return I;
  return -1;
}

bool TAssociationRules::PositionsMatchSets() const {
  const int N = FLargeItemSets->Count();
  if (FPositions.empty()) return N == 0;
  if (FPositions[0] != 0) return false;
  for (std::size_t I = 0; I < FPositions.size(); ++I) {
    const int Lo = FPositions[I];
    const int Hi = I + 1 < FPositions.size() ? FPositions[I + 1] : N;
    if (Lo < 0 || Lo > Hi || Hi > N) return false;
    for (int J = Lo; J < Hi; ++J)
      if (FLargeItemSets->Items(J)->Count() != static_cast<int>(I) + 1) return false;
  }
  return true;
}

// Even an empty result has all three objects, because ExchangeResults moves them into members that
// other methods use without a null test.
TAssnRulesResults TAssnRulesResults::Empty(TAssociationRules* Owner) {
  TAssnRulesResults R;
  R.Sets = std::make_unique<TItemSets>();
  R.Rules = std::make_unique<TRules>();
  R.Tree = std::make_unique<TRuleTree>(Owner);
  return R;
}

// Swaps the results with the caller's without copying them: release gives up the new object, and
// reset takes over the old one. Afterwards Results owns what this object held before and frees it
// in its own time. Pointers from rules to sets stay good, since the objects themselves don't move.
void TAssociationRules::ExchangeResults(TAssnRulesResults& Results) {
  TItemSets* Sets = FLargeItemSets;
  FLargeItemSets = Results.Sets.release();
  Results.Sets.reset(Sets);
  TRules* Rules = FRules;
  FRules = Results.Rules.release();
  Results.Rules.reset(Rules);
  TRuleTree* Tree = FRuleTree;
  FRuleTree = Results.Tree.release();
  Results.Tree.reset(Tree);
  std::swap(FPositions, Results.Positions);
  std::swap(FAIDList, Results.AIDList);
  std::swap(FFieldName, Results.FieldName);
  std::swap(FTranCount, Results.TranCount);
  std::swap(FRulesMined, Results.RulesMined);
  // Has to come after the swaps, because the flag it sets describes the list and positions now
  // held.
  LevelsChanged();
}

// Decides whether FindItemSet may use binary search. Each level must be strictly ascending and of
// one length, so two equal neighbours also clear the flag: {1,2}, {1,4}, {1,3} fails at the third
// set. Positions are clamped to the list, so that bad ones don't lead to reads beyond it. Without
// positions the flag stays true.
void TAssociationRules::LevelsChanged() {
  FLevelsOrdered = true;
  const int N = FLargeItemSets->Count();
  for (std::size_t I = 0; I < FPositions.size() && FLevelsOrdered; ++I) {
    const int Lo = FPositions[I];
    const int Hi = I + 1 < FPositions.size() ? FPositions[I + 1] : N;
    for (int J = std::max(Lo, 0) + 1; J < std::min(Hi, N); ++J) {
      const TItemSet* A = FLargeItemSets->Items(J - 1);
      const TItemSet* B = FLargeItemSets->Items(J);
      if (A->Count() != B->Count() || CompareItems(A->Data(), B->Data(), A->Count()) >= 0) {
        FLevelsOrdered = false;
        break;
      }
    }
  }
}

namespace {

// The rule of a candidate as OnRule takes it; its sets carry their ListIndex.
TMadeRule MadeRuleOf(const TRuleCandidate& C) {
  TMadeRule Made;
  Made.ItemSet = C.ItemSet->ListIndex;
  Made.Antecedent = C.Antecedent->ListIndex;
  Made.Consequent = C.Consequent->ListIndex;
  Made.Count = C.ItemSet->SupportCount;
  Made.AntecedentCount = C.Antecedent->SupportCount;
  Made.ConsequentCount = C.Consequent->SupportCount;
  Made.Items = C.ItemSet->Data();
  Made.ItemCount = C.ItemSet->Count();
  // The consequent's articles are among the set's, both ascending.
  for (int J = 0, K = 0; J < Made.ItemCount && K < C.Consequent->Count(); ++J)
    if (Made.Items[J] == C.Consequent->Items(K)) {
      // Bit J stands for the article at place J of the set: for the set 3, 7, 9 the consequent 9
      // gives the mask 4, and the consequent 3, 9 gives 5. The 1 is widened before the shift, as a
      // plain int has no bits for places from 32 on; the mask itself has room for 64 articles.
      Made.ConsequentMask |= std::uint64_t(1) << J;
      ++K;
    }
  Made.Support = C.Support;
  Made.Confidence = C.Confidence;
  return Made;
}

}  // namespace

// Splits the large item sets into rules and returns false when the user stopped it; what was made
// until then is left for MineRules to drop. It needs a train set and the item sets and positions
// of a finished mining run.
bool TAssociationRules::GenerateRules() {
  FRules->Clear();
  FFoundRuleCount = 0;
  FKeptRuleCount = 0;
  const auto* IDs = FTrainSet->ArticleIDs();
  // The names are copied, so that texts can be made after the train set has changed or gone. Item
  // numbers in the sets are indexes into this list.
  FAIDList.clear();
  FAIDList.reserve(IDs->Count());
  for (int I = 0; I < IDs->Count(); ++I) FAIDList.push_back(IDs->Strings(I));
  const TDataSetFields* Fields = FTrainSet->Fields();
  const int AID = Fields->IndexOfAID();
  FFieldName = AID >= 0 ? Fields->Items(AID)->FieldName() : std::string();
  // A rule needs an article on each side, so without a second level there is nothing to split. The
  // names are already copied by now, which lets the item sets be shown even when no rules are
  // wanted.
  if (PositionCount() < 2 || !FMakeRules) return true;
  // The index of the first pair, which equals the number of one-item sets. Progress counts from
  // here, as smaller sets give no rules.
  const int First = FPositions[1];
  TAssnRulesStageProgress Stage(*this, sGenerateRulesProgressName, FLargeItemSets->Count() - First);
  // Numbers the sets by their place in the list before any rule is made, since MadeRuleOf reports
  // sets by this number.
  for (int I = 0; I < FLargeItemSets->Count(); ++I) FLargeItemSets->Items(I)->ListIndex = I;
  const TAssnRulesLevelIndex Index(*this);
  const TAssnRulesSetLinks Links(*this, Index);
  TRuleSplits Splits;
  // A kept rule goes into the list, or to OnRule.
  auto HandOver = [&](const TRuleCandidate& C) {
    ++FKeptRuleCount;
    // A rule given to OnRule isn't stored, so FRules stays empty during such a run and
    // FKeptRuleCount is the record of how many there were.
    if (OnRule) {
      OnRule(MadeRuleOf(C));
      return;
    }
    TRule* Rule = FRules->Add();
    Rule->Owner = this;
    Rule->ItemSet = C.ItemSet;
    Rule->Support = C.Support;
    Rule->Confidence = C.Confidence;
    Rule->Antecedent = C.Antecedent;
    Rule->Consequent = C.Consequent;
  };
  // Every rule found is kept at once without a limit, else it goes through the bounded selection.
  // Handed to OnRule at once, a rule is made from the split alone, without the set objects.
  TRuleSelection Selection(FMaxRules);
  TMadeRule Made;
  bool Stopped = false;
  for (int I = First; I < FLargeItemSets->Count() && !Stopped; ++I) {
    TItemSet* L = FLargeItemSets->Items(I);
    const double Support = PercentRatio(L->SupportCount, FTranCount);
    // These values are the same for all splits of one set and are filled in once; the callback
    // below adds what belongs to the single split.
    Made.ItemSet = I;
    Made.Count = L->SupportCount;
    Made.Items = L->Data();
    Made.ItemCount = L->Count();
    Made.Support = Support;
    Stopped = !Stage.Step(I - First);
    Splits.Make(Links, I, FMinConfidence, FMaxConfidence, [&](const TFoundSplit& S) {
      // Stepping again for each split lets a stop take effect inside a large set too, though the
      // position doesn't move. Once Stopped is set, further calls for this set return at once and
      // uncounted, and the outer loop ends at its condition.
      if (Stopped || (Stopped = !Stage.Step(I - First))) return;
      // Counted before the selection, so this includes the rules that the limit later leaves out.
      ++FFoundRuleCount;
      if (FMaxRules == 0 && OnRule) {
        Made.Antecedent = S.Antecedent;
        Made.Consequent = S.Consequent;
        Made.AntecedentCount = S.AntecedentCount;
        Made.ConsequentCount = Links.SupportCount(S.Consequent);
        Made.ConsequentMask = S.ConsequentMask;
        Made.Confidence = S.Confidence;
        ++FKeptRuleCount;
        OnRule(Made);
        return;
      }
      // The list and the selection work with set objects, so the indexes of the split are turned
      // into pointers here.
      const TRuleCandidate C{L, Links.Object(S.Antecedent), Links.Object(S.Consequent), Support,
                             S.Confidence};
      if (FMaxRules == 0)
        HandOver(C);
      else
        Selection.Offer(C);
    });
  }
  if (Stopped) return false;
  Stage.Finish();
  if (FMaxRules == 0) return true;
  // Past the limit, putting the kept rules back in the order found and handing them over is a
  // stage of its own: at a million rules it takes a good part of a second.
  const std::int64_t KeptCount = Selection.KeptCount();
  std::optional<TAssnRulesStageProgress> Selecting;
  // The stage covers the sort steps and then one step for each kept rule. If the sort counts S
  // steps and 1000 rules are kept, the hand-over below reports S to S + 999. Within the limit
  // there is no stage, and the tests of Selecting skip it.
  if (Selection.Limited())
    Selecting.emplace(*this, sSelectRulesProgressName, SortSteps(KeptCount) + KeptCount);
  const TBudgetVector<TRuleCandidate> Kept = Selection.TakeKept(Selecting ? &*Selecting : nullptr);
  if (Selecting && Selecting->Stopped()) return false;
  if (!OnRule) FRules->SetCapacity(static_cast<int>(Kept.size()));
  const std::int64_t Sorted = SortSteps(KeptCount);
  for (std::size_t I = 0; I < Kept.size(); ++I) {
    if (Selecting && !Selecting->Step(Sorted + static_cast<std::int64_t>(I))) return false;
    HandOver(Kept[I]);
  }
  if (Selecting) Selecting->Finish();
  return true;
}

// Takes back the rules, their tree and their counts, but leaves the item sets and positions, which
// can be shown without rules.
void TAssociationRules::DropUnfinishedRules() {
  FRuleTree->Root()->Clear();
  FRules->Clear();
  FFoundRuleCount = 0;
  FKeptRuleCount = 0;
  FRulesMined = false;
}

void TAssociationRules::MineRules() {
  // A stop request left from an earlier run would otherwise end this one at its first step.
  SetStopRequested(false);
  FRulesMined = false;
  FFoundRuleCount = 0;
  FKeptRuleCount = 0;
  FRules->Clear();
  FLargeItemSets->Clear();
  // Positions describe LargeItemSets, so they go with them.
  FPositions.clear();
  FRuleTree->Root()->Clear();
  FLevelsOrdered = true;
  // The old results are cleared and the views told so before the checks below. A call that then
  // throws leaves an empty result instead of rules that no longer match the settings.
  RefreshPresentation();

  if (FTrainSet == nullptr) throw Exception(msgTrainSetIsNil);
  if (!FTrainSet->IsReady()) throw Exception(msgVerifyTrainSetErr);

  if (OnBeforeMineRules) OnBeforeMineRules(this);
  ReportProgress(0, std::string());

  // Read after the OnBeforeMineRules handler, so changes it makes to the transactions or to the
  // minimum support still count for this run.
  FTranCount = FTrainSet->Transactions()->Count();
  FMinSupportCount = SupportCountOf(FTranCount, FMinSupport);
  // A least count of 0 would let through sets that occur in no transaction at all, so the run ends
  // here.
  if (FMinSupportCount <= 0) throw Exception(msgMinSupportCountLessNull);

  TAssnRulesHost& Host = AssnRulesHost();
  if (Host.ProcessMessages) Host.ProcessMessages();
  // A host that can't tell its cursor gets the default one back at the end.
  const TCursor OldCursor = Host.GetCursor ? Host.GetCursor() : crDefault;
  if (Host.SetCursor) Host.SetCursor(crAppStart);

  auto Restore = [&] {
    if (Host.SetCursor) Host.SetCursor(OldCursor);
    if (Host.ProcessMessages) Host.ProcessMessages();
    RefreshPresentation();
  };
  auto EndNotification = [&] {
    ReportProgress(100, std::string());
    if (OnAfterMineRules) OnAfterMineRules(this);
  };

  try {
    {
      // The inner block ends the life of Run before the rules are made, so what it holds is
      // released first.
      TAssnRulesMiningRun Run(*this, *FLargeItemSets, FPositions);
      Run.Run();
    }
    // A stop during mining keeps the sets found so far but makes no rules, and FRulesMined stays
    // false. The closing progress and OnAfterMineRules come even so.
    if (StopRequested()) {
      EndNotification();
      Restore();
    } else {
      // Packing comes before GenerateRules, which numbers the sets by their place and keeps
      // pointers to them.
      FLargeItemSets->Pack();
      if (GenerateRules()) {
        // Set before the tree is built, because BuildRuleTree throws without it.
        FRulesMined = true;
        if (FBuildTreeAutomatic) BuildRuleTree();
      }
      // Catches a stop during rule generation as well as one while the tree is built. Part of the
      // rules is never left as a result, so FRulesMined goes back to false.
      if (StopRequested()) DropUnfinishedRules();
      EndNotification();
    }
  } catch (...) {
    // A run that ran out of memory gives back what its rules took.
    DropUnfinishedRules();
    // The cursor and the views are put right before the exception goes on to the caller.
    Restore();
    throw;
  }
  Restore();
}

void TAssociationRules::BuildRuleTree() {
  if (!FRulesMined) throw Exception(msgNotRulesMined);
  TAssnRulesStageProgress Stage(*this, sBuildRuleTreeProgressName, FRules->Count());
  // Build reports false when it was stopped; the stage then isn't finished, and within MineRules
  // the partial tree is dropped. Rules handed to OnRule aren't in FRules and so don't appear in
  // the tree.
  if (FRuleTree->Build(FRules, &Stage)) Stage.Finish();
}

// Goes further than the clearing in MineRules: the article names, the field name and the
// transaction count go as well. Thresholds, text format and train set stay, so mining can start
// again right away.
void TAssociationRules::ClearResults() {
  FAIDList.clear();
  FFieldName.clear();
  FLargeItemSets->Clear();
  FPositions.clear();
  FRules->Clear();
  FRuleTree->Root()->Clear();
  FRulesMined = false;
  FFoundRuleCount = 0;
  FKeptRuleCount = 0;
  SetStopRequested(false);
  FTranCount = 0;
  FLevelsOrdered = true;
  RefreshPresentation();
}

void TAssociationRules::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TAssociationRules*>(Source);
  if (S == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  // Copying onto itself has to end here, as the clearing below would destroy the source.
  if (S == this) return;
  FMinSupport = S->FMinSupport;
  FMaxSupport = S->FMaxSupport;
  FMinConfidence = S->FMinConfidence;
  FMaxConfidence = S->FMaxConfidence;
  FMaxRules = S->FMaxRules;
  FFoundRuleCount = S->FFoundRuleCount;
  FKeptRuleCount = S->FKeptRuleCount;
  // Goes through the setter so that the free notification is registered for this object too. Both
  // objects then share one train set.
  SetTrainSet(S->FTrainSet);
  FAIDList = S->FAIDList;
  FBuildTreeAutomatic = S->FBuildTreeAutomatic;
  FMakeRules = S->FMakeRules;
  SetStopRequested(S->StopRequested());
  FRulesMined = S->FRulesMined;
  // The copy refers to its own item sets, rules and owner.
  FRuleTree->Root()->Clear();
  FRules->Clear();
  FLargeItemSets->Assign(S->FLargeItemSets);
  // Pairs each source set with the copy at the same index, so that rules and nodes can be pointed
  // at the copies. Without it they would refer to sets owned by S, which may be destroyed first.
  std::unordered_map<const TItemSet*, TItemSet*> SetMap;
  for (int I = 0; I < S->FLargeItemSets->Count(); ++I)
    SetMap[S->FLargeItemSets->Items(I)] = FLargeItemSets->Items(I);
  auto MapSet = [&](const TItemSet* X) -> TItemSet* {
    if (X == nullptr) return nullptr;
    const auto It = SetMap.find(X);
    return It == SetMap.end() ? nullptr : It->second;
  };
  std::unordered_map<const TRule*, TRule*> RuleMap;
  FRules->SetCapacity(S->FRules->Capacity());
  for (int I = 0; I < S->FRules->Count(); ++I) {
    const TRule* R = S->FRules->Rules(I);
    TRule* C = FRules->Add();
    C->Owner = this;
    C->ItemSet = MapSet(R->ItemSet);
    C->Antecedent = MapSet(R->Antecedent);
    C->Consequent = MapSet(R->Consequent);
    C->Support = R->Support;
    C->Confidence = R->Confidence;
    // Remembered so that the tree nodes below refer to the copied rules.
    RuleMap[R] = C;
  }
  // A std::function, because the lambda has to call itself by name for the subnodes. It fills a
  // node that already exists, beginning with the root, and adds each child before going down into
  // it.
  std::function<void(const TRuleNode*, TRuleNode*)> CopyNode = [&](const TRuleNode* From, TRuleNode* To) {
    To->Level = From->Level;
    To->Item = From->Item;
    To->ItemSet = MapSet(From->ItemSet);
    for (int I = 0; I < From->RuleCount(); ++I) {
      const auto It = RuleMap.find(From->Rules(I));
      To->AddRule(It == RuleMap.end() ? nullptr : It->second);
    }
    for (int I = 0; I < From->SubNodeCount(); ++I) CopyNode(From->SubNodes(I), To->AddSubNode());
  };
  CopyNode(S->FRuleTree->Root(), FRuleTree->Root());
  FPositions = S->FPositions;
  // The copied list has the same order as the source, so the flag is taken over without checking
  // the levels again.
  FLevelsOrdered = S->FLevelsOrdered;
  FFormat = S->FFormat;
  FFieldName = S->FFieldName;
  FTranCount = S->FTranCount;
  FMinSupportCount = S->FMinSupportCount;
  // Data links and event handlers aren't copied; it is this object's own views that now show the
  // new results.
  RefreshPresentation();
}

void TAssociationRules::AddDataLink(TAssnRulesDataLink* Link) {
  if (FDataLinks == nullptr || Link == nullptr) return;
  FDataLinks->Add(Link);
  // A view linked after mining gets the present results at once instead of waiting for the next
  // change.
  if (!IsLoadingOrDestroying()) Link->RefreshPresentation();
}

void TAssociationRules::RemoveDataLink(TAssnRulesDataLink* Link) {
  // Removing a link that isn't in the list, or one that goes while the destructor deletes the
  // list, does nothing.
  if (FDataLinks != nullptr && FDataLinks->IndexOf(Link) >= 0) FDataLinks->Remove(Link);
}

void TAssociationRules::RefreshPresentation() {
  // Nothing is drawn while the component is loading or being destroyed. Otherwise the linked views
  // come first and the event handler after them.
  if (IsLoadingOrDestroying() || FDataLinks == nullptr) return;
  FDataLinks->RefreshPresentation();
  if (OnRefreshPresentation) OnRefreshPresentation(this);
}

void TAssociationRules::Localize(TLanguageSource* Source, const std::string& Section,
                                 const std::string& Prefix) {
  // Changes the texts shared by the whole program, not just those of this object.
  LocalizeAssociationRules(Source, Section, Prefix);
}

void TAssociationRules::LoadSettings(TSettingsStore* Store, const std::string& Section,
                                     const std::string& Prefix) {
  // Store is dereferenced here and in SaveSettings, so it must not be null.
  LoadAssociationRules(*this, *Store, Section, Prefix);
}

void TAssociationRules::SaveSettings(TSettingsStore* Store, const std::string& Section,
                                     const std::string& Prefix) {
  SaveAssociationRules(*this, *Store, Section, Prefix);
}
