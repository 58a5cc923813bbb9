#include "RulePrinter.h"

#include <string>
#include <unordered_map>

#include "AssociationRules.h"
#include "Interrupt.h"
#include "RuleOutput.h"

namespace {

void Write(std::FILE* Out, const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), Out); }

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

// ItemSetText of each item set, made once: the same antecedents and consequents recur in many
// rules.
class TItemSetTexts {
public:
  explicit TItemSetTexts(const TAssociationRules& Miner) : FMiner(Miner) {}
  const std::string& Text(const TItemSet* Set) {
    auto [At, Added] = FTexts.try_emplace(Set);
    if (Added) At->second = FMiner.ItemSetText(Set);
    return At->second;
  }

private:
  const TAssociationRules& FMiner;
  std::unordered_map<const TItemSet*, std::string> FTexts;
};

double Lift(const TAssociationRules& Miner, const TRule& Rule) {
  return RuleLift(Rule.ItemSet->SupportCount, Rule.Antecedent->SupportCount, Rule.Consequent->SupportCount,
                  Miner.TranCount());
}

}  // namespace

bool PrintRules(const TAssociationRules& Miner, TOutputFormat Format, std::FILE* Out) {
  const TRules& Rules = *Miner.Rules();
  const int Count = Rules.Count();
  std::string Line;
  TItemSetTexts Texts(Miner);
  switch (Format) {
    case TOutputFormat::ofText: {
      TRuleTexts Parts;
      Parts.IfStr = Miner.IfStr();
      Parts.ThenStr = Miner.ThenStr();
      const std::string Template = Miner.Template();
      for (int i = 0; i < Count; ++i) {
        if (InterruptRequested()) return false;
        const TRule& Rule = *Rules.Rules(i);
        Parts.Antecedent = Texts.Text(Rule.Antecedent);
        Parts.Consequent = Texts.Text(Rule.Consequent);
        Parts.Support = Rule.Support;
        Parts.Confidence = Rule.Confidence;
        Line = ExpandRuleTemplate(Template, Parts);
        Line += '\n';
        Write(Out, Line);
      }
      break;
    }
    case TOutputFormat::ofTsv: {
      Write(Out, "ANTECEDENT\tCONSEQUENT\tSUPPORT\tCONFIDENCE\tLIFT\tCOUNT\n");
      for (int i = 0; i < Count; ++i) {
        if (InterruptRequested()) return false;
        const TRule& Rule = *Rules.Rules(i);
        Line = TsvField(Texts.Text(Rule.Antecedent));
        Line += '\t';
        Line += TsvField(Texts.Text(Rule.Consequent));
        Line += '\t';
        Line += JsonNumber(Rule.Support);
        Line += '\t';
        Line += JsonNumber(Rule.Confidence);
        Line += '\t';
        Line += JsonNumber(Lift(Miner, Rule));
        Line += '\t';
        Line += std::to_string(Rule.ItemSet->SupportCount);
        Line += '\n';
        Write(Out, Line);
      }
      break;
    }
    case TOutputFormat::ofJson: {
      Write(Out, "{\"transactions\": " + std::to_string(Miner.TranCount()) +
                     ", \"articles\": " + std::to_string(Miner.AIDList().size()) + ", \"rules\": [");
      for (int i = 0; i < Count; ++i) {
        if (InterruptRequested()) return false;
        const TRule& Rule = *Rules.Rules(i);
        Line = i == 0 ? "\n  " : ",\n  ";
        Line += "{\"antecedent\": " + JsonArticles(Miner, *Rule.Antecedent);
        Line += ", \"consequent\": " + JsonArticles(Miner, *Rule.Consequent);
        Line += ", \"support\": " + JsonNumber(Rule.Support);
        Line += ", \"confidence\": " + JsonNumber(Rule.Confidence);
        Line += ", \"lift\": " + JsonNumber(Lift(Miner, Rule));
        Line += ", \"count\": " + std::to_string(Rule.ItemSet->SupportCount) + "}";
        Write(Out, Line);
      }
      Write(Out, Count > 0 ? "\n]}\n" : "]}\n");
      break;
    }
  }
  return true;
}
