/*
 * Gives three result views a fixed look and then attaches the miner to them. The text page and the
 * cross-table share one font description, built anew for each call, while the tree page takes
 * plain sizes and colours. In each function attaching the miner is the last step, after the
 * settings.
 */
#include "AssnRulesViewPresets.h"

#include "AssnRulesGridView.h"
#include "AssnRulesTextView.h"
#include "AssnRulesTreeView.h"

namespace {

// "MS Sans Serif" of 11 pixels in the window text colour.
TFont WizardFont() {
  TFont Font;
  Font.Name = "MS Sans Serif";
  Font.Height = 11;
  Font.Color = clWindowText;
  return Font;
}

}  // namespace

void SetUpWizardRuleText(TAssnRulesTextView& View, TAssociationRules* Miner) {
  // Refreshing stays off while the settings change one by one and comes back on before the miner
  // is attached, so the view has its complete settings when it gets Miner.
  View.SetAutoRefresh(false);
  View.SetTemplate({"  Правило № [INDEX]", "[IF] [ANTECEDENT]", "[THEN] [CONSEQUENT]",
                    "Поддержка = [SUPPORT]%", "Достоверность = [CONFIDENCE]%", ""});
  View.SetAndTempl({" [AND] "});
  // A copy of its own, so that bold stays with the reserved words.
  TFont Reserved = WizardFont();
  Reserved.Style = fsBold;
  View.SetFontReservedWord(Reserved);
  View.SetPaintRules(true);
  View.SetAutoRefresh(true);
  View.SetAssnRules(Miner);
}

void SetUpWizardRuleTree(TAssnRulesTreeView& View, TAssociationRules* Miner) {
  View.SetIndent(19);
  View.SetAutoRefresh(true);
  View.SetBitMapWidth(50);
  View.SetBitMapHeight(16);
  View.SetBitMapMask(0xFFFFFF);
  View.SetOutHeight(2);
  View.SetColorBar(0xFFFFFF);
  View.SetColorFrame(0x000000);
  View.SetColorSupportAntecedent(0x008000);
  View.SetColorSupportRule(0x0000FF);
  View.SetColorConfidenceRule(0xFFFF00);
  View.SetPaintType(ptSupportAntecedent);
  View.SetShowPercent(true);
  View.SetAssnRules(Miner);
}

void SetUpWizardCrossTable(TAssnRulesGridView& View, TAssociationRules* Miner) {
  View.SetAutoRefresh(false);
  View.SetFontArticle(WizardFont());
  View.SetFontValues(WizardFont());
  View.SetColorEmptyCell(clWhite);
  View.SetColorAntecedent(clBlue);
  View.SetColorConsequent(clRed);
  View.SetColorArticle(clLime);
  View.SetColorValues(clAqua);
  View.SetPaintType(ptImage);
  View.SetImageIndexAntecedent(0);
  View.SetImageIndexConsequent(1);
  View.SetAutoRefresh(true);
  View.SetAssnRules(Miner);
}
