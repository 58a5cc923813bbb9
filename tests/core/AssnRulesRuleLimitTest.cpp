// The rule limit: the bounded selection against a full sort on seeded data, the miner's kept rules
// against its unlimited run, the message, a stop in the stages after the item sets, and the memory
// budget that rules, the counting structures and the views' display order draw on.
#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesPrefixTree.h"
#include "AssnRulesRuleSelection.h"
#include "AssnRulesTransactionBitsets.h"
#include "AssnRulesTransactionGroups.h"
#include "AssociationRulesConsts.h"
#include "MinedRun.h"
#include "QD_IniFile.h"
#include "QD_MemoryManager.h"

using namespace AssociationRulesTexts;

namespace {

// The sequences of the Limit candidates that a full stable sort by the views' default key puts
// first, in the order in which they were offered.
std::vector<std::int64_t> BruteForceKept(const std::vector<TRuleCandidate>& Offered, int Limit) {
  std::vector<std::int64_t> Order(Offered.size());
  for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<std::int64_t>(I);
  // The key depends on support and confidence alone, under default-constructed display settings,
  // so two candidates with the same pair of figures always tie.
  auto Key = [&](std::int64_t I) {
    return AssnRulesSortKey(Offered[I].Support, Offered[I].Confidence, TAssnRulesDisplaySettings());
  };
  // Larger keys come first. Stability settles the ties: among equal keys the one offered earlier
  // stays ahead, so with two identical candidates and a limit of 1 the sequence 0 is kept and 1 is
  // dropped.
  std::stable_sort(Order.begin(), Order.end(),
                   [&](std::int64_t A, std::int64_t B) { return Key(A) > Key(B); });
  // A limit of 0 means no cut at all, and a limit at or above the number offered leaves the list
  // whole.
  if (Limit > 0 && static_cast<std::size_t>(Limit) < Order.size())
    Order.resize(static_cast<std::size_t>(Limit));
  // The sort by key only decides which candidates stay; the result is compared in ascending
  // sequence, the order of offering.
  std::sort(Order.begin(), Order.end());
  return Order;
}

// Random purchases of Articles articles, a few of them in most purchases: many rules, many of
// equal support and confidence.
TPurchases RandomPurchases(unsigned Seed, int Count, int Articles) {
  std::mt19937 Rng(Seed);
  TPurchases P(static_cast<std::size_t>(Count));
  for (auto& Purchase : P) {
    // Articles 0 to 3 enter a purchase with 70 % probability and the others with 25 %, so
    // combinations of the first four recur often enough to form many rules.
    for (int A = 0; A < Articles; ++A)
      if (Rng() % 100 < static_cast<unsigned>(A < 4 ? 70 : 25)) Purchase.push_back(std::to_string(A));
    // No purchase is left empty, so every transaction holds at least one article.
    if (Purchase.empty()) Purchase.push_back("0");
  }
  return P;
}

// Passes only if Run throws the arena's error type. Just the start of the message is compared,
// because the size that follows depends on the allocation that failed. Any other exception type
// leaves this function uncaught and fails the calling test.
void ExpectBudgetError(const std::function<void()>& Run) {
  try {
    Run();
    ADD_FAILURE() << "no error beyond the budget";
  } catch (const EBigBlockMemMgrErr& E) {
    EXPECT_TRUE(E.Message().starts_with("Не удается выделить кусок памяти размером ")) << E.Message();
  }
}

}  // namespace

TEST(RuleSelection, KeepsWhatAFullSortPutsFirstInTheOrderOffered) {
  for (unsigned Seed = 1; Seed <= 40; ++Seed) {
    std::mt19937 Rng(Seed);
    // Count can be 0; the limits Count / 2 and Count are then 0 as well, which stands for
    // unlimited, and the expected list is empty.
    const int Count = static_cast<int>(Rng() % 400);
    // Few distinct values, so that ties at the cut are common.
    std::vector<TRuleCandidate> Offered(static_cast<std::size_t>(Count));
    // Sequence is not set here. The expected values are positions in Offered, so the comparison
    // relies on Offer numbering the candidates from 0 in the order of the calls.
    for (auto& C : Offered) {
      C.Support = static_cast<double>(Rng() % 6) * 2.5;
      C.Confidence = static_cast<double>(Rng() % 5) * 20;
    }
    for (int Limit : {0, 1, 7, Count / 2, Count, Count + 3}) {
      TRuleSelection Selection(Limit);
      for (const TRuleCandidate& C : Offered) Selection.Offer(C);
      std::vector<std::int64_t> Kept;
      for (const TRuleCandidate& C : Selection.TakeKept()) Kept.push_back(C.Sequence);
      EXPECT_EQ(Kept, BruteForceKept(Offered, Limit)) << "seed " << Seed << " limit " << Limit;
      // Found covers every candidate offered, including the dropped ones, and must still be right
      // after TakeKept has handed the kept ones over.
      EXPECT_EQ(Selection.Found(), Count);
      EXPECT_EQ(Selection.Limited(), Limit > 0 && Count > Limit) << "seed " << Seed << " limit " << Limit;
    }
  }
}

TEST(RuleLimit, MinerKeepsTheFirstRulesOfItsUnlimitedRunAndSaysHowManyThereWere) {
  for (unsigned Seed = 1; Seed <= 6; ++Seed) {
    TMinedRun Mined(RandomPurchases(Seed, 60, 9), 10, 0, 100);
    TAssociationRules& Miner = *Mined.Miner;
    const TRules& All = *Miner.Rules();
    // More than 50 rules guarantee that the limits 1, Found / 3 and Found - 1 below are distinct
    // and really cut.
    ASSERT_GT(All.Count(), 50) << "seed " << Seed;
    EXPECT_FALSE(Miner.RulesLimited());
    EXPECT_EQ(Miner.RulesLimitedMessage(), "");
    // Figures and texts are copied out before the loop, because the same miner is run again there
    // and its rule list then holds the limited result. BruteForceKept reads only the support and
    // confidence of these candidates, not their item sets.
    std::vector<TRuleCandidate> Offered;
    std::vector<std::string> Texts;
    for (int I = 0; I < All.Count(); ++I) {
      const TRule* R = All[I];
      Offered.push_back({R->ItemSet, R->Antecedent, R->Consequent, R->Support, R->Confidence});
      Texts.push_back(R->AntecedentText() + " => " + R->ConsequentText());
    }
    const int Found = All.Count();
    // The last limit equals the number of rules: nothing is dropped, so that run must not count as
    // limited.
    for (int Limit : {1, Found / 3, Found - 1, Found}) {
      Miner.SetMaxRules(Limit);
      Miner.MineRules();
      std::vector<std::string> Kept, Expected;
      for (int I = 0; I < Miner.Rules()->Count(); ++I)
        Kept.push_back(Miner.Rules()->Rules(I)->AntecedentText() + " => " +
                       Miner.Rules()->Rules(I)->ConsequentText());
      // Offered and Texts were filled in step, so a sequence number returned here is also the
      // index of the rule's text. The comparison therefore checks the order of the kept rules as
      // well as the choice.
      for (std::int64_t I : BruteForceKept(Offered, Limit))
        Expected.push_back(Texts[static_cast<std::size_t>(I)]);
      EXPECT_EQ(Kept, Expected) << "seed " << Seed << " limit " << Limit;
      EXPECT_EQ(Miner.FoundRuleCount(), Found);
      EXPECT_EQ(Miner.RulesLimited(), Limit < Found);
      if (Limit < Found) {
        std::string Expected = "Найдено правил: ";
        Expected.append(std::to_string(Found)).append(", показаны ").append(std::to_string(Limit));
        Expected.append(
            " лучших по поддержке и достоверности;\r\nувеличьте минимальную поддержку или достоверность или "
            "задайте большее максимальное количество правил.");
        EXPECT_EQ(Miner.RulesLimitedMessage(), Expected);
      }
      // The tree holds the kept rules only.
      int InTree = 0;
      // The walk uses its own stack instead of recursion and adds up the rules of each node. A
      // dropped rule that still hung in the tree would push the sum above the number of kept
      // rules.
      std::vector<const TRuleNode*> Stack{Miner.RuleTree()->Root()};
      while (!Stack.empty()) {
        const TRuleNode* N = Stack.back();
        Stack.pop_back();
        InTree += N->RuleCount();
        for (int C = 0; C < N->SubNodeCount(); ++C) Stack.push_back(N->SubNodes(C));
      }
      EXPECT_EQ(InTree, Miner.Rules()->Count());
    }
  }
}

TEST(RuleLimit, AStopInRuleGenerationTheSelectionOrTheTreeLeavesNoRules) {
  TMinedRun Mined(RandomPurchases(3, 60, 9), 10, 0, 100);
  TAssociationRules& Miner = *Mined.Miner;
  // Stage is a pointer so that a case can later be told apart by address, without comparing texts.
  const struct {
    const std::string* Stage;
    int MaxRules;  // the selection is a stage of its own when the limit cuts
  } Cases[] = {
      {&sGenerateRulesProgressName, 0}, {&sSelectRulesProgressName, 5}, {&sBuildRuleTreeProgressName, 0}};
  for (const auto& [Stage, MaxRules] : Cases) {
    Miner.SetMaxRules(MaxRules);
    std::vector<std::string> Stages;
    // The stop is requested from inside the progress call, at the moment the chosen stage reports
    // 0 percent. Repeated reports of one stage are stored once, so Stages lists the changes of
    // stage in order. The function refers to variables of this loop pass and has to be replaced
    // before the miner runs outside the loop.
    Miner.OnProgress = [&](TObject*, int Percent, const std::string& Text) {
      if (Text == *Stage && Percent == 0) Miner.SetStopRequested(true);
      if (Stages.empty() || Stages.back() != Text) Stages.push_back(Text);
    };
    Miner.MineRules();
    // A stopped run is all or nothing: rules already generated or selected are discarded, and the
    // tree's root has neither rules nor subnodes.
    EXPECT_FALSE(Miner.RulesMined()) << *Stage;
    EXPECT_EQ(Miner.Rules()->Count(), 0) << *Stage;
    EXPECT_EQ(Miner.RuleTree()->Root()->RuleCount() + Miner.RuleTree()->Root()->SubNodeCount(), 0) << *Stage;
    EXPECT_EQ(Stages.back(), "") << *Stage;  // the run's end
    // A stop during generation or selection must keep the tree stage from starting; only the case
    // that stops in that very stage sees it once.
    EXPECT_EQ(std::count(Stages.begin(), Stages.end(), sBuildRuleTreeProgressName),
              Stage == &sBuildRuleTreeProgressName ? 1 : 0);
  }
  // The next run starts afresh; a limit that cuts reports the selection after rule generation.
  std::vector<std::string> Stages;
  // Nothing here takes back the stop request of the last case, so the run below succeeds only if
  // MineRules clears it on its own.
  Miner.OnProgress = [&](TObject*, int, const std::string& Text) {
    if (Stages.empty() || Stages.back() != Text) Stages.push_back(Text);
  };
  Miner.SetMaxRules(5);
  Miner.MineRules();
  EXPECT_TRUE(Miner.RulesMined());
  EXPECT_EQ(Miner.Rules()->Count(), 5);
  const auto Generation = std::find(Stages.begin(), Stages.end(), sGenerateRulesProgressName);
  ASSERT_NE(Generation, Stages.end());
  // Taking three neighbouring entries also shows that no other stage is reported between
  // generation, selection and tree building.
  EXPECT_EQ(std::vector<std::string>(Generation, Generation + 3),
            (std::vector<std::string>{sGenerateRulesProgressName, sSelectRulesProgressName,
                                      sBuildRuleTreeProgressName}));
  Miner.SetMaxRules(0);
  Miner.OnProgress = nullptr;
  Miner.MineRules();
  EXPECT_TRUE(Miner.RulesMined());
  EXPECT_GT(Miner.Rules()->Count(), 0);
}

TEST(RuleBudget, RulesAndTheirListDrawOnTheBudgetOfTheArenas) {
  // The budget is shared by the whole process, so it is saved here and put back before the test
  // ends; otherwise later tests would run out of memory early.
  const std::size_t Saved = TotalByteBudget();
  const std::size_t Charged = BudgetBytesCharged();
  {
    // The inner block destroys the list before the last check, which then shows that its whole
    // charge was given back.
    TRules Rules;
    // The budget is set to what is in use now plus 1 MiB, so the rules have just that much room
    // whatever earlier tests left behind.
    SetTotalByteBudget(TotalBytesHeld() + Charged + (1u << 20));
    int Added = 0;
    try {
      // The bound ends the loop even if no error comes. An Add that throws is not counted, since
      // the increment follows it.
      for (; Added < 1000000; ++Added) Rules.Add();
      ADD_FAILURE() << "no error beyond the budget";
    } catch (const EBigBlockMemMgrErr& E) {
      EXPECT_TRUE(E.Message().starts_with("Не удается выделить кусок памяти размером ")) << E.Message();
    }
    // A rule and its entry take some 80 bytes.
    EXPECT_GT(Added, 8000);
    // At 80 bytes a rule, 1,048,576 bytes give about 13,100 rules. The bounds of 8,000 and 20,000
    // allow for roughly 131 down to 52 bytes each.
    EXPECT_LT(Added, 20000);
    SetTotalByteBudget(Saved);
  }
  EXPECT_EQ(BudgetBytesCharged(), Charged);
}

TEST(RuleBudget, ARunBeyondTheBudgetEndsWithTheArenaErrorAndTheNextRunWorks) {
  TMinedRun Mined(RandomPurchases(5, 60, 9), 10, 0, 100);
  TAssociationRules& Miner = *Mined.Miner;
  const int Found = Miner.Rules()->Count();
  const std::size_t Saved = TotalByteBudget();
  // The old results go before the budget is measured, so memory they give back cannot widen the 64
  // KiB left to the next run.
  Miner.ClearResults();
  SetTotalByteBudget(TotalBytesHeld() + BudgetBytesCharged() + (64u << 10));
  ExpectBudgetError([&] { Miner.MineRules(); });
  SetTotalByteBudget(Saved);
  // The error must leave the miner in the state of a run without results, not with a partial list.
  EXPECT_FALSE(Miner.RulesMined());
  EXPECT_EQ(Miner.Rules()->Count(), 0);
  Miner.MineRules();
  EXPECT_EQ(Miner.Rules()->Count(), Found);
}

// Each builds a structure of some hundreds of kilobytes that grows with the data or the rules.
TEST(RuleBudget, CountingStructuresAndTheDisplayOrderEndWithTheBudgetErrorAndTheNextRunWorks) {
  struct TCase {
    const char* Name;
    // Called twice per case: under the tight budget it is left by the exception and its checks are
    // not reached, then under the normal budget it runs to its end.
    std::function<void()> Run;
  };
  const TCase Cases[] = {
      {"transaction groups",
       [] {
         std::vector<int> Items(100000);
         std::iota(Items.begin(), Items.end(), 0);
         TTransactionGroups Groups;
         // Each transaction holds one article that no other has, so no two share a group and the
         // structure grows with every call.
         for (const int& Item : Items) Groups.Add(&Item, 1);
         EXPECT_EQ(Groups.Count(), 100000);
       }},
      {"candidate prefix tree",
       [] {
         const int Articles = 300;
         std::vector<int> CodeOf(Articles);
         std::iota(CodeOf.begin(), CodeOf.end(), 0);
         std::vector<int> Pairs;
         for (int A = 0; A < Articles; ++A)
           for (int B = A + 1; B < Articles; ++B) Pairs.insert(Pairs.end(), {A, B});
         TCandidatePrefixTree Tree(CodeOf);
         // 300 articles give 300 * 299 / 2 = 44,850 pairs, passed as one flat array of 89,700
         // numbers.
         Tree.Build(Pairs.data(), static_cast<int>(Pairs.size() / 2), 2);
         // Count returns true when the transaction contains no candidate. The transaction {0, 1}
         // is candidate 0 itself, so the result is false and its weight of 3 goes to that
         // candidate.
         EXPECT_FALSE(Tree.Count(Pairs.data(), 2, 3));
         EXPECT_EQ(Tree.CountOf(0), 3);
       }},
      {"transactions in vertical form",
       [] {
         // 200 articles as bit rows over 10 000 transactions: 250 000 bytes.
         const int Count = 10000;
         TTransactionBitsets Bits;
         Bits.Reset(Count, std::vector<int>(200, Count));
         std::vector<int> All(200);
         std::iota(All.begin(), All.end(), 0);
         for (int T = 0; T < Count; ++T) Bits.Add(T, All.data(), 200);
         Bits.Finish();
         // Article 0 is selected and article 1 is counted with it; both occur in all 10,000
         // transactions. Selecting comes after Finish, once every transaction has been added.
         Bits.Select(All.data(), 1);
         int Counted = 0;
         Bits.CountEach(&All[1], 1, &Counted);
         EXPECT_EQ(Counted, Count);
       }},
      {"display order",
       [] {
         // The figures repeat every 35 entries, so the order has many ties; only its length is
         // checked.
         const TVectorInt Order = AssnRulesShownOrder(
             100000,
             [](int I) {
               return std::pair{double(I % 7), double(I % 5)};
             },
             TAssnRulesDisplaySettings());
         EXPECT_EQ(Order.size(), 100000u);
       }},
      {"a settings file's contents",
       [] {
         // The 20,000 lines come to about 258,000 bytes, well beyond the 64 KiB allowed in the
         // first pass. Reading the last key shows that the text was stored to its end.
         std::string Text = "[AssnR\\Rules]\n";
         for (int I = 0; I < 20000; ++I) Text += std::to_string(I) + "\\S=" + std::to_string(I) + "\n";
         TIniFileStore Store;
         Store.SetText(Text);
         EXPECT_EQ(Store.ReadInteger("AssnR\\Rules", "19999\\S", 0), 19999);
       }},
  };
  const std::size_t Saved = TotalByteBudget();
  const std::size_t Charged = BudgetBytesCharged();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Measured anew for each case, because the bytes held by the arenas may have changed since the
    // previous one.
    SetTotalByteBudget(TotalBytesHeld() + Charged + (64u << 10));
    ExpectBudgetError(Case.Run);
    SetTotalByteBudget(Saved);
    // Leaving by exception must release every charge, just as the normal end does after the second
    // call.
    EXPECT_EQ(BudgetBytesCharged(), Charged);
    Case.Run();
    EXPECT_EQ(BudgetBytesCharged(), Charged);
  }
}
