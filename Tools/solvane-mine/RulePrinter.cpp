#include "RulePrinter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "AssociationRules.h"
#include "Interrupt.h"
#include "RuleOutput.h"

namespace {

void Write(std::FILE* Out, const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), Out); }

// Lines gathered into large writes.
class TLineBuffer {
public:
  explicit TLineBuffer(std::FILE* Out) : FOut(Out) { FText.reserve(Limit + 4096); }
  ~TLineBuffer() { Flush(); }
  TLineBuffer(const TLineBuffer&) = delete;
  TLineBuffer& operator=(const TLineBuffer&) = delete;
  // The text to append a line to; written out once it is large.
  std::string& Text() {
    if (FText.size() >= Limit) Flush();
    return FText;
  }
  void Flush() {
    Write(FOut, FText);
    FText.clear();
  }

private:
  static constexpr std::size_t Limit = 1 << 16;
  std::FILE* FOut;
  std::string FText;
};

// The article id texts of an item set as a JSON array, in ascending article-index order.
std::string JsonArticles(const TAssociationRules& Miner, const TItemSet& Set) {
  std::string Out = "[";
  for (int i = 0; i < Set.Count(); ++i) {
    if (i > 0) Out += ", ";
    Out += JsonString(Miner.GetAID(Set.Items(i)));
  }
  Out += "]";
  return Out;
}

// The text of each item set in the output's form, made once: the same antecedents and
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

// JsonNumber's text, formed in place.
void AppendNumber(std::string& Line, double Value) {
  if (!std::isfinite(Value)) {
    Line += JsonNumber(Value);
    return;
  }
  char Buffer[32];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Line.append(Buffer, End);
}

void AppendInt(std::string& Line, int Value) {
  char Buffer[16];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Line.append(Buffer, End);
}

double Lift(const TAssociationRules& Miner, const TRule& Rule) {
  return RuleLift(Rule.ItemSet->SupportCount, Rule.Antecedent->SupportCount, Rule.Consequent->SupportCount,
                  Miner.TranCount());
}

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
  AppendNumber(Line, Rule.Support);
  Line += Labels[3];
  AppendNumber(Line, Rule.Confidence);
  Line += Labels[4];
  AppendNumber(Line, Lift(Miner, Rule));
  Line += Labels[5];
  AppendInt(Line, Rule.ItemSet->SupportCount);
}

}  // namespace

bool PrintRules(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out) {
  const TRules& Rules = *Miner.Rules();
  const int Count = Rules.Count();
  switch (Format) {
    case TOutputFormat::ofText: {
      TItemSetTexts Texts([&](const TItemSet* Set) { return Miner.ItemSetText(Set); });
      TRuleTexts Parts;
      Parts.IfStr = Miner.IfStr();
      Parts.ThenStr = Miner.ThenStr();
      const std::string Template = Miner.Template();
      TLineBuffer Lines(Out);
      for (int i = 0; i < Count; ++i) {
        if (InterruptRequested()) return false;
        const TRule& Rule = *Rules.Rules(i);
        Parts.Antecedent = Texts.Text(Rule.Antecedent);
        Parts.Consequent = Texts.Text(Rule.Consequent);
        Parts.Support = Rule.Support;
        Parts.Confidence = Rule.Confidence;
        std::string& Text = Lines.Text();
        Text += ExpandRuleTemplate(Template, Parts);
        Text += '\n';
      }
      break;
    }
    case TOutputFormat::ofTsv: {
      TItemSetTexts Texts([&](const TItemSet* Set) { return TsvField(Miner.ItemSetText(Set)); });
      TLineBuffer Lines(Out);
      Lines.Text() += "ANTECEDENT\tCONSEQUENT\tSUPPORT\tCONFIDENCE\tLIFT\tCOUNT\n";
      for (int i = 0; i < Count; ++i) {
        if (InterruptRequested()) return false;
        const TRule& Rule = *Rules.Rules(i);
        std::string& Text = Lines.Text();
        AppendRuleFields(Text, TsvLabels, Texts.Text(Rule.Antecedent), Texts.Text(Rule.Consequent), Miner,
                         Rule);
        Text += '\n';
      }
      break;
    }
    case TOutputFormat::ofJson: {
      TItemSetTexts Texts([&](const TItemSet* Set) { return JsonArticles(Miner, *Set); });
      Write(Out, "{\"transactions\": " + std::to_string(Miner.TranCount()) +
                     ", \"articles\": " + std::to_string(Miner.AIDList().size()) + ", \"rules\": [");
      TLineBuffer Lines(Out);
      for (int i = 0; i < Count; ++i) {
        if (InterruptRequested()) return false;
        const TRule& Rule = *Rules.Rules(i);
        std::string& Text = Lines.Text();
        Text += i == 0 ? "\n  " : ",\n  ";
        AppendRuleFields(Text, JsonLabels, Texts.Text(Rule.Antecedent), Texts.Text(Rule.Consequent), Miner,
                         Rule);
        Text += '}';
      }
      Lines.Text() += Count > 0 ? "\n]}\n" : "]}\n";
      break;
    }
  }
  return true;
}
