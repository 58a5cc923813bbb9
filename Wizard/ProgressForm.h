// The modeless progress window shown while long work runs: the work's text, its percent and a
// Cancel button that asks first and then raises the stop flags the work polls.
#pragma once

#include <functional>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmProgress : public QDialog {
  Q_OBJECT

public:
  explicit TfrmProgress(QWidget* Parent = nullptr);

  QLabel* lblDescription;
  QProgressBar* ProgressBar;
  QPushButton* btnCancel;

  // Cancel: asks "Прервать ?"; on Yes runs OnCancel (which raises the stop flags the work polls)
  // and closes this window.
  void btnCancelClick();
  std::function<void()> OnCancel;

protected:
  void showEvent(QShowEvent* Event) override;
  // Esc presses Cancel; the window manager's close button asks as Cancel does.
  void reject() override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void FormShow();
};

extern TfrmProgress* frmProgress;
