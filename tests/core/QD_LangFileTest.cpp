#include <map>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "QD_BigSet.h"
#include "QD_LangFile.h"

namespace {

// A language source that records every question and answers from a table.
struct TRecordingSource : TLanguageSource {
  std::vector<std::string> Asked;              // "Section|Ident|Default"
  std::map<std::string, std::string> Answers;  // "Section|Ident" -> text
  std::string FailOn;
  std::string ReadText(const std::string& Section, const std::string& Ident,
                       const std::string& Default) override {
    Asked.push_back(Section + "|" + Ident + "|" + Default);
    if (Ident == FailOn) throw std::runtime_error("source failed");
    auto It = Answers.find(Section + "|" + Ident);
    return It == Answers.end() ? Default : It->second;
  }
};

// Saves the index-set unit's texts and puts them back.
struct TBigSetTexts {
  std::string Saved[4] = {msgBitsIndexError, msgSubSetPowerIsZerro, msgStringIsNotSet, msgOutOfRangeError};
  ~TBigSetTexts() {
    msgBitsIndexError = Saved[0];
    msgSubSetPowerIsZerro = Saved[1];
    msgStringIsNotSet = Saved[2];
    msgOutOfRangeError = Saved[3];
  }
};

std::string GLabel = "ANTECEDENT";
std::string GMessage = "Ошибка";
void LocalizeSample(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "Sample",
                    {{"msgSample", &GMessage, false}, {"sAntecedentField", &GLabel, true}});
}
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
  TRecordingSource Source;
  LocalizeQD_BigSet(&Source, "", "");
  ASSERT_EQ(Source.Asked.size(), 4u);
  EXPECT_EQ(Source.Asked[0], "QD_BigSet|msgBitsIndexError|Индекс бита вне диапозона");
  EXPECT_EQ(Source.Asked[2], "QD_BigSet|msgStringIsNotSet|Строка не является представлением множества");
  EXPECT_EQ(msgSubSetPowerIsZerro,
            "Попытка извлечение всех подмножеств с мощностью меньше 0 или больше мощьности самого множества");
  EXPECT_EQ(msgOutOfRangeError, "Значение индекса %d массива %s выходит за допустимые пределы [%d, %d]");

  TRecordingSource Named;
  Named.Answers["Lang\\Sets|P.msgSubSetPowerIsZerro"] = "Bad subset size";
  LocalizeQD_BigSet(&Named, "Lang\\Sets", "P.");
  std::vector<std::string> Keys;
  for (const std::string& A : Named.Asked) Keys.push_back(A.substr(0, A.find('|', A.find('|') + 1)));
  EXPECT_EQ(Keys,
            (std::vector<std::string>{"Lang\\Sets|P.msgBitsIndexError", "Lang\\Sets|P.msgSubSetPowerIsZerro",
                                      "Lang\\Sets|P.msgStringIsNotSet", "Lang\\Sets|P.msgOutOfRangeError"}));
  EXPECT_EQ(msgSubSetPowerIsZerro, "Bad subset size");
  EXPECT_EQ(msgBitsIndexError, "Индекс бита вне диапозона");
  // The replaced text is what the unit uses from now on.
  TIndexSet S;
  try {
    S.SubSets(1);
    ADD_FAILURE();
  } catch (const EBigSetError& E) {
    EXPECT_EQ(E.Message(), "Bad subset size");
  }
}

TEST(Localization, LabelsAreReadUnderCaptionAndSourceErrorsPassThrough) {
  TRecordingSource Source;
  Source.Answers["Sample|sAntecedentField.Caption"] = "IF";
  LocalizeSample(&Source, "", "");
  EXPECT_EQ(Source.Asked, (std::vector<std::string>{"Sample|msgSample|Ошибка",
                                                    "Sample|sAntecedentField.Caption|ANTECEDENT"}));
  EXPECT_EQ(GLabel, "IF");

  TRecordingSource Failing;
  Failing.Answers["Sample|msgSample"] = "Error";
  Failing.FailOn = "sAntecedentField.Caption";
  EXPECT_THROW(LocalizeSample(&Failing, "", ""), std::runtime_error);
  EXPECT_EQ(GMessage, "Error");  // replaced before the failure
  EXPECT_EQ(GLabel, "IF");
}

TEST(Localization, LocalizeAllRunsTheTablesInOrder) {
  TBigSetTexts Restore;
  TQDLocalization L;
  L.RegisterTextTable(&LocalizeQD_BigSet);
  L.RegisterTextTable(&LocalizeSample);
  TRecordingSource Source;
  L.LocalizeAll(&Source);
  ASSERT_EQ(Source.Asked.size(), 6u);
  EXPECT_EQ(Source.Asked[0].substr(0, 9), "QD_BigSet");
  EXPECT_EQ(Source.Asked[4].substr(0, 6), "Sample");
}
