/*
 * Checks the in-memory settings store, where typed values are kept under a section and a name and
 * a read falls back to the caller's default. String lists are stored as numbered entries plus one
 * entry for the count, and ReadStringList rebuilds the list from that count.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "QD_SettingsStore.h"

TEST(SettingsStore, MemoryStoreReadsBackWhatWasWritten) {
  TMemorySettingsStore S;
  EXPECT_EQ(S.ReadInteger("A", "n", 7), 7);
  EXPECT_EQ(S.ReadString("A", "s", "def"), "def");
  EXPECT_TRUE(S.ReadBool("A", "b", true));
  EXPECT_EQ(S.ReadFloat("A", "f", 1.5), 1.5);
  S.WriteInteger("AssnR\\Param", "MinSupport", -12);
  S.WriteBool("AssnR\\Param", "Flag", true);
  S.WriteString("AssnR\\Param", "Text", "Загрузка даных");
  // A second write to the same name replaces the value, which is why the count below is 3 and not
  // 4.
  S.WriteString("AssnR\\Param", "Text", "новое");
  EXPECT_EQ(S.ReadInteger("AssnR\\Param", "MinSupport", 0), -12);
  EXPECT_TRUE(S.ReadBool("AssnR\\Param", "Flag", false));
  EXPECT_EQ(S.ReadString("assnr\\param", "TEXT", ""), "новое");  // case of section and ident ignored
  EXPECT_EQ(S.ReadInteger("AssnR\\Param", "Text", 3), 3);        // not a number: the default
  EXPECT_EQ(S.ValueCount(), 3);
  // Floats come back exactly.
  for (double V : {0.1, 1.0 / 3.0, 33.333333333333336, 1e-300, -0.0, 12345678.901234567,
                   std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
    S.WriteFloat("F", "v", V);
    // The default 0.5 is not among the tested values, so a failed read cannot pass for a good one.
    const double R = S.ReadFloat("F", "v", 0.5);
    EXPECT_EQ(R, V);
    // Needed for -0.0, which compares equal to 0.0 and would hide a lost sign.
    EXPECT_EQ(std::signbit(R), std::signbit(V));
  }
}

TEST(SettingsStore, StringListLayoutAndRoundTrip) {
  TMemorySettingsStore S;
  const TVectorString Lines{"первая", "", "third"};
  // Line names are prefix, infix and index, and the count's name is prefix and suffix: here Items0
  // to Items2 and Items_Lines.
  S.WriteStringList("AssnR\\AIDList", "Items", Lines, "", "_Lines");
  EXPECT_EQ(S.ReadInteger("AssnR\\AIDList", "Items_Lines", -1), 3);
  EXPECT_EQ(S.ReadString("AssnR\\AIDList", "Items0", "?"), "первая");
  EXPECT_EQ(S.ReadString("AssnR\\AIDList", "Items2", "?"), "third");
  TVectorString Read{"old"};
  ReadStringList(&S, "AssnR\\AIDList", "Items", Read);
  EXPECT_EQ(Read, Lines);
  // Another infix and suffix.
  S.WriteStringList("X", "L", {"a", "b"}, "_", "Count");
  EXPECT_EQ(S.ReadInteger("X", "LCount", 0), 2);
  EXPECT_EQ(S.ReadString("X", "L_1", ""), "b");
  ReadStringList(&S, "X", "L", Read, "_", "Count");
  EXPECT_EQ(Read, (TVectorString{"a", "b"}));
}

TEST(SettingsStore, ReadStringListWithoutCountOrWithMissingLines) {
  TMemorySettingsStore S;
  TVectorString Read{"stale"};
  ReadStringList(&S, "None", "P", Read);
  EXPECT_TRUE(Read.empty());
  // The count alone fixes the length: 3 with only P1 stored gives empty lines at 0 and 2.
  S.WriteInteger("Part", "P_Lines", 3);
  S.WriteString("Part", "P1", "middle");
  ReadStringList(&S, "Part", "P", Read);
  EXPECT_EQ(Read, (TVectorString{"", "middle", ""}));
}

TEST(SettingsStore, TrailingBackslashForSectionsAndPrefixes) {
  // An empty path stays empty, so a prefix built from it does not begin with a backslash.
  EXPECT_EQ(WithTrailingBackslash(""), "");
  EXPECT_EQ(WithTrailingBackslash("Root"), "Root\\");
  EXPECT_EQ(WithTrailingBackslash("Root\\"), "Root\\");
}
