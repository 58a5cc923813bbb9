/*
 * Shows the progress window and turns each way of dismissing it into one question. Esc and the
 * window's close both arrive at reject, which passes them to btnCancelClick; only a Yes there runs
 * OnCancel and hides the window. Each show starts the bar again at its minimum.
 */
#include "ProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "Dialogs.h"

TfrmProgress* frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(QStringLiteral("Выполняется обработка"));
  // A fixed dialog frame without title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(false);
  setFixedSize(274, 107);

  lblDescription = new QLabel(this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setGeometry(8, 8, 258, 34);
  lblDescription->setWordWrap(true);
  lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(8, 44, 257, 18);
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);

  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(182, 72, 83, 27);
  // Push buttons in a QDialog are auto-default, so without this Enter could press Cancel.
  btnCancel->setAutoDefault(false);
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmProgress::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TfrmProgress::FormShow() { ProgressBar->setValue(ProgressBar->minimum()); }

// The base reject is not called, so a No leaves the window open. With btnCancel hidden, Esc and
// close do nothing at all.
void TfrmProgress::reject() {
  if (!btnCancel->isHidden()) btnCancelClick();
}

void TfrmProgress::closeEvent(QCloseEvent* Event) {
  // The window is closed by the work's end; the user's close is a Cancel.
  Event->ignore();
  reject();
}

void TfrmProgress::btnCancelClick() {
  if (!Dialogs().AskYesNo(QStringLiteral("Прервать ?"), QApplication::applicationDisplayName())) return;
  // OnCancel may be unset, and calling an empty std::function throws.
  if (OnCancel) OnCancel();
  hide();
}
