// The up and down step buttons beside a percent field.
#pragma once

#include <QWidget>

class QToolButton;

class TSpinButtons : public QWidget {
  Q_OBJECT

public:
  explicit TSpinButtons(QWidget* Parent);
  QToolButton* UpButton;
  QToolButton* DownButton;

signals:
  void UpClick();
  void DownClick();
};
