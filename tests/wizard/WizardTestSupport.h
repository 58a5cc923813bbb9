// What the wizard tests share: dialogs that answer from a script and record what they were
// asked, fixture files, and a wizard built and torn down around every test function.
#pragma once

#include <functional>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "DataFile.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "ProgressForm.h"
#include "SpinButtons.h"
#include "UserConfig.h"
#include "WizardForm.h"

class TFakeDialogs : public IDialogs {
public:
  QStringList Log;                      // every box in order: "message: ", "error: ", "question: ",
                                        // "password: "
  QStringList Messages;                 // texts of the plain message boxes, in order
  QStringList Errors;                   // texts of the error boxes, in order
  QStringList Questions;                // texts of the Yes/No questions, in order
  QList<bool> Answers;                  // answers to the questions (No when none is left)
  QList<std::optional<QString>> Files;  // answers of the file dialog (cancel when none is left)
  QStringList FileFilters;              // filters the file dialog was opened with
  QStringList FileInitialDirs;
  QList<std::optional<QString>> SaveFiles;  // answers of the save dialog (cancel when none is left)
  QStringList SaveFilters;                  // filters the save dialog was opened with
  QStringList SaveInitialDirs;
  QStringList Passwords;       // answers of the password field (cancel when none is left)
  QStringList PasswordsAsked;  // "user@host" of every password asked
  QList<int> HelpContexts;     // topics opened
  QString HelpFile;
  // Called when a question is asked, before it is answered.
  std::function<void()> OnQuestion;
  // Called when a message box shows, before it is closed.
  std::function<void(const QString&)> OnMessage;

  void ShowMessage(const QString& Text) override {
    Messages << Text;
    Log << QStringLiteral("message: ") + Text;
    if (OnMessage) OnMessage(Text);
  }
  void ShowError(const QString& Text) override {
    Errors << Text;
    Log << QStringLiteral("error: ") + Text;
  }
  bool AskYesNo(const QString& Text, const QString& Caption) override {
    Questions << Text;
    Log << QStringLiteral("question: ") + Text;
    LastCaption = Caption;
    if (OnQuestion) OnQuestion();
    return Answers.isEmpty() ? false : Answers.takeFirst();
  }
  std::optional<QString> OpenFileName(const QString& Filter, const QString&,
                                      const QString& InitialDir) override {
    FileFilters << Filter;
    FileInitialDirs << InitialDir;
    return Files.isEmpty() ? std::nullopt : Files.takeFirst();
  }
  std::optional<QString> SaveFileName(const QString& Filter, const QString& InitialDir,
                                      const QString&) override {
    SaveFilters << Filter;
    SaveInitialDirs << InitialDir;
    return SaveFiles.isEmpty() ? std::nullopt : SaveFiles.takeFirst();
  }
  bool AskPassword(const QString& User, const QString& Host, QString& Password) override {
    PasswordsAsked << User + QLatin1Char('@') + Host;
    Log << QStringLiteral("password: ") + User + QLatin1Char('@') + Host;
    if (Passwords.isEmpty()) return false;
    Password = Passwords.takeFirst();
    return true;
  }
  void ShowHelp(const QString& AHelpFile, int Context) override {
    HelpFile = AHelpFile;
    HelpContexts << Context;
  }
  QString LastCaption;
};

// Writes Lines, each ended by CR LF, as the bytes given (UTF-8 unless the caller encodes).
inline QString WriteFixture(const QTemporaryDir& Dir, const QString& Name, const QStringList& Lines,
                            const char* LineEnd = "\r\n") {
  const QString Path = Dir.filePath(Name);
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(Path));
  for (const QString& Line : Lines) {
    File.write(Line.toUtf8());
    File.write(LineEnd);
  }
  return Path;
}

// A purchase file of tab-separated fields; Rows are "a\tb\tc" lines.
inline QString WritePurchases(const QTemporaryDir& Dir, const QString& Name, const QString& Header,
                              const QStringList& Rows) {
  return WriteFixture(Dir, Name, QStringList{Header} + Rows);
}

// The shown labels and buttons of Area (with HiddenButtons also the buttons not shown) whose text
// does not fit, each as "label "..." is W x H, needs W x H"; none when every text fits.
inline QStringList TextsCut(const QWidget* Area, bool HiddenButtons = false) {
  QStringList Cut;
  for (QLabel* Label : Area->findChildren<QLabel*>()) {
    if (!Label->isVisibleTo(Area->window()) || Label->text().isEmpty()) continue;
    if (Label->wordWrap()) {
      // A wrapped text needs the height of its lines at the label's width.
      const int Need = Label->heightForWidth(Label->width());
      if (Label->height() < Need)
        Cut << QStringLiteral("label \"%1\" is %2 high, needs %3")
                   .arg(Label->text())
                   .arg(Label->height())
                   .arg(Need);
      continue;
    }
    const QSize Need = Label->sizeHint();
    if (Label->width() < Need.width() || Label->height() < Need.height() - 1)
      Cut << QStringLiteral("label \"%1\" is %2 x %3, needs %4 x %5")
                 .arg(Label->text())
                 .arg(Label->width())
                 .arg(Label->height())
                 .arg(Need.width())
                 .arg(Need.height());
  }
  for (QAbstractButton* Button : Area->findChildren<QAbstractButton*>()) {
    if ((!HiddenButtons && !Button->isVisibleTo(Area->window())) || Button->text().isEmpty()) continue;
    const int Need = Button->fontMetrics().horizontalAdvance(QString(Button->text()).remove('&')) + 6 +
                     (qobject_cast<QPushButton*>(Button) ? 0 : Button->iconSize().width() + 4);
    if (Button->width() < Need)
      Cut << QStringLiteral("button \"%1\" is %2 wide, needs %3")
                 .arg(Button->text())
                 .arg(Button->width())
                 .arg(Need);
  }
  return Cut;
}

// Clicks the progress window's Cancel once, when the window shows the stage Text, while it lives:
// the window handles its events at every report of a stage.
class TCancelAtStage {
public:
  explicit TCancelAtStage(const QString& Text) {
    FWatch.setInterval(0);
    QObject::connect(&FWatch, &QTimer::timeout, [this, Text] {
      if (Clicked || !frmProgress->isVisible() || frmProgress->lblDescription->text() != Text) return;
      Clicked = true;
      QTest::mouseClick(frmProgress->btnCancel, Qt::LeftButton);
    });
    FWatch.start();
  }
  bool Clicked = false;

private:
  QTimer FWatch;
};

// The wizard, progress window and data module of one test function.
class TWizardTest : public QObject {
protected:
  TFakeDialogs Fake;
  QTemporaryDir Dir;

  TfrmWizard* W() const { return frmWizard; }

  // Chooses FileName through the open button and the (fake) file dialog.
  void ChooseFile(const QString& FileName) {
    Fake.Files << FileName;
    QTest::mouseClick(frmWizard->FindDBPage().btnOpenFile, Qt::LeftButton);
  }
  void Next() { QTest::mouseClick(frmWizard->Frame().btnNext, Qt::LeftButton); }
  void Back() { QTest::mouseClick(frmWizard->Frame().btnPrev, Qt::LeftButton); }
  // Walks with Next or Back until Page is shown (at most one step per page), and checks it is.
  void GoTo(int Page) {
    for (int i = 0; i < TfrmWizard::StepCount && frmWizard->ActivePage() != Page; ++i) {
      if (frmWizard->ActivePage() < Page)
        Next();
      else
        Back();
    }
    QCOMPARE(frmWizard->ActivePage(), Page);
  }
  // Selects line Index of the field list with the mouse.
  void ClickFieldLine(int Index) {
    QTreeWidgetItem* Item = frmWizard->FindDBPage().lvuFields->topLevelItem(Index);
    QVERIFY(Item);
    const QRect Rect = frmWizard->FindDBPage().lvuFields->visualItemRect(Item);
    QTest::mouseClick(frmWizard->FindDBPage().lvuFields->viewport(), Qt::LeftButton, {}, Rect.center());
    QCoreApplication::processEvents();
  }
  // Clicks in the field list below its last line.
  void ClickBelowLastLine() {
    QWidget* Viewport = frmWizard->FindDBPage().lvuFields->viewport();
    QTest::mouseClick(Viewport, Qt::LeftButton, {}, QPoint(10, Viewport->height() - 3));
    QCoreApplication::processEvents();
  }
  void ChooseRole(int Option) {
    QTest::mouseClick(frmWizard->FindDBPage().rgpFieldTypeOptions[Option], Qt::LeftButton, {}, QPoint(6, 6));
  }
  // The picture index a line of the field list shows, or -1; checks that the icon is that picture.
  int LineImage(int Index) const {
    QTreeWidgetItem* Item = frmWizard->FindDBPage().lvuFields->topLevelItem(Index);
    if (!Item) return -1;
    const int Image = Item->data(0, Qt::UserRole).toInt();
    const QImage Shown = Item->icon(0).pixmap(QSize(22, 14)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage Expected =
        frmWizard->FieldPictures().Pictures[static_cast<size_t>(Image)].toImage().convertToFormat(
            QImage::Format_ARGB32);
    return Shown == Expected ? Image : -2;
  }
  // Opens FileName and makes column Tid the transaction and Aid the article column.
  void ChooseFileAndRoles(const QString& FileName, int Tid, int Aid) {
    ChooseFile(FileName);
    ClickFieldLine(Tid);
    ChooseRole(0);
    ClickFieldLine(Aid);
    ChooseRole(1);
  }
  // Opens FileName with its roles as ChooseFileAndRoles, and goes on to step 3 with the given
  // percent texts (min support, max support, min and max confidence).
  void WalkToSummary(const QString& FileName, int Tid, int Aid, const QStringList& Percents) {
    ChooseFileAndRoles(FileName, Tid, Aid);
    Next();
    QCOMPARE(frmWizard->ActivePage(), int(TfrmWizard::tshRanges));
    QLineEdit* Fields[] = {frmWizard->RangesPage().mkeSupportMin, frmWizard->RangesPage().mkeSupportMax,
                           frmWizard->RangesPage().mkeConfidenceMin,
                           frmWizard->RangesPage().mkeConfidenceMax};
    for (int i = 0; i < 4 && i < Percents.size(); ++i) Fields[i]->setText(Percents[i]);
    Next();
    QCOMPARE(frmWizard->ActivePage(), int(TfrmWizard::tshSummary));
  }
  // Five purchases of three articles: bread 80 %, milk 80 %, butter 60 %, bread and milk 60 %,
  // bread and butter 40 %, milk and butter 40 %, all three 20 %.
  QString FiveBaskets() {
    return WritePurchases(Dir, "baskets.txt", "Чек\tТовар",
                          {"1\tХлеб", "1\tМолоко", "2\tХлеб", "2\tМолоко", "2\tМасло", "3\tХлеб", "3\tМасло",
                           "4\tМолоко", "4\tМасло", "5\tХлеб", "5\tМолоко"});
  }

  QStringList Lines() const {
    QStringList Result;
    for (int i = 0; i < frmWizard->FindDBPage().lvuFields->topLevelItemCount(); ++i)
      Result << frmWizard->FindDBPage().lvuFields->topLevelItem(i)->text(0);
    return Result;
  }

  void CreateWizard() {
    // The user's configuration of the tests stays in their own folder.
    qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    Fake = TFakeDialogs();
    SetDialogs(&Fake);
    // Each test function from the default of the check box "load all records".
    UserConfig::SetLoadAllRecords(false);
    InitializeApplication();
    CreateTopLevelObjects();
    frmWizard->show();
    QApplication::setActiveWindow(frmWizard);
    QCoreApplication::processEvents();
  }
  void DestroyWizard() {
    FreeTopLevelObjects();
    SetDialogs(nullptr);
  }
  // Body with a new wizard at the default font and at 1.4 times it; afterwards a wizard at the
  // default font again.
  void AtTwoFonts(const std::function<void(double Scale)>& Body) {
    const QFont Old = QApplication::font();
    for (double Scale : {1.0, 1.4}) {
      DestroyWizard();
      QFont Font = Old;
      Font.setPointSizeF(Old.pointSizeF() * Scale);
      QApplication::setFont(Font);
      CreateWizard();
      Body(Scale);
    }
    DestroyWizard();
    QApplication::setFont(Old);
    CreateWizard();
  }
};
