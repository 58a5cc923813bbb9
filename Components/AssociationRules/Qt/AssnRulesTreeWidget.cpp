/*
 * Mirrors the rule view's nodes as Qt items and keeps the selection of both in step. The view
 * calls back through OnUpdateControl, which rebuilds the items and the two lookup hashes, or
 * through OnSelectControl, which only moves the current item; a user's choice travels the other
 * way, from currentItemChanged to SetSelected. FUpdating is true while the widget changes its own
 * items, so that these changes do not return to the view as choices of the user.
 */
#include "AssnRulesTreeWidget.h"

#include <QHeaderView>
#include <QIcon>
#include <QStyle>

namespace {
constexpr TColor StandardMask = 0xFF00FF;
}

TAssnRulesTreeWidget::TAssnRulesTreeWidget(QWidget* Parent)
    : QTreeWidget(Parent),
      FStandardImages(std::make_unique<TImageList>()),
      FView(std::make_unique<TAssnRulesTreeView>()) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformRowHeights(true);

  FStandardImages->SetWidth(16);
  FStandardImages->SetHeight(16);
  for (QStyle::StandardPixmap Kind : {QStyle::SP_DirIcon, QStyle::SP_FileIcon}) {
    // An icon may yield a pixmap of another size, so the image is scaled to the 16 by 16 of the
    // list.
    QImage Image = style()->standardIcon(Kind).pixmap(16, 16).toImage();
    FStandardImages->AddMasked(BitmapFromImage(Image.scaled(16, 16), StandardMask), StandardMask);
  }
  FView->SetStandartImageList(FStandardImages.get());
  FView->OnUpdateControl = [this] { UpdateFromView(); };
  FView->OnSelectControl = [this] { SelectFromView(); };
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* Current, QTreeWidgetItem*) { CurrentChanged(Current); });
  UpdateFromView();
}

TAssnRulesTreeWidget::~TAssnRulesTreeWidget() {
  // The callbacks are cut first, so that the view cannot call into a widget being destroyed.
  // FUpdating then stays true, which makes CurrentChanged return before it touches the view. The
  // view goes before the image list it was given a pointer to.
  FView->OnUpdateControl = nullptr;
  FView->OnSelectControl = nullptr;
  FUpdating = true;
  FView.reset();
  FStandardImages.reset();
}

QImage TAssnRulesTreeWidget::ImageFromBitmap(const TBitmap& Bitmap, TColor Mask) {
  QImage Image(Bitmap.Width(), Bitmap.Height(), QImage::Format_ARGB32);
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Bitmap.Width(); ++X) {
      TColor C = Bitmap.Pixel(X, Y);
      Line[X] = C == Mask ? qRgba(0, 0, 0, 0) : (0xFF000000u | C);
    }
  }
  return Image;
}

TBitmap TAssnRulesTreeWidget::BitmapFromImage(const QImage& Source, TColor Mask) {
  QImage Image = Source.convertToFormat(QImage::Format_ARGB32);
  TBitmap Bitmap(Image.width(), Image.height(), Mask);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      QRgb P = Image.pixel(X, Y);
      int A = qAlpha(P);
      if (A < 128) continue;
      // Blends over white by the alpha: black (0) at alpha 128 gives (0 + 255 * 127) / 255 = 127,
      // a mid grey.
      auto Blend = [A](int C) { return (C * A + 255 * (255 - A)) / 255; };
      TColor C = ColorFromRGB(Blend(qRed(P)), Blend(qGreen(P)), Blend(qBlue(P)));
      if (C == Mask) C ^= 1;  // keep a drawn pixel visible
      Bitmap.SetPixel(X, Y, C);
    }
  return Bitmap;
}

void TAssnRulesTreeWidget::AddItems(TTreeNode* Node, QTreeWidgetItem* Item, const QList<QIcon>& Icons) {
  Item->setText(0, QString::fromStdString(Node->Text));
  // An index outside the list leaves the item without a picture.
  if (Node->ImageIndex >= 0 && Node->ImageIndex < Icons.size()) Item->setIcon(0, Icons[Node->ImageIndex]);
  FItems.insert(Node, Item);
  FNodes.insert(Item, Node);
  for (int I = 0; I < Node->Count(); ++I) AddItems(Node->Item(I), new QTreeWidgetItem(Item), Icons);
}

void TAssnRulesTreeWidget::UpdateFromView() {
  FUpdating = true;
  // Deletes the items, so both hashes must be emptied with it or they would keep dangling
  // pointers.
  clear();
  FItems.clear();
  FNodes.clear();
  QList<QIcon> Icons;
  if (TImageList* Images = FView->Images()) {
    for (int I = 0; I < Images->Count(); ++I) {
      QPixmap Pixmap = QPixmap::fromImage(ImageFromBitmap(Images->Pictures(I), Images->Masks(I)));
      QIcon Icon;
      Icon.addPixmap(Pixmap, QIcon::Normal);
      Icon.addPixmap(Pixmap, QIcon::Selected);  // the same picture when selected, not tinted
      Icons << Icon;
    }
    setIconSize(QSize(Images->Width(), Images->Height()));
  }
  setIndentation(FView->Indent() > 0 ? FView->Indent()
                                     : style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this));
  for (int I = 0; I < FView->ItemCount(); ++I) {
    auto* Item = new QTreeWidgetItem(this);
    AddItems(FView->Items(I), Item, Icons);
  }
  // A second pass, when the items already have their children; the hash's order does not matter
  // here.
  for (auto It = FItems.cbegin(); It != FItems.cend(); ++It) It.value()->setExpanded(It.key()->Expanded);
  ShowSelected();
  FUpdating = false;
}

void TAssnRulesTreeWidget::SelectFromView() {
  FUpdating = true;
  ShowSelected();
  FUpdating = false;
}

void TAssnRulesTreeWidget::ShowSelected() {
  // With no selected node ItemOf gives nullptr, which leaves no current item; the highlight is
  // then cleared separately.
  QTreeWidgetItem* Current = ItemOf(FView->Selected());
  setCurrentItem(Current);
  if (Current == nullptr) clearSelection();
}

void TAssnRulesTreeWidget::CurrentChanged(QTreeWidgetItem* Current) {
  if (FUpdating) return;
  FView->SetSelected(NodeOf(Current));
}
