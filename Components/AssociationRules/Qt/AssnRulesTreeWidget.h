// The tree widget of the rule tree view: shows the view's nodes with their captions, bar
// pictures (the mask colour transparent) or standard pictures, expanded as the view says, and
// passes the user's selection to the view.
#pragma once

#include <memory>

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include "AssnRulesTreeView.h"

class TAssnRulesTreeWidget : public QTreeWidget {
  Q_OBJECT

public:
  explicit TAssnRulesTreeWidget(QWidget* Parent = nullptr);
  ~TAssnRulesTreeWidget() override;

  // The content logic shown by this widget (owned by the widget).
  TAssnRulesTreeView* View() const { return FView.get(); }
  // The standard pictures made from the style's folder (0) and document (1) icons; the view's
  // StandartImageList until the host gives another.
  TImageList* StandardImages() const { return FStandardImages.get(); }

  QTreeWidgetItem* ItemOf(const TTreeNode* Node) const { return FItems.value(Node, nullptr); }
  TTreeNode* NodeOf(const QTreeWidgetItem* Item) const { return FNodes.value(Item, nullptr); }

  // A picture as an image with the pixels of colour Mask transparent.
  static QImage ImageFromBitmap(const TBitmap& Bitmap, TColor Mask);
  // An image as a picture: transparent pixels become Mask, the others are blended over white.
  static TBitmap BitmapFromImage(const QImage& Image, TColor Mask);

  // Rebuilds the items from the view's nodes (done by itself whenever the view changes them).
  void UpdateFromView();

private:
  void SelectFromView();
  // Makes the item of the view's selected node current (none clears the selection).
  void ShowSelected();
  void CurrentChanged(QTreeWidgetItem* Current);
  void AddItems(TTreeNode* Node, QTreeWidgetItem* Item, const QList<QIcon>& Icons);

  std::unique_ptr<TImageList> FStandardImages;
  std::unique_ptr<TAssnRulesTreeView> FView;
  QHash<const TTreeNode*, QTreeWidgetItem*> FItems;
  QHash<const QTreeWidgetItem*, TTreeNode*> FNodes;
  bool FUpdating = false;
};
