/*
 * Checks that an association rule result survives being written to a settings store and read back,
 * and that a store whose parts do not fit together is refused. WriteWorkedResult writes a small
 * known result key by key, and the Storage fixture puts it into Good before each test. Tests load
 * Good into a miner, save or edit it, and compare miners through Snapshot, which turns pointers
 * into indexes and doubles into bits. TWalkingLink is attached where the lifetime of old results
 * matters: it keeps pointers from one refresh to the next and reads them during progress events.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "AssociationRules.h"
#include "AssociationRulesStorage.h"
#include "QD_IniFile.h"
#include "QD_SettingsStore.h"
#include "SettingsGuards.h"
#include "TestTrainSet.h"

using namespace AssociationRulesTexts;

namespace {

// A view stand-in: like a real view it keeps references to the rules and tree nodes it shows from
// one refresh to the next, and reads them whenever it paints (Paint, called from progress events
// as the program's event processing would). A rule, node or set destroyed while a view may still
// paint it shows up under AddressSanitizer.
class TWalkingLink : public TAssnRulesDataLink {
public:
  TWalkingLink() : TAssnRulesDataLink(nullptr) {}
  // Detaches while this class is still whole, so a refresh caused by detaching would reach the
  // override below. From the base destructor a virtual call would no longer get here.
  ~TWalkingLink() override { SetAssnRules(nullptr); }
  // The old pointers are dropped first, so a link without a miner holds nothing. Otherwise the
  // rules and nodes are gathered again and read once straight away, which shows that a refresh
  // comes when the new results can be used.
  void RefreshPresentation() override {
    ++Refreshes;
    Rules.clear();
    Nodes.clear();
    if (AssnRules() == nullptr) return;
    for (int I = 0; I < AssnRules()->Rules()->Count(); ++I) Rules.push_back(AssnRules()->Rules()->Rules(I));
    Collect(AssnRules()->RuleTree()->Root());
    Paint();
  }
  // Follows every pointer that a drawn rule or node would need. The sum is not compared with
  // anything; it is there so that the reads have a use.
  void Paint() {
    for (const TRule* R : Rules) {
      Checksum += R->ItemSet->Count() + R->Antecedent->Count() + R->Consequent->Count();
      Checksum += static_cast<long long>(R->Support + R->Confidence);
    }
    for (const TRuleNode* N : Nodes) {
      Checksum += N->Item + N->RuleCount();
      // A node may have no set, so the pointer is tested before it is followed.
      if (N->ItemSet != nullptr) Checksum += N->ItemSet->SupportCount;
      for (int I = 0; I < N->RuleCount(); ++I) Checksum += N->Rules(I)->Antecedent->Count();
    }
  }
  // Tests take this count before an action and compare it afterwards, to see whether the views
  // were told exactly once or not at all.
  int Refreshes = 0;
  long long Checksum = 0;

private:
  // Adds the node itself and then its children, so the root is in the list too.
  void Collect(const TRuleNode* N) {
    Nodes.push_back(N);
    for (int I = 0; I < N->SubNodeCount(); ++I) Collect(N->SubNodes(I));
  }
  std::vector<const TRule*> Rules;
  std::vector<const TRuleNode*> Nodes;
};

// One stored rule. Set, A and C are indexes into the list of large sets: the whole set, the
// condition and the result. S and Con are the support and confidence in percent.
struct TStoredRule {
  int Set, A, C;
  double S, Con;
};

// The worked example: five transactions {0,1,2}, {0,1}, {0,2}, {1,2}, {0,1,2,3}, support 40 %,
// confidence 60..100 %: seven large sets and nine rules.
void WriteWorkedResult(TSettingsStore& Store, const std::string& S, const std::string& P) {
  // S and P are put in front of section and key as they are, so a caller that wants a separator
  // must include it. The keys and their order have to match what SaveSettings writes, because one
  // test compares the two texts as a whole.
  Store.WriteFloat(S + "AssnR\\Param", P + "MinSupport", 40);
  Store.WriteFloat(S + "AssnR\\Param", P + "MinConfidence", 60);
  Store.WriteInteger(S + "AssnR\\Param", P + "MaxRules", 0);
  Store.WriteString(S + "AssnR\\Param", P + "FieldName", "Товар");
  Store.WriteBool(S + "AssnR\\Param", P + "BuildTreeAutomatic", true);
  Store.WriteBool(S + "AssnR\\Param", P + "RulesMined", true);
  Store.WriteInteger(S + "AssnR\\Param", P + "TranCount", 5);
  const std::vector<std::string> AIDs = {"Хлеб", "Молоко", "Сыр", "Чай"};
  Store.WriteInteger(S + "AssnR\\AIDList", P + "Number", 4);
  // Articles are stored under their numbers from 0, and Number says how many to read. The items of
  // the sets below are indexes into this list.
  for (int I = 0; I < 4; ++I) Store.WriteString(S + "AssnR\\AIDList", P + std::to_string(I), AIDs[I]);
  Store.WriteString(S + "AssnR\\Format", P + "IfStr", "IF");
  Store.WriteString(S + "AssnR\\Format", P + "ThenStr", "THEN");
  Store.WriteString(S + "AssnR\\Format", P + "AndStr", "AND");
  Store.WriteString(S + "AssnR\\Format", P + "Template", "[IF] [ANTECEDENT]\n[THEN] [CONSEQUENT]");
  Store.WriteString(S + "AssnR\\Format", P + "Commas", " ' ");
  Store.WriteBool(S + "AssnR\\Format", P + "UseBrackets", true);
  Store.WriteBool(S + "AssnR\\Format", P + "UseFieldName", false);
  const std::vector<std::vector<std::string>> Sets = {{"0"},      {"1"},      {"2"},          {"0", "1"},
                                                      {"0", "2"}, {"1", "2"}, {"0", "1", "2"}};
  // The transactions that contain each set, in the order of Sets. For example, {0,1} is in the
  // first, second and fifth transactions, so set 3 has 3.
  const std::vector<int> SC = {4, 4, 4, 3, 3, 3, 2};
  Store.WriteInteger(S + "AssnR\\LargeItemSets", P + "Number", 7);
  for (int I = 0; I < 7; ++I) {
    const std::string Q = P + std::to_string(I) + "\\";
    Store.WriteInteger(S + "AssnR\\LargeItemSets", Q + "SC", SC[I]);
    // The list writes its length under _Lines and then its items under 0, 1 and so on. Set 3
    // therefore gets the keys 3\SC, 3\_Lines, 3\0 and 3\1.
    Store.WriteStringList(S + "AssnR\\LargeItemSets", Q, Sets[I], "", "_Lines");
  }
  // The index at which each set size begins: single items at 0, pairs at 3, the triple at 6.
  // Adding or moving a set above means changing these as well.
  Store.WriteStringList(S + "AssnR\\Positions", P, {"0", "3", "6"}, "", "_Lines");
  // The confidence 2/3 has no exact decimal or binary form, so it tests whether a number keeps its
  // last bit on the way through text.
  const double Two3 = 200.0 / 3.0;
  // Each row splits its set in two. Row {6, 3, 2} is set {0,1,2} with condition {0,1} and result
  // {2}; its support is 2/5 = 40 and its confidence 2/3, as the condition occurs 3 times.
  const std::vector<TStoredRule> Rules = {{3, 0, 1, 60, 75},   {3, 1, 0, 60, 75},   {4, 0, 2, 60, 75},
                                          {4, 2, 0, 60, 75},   {5, 1, 2, 60, 75},   {5, 2, 1, 60, 75},
                                          {6, 3, 2, 40, Two3}, {6, 4, 1, 40, Two3}, {6, 5, 0, 40, Two3}};
  Store.WriteInteger(S + "AssnR\\Rules", P + "Number", 9);
  for (int I = 0; I < 9; ++I) {
    const std::string Q = P + std::to_string(I) + "\\";
    Store.WriteInteger(S + "AssnR\\Rules", Q + "Set", Rules[I].Set);
    Store.WriteInteger(S + "AssnR\\Rules", Q + "A", Rules[I].A);
    Store.WriteInteger(S + "AssnR\\Rules", Q + "C", Rules[I].C);
    Store.WriteFloat(S + "AssnR\\Rules", Q + "S", Rules[I].S);
    Store.WriteFloat(S + "AssnR\\Rules", Q + "Con", Rules[I].Con);
  }
}

std::vector<int> Items(const TIndexSet* S) { return std::vector<int>(S->begin(), S->end()); }

// Everything a load restores, as plain values (set references as indexes).
struct TSnapshot {
  std::vector<std::vector<int>> Sets;
  std::vector<int> SupportCounts, Positions;
  // Three indexes per rule: its set, its antecedent and its consequent. Two miners never share set
  // objects, so pointers could not be compared between them.
  std::vector<std::vector<int>> RuleIndexes;
  // Support and confidence of each rule in turn, as raw bits, so equality means the same double
  // and not a close one.
  std::vector<std::uint64_t> RuleValues;
  std::vector<std::string> AIDs;
  std::string FieldName, IfStr, ThenStr, AndStr, Template, Commas;
  bool UseBrackets, UseFieldName, RulesMined, BuildTreeAutomatic;
  int TranCount, NodeCount;
  std::uint64_t MinSupport, MinConfidence;
  // Compares member by member, so a field added here takes part by itself, but only if Snapshot
  // fills it in.
  bool operator==(const TSnapshot&) const = default;
};

// Leaves out MaxSupport and MaxConfidence, since these are not stored and may differ between a
// saved and a loaded miner.
TSnapshot Snapshot(const TAssociationRules& M) {
  // The braces set the flags and numbers to zero; without them a member left unfilled would be
  // indeterminate.
  TSnapshot S{};
  for (int I = 0; I < M.LargeItemSets()->Count(); ++I) {
    S.Sets.push_back(Items(M.LargeItemSets()->Items(I)));
    S.SupportCounts.push_back(M.LargeItemSets()->Items(I)->SupportCount);
  }
  for (int I = 0; I < M.PositionCount(); ++I) S.Positions.push_back(M.Positions(I));
  for (int I = 0; I < M.Rules()->Count(); ++I) {
    const TRule* R = M.Rules()->Rules(I);
    // An owner cannot be compared between two miners, so it is checked here for each rule. EXPECT
    // is used because the ASSERT macros need a function that returns void.
    EXPECT_EQ(R->Owner, &M);
    S.RuleIndexes.push_back(
        {M.IndexOfItemSet(R->ItemSet), M.IndexOfItemSet(R->Antecedent), M.IndexOfItemSet(R->Consequent)});
    S.RuleValues.push_back(std::bit_cast<std::uint64_t>(R->Support));
    S.RuleValues.push_back(std::bit_cast<std::uint64_t>(R->Confidence));
  }
  S.AIDs = M.AIDList();
  S.FieldName = M.FieldName();
  S.IfStr = M.IfStr();
  S.ThenStr = M.ThenStr();
  S.AndStr = M.AndStr();
  S.Template = M.Template();
  S.Commas = M.Commas();
  S.UseBrackets = M.UseBrackets();
  S.UseFieldName = M.UseFieldName();
  S.RulesMined = M.RulesMined();
  S.BuildTreeAutomatic = M.BuildTreeAutomatic();
  S.TranCount = M.TranCount();
  S.NodeCount = M.RuleTree()->NodeCount();
  S.MinSupport = std::bit_cast<std::uint64_t>(M.MinSupport());
  S.MinConfidence = std::bit_cast<std::uint64_t>(M.MinConfidence());
  return S;
}

class Storage : public ::testing::Test {
protected:
  // Expected messages contain numbers such as 101,00, so the separator is fixed. As the first
  // member it is in place before SetUp writes any number.
  DecimalSeparatorGuard Separator{','};
  void SetUp() override {
    // The name matters for the messages: those about unreadable numbers quote saved.ini.
    Good.SetFileName("saved.ini");
    WriteWorkedResult(Good, "", "");
  }
  TIniFileStore Good;
};

}  // namespace

TEST_F(Storage, LoadsAStoredResultWithItsRulesAndTree) {
  TAssociationRules M;
  M.LoadSettings(&Good, "", "");
  EXPECT_TRUE(M.RulesMined());
  EXPECT_EQ(M.TranCount(), 5);
  EXPECT_EQ(M.MinSupport(), 40);
  EXPECT_EQ(M.MinConfidence(), 60);
  EXPECT_EQ(M.FieldName(), "Товар");
  EXPECT_EQ(M.AIDList(), (std::vector<std::string>{"Хлеб", "Молоко", "Сыр", "Чай"}));
  EXPECT_EQ(M.Template(), "[IF] [ANTECEDENT]\n[THEN] [CONSEQUENT]");
  EXPECT_EQ(M.Commas(), " ' ");
  EXPECT_TRUE(M.UseBrackets());
  ASSERT_EQ(M.LargeItemSets()->Count(), 7);
  EXPECT_EQ(Items(M.LargeItemSets()->Items(6)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(M.LargeItemSets()->Items(6)->SupportCount, 2);
  ASSERT_EQ(M.PositionCount(), 3);
  EXPECT_EQ(M.Positions(2), 6);
  ASSERT_EQ(M.Rules()->Count(), 9);
  const TRule* R = M.Rules()->Rules(6);
  // Pointer equality: the loaded rule refers to the miner's own sets, at the stored indexes 6, 3
  // and 2.
  EXPECT_EQ(R->ItemSet, M.LargeItemSets()->Items(6));
  EXPECT_EQ(R->Antecedent, M.LargeItemSets()->Items(3));
  EXPECT_EQ(R->Consequent, M.LargeItemSets()->Items(2));
  // Compared exactly, although the value went through the text of an INI store.
  EXPECT_EQ(R->Confidence, 200.0 / 3.0);
  // Commas goes around each name, the brackets around that, and AndStr between the items. The
  // field name is absent because UseFieldName is stored as false.
  EXPECT_EQ(M.ItemSetText(R->Antecedent), "( ' Хлеб ' ) AND ( ' Молоко ' )");
  // The tree is rebuilt: root children 0, 1, 2; node 0 holds two rules and has children 1 and 2.
  EXPECT_EQ(M.RuleTree()->NodeCount(), 6);
  // The tree itself has no section in the store; it is made from the loaded rules. The supports
  // come from the stored counts: {0} has 4 of 5 = 80 and {0,1} has 3 of 5 = 60.
  const TRuleNode* Node0 = M.RuleTree()->Root()->SubNodes(0);
  EXPECT_EQ(Node0->RuleCount(), 2);
  EXPECT_EQ(Node0->Support(), 80);
  EXPECT_EQ(Node0->SubNodes(0)->Support(), 60);
}

TEST_F(Storage, SaveThenLoadGivesTheSameResult) {
  TAssociationRules First;
  First.LoadSettings(&Good, "", "");
  TIniFileStore Saved;
  First.SaveSettings(&Saved, "Proj", "X");

  TAssociationRules Second;
  // Values different from anything in the store. They must still be there after the load, which
  // shows that the two upper limits are neither saved nor reset.
  Second.SetMaxSupport(33);
  Second.SetMaxConfidence(44);
  Second.LoadSettings(&Saved, "Proj", "X");
  EXPECT_EQ(Snapshot(Second), Snapshot(First));
  EXPECT_EQ(Second.MaxSupport(), 33);
  EXPECT_EQ(Second.MaxConfidence(), 44);
  // Saving the loaded miner writes the same text again.
  TIniFileStore Again;
  // Equal text is a stricter check than equal snapshots: it also covers the keys, their order and
  // the way numbers are written.
  Second.SaveSettings(&Again, "Proj", "X");
  EXPECT_EQ(Again.GetText(), Saved.GetText());

  // The memory store of the foundation holds the same result.
  TMemorySettingsStore Memory;
  // The same result goes through a store of another kind, so saving and loading must not depend on
  // INI text.
  First.SaveSettings(&Memory, "", "");
  TAssociationRules Third;
  Third.LoadSettings(&Memory, "", "");
  EXPECT_EQ(Snapshot(Third), Snapshot(First));
}

TEST_F(Storage, KeyLayoutsFollowSectionAndPrefix) {
  TAssociationRules M;
  M.LoadSettings(&Good, "", "");
  // Five layouts of one result. A section or prefix without a closing backslash gets one, one that
  // has it is left alone, and an empty one adds nothing.
  TIniFileStore Plain, Slashed, Prefixed, PrefixSlashed, Bare;
  M.SaveSettings(&Plain, "Proj", "");
  M.SaveSettings(&Slashed, "Proj\\", "");
  M.SaveSettings(&Prefixed, "", "X");
  M.SaveSettings(&PrefixSlashed, "", "X\\");
  M.SaveSettings(&Bare, "", "");
  EXPECT_EQ(Plain.GetText(), Slashed.GetText());
  EXPECT_EQ(Prefixed.GetText(), PrefixSlashed.GetText());
  // Sections appear in the order in which saving first writes to them.
  EXPECT_EQ(Plain.ReadSections(),
            (std::vector<std::string>{"Proj\\AssnR\\Param", "Proj\\AssnR\\AIDList", "Proj\\AssnR\\Format",
                                      "Proj\\AssnR\\LargeItemSets", "Proj\\AssnR\\Positions",
                                      "Proj\\AssnR\\Rules"}));
  EXPECT_EQ(Bare.ReadSections().front(), "AssnR\\Param");
  // Bare layout is the one the worked result was written with.
  EXPECT_EQ(Bare.GetText(), Good.GetText());

  // The prefix goes before the keys and not before the section, so the section name stays
  // AssnR\Param.
  EXPECT_EQ(Prefixed.ReadSection("AssnR\\Param"),
            (std::vector<std::string>{"X\\MinSupport", "X\\MinConfidence", "X\\MaxRules", "X\\FieldName",
                                      "X\\BuildTreeAutomatic", "X\\RulesMined", "X\\TranCount"}));
  EXPECT_EQ(Prefixed.ReadSection("AssnR\\AIDList"),
            (std::vector<std::string>{"X\\Number", "X\\0", "X\\1", "X\\2", "X\\3"}));
  EXPECT_EQ(Prefixed.ReadSection("AssnR\\Format"),
            (std::vector<std::string>{"X\\IfStr", "X\\ThenStr", "X\\AndStr", "X\\Template", "X\\Commas",
                                      "X\\UseBrackets", "X\\UseFieldName"}));
  const std::vector<std::string> Sets = Prefixed.ReadSection("AssnR\\LargeItemSets");
  // The first seven keys are the count followed by sets 0 and 1, each with its support count, its
  // length and its single item.
  EXPECT_EQ(std::vector<std::string>(Sets.begin(), Sets.begin() + 7),
            (std::vector<std::string>{"X\\Number", "X\\0\\SC", "X\\0\\_Lines", "X\\0\\0", "X\\1\\SC",
                                      "X\\1\\_Lines", "X\\1\\0"}));
  EXPECT_EQ(Prefixed.ReadString("AssnR\\LargeItemSets", "X\\6\\2", ""), "2");
  EXPECT_EQ(Prefixed.ReadSection("AssnR\\Positions"),
            (std::vector<std::string>{"X\\_Lines", "X\\0", "X\\1", "X\\2"}));
  const std::vector<std::string> Rules = Prefixed.ReadSection("AssnR\\Rules");
  // The count and then the five keys of rule 0 show the pattern that repeats for every rule. The
  // check of the last key below shows that it runs up to rule 8.
  EXPECT_EQ(
      std::vector<std::string>(Rules.begin(), Rules.begin() + 6),
      (std::vector<std::string>{"X\\Number", "X\\0\\Set", "X\\0\\A", "X\\0\\C", "X\\0\\S", "X\\0\\Con"}));
  EXPECT_EQ(Rules.back(), "X\\8\\Con");

  // Without results only the settings are written.
  M.ClearResults();
  // After ClearResults the sections for sets, positions and rules are left out altogether, instead
  // of being written with a count of zero.
  TIniFileStore Settings;
  M.SaveSettings(&Settings, "Proj", "");
  EXPECT_EQ(Settings.ReadSections(),
            (std::vector<std::string>{"Proj\\AssnR\\Param", "Proj\\AssnR\\AIDList", "Proj\\AssnR\\Format"}));
  // The flag is still written, as 0. A load then knows that no results follow and does not ask for
  // their keys.
  EXPECT_EQ(Settings.ReadString("Proj\\AssnR\\Param", "RulesMined", ""), "0");
}

TEST_F(Storage, EmptyStoreGivesTheDefaultsAndNoResults) {
  TAssociationRules M;
  // A full result is loaded first, so the checks below show that missing keys put the defaults
  // back and do not just leave a fresh miner as it was.
  M.LoadSettings(&Good, "", "");
  TWalkingLink Link;
  Link.SetAssnRules(&M);
  // Taken after attaching, so that a refresh caused by attaching is not counted.
  const int Before = Link.Refreshes;
  std::vector<std::string> Events;
  M.OnBeforeLoad = [&](TObject*) { Events.push_back("before"); };
  M.OnAfterLoad = [&](TObject*) { Events.push_back("after"); };
  M.OnRefreshPresentation = [&](TObject*) { Events.push_back("refresh"); };
  TMemorySettingsStore Empty;
  M.LoadSettings(&Empty, "Proj", "X");
  // The refresh comes last, after OnAfterLoad, and exactly once.
  EXPECT_EQ(Events, (std::vector<std::string>{"before", "after", "refresh"}));
  EXPECT_EQ(Link.Refreshes, Before + 1);
  // No key is present, so this load takes defaults throughout. That is allowed only because
  // RulesMined is missing too and counts as false: with a stored result, missing result keys are
  // errors.
  EXPECT_EQ(M.MinSupport(), 10);
  EXPECT_EQ(M.MinConfidence(), 70);
  EXPECT_TRUE(M.BuildTreeAutomatic());
  EXPECT_FALSE(M.RulesMined());
  EXPECT_EQ(M.TranCount(), 0);
  EXPECT_TRUE(M.AIDList().empty());
  EXPECT_EQ(M.FieldName(), "");
  EXPECT_EQ(M.IfStr(), sIfStrDefault);
  EXPECT_EQ(M.ThenStr(), sThenStrDefault);
  EXPECT_EQ(M.AndStr(), sAndStrDefault);
  EXPECT_EQ(M.Template(), sTemplateDefault);
  EXPECT_EQ(M.Commas(), sCommasDefault);
  EXPECT_FALSE(M.UseBrackets());
  EXPECT_FALSE(M.UseFieldName());
  EXPECT_EQ(M.LargeItemSets()->Count(), 0);
  EXPECT_EQ(M.Rules()->Count(), 0);
  EXPECT_EQ(M.PositionCount(), 0);
  EXPECT_EQ(M.RuleTree()->NodeCount(), 0);
}

TEST_F(Storage, ProgressOfSavingAndLoading) {
  TAssociationRules M;
  TWalkingLink Link;
  // Attached before the first load, so the link already holds rules and nodes when the second load
  // replaces them.
  Link.SetAssnRules(&M);
  M.LoadSettings(&Good, "", "");
  std::vector<std::pair<int, std::string>> Reports;
  int Steps = 0;
  std::vector<std::string> Events;
  // Progress events process pending events, so the view may paint what it showed before: the
  // old results must stay whole until the views have been refreshed.
  M.OnProgress = [&](TObject* Sender, int Percent, const std::string& Text) {
    EXPECT_EQ(Sender, &M);
    Reports.emplace_back(Percent, Text);
    Link.Paint();
  };
  M.OnProgressLoad = [&](TObject*) { ++Steps; };
  M.OnProgressSave = [&](TObject*) { ++Steps; };
  M.OnBeforeLoad = [&](TObject*) { Events.push_back("before load"); };
  M.OnAfterLoad = [&](TObject*) { Events.push_back("after load"); };
  M.OnBeforeSave = [&](TObject*) { Events.push_back("before save"); };
  M.OnAfterSave = [&](TObject*) { Events.push_back("after save"); };
  M.OnRefreshPresentation = [&](TObject*) { Events.push_back("refresh"); };

  // Four articles, seven sets, nine rules: i * 100 div n after each, reported when it changes.
  const std::vector<int> Expected = {0, 25, 50, 75, 0,  14, 28, 42, 57, 71, 85,
                                     0, 11, 22, 33, 44, 55, 66, 77, 88, 0};
  // Picks the percentages of one stage by its text, since loading and building the tree report
  // through the same event.
  auto Percents = [&](const std::string& Text) {
    std::vector<int> P;
    for (const auto& [Percent, T] : Reports)
      if (T == Text) P.push_back(Percent);
    return P;
  };
  M.LoadSettings(&Good, "", "");
  // The index starts at 0, so a stage ends below 100: the last of seven sets gives 6 * 100 div 7 =
  // 85. The next stage starts again from 0, and the last 0 resets the display.
  EXPECT_EQ(Percents(AssociationRulesTexts::sLoadFromFile), Expected);
  // The loaded rules' tree is built as its own stage.
  EXPECT_EQ(Percents(AssociationRulesTexts::sBuildRuleTreeProgressName), (std::vector<int>{0, 100}));
  // Together with the two lists above, this shows that no report came with another text.
  EXPECT_EQ(Reports.size(), Expected.size() + 2);
  // The step event fires once for each article, set and rule, whether or not the percentage
  // changed. Building the tree adds no steps.
  EXPECT_EQ(Steps, 4 + 7 + 9);
  EXPECT_EQ(Events, (std::vector<std::string>{"before load", "after load", "refresh"}));

  Reports.clear();
  Events.clear();
  Steps = 0;
  const int Refreshes = Link.Refreshes;
  TIniFileStore Saved;
  M.SaveSettings(&Saved, "", "");
  // Saving goes through the same articles, sets and rules as loading, so the percentages are the
  // same.
  EXPECT_EQ(Percents(AssociationRulesTexts::sSaveToFile), Expected);
  EXPECT_EQ(Reports.size(), Expected.size());
  EXPECT_EQ(Steps, 4 + 7 + 9);
  EXPECT_EQ(Events, (std::vector<std::string>{"before save", "after save"}));
  EXPECT_EQ(Link.Refreshes, Refreshes);  // saving notifies no view
}

namespace {

// A key written with Value, or removed when there is none.
struct TEdit {
  std::string Section, Key;
  std::optional<std::string> Value;
};
// One way to damage the good result: the edits to make and the exact error text that loading must
// then give.
struct TCorruption {
  std::string Name;
  std::vector<TEdit> Edits;
  std::string Message;
};

}  // namespace

// Every stored result that does not fit together is refused with a message that names what is
// wrong, and the miner is left without any results, its views refreshed.
TEST_F(Storage, CorruptedStoresAreRejectedAndLeaveNoResults) {
  // Section names for an empty section and prefix, the way Good is written. The messages quote
  // them in full.
  const std::string P = "AssnR\\Param", A = "AssnR\\AIDList", L = "AssnR\\LargeItemSets",
                    Pos = "AssnR\\Positions", R = "AssnR\\Rules";
  // Each case changes a valid store, so its edits alone explain the message. In the position case,
  // index 4 is the pair {0,2}, while the triples start at 6. In the overlap case, rule 0 gets {0}
  // as both condition and result. An article count of 2000000000 is refused at once, but 9999 is
  // accepted as a number and fails at key 4, the first article that is not there.
  const std::vector<TCorruption> Cases = {
      {"negative transaction count",
       {{P, "TranCount", "-1"}},
       "Недопустимое значение [-1] ключа [TranCount] раздела [AssnR\\Param]"},
      {"results without transactions",
       {{P, "TranCount", "0"}},
       "Недопустимое значение [0] ключа [TranCount] раздела [AssnR\\Param]"},
      {"transaction count not a number",
       {{P, "TranCount", "five"}},
       "Значение \"five\" ключа TranCount раздела [AssnR\\Param] файла настроек saved.ini не является целым "
       "числом"},
      {"negative article count",
       {{A, "Number", "-3"}},
       "Недопустимое значение [-3] ключа [Number] раздела [AssnR\\AIDList]"},
      {"absurd article count",
       {{A, "Number", "2000000000"}},
       "Недопустимое значение [2000000000] ключа [Number] раздела [AssnR\\AIDList]"},
      {"negative set count",
       {{L, "Number", "-1"}},
       "Недопустимое значение [-1] ключа [Number] раздела [AssnR\\LargeItemSets]"},
      {"article index not a number",
       {{L, "0\\0", "x"}},
       "Значение [x] ключа [0\\0] раздела [AssnR\\LargeItemSets] не является целым числом"},
      {"article index past the article list",
       {{L, "1\\0", "7"}},
       "Номер товара [7] в ключе [1\\0] раздела [AssnR\\LargeItemSets] выходит за диапазон допустимых "
       "значений [0; 3]"},
      {"negative article index",
       {{L, "1\\0", "-1"}},
       "Номер товара [-1] в ключе [1\\0] раздела [AssnR\\LargeItemSets] выходит за диапазон допустимых "
       "значений [0; 3]"},
      {"set longer than the article list",
       {{L, "3\\_Lines", "9"}},
       "Недопустимое значение [9] ключа [3\\_Lines] раздела [AssnR\\LargeItemSets]"},
      {"negative support count",
       {{L, "2\\SC", "-2"}},
       "Недопустимое значение [-2] ключа [2\\SC] раздела [AssnR\\LargeItemSets]"},
      {"support count above the transactions",
       {{L, "2\\SC", "6"}},
       "Недопустимое значение [6] ключа [2\\SC] раздела [AssnR\\LargeItemSets]"},
      {"level start at a set of another size",
       {{Pos, "2", "4"}},
       "Позиции уровней раздела [AssnR\\Positions] не соответствуют загруженным множествам"},
      {"no positions",
       {{Pos, "_Lines", "0"}},
       "Позиции уровней раздела [AssnR\\Positions] не соответствуют загруженным множествам"},
      {"too many positions",
       {{Pos, "_Lines", "9"}},
       "Недопустимое значение [9] ключа [_Lines] раздела [AssnR\\Positions]"},
      {"position not a number",
       {{Pos, "1", "3a"}},
       "Значение [3a] ключа [1] раздела [AssnR\\Positions] не является целым числом"},
      {"negative rule count",
       {{R, "Number", "-1"}},
       "Недопустимое значение [-1] ключа [Number] раздела [AssnR\\Rules]"},
      {"rule set past the sets",
       {{R, "0\\Set", "7"}},
       "Номер множества [7] в ключе [0\\Set] раздела [AssnR\\Rules] выходит за диапазон допустимых значений "
       "[0; 6]"},
      {"negative antecedent",
       {{R, "0\\A", "-1"}},
       "Номер множества [-1] в ключе [0\\A] раздела [AssnR\\Rules] выходит за диапазон допустимых значений "
       "[0; 6]"},
      {"consequent past the sets",
       {{R, "8\\C", "99"}},
       "Номер множества [99] в ключе [8\\C] раздела [AssnR\\Rules] выходит за диапазон допустимых значений "
       "[0; 6]"},
      {"condition and result overlap",
       {{R, "0\\C", "0"}},
       "Правило [0] раздела [AssnR\\Rules] не соответствует загруженным множествам"},
      {"condition is the whole set",
       {{R, "6\\A", "6"}},
       "Правило [6] раздела [AssnR\\Rules] не соответствует загруженным множествам"},
      {"support above 100",
       {{R, "0\\S", "101"}},
       "Значение [101,00] ключа [0\\S] раздела [AssnR\\Rules] выходит за допустимые пределы [0; 100]"},
      {"confidence not a number",
       {{R, "3\\Con", "nan"}},
       "Значение [nan] ключа [3\\Con] раздела [AssnR\\Rules] выходит за допустимые пределы [0; 100]"},
      {"support unreadable",
       {{R, "4\\S", "abc"}},
       "Значение \"abc\" ключа 4\\S раздела [AssnR\\Rules] файла настроек saved.ini не является числом"},
      // Set 0 becomes {3}: rule 0 then stands on {0, 1, 2} split into {0, 1} and {2}, a correct
      // split, but the leading part {0} of its condition is no large set any more.
      {"condition prefix not large",
       {{L, "0\\0", "3"}, {R, "Number", "1"}, {R, "0\\Set", "6"}, {R, "0\\A", "3"}, {R, "0\\C", "2"}},
       "Правило [0] раздела [AssnR\\Rules] не соответствует загруженным множествам"},
      // Keys that every saved result has: without them a file cut short would load as defaults.
      {"last rule cut short",
       {{R, "8\\S", std::nullopt}, {R, "8\\Con", std::nullopt}},
       "Ключ [8\\S] раздела [AssnR\\Rules] отсутствует"},
      {"confidence missing",
       {{R, "2\\Con", std::nullopt}},
       "Ключ [2\\Con] раздела [AssnR\\Rules] отсутствует"},
      {"rule set missing", {{R, "0\\Set", std::nullopt}}, "Ключ [0\\Set] раздела [AssnR\\Rules] отсутствует"},
      {"rule count missing",
       {{R, "Number", std::nullopt}},
       "Ключ [Number] раздела [AssnR\\Rules] отсутствует"},
      {"more articles counted than stored",
       {{A, "Number", "9999"}},
       "Ключ [4] раздела [AssnR\\AIDList] отсутствует"},
      {"article missing", {{A, "1", std::nullopt}}, "Ключ [1] раздела [AssnR\\AIDList] отсутствует"},
      {"article count missing",
       {{A, "Number", std::nullopt}},
       "Ключ [Number] раздела [AssnR\\AIDList] отсутствует"},
      {"set count missing",
       {{L, "Number", std::nullopt}},
       "Ключ [Number] раздела [AssnR\\LargeItemSets] отсутствует"},
      {"support count missing",
       {{L, "3\\SC", std::nullopt}},
       "Ключ [3\\SC] раздела [AssnR\\LargeItemSets] отсутствует"},
      {"item count missing",
       {{L, "3\\_Lines", std::nullopt}},
       "Ключ [3\\_Lines] раздела [AssnR\\LargeItemSets] отсутствует"},
      {"item missing", {{L, "6\\1", std::nullopt}}, "Ключ [6\\1] раздела [AssnR\\LargeItemSets] отсутствует"},
      {"positions missing",
       {{Pos, "_Lines", std::nullopt}},
       "Ключ [_Lines] раздела [AssnR\\Positions] отсутствует"},
      {"position missing", {{Pos, "1", std::nullopt}}, "Ключ [1] раздела [AssnR\\Positions] отсутствует"},
  };
  for (const TCorruption& C : Cases) {
    SCOPED_TRACE(C.Name);
    TIniFileStore Store;
    Store.SetFileName("saved.ini");
    // Works on a copy of the text, because Good must stay intact: it is loaded twice more in each
    // round.
    Store.SetText(Good.GetText());
    // An edit with a value overwrites the key and one without a value removes it. A removed key is
    // a different case from an empty one.
    for (const TEdit& E : C.Edits)
      if (E.Value)
        Store.WriteString(E.Section, E.Key, *E.Value);
      else
        Store.DeleteKey(E.Section, E.Key);

    TAssociationRules M;
    TWalkingLink Link;
    Link.SetAssnRules(&M);
    // The miner starts with a complete result, so the checks below show that a refused load clears
    // what was there before.
    M.LoadSettings(&Good, "", "");
    ASSERT_TRUE(M.RulesMined());
    const int Refreshes = Link.Refreshes;
    bool After = false;
    M.OnAfterLoad = [&](TObject*) { After = true; };
    // The view also paints during the load that fails, so the old rules must stay readable up to
    // the refresh.
    M.OnProgress = [&](TObject*, int, const std::string&) { Link.Paint(); };
    try {
      M.LoadSettings(&Store, "", "");
      // Reports the failure without leaving the test, so the remaining checks and cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    // OnAfterLoad belongs to a successful load and must not fire here.
    EXPECT_FALSE(After);
    // Exactly one refresh despite the error: the views have to let go of rules and nodes that no
    // longer exist.
    EXPECT_EQ(Link.Refreshes, Refreshes + 1);
    EXPECT_FALSE(M.RulesMined());
    EXPECT_EQ(M.TranCount(), 0);
    EXPECT_TRUE(M.AIDList().empty());
    EXPECT_EQ(M.FieldName(), "");
    EXPECT_EQ(M.LargeItemSets()->Count(), 0);
    EXPECT_EQ(M.PositionCount(), 0);
    EXPECT_EQ(M.Rules()->Count(), 0);
    EXPECT_EQ(M.RuleTree()->NodeCount(), 0);
    // Without results the flag for mined rules is off, and building a tree is refused as it is
    // before the first run.
    EXPECT_THROW(M.BuildRuleTree(), Exception);
    // The miner is still usable: the good result loads.
    M.LoadSettings(&Good, "", "");
    // Nothing of the refused load remains in the way, and the link is still attached during this
    // load.
    EXPECT_EQ(M.Rules()->Count(), 9);
  }
}

// A threshold out of range ends the load in its writer, before anything else changed.
TEST_F(Storage, ThresholdOutOfRangeStopsTheLoadEarly) {
  TAssociationRules M;
  TWalkingLink Link;
  Link.SetAssnRules(&M);
  M.LoadSettings(&Good, "", "");
  // Taken before the failed load, to show afterwards that the results are untouched.
  const TSnapshot Before = Snapshot(M);
  const int Refreshes = Link.Refreshes;
  std::vector<std::string> Events;
  M.OnBeforeLoad = [&](TObject*) { Events.push_back("before"); };
  M.OnAfterLoad = [&](TObject*) { Events.push_back("after"); };
  TIniFileStore Store;
  Store.SetText(Good.GetText());
  // Both keys already exist, so these calls replace their values. MinSupport is applied before
  // MinConfidence is refused, although it is written second here: the order of reading decides.
  Store.WriteString("AssnR\\Param", "MinConfidence", "150");
  Store.WriteString("AssnR\\Param", "MinSupport", "30");
  try {
    M.LoadSettings(&Store, "", "");
    ADD_FAILURE() << "loaded";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              "Значение [150,00] свойства [Минимальная Достоверность] выходит за допустимые пределы [0,00; "
              "100,00]");
  }
  // The load had begun, so the first event fired, but it never reached OnAfterLoad.
  EXPECT_EQ(Events, (std::vector<std::string>{"before"}));
  // No refresh is needed, because the old results are still there and the pointers held by the
  // view stay valid. This is the difference from a damaged result, which clears everything.
  EXPECT_EQ(Link.Refreshes, Refreshes);
  EXPECT_EQ(M.MinSupport(), 30);  // read before the error, so it stays
  TSnapshot After = Snapshot(M);
  // Evens out the one value that may differ, so that the comparison covers all the others.
  After.MinSupport = Before.MinSupport;
  EXPECT_EQ(After, Before);
}

// A stored result whose sets, lists and rules are written in another order than a run makes them
// (sets of a level unsorted, items of a set unsorted and repeated) still loads: each set keeps its
// items sorted without repeats, and the tree finds its sets.
TEST_F(Storage, UnsortedStoredSetsStillLoad) {
  TIniFileStore Store;
  Store.SetText(Good.GetText());
  // Swap sets 0 and 2 ({0} and {2}) and every reference to them; write set 6 as 2, 0, 1, 0.
  const std::string L = "AssnR\\LargeItemSets", R = "AssnR\\Rules";
  // Sets 0 and 2 change places within the level of single items, so the stored positions remain
  // correct.
  Store.WriteString(L, "0\\0", "2");
  Store.WriteString(L, "2\\0", "0");
  // Four entries with 0 repeated. The length of 4 still passes the limit set by the four articles,
  // and three different items remain after loading.
  Store.WriteStringList(L, "6\\", {"2", "0", "1", "0"}, "", "_Lines");
  for (int I = 0; I < 9; ++I)
    for (const char* K : {"\\A", "\\C"}) {
      const std::string Key = std::to_string(I) + K;
      const int V = Store.ReadInteger(R, Key, -1);
      // 2 - V turns 0 into 2 and 2 into 0, and other indexes stay as they are. The Set keys need
      // no change, because each rule stands on one of the sets 3 to 6.
      if (V == 0 || V == 2) Store.WriteInteger(R, Key, 2 - V);
    }
  TAssociationRules M;
  M.LoadSettings(&Store, "", "");
  EXPECT_EQ(Items(M.LargeItemSets()->Items(6)), (std::vector<int>{0, 1, 2}));
  // Rule 0 still has {0} as its condition, which is now found at index 2.
  EXPECT_EQ(M.Rules()->Rules(0)->Antecedent, M.LargeItemSets()->Items(2));
  EXPECT_EQ(M.RuleTree()->NodeCount(), 6);
  // The first child of the root is item 0, and its set is the one at index 2. The tree finds sets
  // by their items and not by their place in the list.
  EXPECT_EQ(M.RuleTree()->Root()->SubNodes(0)->ItemSet, M.LargeItemSets()->Items(2));
}

// Results of real runs on seeded random purchases go through an INI file and come back the same:
// every set, position and rule, the rules pointing at the sets of the same indexes, and the tree.
TEST_F(Storage, MinedResultsRoundTripThroughAFile) {
  // The process number in the name keeps test runs at the same time from sharing a file.
  const std::string File =
      testing::TempDir() + "solvane-storage-roundtrip-" + std::to_string(::getpid()) + ".ini";
  for (unsigned Seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(Seed);
    // The standard fixes the output of mt19937, and the numbers are taken with % and not through a
    // distribution, so each seed gives the same purchases on every platform.
    std::mt19937 Rng(Seed);
    TTestTransactions T(300);
    for (auto& Tr : T) {
      // A std::set drops repeated draws and sorts the articles. The loop below it ends because at
      // most 8 different articles are wanted out of 25.
      std::set<int> Items;
      const int N = 1 + static_cast<int>(Rng() % 8);
      while (static_cast<int>(Items.size()) < N) Items.insert(static_cast<int>(Rng() % 25));
      Tr.assign(Items.begin(), Items.end());
    }
    auto Source = MakeTrainSet(T, 25);
    TAssociationRules Mined;
    Mined.SetTrainSet(Source.get());
    // A low limit on purpose: 3 % of 300 transactions is 9, which gives many sets and rules to
    // store.
    Mined.SetMinSupport(3);
    Mined.SetMaxSupport(100);
    Mined.SetMinConfidence(20);
    Mined.SetMaxConfidence(100);
    Mined.MineRules();
    // These two checks make sure that the data is worth storing: more than 50 rules, and more than
    // two set sizes. A nearly empty result would pass the comparison without proving much.
    ASSERT_GT(Mined.Rules()->Count(), 50);
    ASSERT_GT(Mined.PositionCount(), 2);
    {
      // From the second seed on this saves over the previous result, whose surplus keys stay.
      TIniFileStore Store(File);
      // Keys left over from a longer result do no harm, because a load reads only as many entries
      // as the stored counts say.
      Mined.SaveSettings(&Store, "", "");
      // Puts the text on disk before the block ends, so that the store opened next reads the file
      // and not this object's memory.
      Store.UpdateFile();
    }
    TIniFileStore Store(File);
    TAssociationRules Loaded;
    Loaded.LoadSettings(&Store, "", "");
    EXPECT_EQ(Snapshot(Loaded), Snapshot(Mined));
    // Every seventh rule is enough here, since the snapshot has already compared them all. The
    // text also depends on article names and format settings, so it checks them as a reader would
    // see them.
    for (int I = 0; I < Mined.Rules()->Count(); I += 7)
      EXPECT_EQ(Loaded.ItemSetText(Loaded.Rules()->Rules(I)->Consequent),
                Mined.ItemSetText(Mined.Rules()->Rules(I)->Consequent));
  }
  std::remove(File.c_str());
}

// A results file whose lines are not in the written order (edited by hand, or by a tool) loads
// the same results as the memory store.
TEST_F(Storage, ResultsInAnyLineOrderLoadTheSame) {
  TAssociationRules Mined;
  Mined.LoadSettings(&Good, "", "");
  TMemorySettingsStore Memory;
  Mined.SaveSettings(&Memory, "", "");
  // The reference comes from the memory store, which has no lines that could be in a wrong order.
  TAssociationRules Reference;
  Reference.LoadSettings(&Memory, "", "");
  TIniFileStore Saved;
  Mined.SaveSettings(&Saved, "", "");

  std::mt19937 Rng(5);
  std::string Shuffled;
  std::vector<std::string> Entries;
  // Shuffles the lines gathered since the last header and appends them. Lines move only within
  // their own section, because a key means nothing under another header.
  auto FlushEntries = [&] {
    std::shuffle(Entries.begin(), Entries.end(), Rng);
    for (const std::string& Entry : Entries) Shuffled += Entry + "\n";
    Entries.clear();
  };
  const std::string Text = Saved.GetText();
  for (std::size_t Start = 0; Start < Text.size();) {
    const std::size_t End = Text.find('\n', Start);
    const std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    // A header or an empty line ends a group: the gathered entries are written first, then the
    // line itself in its old place.
    if (Line.empty() || Line.front() == '[') {
      FlushEntries();
      Shuffled += Line + "\n";
    } else {
      Entries.push_back(Line);
    }
  }
  // The last section has no header after it, so its entries are written here.
  FlushEntries();
  // Makes sure that the order really changed; otherwise the test would just load the saved text
  // again.
  ASSERT_NE(Shuffled, Text);
  TIniFileStore Store;
  Store.SetText(Shuffled);
  TAssociationRules Loaded;
  Loaded.LoadSettings(&Store, "", "");
  // Counts such as Number may now stand after the entries they count, so loading must look keys up
  // by name and not read them in sequence.
  EXPECT_EQ(Snapshot(Loaded), Snapshot(Reference));
}
