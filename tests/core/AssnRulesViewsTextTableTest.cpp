// The named-text tables of the text view and the cross table: keys, sections, order of
// registration, and new views taking the current texts.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "AssnRulesGridView.h"
#include "AssnRulesTextView.h"
#include "AssociationRules.h"
#include "QD_LangFile.h"

namespace {

struct TRecordingSource : TLanguageSource {
  std::vector<std::string> Reads;  // section and key of every request
  std::map<std::string, std::string> Answers;
  std::string ReadText(const std::string& Section, const std::string& Ident,
                       const std::string& Default) override {
    Reads.push_back(Section + "/" + Ident);
    auto It = Answers.find(Ident);
    return It == Answers.end() ? Default : It->second;
  }
};

// Restores a named text when the test ends.
struct TKeep {
  std::string& Text;
  std::string Saved;
  explicit TKeep(std::string& T) : Text(T), Saved(T) {}
  ~TKeep() { Text = Saved; }
};

}  // namespace

TEST(AssnRulesViewsTextTables, KeysInTableOrderUnderTheUnitSection) {
  TKeep A(sAssnRulesTextViewProcessName), B(sAssnRuleGVHeaderSupport);
  TRecordingSource Source;
  Source.Answers["P.sAssnRulesTextViewProcessName"] = "Rendering";
  Source.Answers["P.sAssnRuleGVHeaderSupport.Caption"] = "Support (%)";
  LocalizeAssnRulesTextView(&Source, "", "P.");
  LocalizeAssnRulesGridView(&Source, "", "P.");
  EXPECT_EQ(Source.Reads, (std::vector<std::string>{
                              "AssnRulesTextView/P.sAssnRulesTextViewProcessName",
                              "AssnRulesTextView/P.sAssnRulesTextViewPaintProcessName",
                              "AssnRulesTextView/P.sTextViewAndTemplDef",
                              "AssnRulesTextView/P.sTextViewTemplateDef",
                              "AssnRulesGridView/P.sAssnRuleGVHeaderNumber.Caption",
                              "AssnRulesGridView/P.sAssnRuleGVHeaderSupport.Caption",
                              "AssnRulesGridView/P.sAssnRuleGVHeaderConfidence.Caption",
                              "AssnRulesGridView/P.sAssnRulesGVProcessName",
                          }));
  EXPECT_EQ(sAssnRulesTextViewProcessName, "Rendering");
  EXPECT_EQ(sAssnRuleGVHeaderSupport, "Support (%)");
  EXPECT_EQ(sAssnRulesGVProcessName, "Заполнение таблицы правил");
  // A given section is used as it is; the components run the same routines.
  Source.Reads.clear();
  TAssnRulesGridView Grid;
  Grid.Localize(&Source, "Lang", "");
  TAssnRulesTextView Text;
  Text.Localize(&Source, "Lang", "");
  ASSERT_EQ(Source.Reads.size(), 8u);
  EXPECT_EQ(Source.Reads.front(), "Lang/sAssnRuleGVHeaderNumber.Caption");
  EXPECT_EQ(Source.Reads.back(), "Lang/sTextViewTemplateDef");
}

TEST(AssnRulesViewsTextTables, RegisteredAfterTheMinerTextViewBeforeCrossTable) {
  const auto& Tables = QDLocalization()->TextTables();
  auto Position = [&](TTextTableProc P) {
    return std::find(Tables.begin(), Tables.end(), P) - Tables.begin();
  };
  const auto Miner = Position(&LocalizeAssociationRules);
  const auto TextView = Position(&LocalizeAssnRulesTextView);
  const auto GridView = Position(&LocalizeAssnRulesGridView);
  ASSERT_LT(GridView, static_cast<long>(Tables.size()));
  EXPECT_LT(Miner, TextView);
  EXPECT_LT(TextView, GridView);
  EXPECT_EQ(std::count(Tables.begin(), Tables.end(), &LocalizeAssnRulesTextView), 1);
}

TEST(AssnRulesViewsTextTables, NewViewsTakeTheCurrentDefaults) {
  TKeep A(sTextViewTemplateDef), B(sTextViewAndTemplDef);
  sTextViewTemplateDef = "[INDEX]\r[IF]\r";
  sTextViewAndTemplDef = "";
  TAssnRulesTextView View;
  EXPECT_EQ(View.Template(), (std::vector<std::string>{"[INDEX]", "[IF]"}));
  EXPECT_TRUE(View.AndTempl().empty());
}
