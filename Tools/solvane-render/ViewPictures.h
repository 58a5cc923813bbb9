// The four rule views of a mined miner, set up as the wizard's result pages set them up, and its
// rule map and article frequencies, grabbed offscreen into pictures.
#pragma once

class QDir;
class TAssociationRules;

// Writes into Dir: text.png and text.txt (the rule text as the text view holds it, CR LF line
// breaks), tree.png (caption node selected, all expanded), tree-rules.png (the rules of the first
// article node), crosstable.png, table.png, rulemap.png
// (all rules on the rule map) and articles.png (the most frequent articles with the minimum support). Raises
// Exception naming the file that cannot be written.
void SaveViewPictures(TAssociationRules& Miner, const QDir& Dir);
