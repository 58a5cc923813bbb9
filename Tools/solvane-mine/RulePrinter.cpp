#include "RulePrinter.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "AssociationRules.h"
#include "Interrupt.h"
#include "RuleExport.h"
#include "RuleExportFields.h"
#include "SysUtils.h"

namespace {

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

// The component library's writer format for an output format of solvane-mine.
TRuleExportFormat ExportFormat(TOutputFormat Format) {
  switch (Format) {
    case TOutputFormat::ofText: return TRuleExportFormat::Text;
    case TOutputFormat::ofTsv: return TRuleExportFormat::Tsv;
    case TOutputFormat::ofJson: return TRuleExportFormat::Json;
    case TOutputFormat::ofCsv: break;
  }
  return TRuleExportFormat::Csv;
}

// CSV with the locale's separator.
TRuleExportSettings ExportSettings() {
  TRuleExportSettings Settings;
  Settings.CsvSeparator = LocaleCsvSeparator();
  return Settings;
}

}  // namespace

TRuleWriter::TRuleWriter(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out)
    : FOut(Out), FExporter(std::make_unique<TRuleExporter>(Miner, ExportFormat(Format), ExportSettings())) {
  FText.Room(BufferSize + 4096);
}

TRuleWriter::~TRuleWriter() { Flush(); }

void TRuleWriter::Flush() {
  std::fwrite(FText.View().data(), 1, FText.Size(), FOut);
  FText.Clear();
}

void TRuleWriter::AppendHead() {
  std::string Head;
  FExporter->Begin(Head);
  FText.Append(Head);
}

void TRuleWriter::Prepare() {
  if (FCount == 0) AppendHead();
  if (FText.Size() >= BufferSize) Flush();
  ++FCount;
}

void TRuleWriter::Write(const TRule& Rule) {
  Prepare();
  FExporter->Add(FText, Rule);
}

void TRuleWriter::Write(const TMadeRule& Rule) {
  Prepare();
  FExporter->Add(FText, Rule);
}

void TRuleWriter::Finish() {
  if (FCount == 0) AppendHead();
  std::string Tail;
  FExporter->End(Tail);
  FText.Append(Tail);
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
