/*
 * Checks the rule table together with the bitmap and image list classes. Rule records reach the
 * table by Append or, in the dataset view, from a mined run; their field texts, sort orders,
 * length limits, access errors and change notices are then examined. Sort orders are compared with
 * a slow reference that sorts row numbers and compares texts through ICU. Fields are addressed by
 * number from 0 to 5, so the field order fixed here is what the formatting and sorting checks rely
 * on.
 */
#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssnRulesDataSetView.h"
#include "ImageList.h"
#include "MinedRun.h"
#include "QD_Text.h"
#include "RulesMemTable.h"
#include "SettingsGuards.h"

namespace {

TEST(Bitmap, FillRectIncludesLeftTopAndExcludesRightBottomAndClips) {
  TBitmap B(5, 4, 0xFFFFFF);
  // Right and bottom are exclusive, so 1 to 3 covers columns and rows 1 and 2: four pixels.
  B.FillRect(1, 1, 3, 3, 0x112233);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 5; ++X)
      EXPECT_EQ(B.Pixel(X, Y), (X >= 1 && X < 3 && Y >= 1 && Y < 3) ? 0x112233u : 0xFFFFFFu) << X << "," << Y;
  B.FillRect(-3, -3, 99, 1, 0x000001);  // clipped to row 0
  for (int X = 0; X < 5; ++X) EXPECT_EQ(B.Pixel(X, 0), 0x000001u);
  EXPECT_EQ(B.Pixel(0, 1), 0xFFFFFFu);
  // Reading outside the bitmap raises an error, unlike filling, which is clipped.
  EXPECT_THROW(B.Pixel(5, 0), EAssertionFailed);
}

TEST(Bitmap, FrameRectDrawsTheBorderOnly) {
  TBitmap B(4, 4, 0);
  // The bottom bound 4 is exclusive here as well: the frame's last row is 3, and only the pixels
  // (1,2) and (2,2) inside it keep the background.
  B.FrameRect(0, 1, 4, 4, 0xABCDEF);
  const char* Expected[] = {"....", "####", "#..#", "####"};
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) EXPECT_EQ(B.Pixel(X, Y) == 0xABCDEF, Expected[Y][X] == '#') << X << "," << Y;
}

TEST(ImageList, KeepsPicturesWithTheirMasksAndCopiesThem) {
  TImageList A;
  A.SetWidth(3);
  A.SetHeight(2);
  EXPECT_EQ(A.AddMasked(TBitmap(3, 2, 1), 0xFFFFFF), 0);
  EXPECT_EQ(A.AddMasked(TBitmap(3, 2, 2), 0x00FF00), 1);
  TImageList B;
  B.Assign(&A);
  ASSERT_EQ(B.Count(), 2);
  EXPECT_EQ(B.Width(), 3);
  EXPECT_EQ(B.Pictures(1), TBitmap(3, 2, 2));
  EXPECT_EQ(B.Masks(1), 0x00FF00u);
  TImageList C;
  C.AddMasked(TBitmap(3, 2, 3), 0x0000FF);
  // MoveFrom appends behind the pictures already there and empties its source: picture 1 of B
  // becomes picture 2 of C, its mask with it.
  C.MoveFrom(B);
  ASSERT_EQ(C.Count(), 3);
  EXPECT_EQ(C.Pictures(2), TBitmap(3, 2, 2));
  EXPECT_EQ(C.Masks(2), 0x00FF00u);
  EXPECT_EQ(B.Count(), 0);
  EXPECT_THROW(B.Pictures(0), EAssertionFailed);
}

TEST(RulesMemTable, FieldsAreTheSixRuleFields) {
  TRulesMemTable T;
  ASSERT_EQ(T.Fields().size(), 6u);
  EXPECT_EQ(T.Fields()[0].FieldName, "ANTECEDENT");
  EXPECT_EQ(T.Fields()[0].Size, 1024);
  EXPECT_EQ(T.Fields()[1].FieldName, "CONSEQUENT");
  EXPECT_EQ(T.Fields()[2].FieldName, "SUPPORT");
  EXPECT_EQ(T.Fields()[2].DataType, TFieldType::ftFloat);
  EXPECT_EQ(T.Fields()[3].FieldName, "CONFIDENCE");
  EXPECT_EQ(T.Fields()[4].FieldName, "LIFT");
  EXPECT_EQ(T.Fields()[4].DataType, TFieldType::ftFloat);
  EXPECT_EQ(T.Fields()[5].FieldName, "COUNT");
  EXPECT_EQ(T.Fields()[5].DataType, TFieldType::ftInteger);
  try {
    T.FieldByName("LEVERAGE");
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Field 'LEVERAGE' not found");
  }
}

// The double nearest 0.005 lies slightly above it, so it shows as 0.01, while 0.994 goes down to
// 0.99. The count gets no decimals, even when it is 0.
TEST(RulesMemTable, FieldTextsShowEveryFigureWithTwoDecimalsAndTheCountWhole) {
  struct TCase {
    char Separator;
    TRuleRecord Record;
    std::vector<std::string> Texts;
  };
  const TCase Cases[] = {
      {',',
       {"Хлеб", "Молоко; Чай", 80, 1.1, 54.14, 12},
       {"Хлеб", "Молоко; Чай", "80,00", "1,10", "54,14", "12"}},
      {'.', {"a", "b", 0.005, 100, 0.994, 0}, {"a", "b", "0.01", "100.00", "0.99", "0"}},
  };
  for (const TCase& C : Cases) {
    // Set before the texts are made, because the same number reads 1,10 or 1.10 depending on the
    // separator.
    DecimalSeparatorGuard Separator{C.Separator};
    for (int F = 0; F < TRulesMemTable::FieldCount; ++F)
      EXPECT_EQ(RuleRecordFieldText(C.Record, F), C.Texts[static_cast<std::size_t>(F)]) << "field " << F;
  }
}

// Reference: an unstable sort that breaks ties by the row, comparing texts through ICU itself.
std::vector<int> ReferenceOrder(const TRulesMemTable& T, int Field, bool Descending) {
  std::vector<TRuleRecord> Records;
  for (int R = 0; R < T.RecordCount(); ++R) Records.push_back(T.Records(R));
  // Serves fields 2 to 5; the text fields 0 and 1 are handled in Compare before it is called. An
  // int count converts to double exactly.
  auto Number = [Field](const TRuleRecord& R) -> double {
    return Field == 2 ? R.Support : Field == 3 ? R.Confidence : Field == 4 ? R.Lift : R.Count;
  };
  auto Compare = [&](int A, int B) {
    const TRuleRecord &RA = Records[std::size_t(A)], &RB = Records[std::size_t(B)];
    if (Field == 0) return CompareTextCIByIcu(RA.Antecedent, RB.Antecedent);
    if (Field == 1) return CompareTextCIByIcu(RA.Consequent, RB.Consequent);
    return Number(RA) < Number(RB) ? -1 : Number(RA) > Number(RB) ? 1 : 0;
  };
  std::vector<int> Order(Records.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&](int A, int B) {
    // Only the comparison is negated, not the tie break by row. Values 5, 5, 7 give rows 0, 1, 2
    // ascending and 2, 0, 1 descending, so descending is not simply the ascending order reversed.
    const int Cmp = Descending ? -Compare(A, B) : Compare(A, B);
    return Cmp != 0 ? Cmp < 0 : A < B;
  });
  return Order;
}

void ExpectReferenceOrderOfEveryFieldBothWays(const TRulesMemTable& T) {
  for (int Field = 0; Field < TRulesMemTable::FieldCount; ++Field)
    for (bool Descending : {false, true})
      EXPECT_EQ(SortedRecordOrder(T, Field, Descending), ReferenceOrder(T, Field, Descending))
          << "field " << Field << (Descending ? " descending" : " ascending");
  // Field -1 means unsorted: the rows must come back in table order.
  std::vector<int> TableOrder(static_cast<std::size_t>(T.RecordCount()));
  std::iota(TableOrder.begin(), TableOrder.end(), 0);
  EXPECT_EQ(SortedRecordOrder(T, -1, false), TableOrder);
}

// Words that tie when letter case is ignored, ё beside е, and an article whose name is the text of
// an item set of two others ("молоко И чай").
const std::vector<std::string> TieWords{"хлеб",  "Хлеб",  "молоко", "Мёд",   "мед",
                                        "apple", "Apple", "чай",    "zebra", "Молоко и ЧАЙ"};

// The numeric columns take at most 50 different values over 200000 rows, so large groups of ties
// show any break in stability.
TEST(RulesMemTable, SortedOrderOfAppendedRecordsIsTheStableOrderOfEveryFieldBothWays) {
  TRulesMemTable T;
  T.Open();
  std::mt19937 Random(20261219);
  auto Pick = [&] { return TieWords[Random() % TieWords.size()]; };
  for (int I = 0; I < 200000; ++I)
    T.Append({Pick(), Pick() + " " + Pick(), double(Random() % 50) / 4, double(Random() % 7),
              double(Random() % 9) / 8, int(Random() % 20)});
  ExpectReferenceOrderOfEveryFieldBothWays(T);
}

// The rows of the rule table dataset are the miner's rules, their texts made once per item set:
// different item sets whose texts tie (articles differing only in case) must keep table order.
TEST(RulesMemTable, SortedOrderOfMinedRulesIsTheStableOrderOfEveryFieldBothWays) {
  std::mt19937 Random(19122026);
  TPurchases Purchases(400);
  // N is drawn once per purchase and lies between 2 and 6. TieWords has ten entries, so the inner
  // loop can always find enough different words.
  for (auto& Purchase : Purchases)
    for (std::size_t N = 2 + Random() % 5; Purchase.size() < N;) {
      const std::string& Word = TieWords[Random() % TieWords.size()];
      // The check for duplicates is exact, so a purchase may hold two words that differ only in
      // case; these later give different item sets with tying texts.
      if (std::find(Purchase.begin(), Purchase.end(), Word) == Purchase.end()) Purchase.push_back(Word);
    }
  // Declared before the view that is given its miner, so it is destroyed after that view.
  TMinedRun Run(Purchases, 1, 0);
  TAssnRulesDataSetView T;
  T.SetAssnRules(Run.Miner);
  T.Open();
  // Guards against an empty proof: with few rules the order would hardly be tested.
  ASSERT_GT(T.RecordCount(), 1000);
  ExpectReferenceOrderOfEveryFieldBothWays(T);
}

// Being closed and being read-only are separate obstacles with messages of their own. Append works
// only once the table is open and the read-only flag is cleared, and Close drops the records.
TEST(RulesMemTable, ClosedOrReadOnlyTableRefusesChanges) {
  TRulesMemTable T;
  try {
    T.Append({"a", "b", 1, 2});
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Cannot perform this operation on a closed dataset");
  }
  T.Open();
  T.SetReadOnly(true);
  try {
    T.EmptyTable();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Cannot modify a read-only dataset");
  }
  T.SetReadOnly(false);
  T.Append({"a", "b", 1, 2});
  EXPECT_EQ(T.RecordCount(), 1);
  T.Close();
  EXPECT_EQ(T.RecordCount(), 0);
}

TEST(RulesMemTable, TextsLongerThanTheFieldAreCutAtWholeCharacters) {
  TRulesMemTable T;
  T.Open();
  std::string Long;
  for (int I = 0; I < 1030; ++I) Long += "Ж";
  T.Append({Long, "short", 0, 0});
  EXPECT_TRUE(T.LastAppendTruncated());
  // The limit counts characters, not bytes: 1030 two-byte letters are cut to 1024, which take 2048
  // bytes.
  EXPECT_EQ(Utf8Length(T.Records(0).Antecedent), 1024u);
  EXPECT_EQ(T.Records(0).Antecedent.size(), 2048u);
  EXPECT_EQ(T.Records(0).Consequent, "short");
  std::string Exact(1024, 'x');
  T.Append({Exact, Exact, 0, 0});
  // A text of exactly 1024 characters is not cut, and the flag speaks of the latest append only,
  // so the earlier cut no longer shows.
  EXPECT_FALSE(T.LastAppendTruncated());
  EXPECT_EQ(T.Records(1).Antecedent, Exact);
}

TEST(RulesMemTable, SuspendedViewsHearOfTheChangesOnceWhenResumed) {
  TRulesMemTable T;
  T.Open();
  int Told = 0;
  int Id = T.AddObserver([&] { ++Told; });
  T.Append({"a", "b", 1, 2});
  EXPECT_EQ(Told, 1);
  T.DisableControls();
  // Disabling nests: after two calls the first EnableControls stays silent, and the second reports
  // the emptying and the append as one change.
  T.DisableControls();
  T.EmptyTable();
  T.Append({"c", "d", 1, 2});
  T.EnableControls();
  EXPECT_EQ(Told, 1);
  T.EnableControls();
  EXPECT_EQ(Told, 2);
  T.EnableControls();  // unbalanced: ignored
  EXPECT_FALSE(T.ControlsDisabled());
  T.DisableControls();
  T.EnableControls();  // nothing changed meanwhile
  EXPECT_EQ(Told, 2);
  T.RemoveObserver(Id);
  T.Append({"e", "f", 1, 2});
  EXPECT_EQ(Told, 2);
}

}  // namespace
