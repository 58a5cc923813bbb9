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

// The articles of one side of a rule.
struct TSide {
  const int* Items;
  int Count;
};

// What the line of one rule is formed of.
struct TRuleLine {
  TSide Antecedent, Consequent;
  int Count;  // the large set's support count
  double Support, Confidence, Lift;
};

// An article's text in a format's form; Quoted (CSV): a side that holds it is written as one
// quoted field.
struct TArticleText {
  std::string Text;
  bool Quoted = false;
};

// The texts of a format's sides of rules: a side is its articles' texts joined by the separator,
// as the miner's ItemSetText joins them, and for CSV in quotes when one of its parts asks for
// them. Each article's text is made on first use and kept with the separator after it, so that a
// side is one piece per article; the texts lie end to end in one string with CopySize readable
// bytes after the last.
class TArticleTexts {
public:
  using TMaker = std::function<TArticleText(int Article)>;
  TArticleTexts(TMaker Maker, TArticleText Separator)
      : FMaker(std::move(Maker)),
        FSeparator(std::move(Separator)),
        FText(CopySize, '\0'),
        FAnyQuoted(FSeparator.Quoted) {}
  // Makes the texts of the side's articles that are not made yet.
  void Make(TSide Side) {
    for (int I = 0; I < Side.Count; ++I) {
      const auto Article = static_cast<std::size_t>(Side.Items[I]);
      if (Article >= FArticles.size() || FArticles[Article].Start == Unmade) MakeText(Side.Items[I]);
    }
  }
  // Room for a side of Count made articles.
  std::size_t Room(int Count) const { return static_cast<std::size_t>(Count) * FLongest + 2; }
  // Writes a side of made articles at At, which has its room and CopySize bytes beyond; returns
  // the end.
  char* Put(char* At, TSide Side) const {
    if (Side.Count == 0) return At;
    const bool Quoted = FAnyQuoted && IsQuoted(Side);
    if (Quoted) *At++ = '"';
    for (int I = 0; I < Side.Count; ++I) {
      const TSlot& Slot = FArticles[static_cast<std::size_t>(Side.Items[I])];
      At = ::Put(At, std::string_view(FText).substr(Slot.Start, Slot.Size));
    }
    At -= FSeparator.Text.size();  // none after the last
    if (Quoted) *At++ = '"';
    return At;
  }
  // The side's text.
  void Assign(std::string& Out, TSide Side) {
    Make(Side);
    Out.resize(Room(Side.Count) + CopySize);
    Out.resize(static_cast<std::size_t>(Put(Out.data(), Side) - Out.data()));
  }

private:
  static constexpr std::size_t Unmade = 0;  // no text starts there: the buffer begins with padding
  struct TSlot {
    std::size_t Start = Unmade;
    std::size_t Size = 0;  // the article's text and the separator
    bool Quoted = false;
  };
  bool IsQuoted(TSide Side) const {
    bool Quoted = Side.Count >= 2 && FSeparator.Quoted;
    for (int I = 0; I < Side.Count; ++I) Quoted |= FArticles[static_cast<std::size_t>(Side.Items[I])].Quoted;
    return Quoted;
  }
  void MakeText(int Article) {
    const TArticleText Text = FMaker(Article);  // first: an article that is none fails here
    const auto At = static_cast<std::size_t>(Article);
    if (At >= FArticles.size()) FArticles.resize(At + 1);
    FArticles[At] = {FText.size(), Text.Text.size() + FSeparator.Text.size(), Text.Quoted};
    FText += Text.Text;
    FText += FSeparator.Text;
    FText.append(CopySize, '\0');
    FLongest = std::max(FLongest, FArticles[At].Size);
    FAnyQuoted |= Text.Quoted;
  }

  TMaker FMaker;
  const TArticleText FSeparator;
  std::string FText;
  std::vector<TSlot> FArticles;
  std::size_t FLongest = 0;  // of the slots' texts
  bool FAnyQuoted;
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
  // Maker: an article's text in the format's form; Separator: the text between two.
  TRuleFormatter(const TAssociationRules& Miner, TArticleTexts::TMaker Maker, const TArticleText& Separator)
      : FMiner(Miner), FArticles(std::move(Maker), Separator) {}
  virtual ~TRuleFormatter() = default;
  virtual void Begin(std::string&) {}
  // Number: the rule's position in the output, from 0. The line's sides are made.
  virtual void Add(TTextBuffer& Out, const TRuleLine& Line, int Number) = 0;
  virtual void End(std::string&, int /*Count*/) {}
  TArticleTexts& Articles() { return FArticles; }

protected:
  const TAssociationRules& FMiner;
  TArticleTexts FArticles;
};

namespace {

class TTextFormatter : public TRuleFormatter {
public:
  explicit TTextFormatter(const TAssociationRules& Miner)
      : TRuleFormatter(Miner, [&Miner](int Article) { return TArticleText{Miner.ArticleText(Article)}; },
                       {Miner.ArticleSeparator()}),
        FTemplate(Miner.Template(), Miner.IfStr(), Miner.ThenStr()) {}
  void Add(TTextBuffer& Out, const TRuleLine& Line, int) override {
    FSides.Clear();
    char* Antecedent =
        FSides.Room(FArticles.Room(Line.Antecedent.Count) + FArticles.Room(Line.Consequent.Count) + CopySize);
    char* Consequent = FArticles.Put(Antecedent, Line.Antecedent);
    char* End = FArticles.Put(Consequent, Line.Consequent);
    FLine.clear();
    FTemplate.Append(FLine, {Antecedent, Consequent}, {Consequent, End}, Line.Support, Line.Confidence);
    FLine += '\n';
    Out.Append(FLine);
  }

private:
  const TRuleTemplate FTemplate;
  TTextBuffer FSides;  // the texts of both sides of a rule
  std::string FLine;
};

// The formats of one line per rule with six fields (CSV, TSV and JSON): each field after its
// label, the line's end after the count. A line is formed in place at the end of Out.
class TTableFormatter : public TRuleFormatter {
public:
  struct TLabels {
    std::string Before[6];
    std::string LineEnd;
  };
  TTableFormatter(const TAssociationRules& Miner, const TLabels& Labels, TArticleTexts::TMaker Maker,
                  const TArticleText& Separator)
      : TRuleFormatter(Miner, std::move(Maker), Separator),
        FLabels(Labels),
        FBeforeAntecedent(Labels.Before[0]),
        FBeforeConsequent(Labels.Before[1]),
        FBeforeLift(Labels.Before[4]) {}
  void Add(TTextBuffer& Out, const TRuleLine& Line, int Number) override {
    const TPaddedText& Start = LineStart(Number);
    // Support and count are those of the rule's item set: the rules of one set come together.
    if (FSetCount != Line.Count || std::memcmp(&FSetSupport, &Line.Support, sizeof(double)) != 0) {
      FSetCount = Line.Count;
      FSetSupport = Line.Support;
      std::string Text = FLabels.Before[2];
      AppendNumber(Text, Line.Support);
      FSupportText.Assign(Text + FLabels.Before[3]);
      Text = FLabels.Before[5];
      AppendInt(Text, Line.Count);
      FCountText.Assign(Text + FLabels.LineEnd);
    }
    char* At = Out.Room(
        Start.View().size() + FBeforeAntecedent.View().size() + FArticles.Room(Line.Antecedent.Count) +
        FBeforeConsequent.View().size() + FArticles.Room(Line.Consequent.Count) + FSupportText.View().size() +
        FBeforeLift.View().size() + FCountText.View().size() + 2 * NumberMaxLength + CopySize);
    At = Put(At, Start.View());
    At = Put(At, FBeforeAntecedent.View());
    At = FArticles.Put(At, Line.Antecedent);
    At = Put(At, FBeforeConsequent.View());
    At = FArticles.Put(At, Line.Consequent);
    At = Put(At, FSupportText.View());
    const auto Write = [this](char* To, double Value) { return WriteNumber(To, Value); };
    At = FConfidenceTexts.Put(At, Line.Confidence, Write);
    At = Put(At, FBeforeLift.View());
    At = FLiftTexts.Put(At, Line.Lift, Write);
    At = Put(At, FCountText.View());
    Out.Extend(At);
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
                        [&Miner](int Article) { return TArticleText{TsvField(Miner.ArticleText(Article))}; },
                        {TsvField(Miner.ArticleSeparator())}),
        FDecimal(Decimal) {}
  void Begin(std::string& Out) override { Out += HeaderLine("\t", "\n"); }

protected:
  char* WriteNumber(char* At, double Value) const override {
    return WriteNumberWithDecimal(At, Value, FDecimal);
  }

private:
  char FDecimal;
};

// The parts of a CSV field: inner quotes doubled, and quotes around a field with one of the
// characters that ask for them (CsvField).
TArticleText CsvPart(const std::string& Text, char Separator) {
  const std::string Field = CsvField(Text, Separator);
  if (Field.size() == Text.size()) return {Text};
  return {Field.substr(1, Field.size() - 2), true};
}

class TCsvFormatter : public TTableFormatter {
public:
  TCsvFormatter(const TAssociationRules& Miner, char Separator)
      : TTableFormatter(
            Miner, Labels(Separator),
            [&Miner, Separator](int Article) { return CsvPart(Miner.ArticleText(Article), Separator); },
            CsvPart(Miner.ArticleSeparator(), Separator)),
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

// A side as a JSON array of its article ids.
class TJsonFormatter : public TTableFormatter {
public:
  explicit TJsonFormatter(const TAssociationRules& Miner)
      : TTableFormatter(Miner,
                        {{"{\"antecedent\": [", "], \"consequent\": [",
                          "], \"support\": ", ", \"confidence\": ", ", \"lift\": ", ", \"count\": "},
                         "}"},
                        [&Miner](int Article) { return TArticleText{JsonString(Miner.GetAID(Article))}; },
                        {", "}) {}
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
      : TRuleFormatter(Miner, [&Miner](int Article) { return TArticleText{Miner.ArticleText(Article)}; },
                       {AndSeparator(Settings)}),
        FTemplate(StringsText(Settings.BlockTemplate.empty() ? SplitStringsText(sTextViewTemplateDef)
                                                             : Settings.BlockTemplate)),
        FWords{Miner.IfStr(), Miner.ThenStr(), Miner.AndStr()} {}
  void Begin(std::string& Out) override {
    Out +=
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Ассоциативные правила</title>\n</head>\n<body>\n<div style=\"white-space: pre-wrap\">";
  }
  void Add(TTextBuffer& Out, const TRuleLine& Line, int Number) override {
    TRuleBlockValues Values{Number + 1, Line.Support, Line.Confidence, {}, {}};
    FArticles.Assign(Values.Antecedent, Line.Antecedent);
    FArticles.Assign(Values.Consequent, Line.Consequent);
    const std::string T = ExpandRuleValues(FTemplate, Values);
    std::string Block;
    AppendMarkedUp(Block, ReplaceReservedWords(T, FWords), ReservedWordRanges(T, FWords, 0, nullptr));
    Out.Append(Block);
  }
  void End(std::string& Out, int) override { Out += "</div>\n</body>\n</html>\n"; }

private:
  // The "and" template's text without its line end.
  static std::string AndSeparator(const TRuleExportSettings& Settings) {
    std::string Separator = StringsText(Settings.AndTemplate.empty() ? SplitStringsText(sTextViewAndTemplDef)
                                                                     : Settings.AndTemplate);
    Separator.resize(Separator.size() >= 2 ? Separator.size() - 2 : 0);
    return Separator;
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
    : FMiner(Miner), FFormatter(MakeFormatter(Miner, Format, Settings)) {}

TRuleExporter::~TRuleExporter() = default;

void TRuleExporter::Begin(std::string& Out) { FFormatter->Begin(Out); }

void TRuleExporter::Add(std::string& Out, const TRule& Rule) {
  FLine.Clear();
  Add(FLine, Rule);
  Out += FLine.View();
}

void TRuleExporter::Add(TTextBuffer& Out, const TRule& Rule) {
  const TSide Antecedent{Rule.Antecedent->Data(), Rule.Antecedent->Count()};
  const TSide Consequent{Rule.Consequent->Data(), Rule.Consequent->Count()};
  FFormatter->Articles().Make(Antecedent);
  FFormatter->Articles().Make(Consequent);
  FFormatter->Add(Out,
                  {Antecedent, Consequent, Rule.ItemSet->SupportCount, Rule.Support, Rule.Confidence,
                   RuleLift(FMiner, Rule)},
                  FCount++);
}

void TRuleExporter::Add(TTextBuffer& Out, const TMadeRule& Rule) {
  Assert(Rule.ItemCount <= 64, "TRuleExporter.Add: a rule of at most 64 articles");
  // The set's articles apart by side, without a branch on the mask.
  int Antecedent[64], Consequent[64];
  int A = 0, C = 0;
  for (int J = 0; J < Rule.ItemCount; ++J) {
    const int Item = Rule.Items[J];
    const int InConsequent = static_cast<int>(Rule.ConsequentMask >> J & 1u);
    Antecedent[A] = Item;
    Consequent[C] = Item;
    A += 1 - InConsequent;
    C += InConsequent;
  }
  // The rules of one set come together.
  if (Rule.ItemSet != FArticlesMadeFor) {
    FFormatter->Articles().Make({Rule.Items, Rule.ItemCount});
    FArticlesMadeFor = Rule.ItemSet;
  }
  const double Lift = RuleLift(Rule.Count, Rule.AntecedentCount, Rule.ConsequentCount, FMiner.TranCount());
  FFormatter->Add(Out, {{Antecedent, A}, {Consequent, C}, Rule.Count, Rule.Support, Rule.Confidence, Lift},
                  FCount++);
}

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
