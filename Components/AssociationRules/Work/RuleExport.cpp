#include "RuleExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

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

// Short texts are copied in one piece of this size, more than they hold: every text a line is
// formed of is followed by that many readable bytes, and the line has that much room beyond.
constexpr std::size_t CopySize = 32;

// A text followed by CopySize readable bytes.
class TPaddedText {
public:
  TPaddedText(std::string_view Text = {}) { Assign(Text); }
  void Assign(std::string_view Text) {
    FText.assign(Text);
    FText.append(CopySize, '\0');
  }
  std::string_view View() const { return std::string_view(FText).substr(0, FText.size() - CopySize); }

private:
  std::string FText;
};

// Copies Text (followed by CopySize readable bytes) to At, which has CopySize bytes of room
// beyond; returns the end.
char* Put(char* At, std::string_view Text) {
  if (Text.size() <= CopySize)
    std::memcpy(At, Text.data(), CopySize);
  else
    std::memcpy(At, Text.data(), Text.size());
  return At + Text.size();
}

// The text of each item set in a format's form, made once: the same antecedents and
// consequents recur in many rules. The texts lie end to end in one string (CopySize bytes after
// the last), found by the set's ListIndex in a plain array, or (a set without one, or one whose
// place another set took) by its address in an open-addressing table.
class TItemSetTexts {
public:
  using TMaker = std::function<std::string(const TItemSet*)>;
  explicit TItemSetTexts(TMaker Maker) : FMaker(std::move(Maker)), FText(CopySize, '\0') {}
  // Texts of two sets at once: a view stays valid until the next call.
  std::pair<std::string_view, std::string_view> Texts(const TItemSet* A, const TItemSet* B) {
    const TSlot& SlotA = Find(A);
    const std::size_t StartA = SlotA.Start, SizeA = SlotA.Size;
    const TSlot& SlotB = Find(B);
    return {std::string_view(FText).substr(StartA, SizeA),
            std::string_view(FText).substr(SlotB.Start, SlotB.Size)};
  }

private:
  struct TSlot {
    const TItemSet* Set = nullptr;  // none: empty
    std::size_t Start = 0;
    std::size_t Size = 0;
  };
  static std::size_t Hash(const TItemSet* Set) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(Set) >> 3) * 0x9E3779B97F4A7C15ull >>
                                    20);
  }
  TSlot& Place(const TItemSet* Set) {
    const std::size_t Mask = FSlots.size() - 1;
    std::size_t H = Hash(Set) & Mask;
    while (FSlots[H].Set != nullptr && FSlots[H].Set != Set) H = (H + 1) & Mask;
    return FSlots[H];
  }
  const TSlot& Find(const TItemSet* Set) {
    if (Set->ListIndex >= 0) {
      const auto At = static_cast<std::size_t>(Set->ListIndex);
      if (At >= FByIndex.size()) FByIndex.resize(std::max(At + 1, FByIndex.size() * 2));
      TSlot& Slot = FByIndex[At];
      if (Slot.Set == nullptr) Make(Slot, Set);
      if (Slot.Set == Set) return Slot;
    }
    if ((FCount + 1) * 2 > FSlots.size()) {
      std::vector<TSlot> Old(std::max<std::size_t>(64, FSlots.size() * 2));
      Old.swap(FSlots);
      for (const TSlot& Slot : Old)
        if (Slot.Set != nullptr) Place(Slot.Set) = Slot;
    }
    TSlot& Slot = Place(Set);
    if (Slot.Set == nullptr) {
      Make(Slot, Set);
      ++FCount;
    }
    return Slot;
  }
  void Make(TSlot& Slot, const TItemSet* Set) {
    const std::string Text = FMaker(Set);
    const std::size_t Start = FText.size() - CopySize;
    Slot = {Set, Start, Text.size()};
    FText.replace(Start, CopySize, Text);
    FText.append(CopySize, '\0');
  }

  TMaker FMaker;
  std::vector<TSlot> FByIndex;
  std::vector<TSlot> FSlots;
  std::size_t FCount = 0;
  std::string FText;
};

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
        FTemplate(Miner.Template(), Miner.IfStr(), Miner.ThenStr()) {}
  void Add(std::string& Out, const TRule& Rule, int) override {
    const auto [Antecedent, Consequent] = FTexts.Texts(Rule.Antecedent, Rule.Consequent);
    FTemplate.Append(Out, Antecedent, Consequent, Rule.Support, Rule.Confidence);
    Out += '\n';
  }

private:
  TItemSetTexts FTexts;
  const TRuleTemplate FTemplate;
};

// The formats of one line per rule with six fields (CSV, TSV and JSON): each field after its
// label, the line's end after the count. A line is formed in place at the end of Out.
class TTableFormatter : public TRuleFormatter {
public:
  struct TLabels {
    std::string Before[6];
    std::string LineEnd;
  };
  TTableFormatter(const TAssociationRules& Miner, const TLabels& Labels, TItemSetTexts::TMaker Maker)
      : TRuleFormatter(Miner),
        FLabels(Labels),
        FBeforeAntecedent(Labels.Before[0]),
        FBeforeConsequent(Labels.Before[1]),
        FBeforeLift(Labels.Before[4]),
        FTexts(std::move(Maker)) {}
  void Add(std::string& Out, const TRule& Rule, int Number) override {
    const auto [Antecedent, Consequent] = FTexts.Texts(Rule.Antecedent, Rule.Consequent);
    const TPaddedText& Start = LineStart(Number);
    // Support and count are those of the rule's item set: the rules of one set come together.
    const int Count = Rule.ItemSet->SupportCount;
    if (FSetCount != Count || std::memcmp(&FSetSupport, &Rule.Support, sizeof(double)) != 0) {
      FSetCount = Count;
      FSetSupport = Rule.Support;
      std::string Text = FLabels.Before[2];
      AppendNumber(Text, Rule.Support);
      FSupportText.Assign(Text + FLabels.Before[3]);
      Text = FLabels.Before[5];
      AppendInt(Text, Count);
      FCountText.Assign(Text + FLabels.LineEnd);
    }
    const std::size_t Old = Out.size();
    Out.resize(Old + Start.View().size() + FBeforeAntecedent.View().size() + Antecedent.size() +
               FBeforeConsequent.View().size() + Consequent.size() + FSupportText.View().size() +
               FBeforeLift.View().size() + FCountText.View().size() + 2 * NumberMaxLength + CopySize);
    char* At = Out.data() + Old;
    At = Put(At, Start.View());
    At = Put(At, FBeforeAntecedent.View());
    At = Put(At, Antecedent);
    At = Put(At, FBeforeConsequent.View());
    At = Put(At, Consequent);
    At = Put(At, FSupportText.View());
    const auto Write = [this](char* To, double Value) { return WriteNumber(To, Value); };
    At = FConfidenceTexts.Put(At, Rule.Confidence, Write);
    At = Put(At, FBeforeLift.View());
    At = FLiftTexts.Put(At, RuleLift(FMiner, Rule), Write);
    At = Put(At, FCountText.View());
    Out.resize(static_cast<std::size_t>(At - Out.data()));
  }

protected:
  // Room for the text of one measure.
  static constexpr std::size_t NumberMaxLength = JsonNumberMaxLength + 2;
  // What comes before the line of the rule at Number.
  virtual const TPaddedText& LineStart(int /*Number*/) const { return FNoText; }
  // Writes a measure at At; returns the end.
  virtual char* WriteNumber(char* At, double Value) const { return WriteJsonNumber(At, Value); }

private:
  void AppendNumber(std::string& Out, double Value) const {
    char Buffer[NumberMaxLength];
    Out.append(Buffer, WriteNumber(Buffer, Value));
  }

  const TLabels FLabels;
  const TPaddedText FNoText, FBeforeAntecedent, FBeforeConsequent, FBeforeLift;
  TItemSetTexts FTexts;
  TNumberTexts FConfidenceTexts, FLiftTexts;
  // The texts of the last item set: label, support, label; label, count, line end.
  int FSetCount = -1;
  double FSetSupport = 0;
  TPaddedText FSupportText;
  TPaddedText FCountText;
};

// A number's text with Decimal in place of the point, at At; returns the end.
char* WriteNumberWithDecimal(char* At, double Value, char Decimal) {
  char* End = WriteJsonNumber(At, Value);
  if (Decimal != '.')
    if (char* Point = std::find(At, End, '.'); Point != End) *Point = Decimal;
  return End;
}

class TTsvFormatter : public TTableFormatter {
public:
  TTsvFormatter(const TAssociationRules& Miner, char Decimal)
      : TTableFormatter(Miner, {{"", "\t", "\t", "\t", "\t", "\t"}, "\n"},
                        [&Miner](const TItemSet* Set) { return TsvField(Miner.ItemSetText(Set)); }),
        FDecimal(Decimal) {}
  void Begin(std::string& Out) override { Out += HeaderLine("\t", "\n"); }

protected:
  char* WriteNumber(char* At, double Value) const override {
    return WriteNumberWithDecimal(At, Value, FDecimal);
  }

private:
  char FDecimal;
};

class TCsvFormatter : public TTableFormatter {
public:
  TCsvFormatter(const TAssociationRules& Miner, char Separator)
      : TTableFormatter(
            Miner, Labels(Separator),
            [&Miner, Separator](const TItemSet* Set) { return CsvField(Miner.ItemSetText(Set), Separator); }),
        FSeparator(Separator),
        FDecimal(DecimalSeparator()) {}
  void Begin(std::string& Out) override {
    Out += "\xEF\xBB\xBF";
    Out += HeaderLine(std::string(1, FSeparator), "\r\n");
  }

protected:
  // The number with the locale's decimal separator, as a CSV field.
  char* WriteNumber(char* At, double Value) const override {
    char* End = WriteNumberWithDecimal(At + 1, Value, FDecimal);
    if (std::find(At + 1, End, FSeparator) == End) {
      std::memmove(At, At + 1, static_cast<std::size_t>(End - At - 1));
      return End - 1;
    }
    *At = '"';
    *End = '"';
    return End + 1;
  }

private:
  static TLabels Labels(char Separator) {
    const std::string S(1, Separator);
    return {{"", S, S, S, S, S}, "\r\n"};
  }
  char FSeparator;
  char FDecimal;
};

class TJsonFormatter : public TTableFormatter {
public:
  explicit TJsonFormatter(const TAssociationRules& Miner)
      : TTableFormatter(Miner,
                        {{"{\"antecedent\": ", ", \"consequent\": ", ", \"support\": ", ", \"confidence\": ",
                          ", \"lift\": ", ", \"count\": "},
                         "}"},
                        [&Miner](const TItemSet* Set) { return JsonArticles(Miner, *Set); }) {}
  void Begin(std::string& Out) override {
    Out += "{\"transactions\": " + std::to_string(FMiner.TranCount()) +
           ", \"articles\": " + std::to_string(FMiner.AIDList().size()) + ", \"rules\": [";
  }
  void End(std::string& Out, int Count) override { Out += Count > 0 ? "\n]}\n" : "]}\n"; }

protected:
  const TPaddedText& LineStart(int Number) const override { return Number == 0 ? FFirstStart : FNextStart; }

private:
  const TPaddedText FFirstStart{"\n  "}, FNextStart{",\n  "};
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
    const auto [Antecedent, Consequent] = FTexts.Texts(Rule.Antecedent, Rule.Consequent);
    TRuleBlockValues Values{Number + 1, Rule.Support, Rule.Confidence, std::string(Antecedent),
                            std::string(Consequent)};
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
