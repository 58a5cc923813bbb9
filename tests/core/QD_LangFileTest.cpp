/*
 * Checks how text tables are registered and how they replace message texts from a language source.
 * A table is a function that passes its section, key names and current texts to the source and
 * stores the answers in global strings; the recording source notes the keys and defaults it is
 * asked for. Since those strings outlive a test, the tests that localize the index-set texts put
 * them back through a guard.
 */
#include <map>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "QD_BigSet.h"
#include "QD_LangFile.h"
#include "RecordingLanguageSource.h"

namespace {

// Saves the index-set unit's texts and puts them back.
struct TBigSetTexts {
  // The copies are taken when the guard is constructed, so create it before the first
  // localization. The destructor also runs when an ASSERT leaves the test early.
  std::string Saved[4] = {msgBitsIndexError, msgSubSetPowerIsZerro, msgStringIsNotSet, msgOutOfRangeError};
  ~TBigSetTexts() {
    msgBitsIndexError = Saved[0];
    msgSubSetPowerIsZerro = Saved[1];
    msgStringIsNotSet = Saved[2];
    msgOutOfRangeError = Saved[3];
  }
};

// These start texts are what the label test expects to see as defaults, so a test that runs before
// it must not leave them changed.
std::string GLabel = "ANTECEDENT";
std::string GMessage = "Ошибка";
void LocalizeSample(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) {
  // The last field marks a label, whose key gets the suffix ".Caption"; a plain message is read
  // under its bare name.
  LocalizeTextTable(Source, Section, Prefix, "Sample",
                    {{"msgSample", &GMessage, false}, {"sAntecedentField", &GLabel, true}});
}
// Does nothing when called; the registration test needs a second, distinct address.
void LocalizeOther(TLanguageSource*, const std::string&, const std::string&) {}

}  // namespace

TEST(Localization, TheIndexSetTableIsRegisteredFirstAndOnlyOnce) {
  const auto& Tables = QDLocalization()->TextTables();
  ASSERT_FALSE(Tables.empty());
  EXPECT_EQ(Tables.front(), &LocalizeQD_BigSet);
  const std::size_t Before = Tables.size();
  InitializeQD_BigSet();
  RegisterTextTable(&LocalizeQD_BigSet);
  RegisterTextTable(nullptr);
  EXPECT_EQ(Tables.size(), Before);
}

TEST(Localization, RegistrationKeepsOrderAndIgnoresRepeats) {
  TQDLocalization L;
  L.RegisterTextTable(&LocalizeSample);
  L.RegisterTextTable(&LocalizeOther);
  L.RegisterTextTable(&LocalizeSample);
  L.RegisterTextTable(nullptr);
  EXPECT_EQ(L.TextTables(), (std::vector<TTextTableProc>{&LocalizeSample, &LocalizeOther}));
}

TEST(Localization, IndexSetTableReadsItsKeysInOrder) {
  TBigSetTexts Restore;
  TRecordingLanguageSource Source;
  // With an empty section the table uses its own name, so the keys start with "QD_BigSet/".
  LocalizeQD_BigSet(&Source, "", "");
  ASSERT_EQ(Source.Keys.size(), 4u);
  EXPECT_EQ(Source.Keys[0], "QD_BigSet/msgBitsIndexError");
  EXPECT_EQ(Source.Defaults[0], "Индекс бита вне диапозона");
  EXPECT_EQ(Source.Keys[2], "QD_BigSet/msgStringIsNotSet");
  EXPECT_EQ(Source.Defaults[2], "Строка не является представлением множества");
  EXPECT_EQ(msgSubSetPowerIsZerro,
            "Попытка извлечение всех подмножеств с мощностью меньше 0 или больше мощьности самого множества");
  EXPECT_EQ(msgOutOfRangeError, "Значение индекса %d массива %s выходит за допустимые пределы [%d, %d]");

  TRecordingLanguageSource Named;
  // Answers are looked up by prefix and key name, without the section.
  Named.Answers["P.msgSubSetPowerIsZerro"] = "Bad subset size";
  LocalizeQD_BigSet(&Named, "Lang\\Sets", "P.");
  EXPECT_EQ(Named.Keys,
            (std::vector<std::string>{"Lang\\Sets/P.msgBitsIndexError", "Lang\\Sets/P.msgSubSetPowerIsZerro",
                                      "Lang\\Sets/P.msgStringIsNotSet", "Lang\\Sets/P.msgOutOfRangeError"}));
  EXPECT_EQ(msgSubSetPowerIsZerro, "Bad subset size");
  EXPECT_EQ(msgBitsIndexError, "Индекс бита вне диапозона");
  // The replaced text is what the unit uses from now on.
  TIndexSet S;
  try {
    // A subset size of 1 is more than a newly created set holds, so this raises the message
    // replaced above.
    S.SubSets(1);
    ADD_FAILURE();
  } catch (const EBigSetError& E) {
    EXPECT_EQ(E.Message(), "Bad subset size");
  }
}

TEST(Localization, LabelsAreReadUnderCaptionAndSourceErrorsPassThrough) {
  TRecordingLanguageSource Source;
  Source.Answers["sAntecedentField.Caption"] = "IF";
  LocalizeSample(&Source, "", "");
  EXPECT_EQ(Source.Keys, (std::vector<std::string>{"Sample/msgSample", "Sample/sAntecedentField.Caption"}));
  EXPECT_EQ(Source.Defaults, (std::vector<std::string>{"Ошибка", "ANTECEDENT"}));
  EXPECT_EQ(GLabel, "IF");

  TRecordingLanguageSource Failing;
  Failing.Answers["msgSample"] = "Error";
  Failing.FailOn = "sAntecedentField.Caption";
  // Entries are stored one by one with no rollback: the message before the failing label is
  // already replaced, while the label keeps "IF" from the first half.
  EXPECT_THROW(LocalizeSample(&Failing, "", ""), std::runtime_error);
  EXPECT_EQ(GMessage, "Error");  // replaced before the failure
  EXPECT_EQ(GLabel, "IF");
}

TEST(Localization, LocalizeAllRunsTheTablesInOrder) {
  TBigSetTexts Restore;
  TQDLocalization L;
  L.RegisterTextTable(&LocalizeQD_BigSet);
  L.RegisterTextTable(&LocalizeSample);
  TRecordingLanguageSource Source;
  L.LocalizeAll(&Source);
  // Four index-set texts and two sample texts. Keys 0 to 3 belong to the first table, so key 4
  // must be the first of the second.
  ASSERT_EQ(Source.Keys.size(), 6u);
  EXPECT_EQ(Source.Keys[0].substr(0, 9), "QD_BigSet");
  EXPECT_EQ(Source.Keys[4].substr(0, 6), "Sample");
}
