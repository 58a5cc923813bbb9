// The miner's surface: defaults, thresholds, rule text, view links, refreshes, copies and texts.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssociationRules.h"
#include "RecordingLanguageSource.h"
#include "SettingsGuards.h"
#include "TestTrainSet.h"

using namespace AssociationRulesTexts;

namespace {

// Acts as a view: each refresh appends a line such as "view a rules 9", with the rule count read
// at that moment, so the log shows the state the view would have drawn. The log is borrowed and
// must outlive the link.
struct TLogLink : TAssnRulesDataLink {
  TLogLink(std::vector<std::string>* ALog, std::string AName)
      : TAssnRulesDataLink(nullptr), Log(ALog), Name(std::move(AName)) {}
  void RefreshPresentation() override {
    Log->push_back("view " + Name +
                   (AssnRules() != nullptr ? " rules " + std::to_string(AssnRules()->Rules()->Count()) : ""));
  }
  std::vector<std::string>* Log;
  std::string Name;
};

// Members are destroyed in reverse order, so Miner goes before Source, whose raw pointer it is
// given, and before Log, which its refresh handler writes to. Keep this order of declaration.
struct ComponentFixture : ::testing::Test {
  std::vector<std::string> Log;
  std::unique_ptr<TDBAssociationRules> Source;
  std::unique_ptr<TAssociationRules> Miner = std::make_unique<TAssociationRules>();
  void SetUp() override {
    Miner->OnRefreshPresentation = [this](TObject*) { Log.push_back("refresh"); };
  }
  DecimalSeparatorGuard Separator{','};
  // Mines the shared example with wide limits. The default maximum support of 20 would shut out
  // sets like the one at 80%, and 40% of the five transactions means a set must occur at least
  // twice. Given ids replace generated names such as A00000, and their number replaces the 4.
  void MineWorkedRun(const std::vector<std::string>& IDs = {}) {
    Source = IDs.empty() ? MakeTrainSet(WorkedRun, 4)
                         : MakeTrainSet(WorkedRun, static_cast<int>(IDs.size()), nullptr, IDs);
    Miner->SetTrainSet(Source.get());
    Miner->SetMinSupport(40);
    Miner->SetMaxSupport(100);
    Miner->SetMinConfidence(60);
    Miner->SetMaxConfidence(100);
    Miner->MineRules();
  }
};

}  // namespace

TEST_F(ComponentFixture, DefaultsAtCreation) {
  EXPECT_EQ(Miner->MinSupport(), 1);
  EXPECT_EQ(Miner->MaxSupport(), 20);
  EXPECT_EQ(Miner->MinConfidence(), 40);
  EXPECT_EQ(Miner->MaxConfidence(), 90);
  EXPECT_TRUE(Miner->BuildTreeAutomatic());
  EXPECT_FALSE(Miner->UseBrackets());
  EXPECT_FALSE(Miner->UseFieldName());
  EXPECT_EQ(Miner->IfStr(), "Если");
  EXPECT_EQ(Miner->ThenStr(), "То");
  EXPECT_EQ(Miner->AndStr(), "И");
  EXPECT_EQ(Miner->Commas(), "");
  EXPECT_EQ(Miner->Template(),
            "[IF] [ANTECEDENT] [THEN] [CONSEQUENT] (Поддержка = [SUPPORT]%; Достоверность = [CONFIDENCE]%)");
  EXPECT_EQ(Miner->TranCount(), 0);
  EXPECT_FALSE(Miner->RulesMined());
  EXPECT_FALSE(Miner->StopRequested());
  EXPECT_EQ(Miner->TrainSet(), nullptr);
  EXPECT_EQ(Miner->PositionCount(), 0);

  // New miners take the named texts' values at their creation.
  const std::string Saved = sIfStrDefault;
  sIfStrDefault = "If";
  TAssociationRules Other;
  // Put back before the check: Other already holds its own text, so it still reads "If" while
  // later miners get the usual default.
  sIfStrDefault = Saved;
  EXPECT_EQ(Other.IfStr(), "If");
}

TEST_F(ComponentFixture, ThresholdsOutsideZeroToHundredAreRefused) {
  // Member pointers let one loop put all four properties through the same checks; Name points to
  // the text the refusal message quotes.
  struct TCase {
    void (TAssociationRules::*Set)(double);
    double (TAssociationRules::*Get)() const;
    const std::string* Name;
  };
  const TCase Cases[] = {
      {&TAssociationRules::SetMinSupport, &TAssociationRules::MinSupport, &sMinSupportName},
      {&TAssociationRules::SetMaxSupport, &TAssociationRules::MaxSupport, &sMaxSupportName},
      {&TAssociationRules::SetMinConfidence, &TAssociationRules::MinConfidence, &sMinConfidenceName},
      {&TAssociationRules::SetMaxConfidence, &TAssociationRules::MaxConfidence, &sMaxConfidenceName}};
  for (const TCase& C : Cases) {
    (Miner.get()->*C.Set)(100.0);
    // Both ends of the range are allowed. The 12.5 written afterwards is a marker: it must still
    // be there after the refused writes.
    EXPECT_EQ((Miner.get()->*C.Get)(), 100.0);
    (Miner.get()->*C.Set)(0.0);
    (Miner.get()->*C.Set)(12.5);
    try {
      (Miner.get()->*C.Set)(100.01);
      FAIL() << *C.Name;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(),
                "Значение [100,01] свойства [" + *C.Name + "] выходит за допустимые пределы [0,00; 100,00]");
    }
    EXPECT_THROW((Miner.get()->*C.Set)(-0.01), Exception);
    // NaN needs its own case: ordered comparisons with it are false, so a check of the form V < 0
    // || V > 100 would let it in.
    EXPECT_THROW((Miner.get()->*C.Set)(std::numeric_limits<double>::quiet_NaN()), Exception);
    EXPECT_THROW((Miner.get()->*C.Set)(std::numeric_limits<double>::infinity()), Exception);
    EXPECT_EQ((Miner.get()->*C.Get)(), 12.5) << *C.Name;
  }
  EXPECT_EQ(sMinSupportName, "Минимальная Поддержка");
  // The writers neither compare minimum with maximum nor notify.
  Miner->SetMaxConfidence(10);
  Miner->SetMinConfidence(50);
  EXPECT_TRUE(Log.empty());
}

TEST_F(ComponentFixture, ItemSetTextFollowsTheFormatting) {
  MineWorkedRun({"A00", "A01", "A02", "A17", "A18", "A19", "A20", "A21", "B2"});
  TItemSet S;
  EXPECT_EQ(Miner->ItemSetText(&S), "");
  S.Include(3);
  EXPECT_EQ(Miner->ItemSetText(&S), "A17");
  S.Include(8);
  EXPECT_EQ(Miner->ItemSetText(&S), "A17 И B2");
  Miner->SetCommas("'");
  Miner->SetUseFieldName(true);
  Miner->SetUseBrackets(true);
  // The text is built from the current properties at the call, so the same set reads differently
  // after the setters. Commas is one string placed on both sides of the id, which is why "<<"
  // below gives <<A17<< and not a mirrored pair.
  EXPECT_EQ(Miner->ItemSetText(&S), "(Field1='A17') И (Field1='B2')");
  Miner->SetCommas("<<");
  Miner->SetAndStr("AND");
  EXPECT_EQ(Miner->ItemSetText(&S), "(Field1=<<A17<<) AND (Field1=<<B2<<)");
  EXPECT_THROW(Miner->ItemSetText(nullptr), EAssertionFailed);
  EXPECT_EQ(Miner->GetAID(8), "B2");
  EXPECT_THROW(Miner->GetAID(9), Exception);

  // Without results the field name is empty and "=" stands right before the id.
  Miner->ClearResults();
  EXPECT_EQ(Miner->FieldName(), "");
  EXPECT_THROW(Miner->GetAID(0), Exception);
}

TEST_F(ComponentFixture, FormattingChangesRefreshOnlyWhenTheValueChanges) {
  TLogLink View(&Log, "a");
  View.SetAssnRules(Miner.get());
  Log.clear();
  Miner->SetIfStr("Если");
  Miner->SetThenStr("То");
  Miner->SetAndStr("И");
  Miner->SetCommas("");
  Miner->SetTemplate(Miner->Template());
  Miner->SetUseBrackets(false);
  Miner->SetUseFieldName(false);
  EXPECT_TRUE(Log.empty());
  // Differs from the default in letter case alone, so the comparison has to be exact.
  Miner->SetIfStr("если");
  Miner->SetThenStr("ТО");
  Miner->SetAndStr("и");
  Miner->SetCommas("\"");
  Miner->SetTemplate("[IF]");
  Miner->SetUseBrackets(true);
  Miner->SetUseFieldName(true);
  // Seven real changes with two entries each, the view first and then the event: 7 * 2 = 14.
  EXPECT_EQ(Log.size(), 14u);
  EXPECT_EQ(Log[0], "view a rules 0");
  EXPECT_EQ(Log[1], "refresh");
  EXPECT_EQ(Miner->IfStr(), "если");
}

TEST_F(ComponentFixture, RefreshOccasions) {
  Source = MakeTrainSet(WorkedRun, 4);
  TLogLink View(&Log, "a");
  // Attaching refreshes only the new link.
  View.SetAssnRules(Miner.get());
  EXPECT_EQ(Log, (std::vector<std::string>{"view a rules 0"}));
  View.SetAssnRules(Miner.get());
  EXPECT_EQ(Log.size(), 1u);
  Log.clear();

  // Not notified: thresholds, the source, a direct tree build.
  Miner->SetMinSupport(40);
  Miner->SetMaxSupport(100);
  Miner->SetMinConfidence(60);
  Miner->SetMaxConfidence(100);
  Miner->SetTrainSet(Source.get());
  EXPECT_TRUE(Log.empty());

  Miner->MineRules();
  // MineRules notifies twice: first while the rule list is empty, then with the nine rules in
  // place. In both rounds the view comes before the event.
  EXPECT_EQ(Log, (std::vector<std::string>{"view a rules 0", "refresh", "view a rules 9", "refresh"}));
  Log.clear();
  Miner->BuildRuleTree();
  EXPECT_TRUE(Log.empty());

  // BuildTreeAutomatic: switched off keeps the tree; switched on builds it before the refresh.
  Miner->SetBuildTreeAutomatic(false);
  EXPECT_EQ(Miner->RuleTree()->NodeCount(), 6);
  // Emptied by hand, so the six nodes seen later can only come from a rebuild.
  Miner->RuleTree()->Root()->Clear();
  // Replaces the fixture's handler. It counts nodes while the event runs, which reveals whether
  // the tree was built before or after the notification.
  Miner->OnRefreshPresentation = [&](TObject*) {
    Log.push_back("refresh nodes " + std::to_string(Miner->RuleTree()->NodeCount()));
  };
  Log.clear();
  Miner->SetBuildTreeAutomatic(true);
  EXPECT_EQ(Log, (std::vector<std::string>{"view a rules 9", "refresh nodes 6"}));
  Log.clear();
  Miner->SetBuildTreeAutomatic(true);
  EXPECT_TRUE(Log.empty());

  Miner->ClearResults();
  // One round, sent after the clearing: both the view and the handler already see nothing.
  EXPECT_EQ(Log, (std::vector<std::string>{"view a rules 0", "refresh nodes 0"}));
  EXPECT_EQ(Miner->TranCount(), 0);
  EXPECT_EQ(Miner->PositionCount(), 0);
  EXPECT_EQ(Miner->LargeItemSets()->Count(), 0);
  EXPECT_TRUE(Miner->AIDList().empty());
  EXPECT_FALSE(Miner->RulesMined());

  // With no views attached OnRefreshPresentation still fires.
  View.SetAssnRules(nullptr);
  Log.clear();
  Miner->RefreshPresentation();
  EXPECT_EQ(Log, (std::vector<std::string>{"refresh nodes 0"}));
}

TEST_F(ComponentFixture, LinksFollowTheirMinerAndSurviveIt) {
  TLogLink A(&Log, "a"), B(&Log, "b");
  MineWorkedRun();
  A.SetAssnRules(Miner.get());
  B.SetAssnRules(Miner.get());
  EXPECT_EQ(Log.back(), "view b rules 9");
  EXPECT_EQ(Miner->DataLinks()->Count(), 2);
  Log.clear();
  Miner->RefreshPresentation();
  EXPECT_EQ(Log, (std::vector<std::string>{"view a rules 9", "view b rules 9", "refresh"}));

  // Moving a link to another miner detaches it from the first.
  TAssociationRules Other;
  // Other is declared after A and so is destroyed first, with A still attached; A's destructor
  // then has to cope with a miner that is gone.
  A.SetAssnRules(&Other);
  EXPECT_EQ(Miner->DataLinks()->Count(), 1);
  EXPECT_EQ(Other.DataLinks()->Count(), 1);

  // A link that goes away detaches itself.
  {
    TLogLink C(&Log, "c");
    C.SetAssnRules(Miner.get());
    EXPECT_EQ(Miner->DataLinks()->Count(), 2);
  }
  EXPECT_EQ(Miner->DataLinks()->Count(), 1);

  // Destroying the miner leaves the link with none and tells the view nothing.
  Log.clear();
  Miner.reset();
  EXPECT_EQ(B.AssnRules(), nullptr);
  EXPECT_TRUE(Log.empty());
  B.SetAssnRules(nullptr);
}

TEST_F(ComponentFixture, AssignedCopyOutlivesItsSource) {
  MineWorkedRun();
  Miner->SetIfStr("IF");
  Miner->SetUseBrackets(true);
  auto Copy = std::make_unique<TAssociationRules>();
  std::vector<std::string> CopyLog;
  Copy->OnRefreshPresentation = [&](TObject*) { CopyLog.push_back("refresh"); };
  Copy->Assign(Miner.get());
  // One notice for the whole assignment, and it arrives in CopyLog: the copy keeps its own handler
  // instead of taking the source's.
  EXPECT_EQ(CopyLog, (std::vector<std::string>{"refresh"}));
  // The training set is shared by pointer, not duplicated; it stays owned by the fixture, which
  // outlives the copy.
  EXPECT_EQ(Copy->TrainSet(), Source.get());
  // From here on a pointer left over from the source miner would lead to freed memory, so the
  // checks below show whether the copy has its own rules, sets and tree nodes.
  Miner.reset();

  EXPECT_TRUE(Copy->RulesMined());
  EXPECT_EQ(Copy->TranCount(), 5);
  EXPECT_EQ(Copy->MinSupport(), 40);
  EXPECT_EQ(Copy->MaxConfidence(), 100);
  EXPECT_EQ(Copy->IfStr(), "IF");
  EXPECT_TRUE(Copy->UseBrackets());
  EXPECT_EQ(Copy->PositionCount(), 3);
  ASSERT_EQ(Copy->Rules()->Count(), 9);
  for (int I = 0; I < 9; ++I) {
    const TRule* R = Copy->Rules()->Rules(I);
    EXPECT_EQ(R->Owner, Copy.get());
    // The lookup goes by object, not by content, so an index of 0 or more shows that the rule
    // points into the copy's own sets.
    EXPECT_GE(Copy->IndexOfItemSet(R->ItemSet), 0);
    EXPECT_GE(Copy->IndexOfItemSet(R->Antecedent), 0);
    EXPECT_GE(Copy->IndexOfItemSet(R->Consequent), 0);
  }
  EXPECT_EQ(Copy->Rules()->Rules(6)->AntecedentText(), "(A00000) И (A00001)");
  EXPECT_EQ(Copy->RuleTree()->NodeCount(), 6);
  const TRuleNode* N0 = Copy->RuleTree()->Root()->SubNodes(0);
  // Nodes refer to the very rule objects in the list, so copying has to redirect them too.
  EXPECT_EQ(N0->Rules(0), Copy->Rules()->Rules(0));
  EXPECT_EQ(N0->Owner, Copy.get());
  EXPECT_EQ(N0->Support(), 80.0);
  EXPECT_EQ(Copy->IndexOfItemSet(N0->ItemSet), 0);

  // Another class cannot be copied in.
  TItemSet NotAMiner;
  EXPECT_THROW(Copy->Assign(&NotAMiner), EConvertError);
}

TEST_F(ComponentFixture, FindItemSetSearchesTheLevelOfTheSetsSize) {
  MineWorkedRun();
  TIndexSet S;
  S.Include(0);
  S.Include(2);
  TItemSet* Found = Miner->FindItemSet(&S);
  ASSERT_NE(Found, nullptr);
  EXPECT_EQ(Miner->IndexOfItemSet(Found), 4);
  S.Include(3);
  EXPECT_EQ(Miner->FindItemSet(&S), nullptr);
  TIndexSet Empty;
  EXPECT_EQ(Miner->FindItemSet(&Empty), nullptr);
  TItemSet Foreign;
  Foreign.Include(0);
  // {0} must itself be a mined set, since its superset {0, 2} is one, yet this separate object is
  // not found: identity counts, not equal content.
  EXPECT_EQ(Miner->IndexOfItemSet(&Foreign), -1);
  EXPECT_TRUE(Miner->PositionsMatchSets());
}

TEST_F(ComponentFixture, TableOfNamedTextsReadsItsKeysInOrder) {
  // The table writes to global texts. Without the guard "AND" would remain the default for miners
  // created by later tests in the same process.
  TRestoreGuard AndText(sAndStrDefault);
  TRecordingLanguageSource Src;
  Src.Answers["X\\sAndStrDefault"] = "AND";
  Miner->Localize(&Src, "", "");
  // Stops here on a wrong count, as the fixed indexes below reach up to 25.
  ASSERT_EQ(Src.Keys.size(), 29u);
  EXPECT_EQ(Src.Keys.front(), "AssociationRules/sIfStrDefault");
  EXPECT_EQ(Src.Keys[5], "AssociationRules/msgIndexError");
  EXPECT_EQ(Src.Keys[22], "AssociationRules/sLoadFromFile");
  EXPECT_EQ(Src.Keys[25], "AssociationRules/msgRulesLimitedF");
  EXPECT_EQ(Src.Keys.back(), "AssociationRules/sSelectRulesProgressName");
  Src.Keys.clear();
  LocalizeAssociationRules(&Src, "Lang", "X\\");
  // A key is section, slash, prefix and name: Lang, then /, then X\, then sAndStrDefault.
  EXPECT_EQ(Src.Keys[1], "Lang/X\\sAndStrDefault");
  EXPECT_EQ(sAndStrDefault, "AND");
  // The miner's own properties stay.
  EXPECT_EQ(Miner->AndStr(), "И");
  // The table is registered with the localization manager.
  const auto& Tables = QDLocalization()->TextTables();
  EXPECT_NE(std::find(Tables.begin(), Tables.end(), &LocalizeAssociationRules), Tables.end());
}
