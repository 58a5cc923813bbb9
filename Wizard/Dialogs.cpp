#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace {

class TQtDialogs : public IDialogs {
public:
  void ShowMessage(const QString& Text) override {
    QMessageBox Box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), Text, QMessageBox::Ok,
                    DialogParent());
    Box.exec();
  }

  void ShowError(const QString& Text) override {
    QMessageBox Box(QMessageBox::Critical, QApplication::applicationDisplayName(), Text, QMessageBox::Ok,
                    DialogParent());
    Box.exec();
  }

  bool AskYesNo(const QString& Text, const QString& Caption) override {
    QMessageBox Box(QMessageBox::Question, Caption, Text, QMessageBox::NoButton, DialogParent());
    QPushButton* Yes = Box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    Box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    Box.setDefaultButton(Yes);
    Box.exec();
    return Box.clickedButton() == Yes;
  }

  std::optional<QString> OpenFileName(const QString& Filter, const QString& DefaultExt,
                                      const QString& InitialDir) override {
    // "name|pattern|name|pattern" becomes Qt's "name (pattern);;name (pattern)".
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Filters;
    for (qsizetype i = 0; i + 1 < Parts.size(); i += 2)
      Filters << QStringLiteral("%1 (%2)").arg(Parts[i], QString(Parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    QFileDialog Dialog(DialogParent());
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);  // a typed name of a missing file is accepted
    Dialog.setNameFilters(Filters);
    Dialog.setDefaultSuffix(QString(DefaultExt).remove(0, DefaultExt.startsWith(QLatin1Char('.')) ? 1 : 0));
    if (QFileInfo(InitialDir).isDir()) Dialog.setDirectory(InitialDir);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Dialog.selectedFiles().first();
  }

  void ShowHelp(const QString& HelpFile, int Context) override {
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpTopicFile(HelpFile, Context)));
  }
};

TQtDialogs QtDialogs;
IDialogs* CurrentDialogs = nullptr;

}  // namespace

IDialogs& Dialogs() { return CurrentDialogs ? *CurrentDialogs : QtDialogs; }

void SetDialogs(IDialogs* ADialogs) { CurrentDialogs = ADialogs; }

QString UserText(const std::string& Message) {
  QString Text = QString::fromStdString(Message);
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

QString HelpTopicFile(const QString& HelpFile, int Context) {
  const QFileInfo Info(HelpFile);
  return Info.absolutePath() + QLatin1Char('/') + Info.completeBaseName() + QLatin1Char('-') +
         QString::number(Context) + QStringLiteral(".html");
}
