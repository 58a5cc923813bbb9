/*
 * Creates each result view as a widget and applies the wizard's settings for the given miner to
 * the view inside it. A Parent owns the returned widget by Qt's rules; without one the caller has
 * to delete it.
 */
#include "AssnRulesWidgetPresets.h"

#include "AssnRulesGridViewWidget.h"
#include "AssnRulesTextViewWidget.h"
#include "AssnRulesTreeWidget.h"
#include "AssnRulesViewPresets.h"

TAssnRulesTextViewWidget* CreateWizardRuleText(TAssociationRules* Miner, QWidget* Parent) {
  auto* Widget = new TAssnRulesTextViewWidget(Parent);
  SetUpWizardRuleText(Widget->View(), Miner);
  return Widget;
}

TAssnRulesTreeWidget* CreateWizardRuleTree(TAssociationRules* Miner, QWidget* Parent) {
  auto* Widget = new TAssnRulesTreeWidget(Parent);
  SetUpWizardRuleTree(*Widget->View(), Miner);
  return Widget;
}

TAssnRulesGridViewWidget* CreateWizardCrossTable(TAssociationRules* Miner, QWidget* Parent) {
  auto* Widget = new TAssnRulesGridViewWidget(Parent);
  Widget->SetPictures(TAssnRulesGridViewWidget::StandardPictures());
  SetUpWizardCrossTable(Widget->View(), Miner);
  return Widget;
}
