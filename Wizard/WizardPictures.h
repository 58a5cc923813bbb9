// The wizard's hand-painted pictures: the field roles of step 1, the rule tree's standard
// pictures and the cross table's cell pictures.
#pragma once

#include <vector>

#include <QPixmap>

// A list of pictures of one size, addressed by index.
struct TPictureList {
  int Width = 0;
  int Height = 0;
  std::vector<QPixmap> Pictures;
};

// 22 x 14, by field role: 0 a key (the transaction column), 1 a parcel (the article column),
// 2 a dashed empty frame (a column not used).
TPictureList FieldRolePictures();
// 16 x 16: 0 a node with children (an open folder), 1 a leaf (a page).
TPictureList RuleTreePictures();
// 12 x 12: 0 an antecedent cell (a blue disc), 1 a consequent cell (a red arrow head).
TPictureList CrossTablePictures();
