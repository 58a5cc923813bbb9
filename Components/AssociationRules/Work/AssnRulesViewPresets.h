// The settings the wizard gives its result views, kept apart from the views so that the wizard
// and the tools that draw its pages set them up alike. Each function builds the view at most
// once: the settings are taken with AutoRefresh off, then the view is attached to Miner.
#pragma once

class TAssociationRules;
class TAssnRulesGridView;
class TAssnRulesTextView;
class TAssnRulesTreeView;

// The rule text page: a block of five lines per rule ("Правило № …", the antecedent, the
// consequent, support, confidence) and a blank line, " [AND] " between articles, the reserved
// words in bold "MS Sans Serif" of 11 pixels, coloured.
void SetUpWizardRuleText(TAssnRulesTextView& View, TAssociationRules* Miner);

// The rule tree page: bars 50 x 16 on white with a black frame, the support of the antecedent
// in green, percent captions, indent 19.
void SetUpWizardRuleTree(TAssnRulesTreeView& View, TAssociationRules* Miner);

// The cross-table page: pictures only (antecedent picture 0, consequent picture 1; the host
// gives the pictures), "MS Sans Serif" of 11 pixels for the articles and the values.
void SetUpWizardCrossTable(TAssnRulesGridView& View, TAssociationRules* Miner);
