// The named-text tables of the text view and the cross table: keys, sections, order of
// registration, and new views taking the current texts.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "AssnRulesGridView.h"
#include "AssnRulesTextView.h"
#include "AssociationRules.h"
#include "QD_LangFile.h"
#include "RecordingLanguageSource.h"
#include "SettingsGuards.h"

TEST(AssnRulesViewsTextTables, KeysInTableOrderUnderTheUnitSection) {
  // Only these two texts get an answer below, so only these two globals need guarding.
  TRestoreGuard A(sAssnRulesTextViewProcessName), B(sAssnRuleGVHeaderSupport);
  TRecordingLanguageSource Source;
  // Answers are found by prefix and name alone, while the recorded keys carry the section in front
  // as well.
  Source.Answers["P.sAssnRulesTextViewProcessName"] = "Rendering";
  Source.Answers["P.sAssnRuleGVHeaderSupport.Caption"] = "Support (%)";
  LocalizeAssnRulesTextView(&Source, "", "P.");
  LocalizeAssnRulesGridView(&Source, "", "P.");
  EXPECT_EQ(Source.Keys, (std::vector<std::string>{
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
  // This key was asked for but has no answer, so the text keeps its built-in value.
  EXPECT_EQ(sAssnRulesGVProcessName, "Заполнение таблицы правил");
  // A given section is used as it is; the components run the same routines.
  Source.Keys.clear();
  // The grid goes first this time, so the recorded keys start with a grid header and end with a
  // template of the text view, four keys from each.
  TAssnRulesGridView Grid;
  Grid.Localize(&Source, "Lang", "");
  TAssnRulesTextView Text;
  Text.Localize(&Source, "Lang", "");
  ASSERT_EQ(Source.Keys.size(), 8u);
  EXPECT_EQ(Source.Keys.front(), "Lang/sAssnRuleGVHeaderNumber.Caption");
  EXPECT_EQ(Source.Keys.back(), "Lang/sTextViewTemplateDef");
}

TEST(AssnRulesViewsTextTables, RegisteredAfterTheMinerTextViewBeforeCrossTable) {
  const auto& Tables = QDLocalization()->TextTables();
  // A procedure that is not registered gets the position Tables.size(), because find then returns
  // the end.
  auto Position = [&](TTextTableProc P) {
    return std::find(Tables.begin(), Tables.end(), P) - Tables.begin();
  };
  const auto Miner = Position(&LocalizeAssociationRules);
  const auto TextView = Position(&LocalizeAssnRulesTextView);
  const auto GridView = Position(&LocalizeAssnRulesGridView);
  // Checking the last of the three is enough: the two comparisons below then place the others
  // inside the list as well.
  ASSERT_LT(GridView, static_cast<long>(Tables.size()));
  EXPECT_LT(Miner, TextView);
  EXPECT_LT(TextView, GridView);
  // The search stops at the first match, so a second registration would show only in this count.
  EXPECT_EQ(std::count(Tables.begin(), Tables.end(), &LocalizeAssnRulesTextView), 1);
}

TEST(AssnRulesViewsTextTables, NewViewsTakeTheCurrentDefaults) {
  TRestoreGuard A(sTextViewTemplateDef), B(sTextViewAndTemplDef);
  // Each \r ends a line, and the final one adds no empty third entry to the template.
  sTextViewTemplateDef = "[INDEX]\r[IF]\r";
  sTextViewAndTemplDef = "";
  // The view must be created after the assignments, since a new view takes the texts current at
  // that moment.
  TAssnRulesTextView View;
  EXPECT_EQ(View.Template(), (std::vector<std::string>{"[INDEX]", "[IF]"}));
  EXPECT_TRUE(View.AndTempl().empty());
}
