// The four rule views of a mined miner, set up as the wizard's result pages set them up, grabbed
// offscreen into pictures.
#pragma once

class QDir;
class TAssociationRules;

// Writes into Dir: text.png and text.txt (the rule text as the text view holds it, CR LF line
// breaks), tree.png (caption node selected, all expanded), tree-rules.png (the rules of the first
// article node), crosstable.png and table.png. Raises Exception naming the file that cannot be
// written.
void SaveViewPictures(TAssociationRules& Miner, const QDir& Dir);
