/*
 * Puts messages, questions, file choices, password prompts and help pages before the user through
 * one replaceable object. Dialogs() gives the object set by SetDialogs, or else the static Qt one;
 * ReportError and TOpenDialog::Execute go through it, so a substitute receives their requests too.
 * Help runs as a chain: the topic number becomes a page path, the desktop is asked to open that
 * page, and the program's own window steps in when the desktop call fails.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

namespace {

// "name|pattern|name|pattern" as Qt's name filters "name (pattern)".
QStringList QtFilters(const QString& Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Filters;
  // Takes the parts in pairs; a last name without a pattern is dropped. Qt separates patterns by
  // spaces, so "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)".
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2)
    Filters << QStringLiteral("%1 (%2)").arg(
        Parts[i], QString(Parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
  return Filters;
}

// Each box is built for one call and destroyed with it, so the class holds no state and one object
// serves the whole program.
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
    // Buttons added with their own captions are recognised by pointer, not by the result of exec.
    // Esc or closing the box counts as the single NoRole button, so it answers false.
    QPushButton* Yes = Box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    Box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    Box.setDefaultButton(Yes);
    Box.exec();
    return Box.clickedButton() == Yes;
  }

  std::optional<QString> OpenFileName(const QString& Filter, const QString& DefaultExt,
                                      const QString& InitialDir) override {
    const QStringList Filters = QtFilters(Filter);
    QFileDialog Dialog(DialogParent());
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);  // a typed name of a missing file is accepted
    Dialog.setNameFilters(Filters);
    // Drops one leading dot, so ".txt" and "txt" both give the suffix "txt".
    Dialog.setDefaultSuffix(QString(DefaultExt).remove(0, DefaultExt.startsWith(QLatin1Char('.')) ? 1 : 0));
    // A folder that does not exist is passed over, and the dialog starts in its own default place.
    if (QFileInfo(InitialDir).isDir()) Dialog.setDirectory(InitialDir);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Dialog.selectedFiles().first();
  }

  std::optional<QString> SaveFileName(const QString& Filter, const QString& InitialDir,
                                      const QString& FileName) override {
    const QStringList Filters = QtFilters(Filter);
    QFileDialog Dialog(DialogParent());
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setNameFilters(Filters);
    // The extension of the filter chosen ("*.csv" gives "csv").
    auto SuffixOf = [](const QString& NameFilter) {
      // Takes the text after the first "*." up to a space and strips the bracket: "CSV (*.csv
      // *.txt)" gives "csv". A filter without "*." gives an empty suffix, so no extension is
      // added.
      const qsizetype Dot = NameFilter.indexOf(QStringLiteral("*."));
      return Dot < 0 ? QString()
                     : NameFilter.mid(Dot + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
    };
    // filterSelected reports only a change of filter, so the suffix of the first one has to be set
    // before the dialog runs.
    if (!Filters.isEmpty()) Dialog.setDefaultSuffix(SuffixOf(Filters.first()));
    QObject::connect(
        &Dialog, &QFileDialog::filterSelected, &Dialog,
        [&Dialog, SuffixOf](const QString& Chosen) { Dialog.setDefaultSuffix(SuffixOf(Chosen)); });
    if (QFileInfo(InitialDir).isDir()) Dialog.setDirectory(InitialDir);
    // The name follows the folder, so that it is proposed inside InitialDir.
    Dialog.selectFile(FileName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Dialog.selectedFiles().first();
  }

  bool AskPassword(const QString& User, const QString& Host, QString& Password) override {
    QInputDialog Box(DialogParent());
    Box.setWindowTitle(QApplication::applicationDisplayName());
    Box.setLabelText(QStringLiteral("Пароль пользователя %1 на сервере %2:").arg(User, Host));
    Box.setTextEchoMode(QLineEdit::Password);
    Box.setOkButtonText(QStringLiteral("OK"));
    Box.setCancelButtonText(QStringLiteral("Отмена"));
    // On cancel the caller's Password stays as it was.
    if (Box.exec() != QDialog::Accepted) return false;
    Password = Box.textValue();
    Box.setTextValue(QString());
    return true;
  }

  void ShowHelp(const QString& HelpFile, int Context) override {
    // A true result of openUrl only means that the desktop took the request, not that the page
    // exists or is visible.
    const QString Page = HelpTopicFile(HelpFile, Context);
    // Without a desktop program for HTML pages the program shows the page itself.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Page))) ShowHelpWindow(Page);
  }
};

TQtDialogs QtDialogs;
// Borrowed, never deleted here: an object put in must stay alive until another one or nullptr
// replaces it.
IDialogs* CurrentDialogs = nullptr;

}  // namespace

// The choice is made anew at each call, so callers should not keep the reference across a
// SetDialogs.
IDialogs& Dialogs() { return CurrentDialogs ? *CurrentDialogs : QtDialogs; }

void SetDialogs(IDialogs* ADialogs) { CurrentDialogs = ADialogs; }

// Rethrowing is the way to get at the type of a stored exception. Error must hold one, because
// rethrowing a null pointer is undefined.
void ReportError(std::exception_ptr Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& E) {
    Dialogs().ShowError(UserText(E.what()));
  } catch (...) {
    Dialogs().ShowError(QStringLiteral("Неизвестная ошибка"));
  }
}

std::optional<QString> TOpenDialog::Execute() const {
  // An absolute InitialDir passes through filePath unchanged; a relative one is joined to the
  // folder current at this moment.
  return Dialogs().OpenFileName(Filter, DefaultExt, QDir::current().filePath(InitialDir));
}

QString UserText(const std::string& Message) {
  QString Text = QString::fromStdString(Message);
  // The pairs go first. If lone CRs were replaced before them, "a\r\nb" would end up with two line
  // breaks instead of one.
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

QTextBrowser* ShowHelpWindow(const QString& Page) {
  // The window deletes itself when closed, and QPointer then turns null, so the next call builds a
  // new window instead of using a dangling pointer.
  static QPointer<QTextBrowser> Window;
  if (!Window) {
    Window = new QTextBrowser();
    Window->setObjectName(QStringLiteral("frmHelp"));
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Window->setAttribute(Qt::WA_QuitOnClose, false);  // closing the wizard still ends the program
    Window->setOpenLinks(true);
    Window->setOpenExternalLinks(true);
    Window->resize(640, 560);
    // Connected before the first setSource below, so the first page sets the caption too. The raw
    // pointer in the lambda is sound because the connection ends with the window.
    QObject::connect(Window, &QTextBrowser::sourceChanged, Window, [W = Window.data()] {
      const QString Title = W->documentTitle();
      W->setWindowTitle(Title.isEmpty() ? QStringLiteral("Solvane: справка") : Title);
    });
    auto* Close = new QShortcut(QKeySequence(Qt::Key_Escape), Window);
    QObject::connect(Close, &QShortcut::activated, Window, &QWidget::close);
    // Centred only when created; a window still open keeps the place the user gave it.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
      Window->move(Screen->availableGeometry().center() - Window->rect().center());
  }
  Window->setSource(QUrl::fromLocalFile(Page));
  Window->show();
  // An open window may lie behind others, where show alone would not bring it forward.
  Window->raise();
  Window->activateWindow();
  return Window;
}

QString HelpTopicFile(const QString& HelpFile, int Context) {
  // completeBaseName cuts at the last dot only: "/opt/help.ru.chm" with context 20 gives
  // "/opt/help.ru-20.html". A relative name is resolved against the current folder.
  const QFileInfo Info(HelpFile);
  return Info.absolutePath() + QLatin1Char('/') + Info.completeBaseName() + QLatin1Char('-') +
         QString::number(Context) + QStringLiteral(".html");
}
