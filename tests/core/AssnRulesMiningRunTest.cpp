// The frequent item set search: the worked run, thresholds, levels, stop, progress and the
// refresh protocol around a run.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssociationRules.h"
#include "SettingsGuards.h"
#include "TestTrainSet.h"

using namespace AssociationRulesTexts;

namespace {

struct TLevelSet {
  std::vector<int> Items;
  int SupportCount;
  bool operator==(const TLevelSet&) const = default;
};

std::vector<TLevelSet> LargeSetsOf(const TAssociationRules& M) {
  std::vector<TLevelSet> R;
  for (int I = 0; I < M.LargeItemSets()->Count(); ++I)
    R.push_back({ItemsOf(M.LargeItemSets()->Items(I)), M.LargeItemSets()->Items(I)->SupportCount});
  return R;
}

std::vector<int> PositionsOf(const TAssociationRules& M) {
  std::vector<int> R;
  for (int I = 0; I < M.PositionCount(); ++I) R.push_back(M.Positions(I));
  return R;
}

// A view link that writes its refreshes into a log.
struct TLogLink : TAssnRulesDataLink {
  TLogLink(std::vector<std::string>* ALog, std::string AName)
      : TAssnRulesDataLink(nullptr), Log(ALog), Name(std::move(AName)) {}
  void RefreshPresentation() override { Log->push_back("view " + Name); }
  std::vector<std::string>* Log;
  std::string Name;
};

// A miner over a source, with every event written into one log.
struct MinerFixture : ::testing::Test {
  std::vector<std::string> Log;
  std::unique_ptr<TDBAssociationRules> Source;
  std::unique_ptr<TAssociationRules> Miner = std::make_unique<TAssociationRules>();
  HostHooksGuard Hooks;

  void Use(const TTestTransactions& T, int Articles, double MinSupport, double MaxSupport = 100) {
    Source = MakeTrainSet(T, Articles);
    Miner->SetTrainSet(Source.get());
    Miner->SetMinSupport(MinSupport);
    Miner->SetMaxSupport(MaxSupport);
  }
  void LogEvents(bool WithProgress = true) {
    Miner->OnRefreshPresentation = [this](TObject*) { Log.push_back("refresh"); };
    Miner->OnBeforeMineRules = [this](TObject*) { Log.push_back("before"); };
    Miner->OnAfterMineRules = [this](TObject*) { Log.push_back("after"); };
    if (WithProgress)
      Miner->OnProgress = [this](TObject*, int P, const std::string& T) {
        Log.push_back(std::to_string(P) + " " + T);
      };
  }
  std::string MineError() {
    try {
      Miner->MineRules();
    } catch (const Exception& E) {
      return E.Message();
    }
    return "no error";
  }
};

}  // namespace

TEST_F(MinerFixture, WorkedRunFindsTheLargeSetsAndLevels) {
  Use(WorkedRun, 4, 40);
  Miner->MineRules();
  EXPECT_EQ(Miner->TranCount(), 5);
  EXPECT_EQ(Miner->MinSupportCount(), 2);
  EXPECT_EQ(LargeSetsOf(*Miner),
            (std::vector<TLevelSet>{
                {{0}, 4}, {{1}, 4}, {{2}, 4}, {{0, 1}, 3}, {{0, 2}, 3}, {{1, 2}, 3}, {{0, 1, 2}, 2}}));
  EXPECT_EQ(PositionsOf(*Miner), (std::vector<int>{0, 3, 6}));
  EXPECT_TRUE(Miner->RulesMined());
  // Every large set is packed.
  for (int I = 0; I < Miner->LargeItemSets()->Count(); ++I)
    EXPECT_EQ(Miner->LargeItemSets()->Items(I)->Capacity(), Miner->LargeItemSets()->Items(I)->Count());
}

TEST_F(MinerFixture, PositionsOutsideTheirRangeNameThePositions) {
  Use(WorkedRun, 4, 40);
  Miner->MineRules();
  try {
    Miner->Positions(3);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              "Индекс [3] выходит за диапазон допустимыхзначений [0; 2] объекта(массива) [Positions]");
  }
  EXPECT_THROW(Miner->Positions(-1), Exception);
}

TEST_F(MinerFixture, SupportCountsRoundToTheNearestIntegerHalvesToEven) {
  struct TCase {
    int Transactions;
    double MinSupport;
    int Expected;
  };
  for (const TCase& C : {TCase{50, 5, 2}, TCase{30, 5, 2}, TCase{10, 25, 2}, TCase{10, 35, 4},
                         TCase{3, 50, 2}, TCase{7, 50, 4}}) {
    // Articles 0 and 1 in every transaction, so that the run always completes.
    Use(TTestTransactions(static_cast<std::size_t>(C.Transactions), {0, 1}), 2, C.MinSupport);
    Miner->MineRules();
    EXPECT_EQ(Miner->MinSupportCount(), C.Expected) << C.Transactions << " at " << C.MinSupport;
  }
}

TEST_F(MinerFixture, MinSupportCountOfZeroFailsAfterTheStartNotification) {
  int CursorSets = 0;
  AssnRulesHost().SetCursor = [&](TCursor) { ++CursorSets; };
  for (double MinSupport : {0.0, 0.5}) {
    Use(WorkedRun, 4, MinSupport);
    Log.clear();
    LogEvents();
    EXPECT_EQ(MineError(), msgMinSupportCountLessNull);
    EXPECT_EQ(Log, (std::vector<std::string>{"refresh", "before", "0 "})) << MinSupport;
    EXPECT_EQ(CursorSets, 0);
  }
  EXPECT_EQ(msgMinSupportCountLessNull,
            "Невозможно вычислить правила.\rВозможные причины: \r  1) маленький объем обучающей выборки,\r  "
            "2) маленькое "
            "значение минимальной поддержки.");
}

TEST_F(MinerFixture, NoSourceOrSourceNotReadyFailsBeforeAnyEvent) {
  LogEvents();
  EXPECT_EQ(MineError(), "Не проинициализировано свойство TrainSet");
  EXPECT_EQ(Log, (std::vector<std::string>{"refresh"}));

  Use(WorkedRun, 4, 40);
  Source->Fields()->Items(1)->SetFieldType(dftNotUsed);
  Log.clear();
  EXPECT_EQ(MineError(), "Предварительно нужно заполнить транзакции");
  EXPECT_EQ(Log, (std::vector<std::string>{"refresh"}));
}

TEST_F(MinerFixture, RemovingTheSourceComponentClearsTrainSet) {
  Use(WorkedRun, 4, 40);
  Source.reset();
  EXPECT_EQ(Miner->TrainSet(), nullptr);
  EXPECT_EQ(MineError(), msgTrainSetIsNil);
}

TEST_F(MinerFixture, MaxSupportLimitsSingleArticlesOnly) {
  // 100 transactions, MinSupport 30 above MaxSupport 20: no single article qualifies.
  TTestTransactions Hundred(100, {0, 1});
  Use(Hundred, 2, 30, 20);
  int Restores = 0;
  AssnRulesHost().SetCursor = [&](TCursor C) { Restores += C == crDefault; };
  LogEvents();
  EXPECT_EQ(
      MineError(),
      "Невозможно вычислить правила.\rВозможная причина - слишком большое значение минимальной поддержки");
  // The cursor is restored and the views refreshed; no end notification.
  EXPECT_EQ(Log, (std::vector<std::string>{"refresh", "before", "0 ", "refresh"}));
  EXPECT_EQ(Restores, 1);
  EXPECT_EQ(Miner->LargeItemSets()->Count(), 0);

  // 10 transactions at 21 % and 20 %: both counts are 2; the articles in exactly 2 transactions
  // qualify, those in 3 do not.
  Use({{0, 1}, {0, 1, 2}, {2}, {2}, {3}, {3}, {3}, {4}, {4}, {4}}, 5, 21, 20);
  Miner->MineRules();
  EXPECT_EQ(Miner->MinSupportCount(), 2);
  EXPECT_EQ(LargeSetsOf(*Miner), (std::vector<TLevelSet>{{{0}, 2}, {{1}, 2}, {{0, 1}, 2}}));
}

TEST_F(MinerFixture, PairAboveTheMaximumOfSinglesIsStillLarge) {
  // 10 transactions, MaxSupport 50 (count 5): articles 0 and 1 in 5 each, always together;
  // article 2 in 6 is too frequent and never part of a set.
  TTestTransactions T(5, {0, 1, 2});
  T.push_back({2});
  T.push_back({3});
  T.push_back({3});
  T.push_back({4});
  T.push_back({4});
  Use(T, 5, 20, 50);
  Miner->SetMinConfidence(0);
  Miner->SetMaxConfidence(100);
  Miner->MineRules();
  EXPECT_EQ(LargeSetsOf(*Miner),
            (std::vector<TLevelSet>{{{0}, 5}, {{1}, 5}, {{3}, 2}, {{4}, 2}, {{0, 1}, 5}}));
  for (int I = 0; I < Miner->Rules()->Count(); ++I) {
    EXPECT_FALSE(Miner->Rules()->Rules(I)->ItemSet->Contains(2));
  }
}

TEST_F(MinerFixture, PairsAreCountedWithoutTransactionsOfTwoItems) {
  Use({{0, 1, 2}, {0, 1, 3}, {5}, {0, 1, 2, 4}}, 6, 50);
  Miner->MineRules();
  EXPECT_EQ(LargeSetsOf(*Miner),
            (std::vector<TLevelSet>{
                {{0}, 3}, {{1}, 3}, {{2}, 2}, {{0, 1}, 3}, {{0, 2}, 2}, {{1, 2}, 2}, {{0, 1, 2}, 2}}));
}

TEST_F(MinerFixture, TransactionsOfNoneOrOneItemCountInTheFirstPassOnly) {
  Use({{}, {0}, {0}, {0, 1}, {1}, {}, {0, 1}}, 2, 20);
  Miner->MineRules();
  EXPECT_EQ(Miner->TranCount(), 7);
  EXPECT_EQ(Miner->MinSupportCount(), 1);
  EXPECT_EQ(LargeSetsOf(*Miner), (std::vector<TLevelSet>{{{0}, 4}, {{1}, 3}, {{0, 1}, 2}}));
}

TEST_F(MinerFixture, LevelWithoutLargeSetsEndsTheRunNormally) {
  // Every pair too rare.
  Use({{0}, {1}, {0}, {1}, {0, 1}}, 2, 40);
  Miner->MineRules();
  EXPECT_TRUE(Miner->RulesMined());
  EXPECT_EQ(PositionsOf(*Miner), (std::vector<int>{0, 2}));
  EXPECT_EQ(Miner->LargeItemSets()->Count(), 2);
  EXPECT_EQ(Miner->Rules()->Count(), 0);
  EXPECT_EQ(Miner->RuleTree()->NodeCount(), 0);

  // Every triple pruned: {1, 2} is not large, so {0, 1, 2} is pruned and never counted.
  Use({{0, 1, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2}}, 3, 40);
  Miner->MineRules();
  EXPECT_EQ(PositionsOf(*Miner), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(LargeSetsOf(*Miner),
            (std::vector<TLevelSet>{{{0}, 5}, {{1}, 3}, {{2}, 3}, {{0, 1}, 3}, {{0, 2}, 3}}));
}

TEST_F(MinerFixture, StopDuringCountingOfTripletsKeepsCompletedLevels) {
  TTestTransactions T;
  for (int I = 0; I < 40; ++I) T.push_back({0, 1, 2, 3});
  Use(T, 4, 10);
  LogEvents();
  std::string Stage;
  Miner->OnProgress = [&](TObject*, int P, const std::string& Text) {
    Log.push_back(std::to_string(P) + " " + Text);
    Stage = Text;
  };
  Miner->OnProgressMineRules = [&](TObject*) {
    if (Stage == sCountSupportProgressName && Miner->PositionCount() == 2) Miner->SetStopRequested(true);
  };
  Miner->MineRules();
  EXPECT_FALSE(Miner->RulesMined());
  EXPECT_EQ(Miner->Rules()->Count(), 0);
  EXPECT_EQ(PositionsOf(*Miner), (std::vector<int>{0, 4}));
  EXPECT_EQ(Miner->LargeItemSets()->Count(), 4 + 6);
  // End notification, then the views: twice, on the stop path and when the run is left.
  ASSERT_GE(Log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(Log.end() - 4, Log.end()),
            (std::vector<std::string>{"100 ", "after", "refresh", "refresh"}));
  // The next run starts from nothing.
  Miner->OnProgressMineRules = nullptr;
  Miner->MineRules();
  EXPECT_TRUE(Miner->RulesMined());
  EXPECT_FALSE(Miner->StopRequested());
  EXPECT_EQ(Miner->LargeItemSets()->Count(), 15);
}

TEST_F(MinerFixture, ProgressReportsOnlyChangedPercents) {
  Use(WorkedRun, 4, 40);
  LogEvents();
  int Reports = 0;
  Miner->OnProgressMineRules = [&](TObject*) { ++Reports; };
  Miner->MineRules();
  const std::string J = " " + sJoinSetsProgressName, P = " " + sPruneItemsProgressName,
                    T = " " + sConstructTreeProgressName, C = " " + sCountSupportProgressName,
                    G = " " + sGenerateRulesProgressName, R = " " + sBuildRuleTreeProgressName;
  EXPECT_EQ(Log, (std::vector<std::string>{"refresh", "before",  "0 ",     "33" + J, "66" + J, "0" + P,
                                           "33" + P,  "66" + P,  "0" + T,  "33" + T, "66" + T, "0" + C,
                                           "20" + C,  "40" + C,  "60" + C, "80" + C, "0" + J,  "33" + J,
                                           "66" + J,  "0" + P,   "50" + C, "0" + J,  "0" + G,  "100" + G,
                                           "0" + R,   "100" + R, "100 ",   "after",  "refresh"}));
  // Joins 3 + 3 + 1, prunes 3 + 1, tree builds 3 + 1, counts 5 + 2; the rules and the rule tree
  // report their start and their end.
  EXPECT_EQ(Reports, 26);

  // Without OnProgress the step reports still arrive.
  Miner->OnProgress = nullptr;
  Reports = 0;
  Miner->MineRules();
  EXPECT_EQ(Reports, 26);
}

TEST_F(MinerFixture, RunBracketsCursorAndMessagesAndRefreshesViews) {
  Use(WorkedRun, 4, 40);
  TLogLink View(&Log, "text");
  View.SetAssnRules(Miner.get());
  AssnRulesHost().ProcessMessages = [&] { Log.push_back("messages"); };
  AssnRulesHost().GetCursor = [&] { return TCursor(7); };
  AssnRulesHost().SetCursor = [&](TCursor C) { Log.push_back("cursor " + std::to_string(C)); };
  LogEvents(false);
  Log.clear();
  Miner->MineRules();
  EXPECT_EQ(Log, (std::vector<std::string>{"view text", "refresh", "before", "messages", "cursor -19",
                                           "after", "cursor 7", "messages", "view text", "refresh"}));
}

TEST_F(MinerFixture, StorageErrorEndsTheRunLikeAFailedFirstPass) {
  // 1 500 articles in two transactions make 1.1 million large pairs. Beyond what the source
  // holds, a budget with room for a block of large sets and one for the pairs' counts (2.2 MB)
  // is outgrown by the pairs themselves when they are selected; one without room for the counts
  // refuses them when the join begins, before any pair is large. Either ends the run with the
  // manager's error.
  const std::string Error = "Не удается выделить кусок памяти размером " +
                            std::to_string(TBigBlockMemMgr::DefaultBlockSize) + " байт";
  const std::size_t Block = TBigBlockMemMgr::DefaultBlockSize;
  struct TCase {
    std::size_t Room;
    int Levels;  // Positions when the error came
  };
  for (const TCase& C : {TCase{2 * Block + (1u << 20), 2}, TCase{Block + Block / 2, 1}}) {
    const std::size_t Saved = DefaultByteBudget();
    std::vector<int> All;
    for (int I = 0; I < 1500; ++I) All.push_back(I);
    Use({All, All}, 1500, 50);
    Miner->ClearResults();
    SetDefaultByteBudget(TotalBytesHeld() + C.Room);
    Log.clear();
    LogEvents(false);
    const std::string Got = MineError();
    SetDefaultByteBudget(Saved);
    EXPECT_EQ(Got, Error);
    EXPECT_EQ(Miner->PositionCount(), C.Levels);
    EXPECT_EQ(Log, (std::vector<std::string>{"refresh", "before", "refresh"}));
    EXPECT_FALSE(Miner->RulesMined());
    EXPECT_EQ(ServingMemMgr(), nullptr);
    // The miner stays usable.
    Use(WorkedRun, 4, 40);
    Miner->MineRules();
    EXPECT_EQ(Miner->Rules()->Count(), 12);
  }
}

TEST_F(MinerFixture, PairCountsBeyondSixteenBitsAreExact) {
  // Pair counts are kept in 16 bits with the wraps counted aside: 65 539 transactions hold
  // {0, 1}, two of them {0, 1, 2}.
  TTestTransactions T(65537, std::vector<int>{0, 1});
  T.push_back({0, 1, 2});
  T.push_back({0, 1, 2});
  Use(T, 3, 0.001);
  Miner->MineRules();
  EXPECT_EQ(
      LargeSetsOf(*Miner),
      (std::vector<TLevelSet>{
          {{0}, 65539}, {{1}, 65539}, {{2}, 2}, {{0, 1}, 65539}, {{0, 2}, 2}, {{1, 2}, 2}, {{0, 1, 2}, 2}}));
}

TEST_F(MinerFixture, StopIsAnsweredAfterTheElementInEveryStep) {
  // The worked run reports 22 times: level 1 join 1-3, prune 4-6, tree 7-9, count 10-14; level 2
  // join 15-17, prune 18, tree 19, count 20-21; level 3 join 22.
  struct TCase {
    int StopAt;
    std::vector<int> Positions;
    int Sets;
  };
  for (const TCase& C :
       {TCase{1, {0}, 3}, TCase{5, {0}, 3}, TCase{8, {0}, 3}, TCase{14, {0}, 3}, TCase{15, {0, 3}, 6},
        TCase{18, {0, 3}, 6}, TCase{19, {0, 3}, 6}, TCase{21, {0, 3}, 6}, TCase{22, {0, 3, 6}, 7}}) {
    Use(WorkedRun, 4, 40);
    int Reports = 0;
    bool After = false;
    Miner->OnAfterMineRules = [&](TObject*) { After = true; };
    Miner->OnProgressMineRules = [&](TObject*) {
      if (++Reports == C.StopAt) Miner->SetStopRequested(true);
    };
    Miner->MineRules();
    EXPECT_EQ(Reports, C.StopAt);
    EXPECT_EQ(PositionsOf(*Miner), C.Positions) << "stop at " << C.StopAt;
    EXPECT_EQ(Miner->LargeItemSets()->Count(), C.Sets) << "stop at " << C.StopAt;
    EXPECT_FALSE(Miner->RulesMined());
    EXPECT_EQ(Miner->Rules()->Count(), 0);
    EXPECT_TRUE(After);
  }
}

TEST_F(MinerFixture, OnRuleReceivesTheRulesInListOrderAndKeepsNone) {
  Use(WorkedRun, 4, 40);
  Miner->MineRules();
  std::vector<std::string> Listed;
  for (int I = 0; I < Miner->Rules()->Count(); ++I) {
    const TRule* R = Miner->Rules()->Rules(I);
    Listed.push_back(R->AntecedentText() + " => " + R->ConsequentText() + " " +
                     std::to_string(R->Confidence));
  }
  ASSERT_FALSE(Listed.empty());
  std::vector<std::string> Handed;
  Miner->OnRule = [&](const TMadeRule& R) {
    const TItemSets& Sets = *Miner->LargeItemSets();
    Handed.push_back(Miner->ItemSetText(Sets.Items(R.Antecedent)) + " => " +
                     Miner->ItemSetText(Sets.Items(R.Consequent)) + " " + std::to_string(R.Confidence));
  };
  Miner->MineRules();
  EXPECT_TRUE(Miner->RulesMined());
  EXPECT_EQ(Handed, Listed);
  EXPECT_EQ(Miner->Rules()->Count(), 0);
}
