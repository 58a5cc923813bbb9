// The rule writers' files read back: CSV and TSV by their grammar, JSON by Qt's reader, HTML as
// the text view's blocks; every figure compared with the rules it was written from.
#include <algorithm>
#include <numeric>
#include <random>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "AssnRulesTextView.h"
#include "MinedRun.h"
#include "RuleExport.h"
#include "RuleExportFields.h"
#include "SettingsGuards.h"
#include "SysUtils.h"

namespace {

// Article names that need quoting in CSV, escaping in JSON and HTML, and Cyrillic letters.
std::vector<std::vector<std::string>> AwkwardBaskets() {
  // At 30 % support a set must occur in two of the six baskets (33.3 %): Bread with Milk occurs in
  // three and is kept, Bread with Two in one (16.7 %) and is dropped. Two has a line break inside
  // the name, which must not end its CSV record.
  const std::string Bread = "Хлеб \"Бородинский\"", Milk = "Молоко; 2,5%", Tea = "Чай <зелёный> & мята",
                    Two = "две\r\nстроки";
  return {{Bread, Milk, Tea}, {Bread, Milk}, {Bread, Tea}, {Milk, Tea, Two}, {Bread, Milk, Tea, Two}, {Two}};
}

// RFC 4180 records: fields split at Separator outside quotes, records at CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& Text, char Separator) {
  // One record with one empty field exists from the start, so back().back() below is valid for the
  // first character too.
  std::vector<std::vector<std::string>> Records(1, std::vector<std::string>(1));
  bool Quoted = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char C = Text[i];
    std::string& Field = Records.back().back();
    if (Quoted) {
      // A doubled quote inside quotes stands for one: "a""b" reads as a"b. A single one ends the
      // quoted part, after which separators and CR LF count again.
      if (C == '"' && i + 1 < Text.size() && Text[i + 1] == '"')
        Field += Text[++i];
      else if (C == '"')
        Quoted = false;
      else
        Field += C;
    } else if (C == '"') {
      Quoted = true;
    } else if (C == Separator) {
      Records.back().emplace_back();
    } else if (C == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
      ++i;
      Records.emplace_back(1);
    } else {
      Field += C;
    }
  }
  // A closing CR LF has already opened a further record with one empty field; it is dropped, so
  // that the number of records is the number written. Empty text gives none.
  if (Records.back() == std::vector<std::string>(1)) Records.pop_back();
  return Records;
}

// Knows no quoting: a tab or LF left inside a name would shift the fields or the number of
// records. Only LF ends a line, so a CR before it would stay in the last field and fail the
// header's comparison.
std::vector<std::vector<std::string>> ParseTsv(const std::string& Text) {
  std::vector<std::vector<std::string>> Records;
  for (const QString& Line : QString::fromStdString(Text).split('\n', Qt::SkipEmptyParts)) {
    Records.emplace_back();
    for (const QString& Field : Line.split('\t')) Records.back().push_back(Field.toStdString());
  }
  return Records;
}

double Number(std::string Text) {
  std::replace(Text.begin(), Text.end(), ',', '.');
  bool Ok = false;
  const double Value = QString::fromStdString(Text).toDouble(&Ok);
  if (!Ok) qWarning() << "not a number:" << Text.c_str();
  return Value;
}

double Lift(const TAssociationRules& Miner, const TRule& Rule) {
  return RuleLift(Rule.ItemSet->SupportCount, Rule.Antecedent->SupportCount, Rule.Consequent->SupportCount,
                  Miner.TranCount());
}

// The six fields of a CSV or TSV record against the rule; exact, since the numbers round-trip.
void CompareRecord(const std::vector<std::string>& Record, const TAssociationRules& Miner, const TRule& Rule,
                   bool Tsv) {
  // A failed QCOMPARE returns from this function only, and the caller goes on to its next record.
  // The size check comes first so that the indexes below are in range.
  QCOMPARE(Record.size(), std::size_t(6));
  // ParseCsv has undone the quoting, so a CSV name must equal the miner's text; a TSV name is
  // compared after the same TsvField conversion.
  auto Text = [&](const TItemSet* Set) {
    return Tsv ? TsvField(Miner.ItemSetText(Set)) : Miner.ItemSetText(Set);
  };
  QCOMPARE(Record[0], Text(Rule.Antecedent));
  QCOMPARE(Record[1], Text(Rule.Consequent));
  QCOMPARE(Number(Record[2]), Rule.Support);
  QCOMPARE(Number(Record[3]), Rule.Confidence);
  QCOMPARE(Number(Record[4]), Lift(Miner, Rule));
  QCOMPARE(std::stoi(Record[5]), Rule.ItemSet->SupportCount);
}

const std::vector<std::string> Header = {"ANTECEDENT", "CONSEQUENT", "SUPPORT",
                                         "CONFIDENCE", "LIFT",       "COUNT"};

// Back from HTML: tags dropped, references resolved.
std::string PlainText(const std::string& Html) {
  QString Text = QString::fromStdString(Html);
  // Tags go first: once &lt; is resolved, the part of an article name in angle brackets would be
  // taken for a tag and removed.
  Text.remove(QRegularExpression("<[^>]*>"));
  // &amp; is resolved last, so that &amp;lt; reads as &lt; and not as an angle bracket.
  Text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
  return Text.toStdString();
}

}  // namespace

// Each test mines a run of its own, and the class has no fields to carry anything over. A slot
// ending in _data supplies the rows for the test of the same name, which runs once per row.
class RuleExportTest : public QObject {
  Q_OBJECT

private slots:
  void csvReadsBackWithEitherSeparator() {
    DecimalSeparatorGuard Comma(',');
    TMinedRun Run(AwkwardBaskets(), 30, 0);
    const TRules& Rules = *Run.Miner->Rules();
    QVERIFY(Rules.Count() > 10);
    QCOMPARE(LocaleCsvSeparator(), ';');
    // With a comma as separator any decimal comma must be inside quotes, otherwise 33,3 would
    // split in two and the record would exceed six fields.
    for (char Separator : {';', ','}) {
      TRuleExportSettings Settings;
      Settings.CsvSeparator = Separator;
      const std::string Text = RulesText(*Run.Miner, TRuleExportFormat::Csv, Settings);
      QVERIFY(Text.starts_with("\xEF\xBB\xBF"));
      QVERIFY(Text.ends_with("\r\n"));
      const auto Records = ParseCsv(Text.substr(3), Separator);
      QCOMPARE(int(Records.size()), Rules.Count() + 1);
      QCOMPARE(Records[0], Header);
      for (int i = 0; i < Rules.Count(); ++i)
        CompareRecord(Records[i + 1], *Run.Miner, *Rules.Rules(i), false);
    }
    // Nested in the first guard: this one is destroyed first and gives the comma back, then the
    // first restores the setting from before the test.
    DecimalSeparatorGuard Point('.');
    QCOMPARE(LocaleCsvSeparator(), ',');
  }

  void tsvAndJsonReadBackInTheGivenOrder() {
    TMinedRun Run(AwkwardBaskets(), 30, 0);
    const TRules& Rules = *Run.Miner->Rules();
    // A shown subset, reversed: the order the writer gets is the order written.
    std::vector<int> Order;
    // Takes every second rule from the last down: five rules would give 4, 2, 0. A writer that
    // ignored Order would fail on the number of records.
    for (int i = Rules.Count() - 1; i >= 0; i -= 2) Order.push_back(i);

    // TSV with a point, and with a comma as a copy for a spreadsheet program writes it.
    for (char Decimal : {'.', ','}) {
      TRuleExportSettings Settings;
      Settings.TsvDecimalSeparator = Decimal;
      const auto Records = ParseTsv(RulesText(*Run.Miner, TRuleExportFormat::Tsv, Settings, &Order));
      QCOMPARE(Records.size(), Order.size() + 1);
      QCOMPARE(Records[0], Header);
      bool Fractions = false;
      for (std::size_t i = 0; i < Order.size(); ++i) {
        CompareRecord(Records[i + 1], *Run.Miner, *Rules.Rules(Order[i]), true);
        for (std::size_t Field : {2u, 3u, 4u}) {
          QVERIFY(Records[i + 1][Field].find(Decimal == '.' ? ',' : '.') == std::string::npos);
          Fractions |= Records[i + 1][Field].find(Decimal) != std::string::npos;
        }
      }
      // At least one number must have had a fractional part, else the check for the wrong mark
      // above would pass without having seen any mark.
      QVERIFY(Fractions);
    }

    QJsonParseError Error;
    const std::string Json = RulesText(*Run.Miner, TRuleExportFormat::Json, {}, &Order);
    const QJsonObject Root = QJsonDocument::fromJson(QByteArray::fromStdString(Json), &Error).object();
    QCOMPARE(Error.error, QJsonParseError::NoError);
    QCOMPARE(Root["transactions"].toInt(), Run.Miner->TranCount());
    QCOMPARE(Root["articles"].toInt(), int(Run.Miner->AIDList().size()));
    const QJsonArray Array = Root["rules"].toArray();
    QCOMPARE(std::size_t(Array.size()), Order.size());
    auto Articles = [&](const TItemSet* Set) {
      QStringList Ids;
      // The ids are listed one by one in the set's item order; the JSON reader has undone the
      // escapes, so they are compared in plain form.
      for (int k = 0; k < Set->Count(); ++k) Ids << QString::fromStdString(Run.Miner->GetAID(Set->Items(k)));
      return Ids;
    };
    for (std::size_t i = 0; i < Order.size(); ++i) {
      const TRule& Rule = *Rules.Rules(Order[i]);
      const QJsonObject Object = Array[int(i)].toObject();
      QCOMPARE(Object["antecedent"].toVariant().toStringList(), Articles(Rule.Antecedent));
      QCOMPARE(Object["consequent"].toVariant().toStringList(), Articles(Rule.Consequent));
      QCOMPARE(Object["support"].toDouble(), Rule.Support);
      QCOMPARE(Object["confidence"].toDouble(), Rule.Confidence);
      QCOMPARE(Object["lift"].toDouble(), Lift(*Run.Miner, Rule));
      QCOMPARE(Object["count"].toInt(), Rule.ItemSet->SupportCount);
    }
    // No rule at all: still one valid object.
    const std::vector<int> None;
    // A pointer to an empty vector means no rules, whereas a null one means the whole list. The
    // position found in Json fits this text as well, because the part before the rules is the
    // same.
    QCOMPARE(RulesText(*Run.Miner, TRuleExportFormat::Json, {}, &None).substr(Json.find("\"rules\"")),
             std::string("\"rules\": []}\n"));
    QCOMPARE(ParseTsv(RulesText(*Run.Miner, TRuleExportFormat::Tsv, {}, &None)).size(), std::size_t(1));
  }

  // The writers keep the texts of item sets, of the last set's support and of measures from rule
  // to rule: the rules of a random run in a shuffled order read as each rule written on its own,
  // with the sets' list indexes as mining left them and with indexes shared, out of place or none.
  void eachRuleReadsAsWrittenAlone_data() {
    QTest::addColumn<bool>("Scrambled");
    QTest::newRow("mined") << false;
    QTest::newRow("scrambled") << true;
  }
  void eachRuleReadsAsWrittenAlone() {
    QFETCH(bool, Scrambled);
    std::mt19937 Random(20261219);
    TPurchases Purchases(60);
    for (auto& Purchase : Purchases)
      for (const char* Article : {"A", "B", "C", "D", "E", "F", "G"})
        if (Random() % 2 != 0) Purchase.push_back(Article);
    TMinedRun Run(Purchases, 10, 0);
    const int Count = Run.Miner->Rules()->Count();
    QVERIFY(Count > 100);
    const TItemSets& Sets = *Run.Miner->LargeItemSets();
    // Sets 0 to 7 get -1, 1, 2, -1, 4, 0, -1, 2: sets 2 and 7 share an index and every third has
    // none. A writer that took equal indexes for equal sets would mix up their texts.
    for (int i = 0; i < Sets.Count() && Scrambled; ++i) Sets.Items(i)->ListIndex = i % 3 == 0 ? -1 : i % 5;
    std::vector<int> Order(static_cast<std::size_t>(Count));
    std::iota(Order.begin(), Order.end(), 0);
    std::shuffle(Order.begin(), Order.end(), Random);
    for (auto Format :
         {TRuleExportFormat::Text, TRuleExportFormat::Csv, TRuleExportFormat::Tsv, TRuleExportFormat::Json}) {
      const std::vector<int> None;
      const std::string Frame = RulesText(*Run.Miner, Format, {}, &None);  // header, JSON's end
      // Cuts the final ]} and line feed, so JsonStart ends with the opening bracket of the rules
      // array.
      const std::string JsonStart = Frame.substr(0, Frame.size() - 3);
      std::string Expected;
      for (std::size_t i = 0; i < Order.size(); ++i) {
        const std::vector<int> One = {Order[i]};
        std::string Alone = RulesText(*Run.Miner, Format, {}, &One);
        if (Format == TRuleExportFormat::Json) {
          // Strips the three characters before the rule (line feed, two spaces) and the four after
          // it (line feed, ]} and line feed), leaving the bare object to be joined with commas.
          Alone = Alone.substr(JsonStart.size() + 3, Alone.size() - JsonStart.size() - 3 - 4);
          Expected += (i == 0 ? "\n  " : ",\n  ") + Alone;
        } else {
          Expected += Alone.substr(Frame.size());
        }
      }
      if (Format == TRuleExportFormat::Json)
        Expected = JsonStart + Expected + "\n]}\n";
      else
        Expected = Frame + Expected;
      QCOMPARE(RulesText(*Run.Miner, Format, {}, &Order), Expected);
    }
  }

  // Rules handed over as they are made, with or without a limit on their number, are written as
  // the same rules of the list are, in every format.
  void madeRulesReadAsTheListsRules_data() {
    QTest::addColumn<bool>("Awkward");
    QTest::addColumn<int>("MaxRules");
    QTest::newRow("random") << false << 0;
    QTest::newRow("random, limited") << false << 40;
    QTest::newRow("awkward names") << true << 0;
    QTest::newRow("awkward names, limited") << true << 5;
  }
  void madeRulesReadAsTheListsRules() {
    QFETCH(bool, Awkward);
    QFETCH(int, MaxRules);
    std::mt19937 Random(20261221);
    TPurchases Purchases = Awkward ? AwkwardBaskets() : TPurchases(80);
    for (auto& Purchase : Purchases)
      for (const char* Article : {"A", "B", "C", "D", "E", "F", "G", "H"})
        if (!Awkward && Random() % 3 != 0) Purchase.push_back(Article);
    TMinedRun Run(Purchases, Awkward ? 30 : 15, 0);
    // The constructor has already mined before this limit was set, so the rules are mined once
    // more to bring the list under it.
    Run.Miner->SetMaxRules(MaxRules);
    Run.Miner->MineRules();
    // With a limit of 40 the list must hold more than 39, which shows that the limit is reached;
    // without one it must hold more than 10.
    QVERIFY(Run.Miner->Rules()->Count() > (MaxRules > 0 ? MaxRules - 1 : 10));
    const TRuleExportFormat Formats[] = {TRuleExportFormat::Text, TRuleExportFormat::Csv,
                                         TRuleExportFormat::Tsv, TRuleExportFormat::Json,
                                         TRuleExportFormat::Html};
    std::vector<std::string> Expected;
    std::vector<std::unique_ptr<TRuleExporter>> Writers;
    std::vector<TTextBuffer> Lines(std::size(Formats));
    for (TRuleExportFormat Format : Formats) {
      // Taken now, from the filled list: with OnRule set, the next mining leaves the list empty.
      Expected.push_back(RulesText(*Run.Miner, Format));
      Writers.push_back(std::make_unique<TRuleExporter>(*Run.Miner, Format));
    }
    // Each writer fills its own buffer. The callback holds both by reference, so they must live
    // until MineRules returns.
    Run.Miner->OnRule = [&](const TMadeRule& Rule) {
      for (std::size_t i = 0; i < Writers.size(); ++i) Writers[i]->Add(Lines[i], Rule);
    };
    Run.Miner->MineRules();
    QCOMPARE(Run.Miner->Rules()->Count(), 0);
    for (std::size_t i = 0; i < Writers.size(); ++i) {
      std::string Text;
      Writers[i]->Begin(Text);
      Text += Lines[i].View();
      Writers[i]->End(Text);
      QCOMPARE(Text, Expected[i]);
    }
  }

  // A stop ends the output after the rules before it, without the end of the format.
  void aStopEndsTheOutputAfterTheRulesWritten() {
    TMinedRun Run(AwkwardBaskets(), 30, 0);
    std::string Text;
    int Asked = 0;
    // The last argument is asked before each rule: calls 1 and 2 let a rule through, call 3 stops.
    const bool Completed = WriteRules(
        *Run.Miner, TRuleExportFormat::Tsv, {}, nullptr, [&Text](const std::string& Piece) { Text += Piece; },
        [&Asked] { return ++Asked == 3; });
    QVERIFY(!Completed);
    QCOMPARE(Asked, 3);
    QCOMPARE(ParseTsv(Text).size(), std::size_t(3));  // the header and two rules
    QCOMPARE(Text, RulesText(*Run.Miner, TRuleExportFormat::Tsv).substr(0, Text.size()));
  }

  void htmlHoldsTheTextViewsBlocksWithBoldReservedWords() {
    TMinedRun Run(AwkwardBaskets(), 30, 0);
    TAssnRulesTextView View;
    View.SetAndTempl({" [AND] ", ""});
    // Rule 2 is written first and gets number 1, rule 0 gets number 2: the number is the place in
    // Order, not the list index.
    const std::vector<int> Order = {2, 0};
    TRuleExportSettings Settings;
    Settings.BlockTemplate = View.Template();
    Settings.AndTemplate = View.AndTempl();
    const std::string Html = RulesText(*Run.Miner, TRuleExportFormat::Html, Settings, &Order);
    QVERIFY(Html.starts_with("<!DOCTYPE html>"));
    QVERIFY(Html.find("<meta charset=\"utf-8\">") != std::string::npos);
    // The ten characters of the search text are skipped, so Body is the first character of the
    // blocks. The first closing div ends them, since a bracket in a name is written as a
    // reference.
    const std::size_t Body = Html.find("pre-wrap\">") + 10;
    const std::size_t BodyEnd = Html.find("</div>");
    QVERIFY(Html.find("<b>Если</b>") != std::string::npos);
    QVERIFY(Html.find("<b>То</b>") != std::string::npos);
    std::string Expected;
    for (std::size_t i = 0; i < Order.size(); ++i)
      Expected += View.FormatRule(*Run.Miner->Rules()->Rules(Order[i]), int(i) + 1);
    // An article name with "<" and "&" is among them: read back unchanged, it was escaped.
    QVERIFY(Expected.find("<зелёный> & мята") != std::string::npos);
    QString ExpectedText = QString::fromStdString(Expected);
    ExpectedText.replace("\r\n", "\n");
    QCOMPARE(QString::fromStdString(PlainText(Html.substr(Body, BodyEnd - Body))), ExpectedText);
  }
};

QTEST_MAIN(RuleExportTest)
#include "RuleExportTest.moc"
