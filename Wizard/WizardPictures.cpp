/*
 * Paints three small sets of icons at run time, each returned as a list whose order of insertion
 * is the index callers use. A list's size is given once in its TPictureList and again in each
 * Paint call, and the two must agree. Pixmaps need a running QGuiApplication, so call these
 * functions only after it exists.
 */
#include "WizardPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A transparent picture of W x H painted by Draw, antialiased.
template <class TPaint>
QPixmap Paint(int W, int H, TPaint Draw) {
  QPixmap Picture(W, H);
  // A new QPixmap holds undefined pixels, so it is cleared before the painter draws the first
  // shape.
  Picture.fill(Qt::transparent);
  QPainter P(&Picture);
  P.setRenderHint(QPainter::Antialiasing, true);
  Draw(P);
  return Picture;
}

}  // namespace

TPictureList FieldRolePictures() {
  TPictureList List{22, 14, {}};
  List.Pictures.push_back(Paint(22, 14, [](QPainter& P) {
    P.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
    P.setBrush(QColor(0xF0, 0xC0, 0x20));
    // A pen of width 1 is centred on the outline, so edges at .5 fill whole pixels: x = 1.5 covers
    // 1 to 2. Whole-number edges would blur over two pixels.
    P.drawEllipse(QRectF(1.5, 2.5, 9, 9));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(4.5, 5.5, 3, 3));
    P.setBrush(QColor(0xF0, 0xC0, 0x20));
    P.drawRect(QRectF(10.5, 5.5, 10, 3));
    P.drawRect(QRectF(16.5, 8.5, 2, 3));
    P.drawRect(QRectF(19.5, 8.5, 1.5, 2));
  }));
  List.Pictures.push_back(Paint(22, 14, [](QPainter& P) {
    P.setPen(QPen(QColor(0x10, 0x50, 0x10), 1));
    P.setBrush(QColor(0x40, 0xB0, 0x40));
    P.drawRect(QRectF(4.5, 2.5, 13, 10));
    P.drawLine(QPointF(4.5, 6.5), QPointF(17.5, 6.5));
    P.setPen(QPen(Qt::white, 2));
    // x = 11 is the middle of the box from 4.5 to 17.5. The default square cap lengthens the line
    // by 1 at both ends, to 2 and 13, so it also crosses the box's border.
    P.drawLine(QPointF(11, 3), QPointF(11, 12));
  }));
  List.Pictures.push_back(Paint(22, 14, [](QPainter& P) {
    P.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(4.5, 2.5, 13, 10));
    P.setPen(QPen(QColor(0xB0, 0x30, 0x30), 1.5));
    P.drawLine(QPointF(7, 5), QPointF(15, 10));
    P.drawLine(QPointF(15, 5), QPointF(7, 10));
  }));
  return List;
}

TPictureList RuleTreePictures() {
  TPictureList List{16, 16, {}};
  List.Pictures.push_back(Paint(16, 16, [](QPainter& P) {
    P.setPen(QColor(0x90, 0x70, 0x10));
    P.setBrush(QColor(0xF5, 0xD0, 0x60));
    P.drawRect(QRectF(1.5, 4.5, 13, 9));
    P.drawRect(QRectF(1.5, 2.5, 5, 2));
  }));
  List.Pictures.push_back(Paint(16, 16, [](QPainter& P) {
    P.setPen(QColor(0x50, 0x50, 0x50));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(3.5, 1.5, 9, 13));
    P.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 5.5));
    P.drawLine(QPointF(5.5, 8.5), QPointF(10.5, 8.5));
    P.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 11.5));
  }));
  return List;
}

TPictureList CrossTablePictures() {
  TPictureList List{12, 12, {}};
  List.Pictures.push_back(Paint(12, 12, [](QPainter& P) {
    P.setPen(QColor(0x00, 0x00, 0x80));
    P.setBrush(QColor(0x30, 0x60, 0xE0));
    P.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  }));
  List.Pictures.push_back(Paint(12, 12, [](QPainter& P) {
    QPainterPath Arrow;
    Arrow.moveTo(2, 1.5);
    Arrow.lineTo(10.5, 6);
    Arrow.lineTo(2, 10.5);
    // Adds the left edge from (2, 10.5) back to (2, 1.5); the fill would close without it, the
    // outline would not.
    Arrow.closeSubpath();
    P.setPen(QColor(0x80, 0x00, 0x00));
    P.setBrush(QColor(0xE0, 0x20, 0x20));
    P.drawPath(Arrow);
  }));
  return List;
}
