#include "AssociationRulesStorage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "AssociationRules.h"
#include "QD_SettingsStore.h"
#include "SysUtils.h"

std::string msgStoredCountErr = "Недопустимое значение [%d] ключа [%s] раздела [%s]";
std::string msgStoredArticleErr =
    "Номер товара [%d] в ключе [%s] раздела [%s] выходит за диапазон допустимых значений [0; %d]";
std::string msgStoredNotIntegerErr = "Значение [%s] ключа [%s] раздела [%s] не является целым числом";
std::string msgStoredPositionsErr = "Позиции уровней раздела [%s] не соответствуют загруженным множествам";
std::string msgStoredSetIndexErr =
    "Номер множества [%d] в ключе [%s] раздела [%s] выходит за диапазон допустимых значений [0; %d]";
std::string msgStoredRuleErr = "Правило [%d] раздела [%s] не соответствует загруженным множествам";
std::string msgStoredPercentErr =
    "Значение [%s] ключа [%s] раздела [%s] выходит за допустимые пределы [0; 100]";
std::string msgStoredKeyMissingErr = "Ключ [%s] раздела [%s] отсутствует";

namespace {

using namespace AssociationRulesTexts;

// No stored count may claim more entries than this: a larger one is damage, and reading it would
// only exhaust memory on defaults.
constexpr int MaxStoredCount = 10'000'000;
const std::string CountSuffix = "_Lines";

int Percent(long long I, long long N) { return static_cast<int>(I * 100 / N); }

// The report after entry I of N: the per-entry event OnEntry, then a changed percent under Text.
auto EntryProgress(TAssociationRules& Miner, const TNotifyEvent& OnEntry, const std::string& Text,
                   const char* Check) {
  return [&Miner, &OnEntry, &Text, Check](long long I, long long N) {
    const int P = Percent(I, N);
    Assert(P >= 0 && P <= 100, Check);
    if (OnEntry) OnEntry(&Miner);
    Miner.ReportProgressChange(P, Text);
  };
}

// A stored article index or position: a decimal integer, optionally signed, blanks around allowed.
int ToInteger(const std::string& Text, const std::string& Key, const std::string& Section) {
  std::size_t B = Text.find_first_not_of(" \t");
  std::size_t E = Text.find_last_not_of(" \t");
  int Value = 0;
  if (B != std::string::npos) {
    const char* First = Text.data() + B;
    const char* Last = Text.data() + E + 1;
    if (*First == '+' && Last - First > 1 && First[1] != '-') ++First;
    auto [P, Ec] = std::from_chars(First, Last, Value);
    if (Ec == std::errc() && P == Last) return Value;
  }
  throw EConvertError(Format(msgStoredNotIntegerErr, {Text, Key, Section}));
}

// The keys every saved result has: a missing one is damage (a file cut short, a count larger than
// its entries), not a default. Each is read once with an unlikely default; only when that comes
// back is the key looked for (a missing key gives each of two different defaults back).
bool HasKey(TSettingsStore& Store, const std::string& Section, const std::string& Key) {
  return Store.ReadString(Section, Key, "\x01") != "\x01" || Store.ReadString(Section, Key, "\x02") != "\x02";
}

void RequireKey(TSettingsStore& Store, const std::string& Section, const std::string& Key) {
  if (!HasKey(Store, Section, Key)) throw Exception(Format(msgStoredKeyMissingErr, {Key, Section}));
}

int RequiredInteger(TSettingsStore& Store, const std::string& Section, const std::string& Key) {
  const int Value = Store.ReadInteger(Section, Key, INT32_MIN);
  if (Value == INT32_MIN) RequireKey(Store, Section, Key);
  return Value;
}

double RequiredFloat(TSettingsStore& Store, const std::string& Section, const std::string& Key) {
  const double Value = Store.ReadFloat(Section, Key, std::nan(""));
  if (std::isnan(Value)) RequireKey(Store, Section, Key);
  return Value;
}

std::string RequiredString(TSettingsStore& Store, const std::string& Section, const std::string& Key) {
  std::string Value = Store.ReadString(Section, Key, "\x01");
  if (Value == "\x01") RequireKey(Store, Section, Key);
  return Value;
}

// A count read from the store, within 0..Max.
int CheckedCount(int Value, int Max, const std::string& Key, const std::string& Section) {
  if (Value < 0 || Value > Max) throw Exception(Format(msgStoredCountErr, {Value, Key, Section}));
  return Value;
}

double CheckedPercent(double Value, const std::string& Key, const std::string& Section) {
  if (!(Value >= 0 && Value <= 100))
    throw Exception(Format(msgStoredPercentErr, {FloatToStrF(Value, 2), Key, Section}));
  return Value;
}

// A list of integers written as WriteStringList writes a list of lines.
template <class TIntegers>
void WriteIntegerList(TSettingsStore& Store, const std::string& Section, const std::string& Prefix,
                      const TIntegers& Values) {
  TVectorString Lines;
  for (int Value : Values) Lines.push_back(std::to_string(Value));
  Store.WriteStringList(Section, Prefix, Lines, "", CountSuffix);
}

// The reads of ReadStringList (the count, then every line), with the count checked against Max
// before any line is read.
std::vector<std::string> ReadCheckedList(TSettingsStore& Store, const std::string& Section,
                                         const std::string& Prefix, int Max) {
  const std::string CountKey = Prefix + CountSuffix;
  int N = CheckedCount(RequiredInteger(Store, Section, CountKey), Max, CountKey, Section);
  std::vector<std::string> List;
  List.reserve(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) List.push_back(RequiredString(Store, Section, Prefix + std::to_string(I)));
  return List;
}

}  // namespace

void SaveAssociationRules(TAssociationRules& Miner, TSettingsStore& Store, const std::string& Section,
                          const std::string& Prefix) {
  auto Progress = EntryProgress(Miner, Miner.OnProgressSave, sSaveToFile, "save progress within 0..100");

  if (Miner.OnBeforeSave) Miner.OnBeforeSave(&Miner);
  Miner.ReportProgress(0, sSaveToFile);
  const std::string S = WithTrailingBackslash(Section) + "AssnR";
  const std::string P = WithTrailingBackslash(Prefix);

  const std::string Param = S + "\\Param";
  Store.WriteFloat(Param, P + "MinSupport", Miner.MinSupport());
  Store.WriteFloat(Param, P + "MinConfidence", Miner.MinConfidence());
  Store.WriteInteger(Param, P + "MaxRules", Miner.MaxRules());
  Store.WriteString(Param, P + "FieldName", Miner.FieldName());
  Store.WriteBool(Param, P + "BuildTreeAutomatic", Miner.BuildTreeAutomatic());
  Store.WriteBool(Param, P + "RulesMined", Miner.RulesMined());
  Store.WriteInteger(Param, P + "TranCount", Miner.TranCount());

  const std::string AIDs = S + "\\AIDList";
  const int NAIDs = static_cast<int>(Miner.AIDList().size());
  Store.WriteInteger(AIDs, P + "Number", NAIDs);
  for (int I = 0; I < NAIDs; ++I) {
    Store.WriteString(AIDs, P + std::to_string(I), Miner.AIDList()[I]);
    Progress(I, NAIDs);
  }

  const std::string Fmt = S + "\\Format";
  Store.WriteString(Fmt, P + "IfStr", Miner.IfStr());
  Store.WriteString(Fmt, P + "ThenStr", Miner.ThenStr());
  Store.WriteString(Fmt, P + "AndStr", Miner.AndStr());
  Store.WriteString(Fmt, P + "Template", Miner.Template());
  Store.WriteString(Fmt, P + "Commas", Miner.Commas());
  Store.WriteBool(Fmt, P + "UseBrackets", Miner.UseBrackets());
  Store.WriteBool(Fmt, P + "UseFieldName", Miner.UseFieldName());

  if (Miner.RulesMined()) {
    const std::string Sets = S + "\\LargeItemSets";
    const TItemSets* Large = Miner.LargeItemSets();
    const int NSets = Large->Count();
    // The index of every set object (what IndexOfItemSet answers, found once for all rules).
    std::unordered_map<const TItemSet*, int> IndexOf;
    IndexOf.reserve(static_cast<std::size_t>(NSets));
    Store.WriteInteger(Sets, P + "Number", NSets);
    for (int I = 0; I < NSets; ++I) {
      const TItemSet* Set = Large->Items(I);
      IndexOf.emplace(Set, I);
      const std::string Q = P + std::to_string(I) + "\\";
      Store.WriteInteger(Sets, Q + "SC", Set->SupportCount);
      WriteIntegerList(Store, Sets, Q, *Set);
      Progress(I, NSets);
    }

    std::vector<int> Positions(Miner.PositionCount());
    for (int I = 0; I < Miner.PositionCount(); ++I) Positions[I] = Miner.Positions(I);
    WriteIntegerList(Store, S + "\\Positions", P, Positions);

    const std::string RulesSection = S + "\\Rules";
    const TRules* Rules = Miner.Rules();
    const int NRules = Rules->Count();
    auto IndexOfSet = [&IndexOf](const TItemSet* Set) {
      auto It = IndexOf.find(Set);
      Assert(It != IndexOf.end(), "a rule's item set belongs to LargeItemSets");
      return It->second;
    };
    Store.WriteInteger(RulesSection, P + "Number", NRules);
    for (int I = 0; I < NRules; ++I) {
      const TRule* Rule = Rules->Rules(I);
      const std::string Q = P + std::to_string(I) + "\\";
      Store.WriteInteger(RulesSection, Q + "Set", IndexOfSet(Rule->ItemSet));
      Store.WriteInteger(RulesSection, Q + "A", IndexOfSet(Rule->Antecedent));
      Store.WriteInteger(RulesSection, Q + "C", IndexOfSet(Rule->Consequent));
      Store.WriteFloat(RulesSection, Q + "S", Rule->Support);
      Store.WriteFloat(RulesSection, Q + "Con", Rule->Confidence);
      Progress(I, NRules);
    }
  }

  Miner.ReportProgress(0, sSaveToFile);
  if (Miner.OnAfterSave) Miner.OnAfterSave(&Miner);
}

void LoadAssociationRules(TAssociationRules& Miner, TSettingsStore& Store, const std::string& Section,
                          const std::string& Prefix) {
  auto Progress = EntryProgress(Miner, Miner.OnProgressLoad, sLoadFromFile, "load progress within 0..100");

  // A load is an operation of its own: a stop asked of an earlier run does not cut its tree short.
  Miner.SetStopRequested(false);
  if (Miner.OnBeforeLoad) Miner.OnBeforeLoad(&Miner);
  Miner.ReportProgress(0, sLoadFromFile);
  const std::string S = WithTrailingBackslash(Section) + "AssnR";
  const std::string P = WithTrailingBackslash(Prefix);

  // The thresholds go through their range-checked writers; an error there ends the load with
  // nothing else changed.
  const std::string Param = S + "\\Param";
  Miner.SetMinSupport(Store.ReadFloat(Param, P + "MinSupport", 10));
  Miner.SetMinConfidence(Store.ReadFloat(Param, P + "MinConfidence", 70));
  Miner.SetMaxRules(Store.ReadInteger(Param, P + "MaxRules", Miner.MaxRules()));

  // The results are read apart from the miner, whose results stay in place until they are
  // exchanged whole; Replaced then keeps the former ones alive until the views have let go of them.
  TAssnRulesResults Loaded = TAssnRulesResults::Empty(&Miner);
  TAssnRulesResults Replaced;
  try {
    Loaded.FieldName = Store.ReadString(Param, P + "FieldName", "");
    Miner.SetLoadedBuildTreeAutomatic(Store.ReadBool(Param, P + "BuildTreeAutomatic", true));
    Loaded.RulesMined = Store.ReadBool(Param, P + "RulesMined", false);
    Loaded.TranCount =
        CheckedCount(Store.ReadInteger(Param, P + "TranCount", 0), INT32_MAX, P + "TranCount", Param);
    // Mined results always come from at least one transaction.
    if (Loaded.RulesMined && Loaded.TranCount == 0)
      throw Exception(Format(msgStoredCountErr, {0, P + "TranCount", Param}));

    const std::string AIDs = S + "\\AIDList";
    const int NAIDs = CheckedCount(Loaded.RulesMined ? RequiredInteger(Store, AIDs, P + "Number")
                                                     : Store.ReadInteger(AIDs, P + "Number", 0),
                                   MaxStoredCount, P + "Number", AIDs);
    Loaded.AIDList.reserve(static_cast<std::size_t>(NAIDs));
    for (int I = 0; I < NAIDs; ++I) {
      Loaded.AIDList.push_back(RequiredString(Store, AIDs, P + std::to_string(I)));
      Progress(I, NAIDs);
    }

    const std::string Fmt = S + "\\Format";
    TAssnRulesTextFormat TextFormat;
    TextFormat.IfStr = Store.ReadString(Fmt, P + "IfStr", sIfStrDefault);
    TextFormat.ThenStr = Store.ReadString(Fmt, P + "ThenStr", sThenStrDefault);
    TextFormat.AndStr = Store.ReadString(Fmt, P + "AndStr", sAndStrDefault);
    TextFormat.Template = Store.ReadString(Fmt, P + "Template", sTemplateDefault);
    TextFormat.Commas = Store.ReadString(Fmt, P + "Commas", sCommasDefault);
    TextFormat.UseBrackets = Store.ReadBool(Fmt, P + "UseBrackets", false);
    TextFormat.UseFieldName = Store.ReadBool(Fmt, P + "UseFieldName", false);
    Miner.SetLoadedTextFormat(TextFormat);

    if (Loaded.RulesMined) {
      const std::string Sets = S + "\\LargeItemSets";
      TItemSets* Large = Loaded.Sets.get();
      const int NSets =
          CheckedCount(RequiredInteger(Store, Sets, P + "Number"), MaxStoredCount, P + "Number", Sets);
      for (int I = 0; I < NSets; ++I) {
        const std::string Q = P + std::to_string(I) + "\\";
        TItemSet* Set = Large->Add();
        // A set holds distinct articles of the article list, so never more entries than it has.
        std::vector<std::string> Items = ReadCheckedList(Store, Sets, Q, NAIDs);
        {
          TMemMgrActivation Active(Large->MemoryManager());
          for (std::size_t J = 0; J < Items.size(); ++J) {
            const std::string Key = Q + std::to_string(J);
            int Article = ToInteger(Items[J], Key, Sets);
            if (Article < 0 || Article >= NAIDs)
              throw Exception(Format(msgStoredArticleErr, {Article, Key, Sets, NAIDs - 1}));
            Set->Include(Article);
          }
        }
        Set->SupportCount = RequiredInteger(Store, Sets, Q + "SC");
        if (Set->SupportCount < 0 || Set->SupportCount > Loaded.TranCount)
          throw Exception(Format(msgStoredCountErr, {Set->SupportCount, Q + "SC", Sets}));
        Progress(I, NSets);
      }

      // One entry per level: never more levels than sets, plus the closing one.
      const std::string PosSection = S + "\\Positions";
      std::vector<std::string> Positions = ReadCheckedList(Store, PosSection, P, NSets + 1);
      Loaded.Positions.reserve(Positions.size());
      for (std::size_t J = 0; J < Positions.size(); ++J)
        Loaded.Positions.push_back(ToInteger(Positions[J], P + std::to_string(J), PosSection));

      const std::string RulesSection = S + "\\Rules";
      const int NRules = CheckedCount(RequiredInteger(Store, RulesSection, P + "Number"), MaxStoredCount,
                                      P + "Number", RulesSection);
      auto SetAt = [&](const std::string& Key) {
        int Index = RequiredInteger(Store, RulesSection, Key);
        if (Index < 0 || Index >= NSets)
          throw Exception(Format(msgStoredSetIndexErr, {Index, Key, RulesSection, NSets - 1}));
        return Large->Items(Index);
      };
      for (int I = 0; I < NRules; ++I) {
        const std::string Q = P + std::to_string(I) + "\\";
        TRule* Rule = Loaded.Rules->Add();
        Rule->Owner = &Miner;
        Rule->ItemSet = SetAt(Q + "Set");
        Rule->Antecedent = SetAt(Q + "A");
        Rule->Consequent = SetAt(Q + "C");
        Rule->Support = CheckedPercent(RequiredFloat(Store, RulesSection, Q + "S"), Q + "S", RulesSection);
        Rule->Confidence =
            CheckedPercent(RequiredFloat(Store, RulesSection, Q + "Con"), Q + "Con", RulesSection);
        // The condition and the result split the rule's set into two non-empty parts.
        const TItemSet *L = Rule->ItemSet, *A = Rule->Antecedent, *C = Rule->Consequent;
        std::vector<int> Union(A->begin(), A->end());
        Union.insert(Union.end(), C->begin(), C->end());
        std::sort(Union.begin(), Union.end());
        if (A->Count() == 0 || C->Count() == 0 ||
            !std::equal(Union.begin(), Union.end(), L->begin(), L->end()))
          throw Exception(Format(msgStoredRuleErr, {I, RulesSection}));
        Progress(I, NRules);
      }
    }

    // The new results take the old ones' place; the old objects live on in Replaced.
    Replaced = std::move(Loaded);
    Miner.ExchangeResults(Replaced);
    if (Miner.RulesMined()) {
      if (!Miner.PositionsMatchSets()) throw Exception(Format(msgStoredPositionsErr, {S + "\\Positions"}));
      // Every leading part of a condition is a large set: the rule tree's nodes stand on them.
      const TRules* Rules = Miner.Rules();
      for (int I = 0; I < Rules->Count(); ++I) {
        const TItemSet* A = Rules->Rules(I)->Antecedent;
        for (int K = 1; K <= A->Count(); ++K)
          if (Miner.FindItemSet(A->Data(), K) == nullptr)
            throw Exception(Format(msgStoredRuleErr, {I, S + "\\Rules"}));
      }
      if (Miner.BuildTreeAutomatic()) Miner.BuildRuleTree();
    }
  } catch (...) {
    // No results rather than a part of them: the miner gets empty ones, and the views drop their
    // references before any object they might still hold is destroyed.
    TAssnRulesResults Failed = TAssnRulesResults::Empty(&Miner);
    Miner.ExchangeResults(Failed);
    Miner.RefreshPresentation();
    throw;
  }

  Miner.ReportProgress(0, sLoadFromFile);
  if (Miner.OnAfterLoad) Miner.OnAfterLoad(&Miner);
  Miner.RefreshPresentation();
}
