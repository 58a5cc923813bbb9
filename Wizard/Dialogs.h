// The one door through which the wizard talks to the user in boxes: messages, the Yes/No
// question, the error report, the file dialog, the password and the help viewer. The program uses the Qt
// dialogs; tests put in their own answers.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include <QString>

class QTextBrowser;
class QWidget;

class IDialogs {
public:
  virtual ~IDialogs() = default;
  // A plain message box with an OK button, captioned with the application title.
  virtual void ShowMessage(const QString& Text) = 0;
  // The application's standard error box with the error's message.
  virtual void ShowError(const QString& Text) = 0;
  // A question with the question icon and the buttons Yes and No; true for Yes.
  virtual bool AskYesNo(const QString& Text, const QString& Caption) = 0;
  // The open-file dialog: Filter in the form "name|pattern|name|pattern"; nothing when cancelled.
  // A typed name of a file that does not exist is accepted.
  virtual std::optional<QString> OpenFileName(const QString& Filter, const QString& DefaultExt,
                                              const QString& InitialDir) = 0;
  // The save-file dialog, Filter as for OpenFileName, starting with FileName in InitialDir; the
  // name chosen gets the extension of the chosen filter when it has none. Nothing when cancelled.
  // Confirms the replacement of an existing file.
  virtual std::optional<QString> SaveFileName(const QString& Filter, const QString& InitialDir,
                                              const QString& FileName) = 0;
  // The password of User on the server Host, typed in a password field (never shown); false when
  // the user cancels.
  virtual bool AskPassword(const QString& User, const QString& Host, QString& Password) = 0;
  // Opens the help topic Context of the help file HelpFile.
  virtual void ShowHelp(const QString& HelpFile, int Context) = 0;
};

// The dialogs in use; the Qt implementation unless a test has put its own in.
IDialogs& Dialogs();

// An open-file dialog with its settings; Execute runs it through the dialogs in use and gives
// the name chosen, nothing when cancelled.
struct TOpenDialog {
  QString Filter;      // "name|pattern|name|pattern"
  QString DefaultExt;  // ".txt"
  QString InitialDir;  // relative to the current folder at the time the dialog runs
  std::optional<QString> Execute() const;
};
// Replaces the dialogs in use (not owned); nullptr returns to the Qt implementation.
void SetDialogs(IDialogs* ADialogs);

// Reports Error in the application's standard error box: its message, or "Неизвестная ошибка"
// for an error that carries none.
void ReportError(std::exception_ptr Error);

// A message of the components as the boxes show it: UTF-8, its CR LF and lone CR line breaks
// turned into LF.
QString UserText(const std::string& Message);

// The window that message boxes are shown over (the active window, else none).
QWidget* DialogParent();

// The HTML page of help topic Context for the help file name HelpFile: the file's folder, its base
// name, "-" and the context number, ".html" ("/opt/solvane/Solvane-20.html").
QString HelpTopicFile(const QString& HelpFile, int Context);

// The program's own help window (one for the run): shows the HTML page Page and follows its links;
// Esc closes it. Used when the desktop has no program that opens HTML pages.
QTextBrowser* ShowHelpWindow(const QString& Page);
