// Start-up of the wizard: the application title, the three top-level objects in their order,
// the command line (a purchase file to open on step 1 or a saved analysis, --help, --version) and the event
// loop.
#include <cstdio>
#include <cstring>
#include <exception>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include "DataModule.h"
#include "Dialogs.h"
#include "ProgressForm.h"
#include "SysUtils.h"
#include "WizardForm.h"

namespace {

const char* const Usage =
    "Использование: solvane [ФАЙЛ]\n"
    "Мастер поиска ассоциативных правил в данных о покупках.\n"
    "\n"
    "  ФАЙЛ           файл покупок (текст с разделителями TAB, первая строка - имена\n"
    "                 столбцов); открывается на шаге 1 так, как если бы он был выбран\n"
    "                 в диалоге открытия файла. Сохраненный анализ или файл результатов\n"
    "                 solvane-mine --save-results (INI) открывается сразу на шаге 4\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -v, --version  показать версию и выйти\n";

// The application: an error that escapes an event handler reaches the standard error box.
class TApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (...) {
      ReportError(std::current_exception());
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version answer without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
      std::printf("Solvane %s\n", SOLVANE_VERSION);
      return 0;
    }
  }

  TApplication Application(argc, argv);
  InitializeApplication();
  // Numbers and messages take the decimal separator of the user's locale, also where the C
  // library has no data for that locale.
  SetDecimalSeparator(QLocale::system().decimalPoint().at(0).toLatin1());
  // The program speaks Russian whatever the desktop's language: Qt's own texts (the file dialog,
  // the text boxes' context menus) too, when Qt's translations are installed.
  QTranslator QtTexts;
  if (QtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&QtTexts);
  QApplication::setApplicationVersion(QStringLiteral(SOLVANE_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("solvane"));

  // Qt has taken its own options; what is left is at most one file name.
  QStringList Files;
  const QStringList Arguments = QApplication::arguments();
  for (qsizetype i = 1; i < Arguments.size(); ++i) {
    const QString& Argument = Arguments[i];
    if (Argument.startsWith(QLatin1Char('-')) && Argument != QLatin1String("-")) {
      std::fprintf(stderr, "solvane: неизвестный параметр \"%s\"\n%s", Argument.toLocal8Bit().constData(),
                   Usage);
      return 2;
    }
    Files << Argument;
  }
  if (Files.size() > 1) {
    std::fprintf(stderr, "solvane: можно указать только один файл\n%s", Usage);
    return 2;
  }

  CreateTopLevelObjects();
  frmWizard->show();
  if (!Files.isEmpty()) {
    const QString File = Files.first();
    QTimer::singleShot(0, frmWizard, [File] { frmWizard->OpenFile(File); });
  }
  const int Result = QApplication::exec();
  FreeTopLevelObjects();
  return Result;
}
