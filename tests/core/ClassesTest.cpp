/*
 * Exercises component ownership, removal notices, the loading state and a refused assignment, then
 * Format and the UTF-8 helpers. Probes write the removals they hear to a log held by the test, so
 * the expectations cover both who is told and in what order.
 */
#include <gtest/gtest.h>

#include "Classes.h"
#include "QD_Text.h"
#include "SettingsGuards.h"
#include "SysUtils.h"

namespace {

struct Probe : TComponent {
  explicit Probe(TComponent* Owner, std::vector<std::string>* Log = nullptr) : TComponent(Owner), FLog(Log) {}
  // Called while the object is still a Probe: once the base destructor runs, virtual calls no
  // longer reach this class's Notification.
  ~Probe() override { Destroying(); }
  void Notification(TComponent* C, TOperation Op) override {
    if (FLog != nullptr && Op == TOperation::opRemove) FLog->push_back(Name() + " hears " + C->Name());
  }
  std::vector<std::string>* FLog;
};

}  // namespace

TEST(Component, OwnerDestroysWhatItOwnsAndSiblingsHearOfIt) {
  std::vector<std::string> Log;
  auto* Root = new Probe(nullptr, &Log);
  Root->SetName("root");
  auto* A = new Probe(Root, &Log);
  A->SetName("a");
  auto* B = new Probe(Root, &Log);
  B->SetName("b");
  // Deleted ahead of its owner, B must leave Root's list, or deleting Root would free it a second
  // time.
  delete B;
  EXPECT_EQ(Root->Components().size(), 1u);
  EXPECT_EQ(Log, (std::vector<std::string>{"root hears b", "a hears b"}));
  delete Root;  // destroys A as well; ASan would catch a double free
}

TEST(Component, FreeNotificationReachesComponentsOfOtherOwners) {
  std::vector<std::string> Log;
  Probe Viewer(nullptr, &Log);
  Viewer.SetName("viewer");
  auto* Source = new Probe(nullptr, &Log);
  Source->SetName("source");
  Viewer.FreeNotification(Source);
  delete Source;
  EXPECT_EQ(Log, (std::vector<std::string>{"viewer hears source"}));
}

TEST(Component, LoadingStateEndsWithLoaded) {
  struct Loader : TComponent {
    int LoadedCalls = 0;
    void Loaded() override { ++LoadedCalls; }
  } C;
  C.BeginLoading();
  EXPECT_TRUE(C.IsLoadingOrDestroying());
  C.EndLoading();
  EXPECT_FALSE(C.IsLoading());
  EXPECT_EQ(C.LoadedCalls, 1);
}

TEST(Persistent, AssignFromUnknownClassIsAConversionError) {
  TPersistent A, B;
  try {
    A.Assign(&B);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Cannot assign a TPersistent to a TPersistent");
  }
}

TEST(Format, FillsIntegersTextsAndFixedPointWithTheDecimalSeparator) {
  DecimalSeparatorGuard Separator(',');
  EXPECT_EQ(Format("%d из %d: %s", {3LL, 7LL, std::string("шаг")}), "3 из 7: шаг");
  EXPECT_EQ(Format("%f", {2.5}), "2,50");
  EXPECT_EQ(Format(" (%4.2f%%)", {5.0}), " (5,00%)");
  // 1.25 is exact in binary, and the tie rounds to the even digit: 1,2. Padding counts characters:
  // "ё" takes two bytes but still gets three blanks to fill four places.
  EXPECT_EQ(Format("%6.1f|%-4s|", {1.25, std::string("ё")}), "   1,2|ё   |");
  SetDecimalSeparator('.');
  EXPECT_EQ(Format("%.3f", {1.0}), "1.000");
  EXPECT_THROW(Format("%d %d", {1LL}), EConvertError);
}

TEST(Text, CountsAndCutsCharactersNotBytes) {
  EXPECT_EQ(Utf8Length("Хлеб"), 4u);
  EXPECT_EQ(Utf8Left("Хлеб", 2), "Хл");
  EXPECT_EQ(Utf8Left("ab", 5), "ab");
}
