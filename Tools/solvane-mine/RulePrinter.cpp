#include "RulePrinter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AssociationRules.h"
#include "Interrupt.h"
#include "RuleExport.h"
#include "RuleExportFields.h"
#include "SysUtils.h"

namespace {

// The labels before the six fields of a TSV and of a JSON rule line.
using TFieldLabels = std::array<std::string_view, 6>;
constexpr TFieldLabels TsvLabels = {"", "\t", "\t", "\t", "\t", "\t"};
constexpr TFieldLabels JsonLabels = {"{\"antecedent\": ",  ", \"consequent\": ", ", \"support\": ",
                                     ", \"confidence\": ", ", \"lift\": ",       ", \"count\": "};

// Appends the fields of a TSV or JSON rule line, each after its label: the antecedent and
// consequent texts, support, confidence, lift and count.
void AppendRuleFields(std::string& Line, const TFieldLabels& Labels, const std::string& Antecedent,
                      const std::string& Consequent, const TAssociationRules& Miner, const TRule& Rule) {
  Line += Labels[0];
  Line += Antecedent;
  Line += Labels[1];
  Line += Consequent;
  Line += Labels[2];
  AppendJsonNumber(Line, Rule.Support);
  Line += Labels[3];
  AppendJsonNumber(Line, Rule.Confidence);
  Line += Labels[4];
  AppendJsonNumber(Line, RuleLift(Miner, Rule));
  Line += Labels[5];
  AppendInt(Line, Rule.ItemSet->SupportCount);
}

// The fields of a TSV or JSON item set line, each after its label: the items, support and count.
void AppendItemSetFields(std::string& Line, const std::array<std::string_view, 3>& Labels,
                         const std::string& Items, double Support, int Count) {
  Line += Labels[0];
  Line += Items;
  Line += Labels[1];
  AppendJsonNumber(Line, Support);
  Line += Labels[2];
  AppendInt(Line, Count);
}

// The TSV text of item sets as the miner's ItemSetText makes it, joined from the texts of their
// articles (made once each) and of the separator. The sets come in lexicographic order within a
// size, so the text of the previous set's common prefix is kept.
class TTsvSetTexts {
public:
  explicit TTsvSetTexts(const TAssociationRules& Miner)
      : FMiner(Miner), FSeparator(TsvField(" " + Miner.AndStr() + " ")) {}
  void Append(std::string& Out, const TItemSet& Set) {
    const int N = Set.Count();
    int Same = 0;
    while (Same < N && Same < static_cast<int>(FItems.size()) && FItems[Same] == Set.Items(Same)) ++Same;
    FItems.resize(static_cast<std::size_t>(Same));
    FEnds.resize(static_cast<std::size_t>(Same));
    FText.resize(Same == 0 ? 0 : FEnds.back());
    for (int I = Same; I < N; ++I) {
      if (I > 0) FText += FSeparator;
      FText += ArticleText(Set.Items(I));
      FItems.push_back(Set.Items(I));
      FEnds.push_back(FText.size());
    }
    Out += FText;
  }

private:
  const std::string& ArticleText(int Article) {
    const std::size_t A = static_cast<std::size_t>(Article);
    if (FArticles.size() <= A) {
      FArticles.resize(A + 1);
      FMade.resize(A + 1, false);
    }
    if (!FMade[A]) {
      TItemSet One;
      One.SetItems(&Article, 1);
      FArticles[A] = TsvField(FMiner.ItemSetText(&One));
      FMade[A] = true;
    }
    return FArticles[A];
  }
  const TAssociationRules& FMiner;
  std::string FSeparator;
  std::vector<std::string> FArticles;
  std::vector<bool> FMade;
  // The previous set: its items, and per item the end of its text in FText.
  std::vector<int> FItems;
  std::vector<std::size_t> FEnds;
  std::string FText;
};

// The start of the JSON object, up to the opening of its array Name.
std::string JsonHead(const TAssociationRules& Miner, const std::string& Name) {
  return "{\"transactions\": " + std::to_string(Miner.TranCount()) +
         ", \"articles\": " + std::to_string(Miner.AIDList().size()) + ", \"" + Name + "\": [";
}

}  // namespace

TRuleWriter::TRuleWriter(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out)
    : FMiner(Miner), FFormat(Format), FOut(Out) {
  FText.reserve(BufferSize + 4096);
  switch (Format) {
    case TOutputFormat::ofText:
      FMaker = [&Miner](const TItemSet* Set) { return Miner.ItemSetText(Set); };
      FParts.IfStr = Miner.IfStr();
      FParts.ThenStr = Miner.ThenStr();
      FTemplate = Miner.Template();
      break;
    case TOutputFormat::ofTsv:
      FMaker = [&Miner](const TItemSet* Set) { return TsvField(Miner.ItemSetText(Set)); };
      break;
    case TOutputFormat::ofJson:
      FMaker = [&Miner](const TItemSet* Set) { return JsonArticles(Miner, *Set); };
      break;
    case TOutputFormat::ofCsv: {
      // The component library's CSV writer, with the locale's separator.
      TRuleExportSettings Settings;
      Settings.CsvSeparator = LocaleCsvSeparator();
      FExporter = std::make_unique<TRuleExporter>(Miner, TRuleExportFormat::Csv, Settings);
      break;
    }
  }
}

TRuleWriter::~TRuleWriter() { Flush(); }

const std::string& TRuleWriter::SetText(const TItemSet* Set) {
  // Open addressing by the set's address; a slot holds the set and its text's index.
  const auto SlotOf = [](const TItemSet* S) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(S) >> 3) * 0x9E3779B97F4A7C15ull >> 20);
  };
  if ((FTexts.size() + 1) * 2 > FSlots.size()) {
    FSlots.assign(std::max<std::size_t>(64, FSlots.size() * 2), {nullptr, 0});
    for (std::size_t I = 0; I < FTexts.size(); ++I) {
      std::size_t H = SlotOf(FTextSets[I]) & (FSlots.size() - 1);
      while (FSlots[H].Set != nullptr) H = (H + 1) & (FSlots.size() - 1);
      FSlots[H] = {FTextSets[I], I};
    }
  }
  const std::size_t Mask = FSlots.size() - 1;
  std::size_t H = SlotOf(Set) & Mask;
  for (; FSlots[H].Set != nullptr; H = (H + 1) & Mask)
    if (FSlots[H].Set == Set) return FTexts[FSlots[H].Text];
  FSlots[H] = {Set, FTexts.size()};
  FTextSets.push_back(Set);
  FTexts.push_back(FMaker(Set));
  return FTexts.back();
}

void TRuleWriter::Flush() {
  std::fwrite(FText.data(), 1, FText.size(), FOut);
  FText.clear();
}

void TRuleWriter::Begin() {
  if (FFormat == TOutputFormat::ofTsv) FText += "ANTECEDENT\tCONSEQUENT\tSUPPORT\tCONFIDENCE\tLIFT\tCOUNT\n";
  if (FFormat == TOutputFormat::ofJson) FText += JsonHead(FMiner, "rules");
  if (FExporter) FExporter->Begin(FText);
}

void TRuleWriter::Write(const TRule& Rule) {
  if (FCount == 0) Begin();
  if (FText.size() >= BufferSize) Flush();
  switch (FFormat) {
    case TOutputFormat::ofText:
      FParts.Antecedent = SetText(Rule.Antecedent);
      FParts.Consequent = SetText(Rule.Consequent);
      FParts.Support = Rule.Support;
      FParts.Confidence = Rule.Confidence;
      FText += ExpandRuleTemplate(FTemplate, FParts);
      FText += '\n';
      break;
    case TOutputFormat::ofTsv:
      AppendRuleFields(FText, TsvLabels, SetText(Rule.Antecedent), SetText(Rule.Consequent), FMiner, Rule);
      FText += '\n';
      break;
    case TOutputFormat::ofJson:
      FText += FCount == 0 ? "\n  " : ",\n  ";
      AppendRuleFields(FText, JsonLabels, SetText(Rule.Antecedent), SetText(Rule.Consequent), FMiner, Rule);
      FText += '}';
      break;
    case TOutputFormat::ofCsv: FExporter->Add(FText, Rule); break;
  }
  ++FCount;
}

void TRuleWriter::Finish() {
  if (FCount == 0) Begin();
  if (FFormat == TOutputFormat::ofJson) FText += FCount > 0 ? "\n]}\n" : "]}\n";
  if (FExporter) FExporter->End(FText);
  Flush();
}

bool PrintItemSets(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out) {
  const TItemSets& Sets = *Miner.LargeItemSets();
  std::string Text;
  if (Format == TOutputFormat::ofTsv) Text = "ITEMS\tSUPPORT\tCOUNT\n";
  if (Format == TOutputFormat::ofJson) Text = JsonHead(Miner, "itemsets");
  const char Separator = LocaleCsvSeparator();
  TTsvSetTexts TsvTexts(Miner);
  if (Format == TOutputFormat::ofCsv)
    Text = std::string("\xEF\xBB\xBFITEMS") + Separator + "SUPPORT" + Separator + "COUNT\r\n";
  for (int i = 0; i < Sets.Count(); ++i) {
    if (InterruptRequested()) {
      std::fwrite(Text.data(), 1, Text.size(), Out);
      return false;
    }
    const TItemSet& Set = *Sets.Items(i);
    const double Support = PercentRatio(Set.SupportCount, Miner.TranCount());
    switch (Format) {
      case TOutputFormat::ofText:
        Text += Miner.ItemSetText(&Set) + " (Поддержка = " + FloatToStrF(Support, 2) + "%)\n";
        break;
      case TOutputFormat::ofTsv:
        TsvTexts.Append(Text, Set);
        AppendItemSetFields(Text, {"", "\t", "\t"}, std::string(), Support, Set.SupportCount);
        Text += '\n';
        break;
      case TOutputFormat::ofJson:
        Text += i == 0 ? "\n  " : ",\n  ";
        AppendItemSetFields(Text, {"{\"items\": ", ", \"support\": ", ", \"count\": "},
                            JsonArticles(Miner, Set), Support, Set.SupportCount);
        Text += '}';
        break;
      case TOutputFormat::ofCsv: {
        std::string Number = FloatToStrF(Support, 17);
        Number.erase(Number.find_last_not_of('0') + 1);
        if (!Number.empty() && !std::isdigit(static_cast<unsigned char>(Number.back()))) Number.pop_back();
        Text += CsvField(Miner.ItemSetText(&Set), Separator) + Separator + CsvField(Number, Separator) +
                Separator + std::to_string(Set.SupportCount) + "\r\n";
        break;
      }
    }
    if (Text.size() >= 1 << 16) {
      std::fwrite(Text.data(), 1, Text.size(), Out);
      Text.clear();
    }
  }
  if (Format == TOutputFormat::ofJson) Text += Sets.Count() > 0 ? "\n]}\n" : "]}\n";
  std::fwrite(Text.data(), 1, Text.size(), Out);
  return true;
}

bool PrintRules(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out) {
  const TRules& Rules = *Miner.Rules();
  TRuleWriter Writer(Miner, Format, Out);
  for (int i = 0; i < Rules.Count(); ++i) {
    if (InterruptRequested()) return false;
    Writer.Write(*Rules.Rules(i));
  }
  Writer.Finish();
  return true;
}
