// The wizard's result views as widgets: each is made with the settings of
// AssnRulesViewPresets.h; the cross table also gets the standard pictures.
#pragma once

class QWidget;
class TAssociationRules;
class TAssnRulesGridViewWidget;
class TAssnRulesTextViewWidget;
class TAssnRulesTreeWidget;

TAssnRulesTextViewWidget* CreateWizardRuleText(TAssociationRules* Miner, QWidget* Parent = nullptr);
TAssnRulesTreeWidget* CreateWizardRuleTree(TAssociationRules* Miner, QWidget* Parent = nullptr);
TAssnRulesGridViewWidget* CreateWizardCrossTable(TAssociationRules* Miner, QWidget* Parent = nullptr);
