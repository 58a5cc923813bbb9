#include "RuleExport.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "AssnRulesTextView.h"
#include "AssociationRules.h"
#include "QD_Text.h"
#include "RuleExportFields.h"
#include "SysUtils.h"

std::string JsonArticles(const TAssociationRules& Miner, const TItemSet& Set) {
  std::string Out = "[";
  for (int i = 0; i < Set.Count(); ++i) {
    if (i > 0) Out += ", ";
    Out += JsonString(Miner.GetAID(Set.Items(i)));
  }
  Out += "]";
  return Out;
}

double RuleLift(const TAssociationRules& Miner, const TRule& Rule) {
  return RuleLift(Rule.ItemSet->SupportCount, Rule.Antecedent->SupportCount, Rule.Consequent->SupportCount,
                  Miner.TranCount());
}

char LocaleCsvSeparator() { return DecimalSeparator() == ',' ? ';' : ','; }

namespace {

// The text of each item set in a format's form, made once: the same antecedents and
// consequents recur in many rules.
class TItemSetTexts {
public:
  using TMaker = std::function<std::string(const TItemSet*)>;
  explicit TItemSetTexts(TMaker Maker) : FMaker(std::move(Maker)) {}
  const std::string& Text(const TItemSet* Set) {
    auto [At, Added] = FTexts.try_emplace(Set);
    if (Added) At->second = FMaker(Set);
    return At->second;
  }

private:
  TMaker FMaker;
  std::unordered_map<const TItemSet*, std::string> FTexts;
};

// The labels before the six fields of a table rule line (CSV, TSV and JSON), and its end.
struct TFieldLabels {
  std::string Before[6];
  std::string LineEnd;
};

// Appends the fields of a rule line, each after its label: the antecedent and consequent
// texts, support, confidence, lift and count; Number writes a measure.
template <class TNumber>
void AppendRuleFields(std::string& Line, const TFieldLabels& Labels, const std::string& Antecedent,
                      const std::string& Consequent, const TAssociationRules& Miner, const TRule& Rule,
                      TNumber Number) {
  Line += Labels.Before[0];
  Line += Antecedent;
  Line += Labels.Before[1];
  Line += Consequent;
  Line += Labels.Before[2];
  Number(Line, Rule.Support);
  Line += Labels.Before[3];
  Number(Line, Rule.Confidence);
  Line += Labels.Before[4];
  Number(Line, RuleLift(Miner, Rule));
  Line += Labels.Before[5];
  AppendInt(Line, Rule.ItemSet->SupportCount);
  Line += Labels.LineEnd;
}

const char* const FieldNames[6] = {"ANTECEDENT", "CONSEQUENT", "SUPPORT", "CONFIDENCE", "LIFT", "COUNT"};

std::string HeaderLine(const std::string& Separator, const std::string& LineEnd) {
  std::string Line;
  for (int i = 0; i < 6; ++i) (Line += i > 0 ? Separator : "") += FieldNames[i];
  return Line + LineEnd;
}

}  // namespace

// One format of TRuleExporter.
class TRuleFormatter {
public:
  explicit TRuleFormatter(const TAssociationRules& Miner) : FMiner(Miner) {}
  virtual ~TRuleFormatter() = default;
  virtual void Begin(std::string&) {}
  // Number: the rule's position in the output, from 0.
  virtual void Add(std::string& Out, const TRule& Rule, int Number) = 0;
  virtual void End(std::string&, int /*Count*/) {}

protected:
  const TAssociationRules& FMiner;
};

namespace {

class TTextFormatter : public TRuleFormatter {
public:
  explicit TTextFormatter(const TAssociationRules& Miner)
      : TRuleFormatter(Miner),
        FTexts([&Miner](const TItemSet* Set) { return Miner.ItemSetText(Set); }),
        FTemplate(Miner.Template()) {
    FParts.IfStr = Miner.IfStr();
    FParts.ThenStr = Miner.ThenStr();
  }
  void Add(std::string& Out, const TRule& Rule, int) override {
    FParts.Antecedent = FTexts.Text(Rule.Antecedent);
    FParts.Consequent = FTexts.Text(Rule.Consequent);
    FParts.Support = Rule.Support;
    FParts.Confidence = Rule.Confidence;
    Out += ExpandRuleTemplate(FTemplate, FParts);
    Out += '\n';
  }

private:
  TItemSetTexts FTexts;
  TRuleTexts FParts;
  const std::string FTemplate;
};

class TTsvFormatter : public TRuleFormatter {
public:
  TTsvFormatter(const TAssociationRules& Miner, char Decimal)
      : TRuleFormatter(Miner),
        FDecimal(Decimal),
        FTexts([&Miner](const TItemSet* Set) { return TsvField(Miner.ItemSetText(Set)); }) {}
  void Begin(std::string& Out) override { Out += HeaderLine("\t", "\n"); }
  void Add(std::string& Out, const TRule& Rule, int) override {
    AppendRuleFields(Out, Labels, FTexts.Text(Rule.Antecedent), FTexts.Text(Rule.Consequent), FMiner, Rule,
                     [this](std::string& Line, double Value) {
                       const std::size_t From = Line.size();
                       AppendJsonNumber(Line, Value);
                       if (FDecimal == '.') return;
                       if (std::size_t Point = Line.find('.', From); Point != std::string::npos)
                         Line[Point] = FDecimal;
                     });
  }

private:
  inline static const TFieldLabels Labels = {{"", "\t", "\t", "\t", "\t", "\t"}, "\n"};
  char FDecimal;
  TItemSetTexts FTexts;
};

class TCsvFormatter : public TRuleFormatter {
public:
  TCsvFormatter(const TAssociationRules& Miner, char Separator)
      : TRuleFormatter(Miner),
        FSeparator(Separator),
        FDecimal(DecimalSeparator()),
        FTexts([&Miner, Separator](const TItemSet* Set) {
          return CsvField(Miner.ItemSetText(Set), Separator);
        }) {
    const std::string S(1, Separator);
    FLabels = {{"", S, S, S, S, S}, "\r\n"};
  }
  void Begin(std::string& Out) override {
    Out += "\xEF\xBB\xBF";
    Out += HeaderLine(std::string(1, FSeparator), "\r\n");
  }
  void Add(std::string& Out, const TRule& Rule, int) override {
    AppendRuleFields(Out, FLabels, FTexts.Text(Rule.Antecedent), FTexts.Text(Rule.Consequent), FMiner, Rule,
                     [this](std::string& Line, double Value) {
                       std::string Number = JsonNumber(Value);
                       if (std::size_t Point = Number.find('.'); Point != std::string::npos)
                         Number[Point] = FDecimal;
                       Line += CsvField(Number, FSeparator);
                     });
  }

private:
  char FSeparator;
  char FDecimal;
  TFieldLabels FLabels;
  TItemSetTexts FTexts;
};

class TJsonFormatter : public TRuleFormatter {
public:
  explicit TJsonFormatter(const TAssociationRules& Miner)
      : TRuleFormatter(Miner), FTexts([&Miner](const TItemSet* Set) { return JsonArticles(Miner, *Set); }) {}
  void Begin(std::string& Out) override {
    Out += "{\"transactions\": " + std::to_string(FMiner.TranCount()) +
           ", \"articles\": " + std::to_string(FMiner.AIDList().size()) + ", \"rules\": [";
  }
  void Add(std::string& Out, const TRule& Rule, int Number) override {
    Out += Number == 0 ? "\n  " : ",\n  ";
    AppendRuleFields(Out, Labels, FTexts.Text(Rule.Antecedent), FTexts.Text(Rule.Consequent), FMiner, Rule,
                     AppendJsonNumber);
  }
  void End(std::string& Out, int Count) override { Out += Count > 0 ? "\n]}\n" : "]}\n"; }

private:
  inline static const TFieldLabels Labels = {{"{\"antecedent\": ", ", \"consequent\": ", ", \"support\": ",
                                              ", \"confidence\": ", ", \"lift\": ", ", \"count\": "},
                                             "}"};
  TItemSetTexts FTexts;
};

// The text view's block of each rule (as TAssnRulesTextView::FormatRule makes it), its line
// breaks kept by a pre-wrapped page and its reserved words in <b>.
class THtmlFormatter : public TRuleFormatter {
public:
  THtmlFormatter(const TAssociationRules& Miner, const TRuleExportSettings& Settings)
      : TRuleFormatter(Miner),
        FTemplate(StringsText(Settings.BlockTemplate.empty() ? SplitStringsText(sTextViewTemplateDef)
                                                             : Settings.BlockTemplate)),
        FWords{Miner.IfStr(), Miner.ThenStr(), Miner.AndStr()},
        FTexts([this](const TItemSet* Set) { return ArticlesText(*Set); }) {
    FAndSeparator = StringsText(Settings.AndTemplate.empty() ? SplitStringsText(sTextViewAndTemplDef)
                                                             : Settings.AndTemplate);
    FAndSeparator.resize(FAndSeparator.size() >= 2 ? FAndSeparator.size() - 2 : 0);
  }
  void Begin(std::string& Out) override {
    Out +=
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Ассоциативные правила</title>\n</head>\n<body>\n<div style=\"white-space: pre-wrap\">";
  }
  void Add(std::string& Out, const TRule& Rule, int Number) override {
    TRuleBlockValues Values{Number + 1, Rule.Support, Rule.Confidence, FTexts.Text(Rule.Antecedent),
                            FTexts.Text(Rule.Consequent)};
    const std::string T = ExpandRuleValues(FTemplate, Values);
    AppendMarkedUp(Out, ReplaceReservedWords(T, FWords), ReservedWordRanges(T, FWords, 0, nullptr));
  }
  void End(std::string& Out, int) override { Out += "</div>\n</body>\n</html>\n"; }

private:
  std::string ArticlesText(const TItemSet& Set) const {
    std::vector<std::string> Ids;
    for (int i = 0; i < Set.Count(); ++i) Ids.push_back(FMiner.GetAID(Set.Items(i)));
    TArticleTextFormat Format{FMiner.Commas(), FMiner.FieldName(), FMiner.UseFieldName(),
                              FMiner.UseBrackets()};
    return JoinArticleTexts(Ids, Format, FAndSeparator);
  }
  // Block with the character ranges Bold in <b>, CR LF and lone CRs as LF.
  static void AppendMarkedUp(std::string& Out, const std::string& Block,
                             const std::vector<TTextRange>& Bold) {
    std::size_t Next = 0;  // the next range of Bold
    int Char = 0;          // characters of Block before Byte
    bool InBold = false;
    for (std::size_t Byte = 0; Byte < Block.size();) {
      if (InBold && Char == Bold[Next].Start + Bold[Next].Length) {
        Out += "</b>";
        InBold = false;
        ++Next;
      }
      if (!InBold && Next < Bold.size() && Char == Bold[Next].Start) {
        Out += "<b>";
        InBold = true;
      }
      std::size_t Length = 1;
      while (Byte + Length < Block.size() &&
             (static_cast<unsigned char>(Block[Byte + Length]) & 0xC0) == 0x80)
        ++Length;
      const std::string_view C(Block.data() + Byte, Length);
      if (C == "\r")
        Out += Byte + 1 < Block.size() && Block[Byte + 1] == '\n' ? "" : "\n";
      else
        Out += HtmlText(C);
      Byte += Length;
      ++Char;
    }
    if (InBold) Out += "</b>";
  }

  const std::string FTemplate;
  const TReservedWords FWords;
  std::string FAndSeparator;
  TItemSetTexts FTexts;
};

std::unique_ptr<TRuleFormatter> MakeFormatter(const TAssociationRules& Miner, TRuleExportFormat Format,
                                              const TRuleExportSettings& Settings) {
  switch (Format) {
    case TRuleExportFormat::Text: return std::make_unique<TTextFormatter>(Miner);
    case TRuleExportFormat::Csv: return std::make_unique<TCsvFormatter>(Miner, Settings.CsvSeparator);
    case TRuleExportFormat::Tsv: return std::make_unique<TTsvFormatter>(Miner, Settings.TsvDecimalSeparator);
    case TRuleExportFormat::Json: return std::make_unique<TJsonFormatter>(Miner);
    case TRuleExportFormat::Html: return std::make_unique<THtmlFormatter>(Miner, Settings);
  }
  return nullptr;
}

}  // namespace

TRuleExporter::TRuleExporter(const TAssociationRules& Miner, TRuleExportFormat Format,
                             TRuleExportSettings Settings)
    : FFormatter(MakeFormatter(Miner, Format, Settings)) {}

TRuleExporter::~TRuleExporter() = default;

void TRuleExporter::Begin(std::string& Out) { FFormatter->Begin(Out); }
void TRuleExporter::Add(std::string& Out, const TRule& Rule) { FFormatter->Add(Out, Rule, FCount++); }
void TRuleExporter::End(std::string& Out) { FFormatter->End(Out, FCount); }

bool WriteRules(const TAssociationRules& Miner, TRuleExportFormat Format, const TRuleExportSettings& Settings,
                const std::vector<int>* Order, const TRuleTextSink& Sink,
                const std::function<bool()>& Stopped) {
  TRuleExporter Writer(Miner, Format, Settings);
  const TRules& Rules = *Miner.Rules();
  const int Count = Order != nullptr ? static_cast<int>(Order->size()) : Rules.Count();
  // The text goes to Sink in pieces of about 64 KiB, and before a stop.
  constexpr std::size_t PieceSize = 64 * 1024;
  std::string Piece;
  Piece.reserve(PieceSize + 4096);
  Writer.Begin(Piece);
  for (int i = 0; i < Count; ++i) {
    if (Stopped && Stopped()) {
      Sink(Piece);
      return false;
    }
    Writer.Add(Piece, *Rules.Rules(Order != nullptr ? (*Order)[static_cast<std::size_t>(i)] : i));
    if (Piece.size() >= PieceSize) {
      Sink(Piece);
      Piece.clear();
    }
  }
  Writer.End(Piece);
  Sink(Piece);
  return true;
}

std::string RulesText(const TAssociationRules& Miner, TRuleExportFormat Format,
                      const TRuleExportSettings& Settings, const std::vector<int>* Order) {
  std::string Text;
  WriteRules(Miner, Format, Settings, Order, [&Text](const std::string& Piece) { Text += Piece; });
  return Text;
}
