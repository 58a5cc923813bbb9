/*
 * Exercises the in-memory table through its cursor, its open and closed states and its pending
 * record. MakeTable adds the fields, opens the table and posts three records, and the tests go on
 * from that open table. Fields are added and cleared while it is closed, records appended while it
 * is open.
 */
#include <gtest/gtest.h>

#include "MemoryTable.h"

namespace {
TMemoryTable* MakeTable(TMemoryTable& T) {
  T.AddField("Field0", "Чек");
  T.AddField("Field1", "", 4);
  T.Open();
  for (auto [A, B] : {std::pair{"1", "хлеб-батон"}, {"2", ""}, {"3", "ab"}}) {
    T.Append();
    T.Fields(0)->SetAsString(A);
    T.Fields(1)->SetAsString(B);
    T.Post();
  }
  return &T;
}
}  // namespace

TEST(MemoryTable, CursorReadsRecordsInOrder) {
  TMemoryTable T;
  MakeTable(T);
  EXPECT_EQ(T.RecordCount(), 3);
  std::vector<std::string> Seen;
  // The empty string stored in record 2 reads back as null.
  for (T.First(); !T.Eof(); T.Next())
    Seen.push_back(T.Fields(0)->AsString() + "|" + T.Fields(1)->AsString() +
                   (T.Fields(1)->IsNull() ? "|null" : ""));
  EXPECT_EQ(Seen, (std::vector<std::string>{"1|хлеб", "2||null", "3|ab"}));  // width 4 counts characters
  EXPECT_EQ(T.Value(2, 1), "ab");
  EXPECT_EQ(T.Fields(1)->DisplayName(), "Field1");
  EXPECT_EQ(T.FindField("Field1"), T.Fields(1));
  EXPECT_EQ(T.FindField("field1"), nullptr);
}

TEST(MemoryTable, EmptyCloseAndClearFields) {
  TMemoryTable T;
  MakeTable(T);
  T.EmptyTable();
  EXPECT_EQ(T.RecordCount(), 0);
  T.First();
  EXPECT_TRUE(T.Eof());
  EXPECT_EQ(T.FieldCount(), 2);
  EXPECT_TRUE(T.Fields(0)->IsNull());

  try {
    T.ClearFields();
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Cannot perform this operation on an open dataset");
  }
  T.Close();
  try {
    T.Append();
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Cannot perform this operation on a closed dataset");
  }
  T.ClearFields();
  EXPECT_EQ(T.FieldCount(), 0);
}

TEST(MemoryTable, CancelDropsTheAppendedRecord) {
  TMemoryTable T;
  MakeTable(T);
  T.Append();
  T.Fields(0)->SetAsString("9");
  // The fields already show the appended record before Post; Cancel then leaves the three posted
  // ones.
  EXPECT_EQ(T.Fields(0)->AsString(), "9");
  T.Cancel();
  EXPECT_EQ(T.RecordCount(), 3);
}
