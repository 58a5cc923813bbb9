#include <gtest/gtest.h>

#include "ImageList.h"
#include "QD_Text.h"
#include "RulesMemTable.h"

namespace {

TEST(Bitmap, FillRectIncludesLeftTopAndExcludesRightBottomAndClips) {
  TBitmap B(5, 4, 0xFFFFFF);
  B.FillRect(1, 1, 3, 3, 0x112233);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 5; ++X)
      EXPECT_EQ(B.Pixel(X, Y), (X >= 1 && X < 3 && Y >= 1 && Y < 3) ? 0x112233u : 0xFFFFFFu) << X << "," << Y;
  B.FillRect(-3, -3, 99, 1, 0x000001);  // clipped to row 0
  for (int X = 0; X < 5; ++X) EXPECT_EQ(B.Pixel(X, 0), 0x000001u);
  EXPECT_EQ(B.Pixel(0, 1), 0xFFFFFFu);
  EXPECT_THROW(B.Pixel(5, 0), EAssertionFailed);
}

TEST(Bitmap, FrameRectDrawsTheBorderOnly) {
  TBitmap B(4, 4, 0);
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
  C.MoveFrom(B);
  ASSERT_EQ(C.Count(), 3);
  EXPECT_EQ(C.Pictures(2), TBitmap(3, 2, 2));
  EXPECT_EQ(C.Masks(2), 0x00FF00u);
  EXPECT_EQ(B.Count(), 0);
  EXPECT_THROW(B.Pictures(0), EAssertionFailed);
}

TEST(RulesMemTable, FieldsAreTheFourRuleFields) {
  TRulesMemTable T;
  ASSERT_EQ(T.Fields().size(), 4u);
  EXPECT_EQ(T.Fields()[0].FieldName, "ANTECEDENT");
  EXPECT_EQ(T.Fields()[0].Size, 1024);
  EXPECT_EQ(T.Fields()[1].FieldName, "CONSEQUENT");
  EXPECT_EQ(T.Fields()[2].FieldName, "SUPPORT");
  EXPECT_EQ(T.Fields()[2].DataType, TFieldType::ftFloat);
  EXPECT_EQ(T.Fields()[3].FieldName, "CONFIDENCE");
  try {
    T.FieldByName("LIFT");
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Field 'LIFT' not found");
  }
}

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
  EXPECT_EQ(Utf8Length(T.Records(0).Antecedent), 1024u);
  EXPECT_EQ(T.Records(0).Antecedent.size(), 2048u);
  EXPECT_EQ(T.Records(0).Consequent, "short");
  std::string Exact(1024, 'x');
  T.Append({Exact, Exact, 0, 0});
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
