/*
 * Reads and writes the wizard's settings, with each call opening its own store on the INI file
 * through WithStore. Readers set a default before the call and fill it in the callback, so a
 * failed read returns that default. Writers change keys in the callback, and WithStore then saves
 * the file.
 */
#include "UserConfig.h"

#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "QD_IniFile.h"

namespace {

const char* const RecentSection = "Recent";
const char* const ImportSection = "Import";
const char* const WindowSection = "Window";

std::string Utf8(const QString& Text) { return Text.toStdString(); }
QString FromUtf8(const std::string& Text) { return QString::fromStdString(Text); }

// Runs Work on the store of the configuration file; Write makes it write the file afterwards.
void WithStore(bool Write, const std::function<void(TIniFileStore&)>& Work) {
  try {
    const QString Name = UserConfig::FileName();
    // The folder may not exist yet when the first setting is saved; reading does not create it.
    if (Write) QDir().mkpath(QFileInfo(Name).path());
    TIniFileStore Store(QFile::encodeName(Name).toStdString());
    Work(Store);
    // Reached only when Work has returned normally, so an exception in Work skips this save.
    if (Write) Store.UpdateFile();
  } catch (const Exception& E) {
    std::fprintf(stderr, "solvane: %s\n", E.Message().c_str());
  }
}

}  // namespace

namespace UserConfig {

QString FileName() {
  QString Folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset, else the file's place would depend on the current
  // directory.
  if (Folder.isEmpty() || QDir::isRelativePath(Folder))
    Folder = QDir::home().filePath(QStringLiteral(".config"));
  return QDir(Folder).filePath(QStringLiteral("solvane/solvane.ini"));
}

QStringList RecentFiles() {
  QStringList Files;
  WithStore(false, [&](TIniFileStore& Store) {
    for (int i = 0; i < RecentFileCount; ++i) {
      const QString File = FromUtf8(Store.ReadString(RecentSection, "File" + std::to_string(i), ""));
      // Empty slots are skipped, so a gap in the numbered keys does not end the list.
      if (!File.isEmpty()) Files << File;
    }
  });
  return Files;
}

void AddRecentFile(const QString& File) {
  QStringList Files = RecentFiles();
  // Removing the old entry first makes a reopened file move to the front instead of appearing
  // twice.
  Files.removeAll(File);
  Files.prepend(File);
  WithStore(true, [&](TIniFileStore& Store) {
    // The list may hold one file too many here: with eight stored and a new one in front, File0 to
    // File7 are written and the ninth is dropped. Keys beyond a shorter list are deleted so that
    // no old entries remain.
    for (int i = 0; i < RecentFileCount; ++i) {
      const std::string Key = "File" + std::to_string(i);
      if (i < Files.size())
        Store.WriteString(RecentSection, Key, Utf8(Files[i]));
      else
        Store.DeleteKey(RecentSection, Key);
    }
    Store.WriteString(RecentSection, "Folder", Utf8(QFileInfo(File).absolutePath()));
  });
}

QString LastFolder() {
  QString Folder;
  WithStore(false,
            [&](TIniFileStore& Store) { Folder = FromUtf8(Store.ReadString(RecentSection, "Folder", "")); });
  return Folder;
}

// Shares its key with AddRecentFile, so whichever ran last decides the folder.
void SetLastFolder(const QString& Folder) {
  WithStore(true, [&](TIniFileStore& Store) { Store.WriteString(RecentSection, "Folder", Utf8(Folder)); });
}

bool LoadAllRecords() {
  bool All = false;
  WithStore(false,
            [&](TIniFileStore& Store) { All = Store.ReadBool(ImportSection, "LoadAllRecords", false); });
  return All;
}

void SetLoadAllRecords(bool All) {
  WithStore(true, [&](TIniFileStore& Store) { Store.WriteBool(ImportSection, "LoadAllRecords", All); });
}

QSize WindowSize() {
  QSize Size;
  // The defaults of -1 make the size invalid, and the wizard's expandedTo then keeps its designed
  // size.
  WithStore(false, [&](TIniFileStore& Store) {
    Size =
        QSize(Store.ReadInteger(WindowSection, "Width", -1), Store.ReadInteger(WindowSection, "Height", -1));
  });
  return Size;
}

void SetWindowSize(const QSize& Size) {
  WithStore(true, [&](TIniFileStore& Store) {
    Store.WriteInteger(WindowSection, "Width", Size.width());
    Store.WriteInteger(WindowSection, "Height", Size.height());
  });
}

// Name is used as a key in the same section as Width and Height, so a grid must not bear either
// name. Skipping empty parts makes a missing value an empty list rather than a single 0; text that
// is not a number becomes 0.
QList<int> ColumnWidths(const QString& Name) {
  QList<int> Widths;
  WithStore(false, [&](TIniFileStore& Store) {
    for (const QString& Width :
         FromUtf8(Store.ReadString(WindowSection, Utf8(Name), "")).split(',', Qt::SkipEmptyParts))
      Widths << Width.toInt();
  });
  return Widths;
}

// Widths are stored in column order as one value, so 120 and 80 become 120,80.
void SetColumnWidths(const QString& Name, const QList<int>& Widths) {
  QStringList Texts;
  for (int Width : Widths) Texts << QString::number(Width);
  WithStore(true, [&](TIniFileStore& Store) {
    Store.WriteString(WindowSection, Utf8(Name), Utf8(Texts.join(',')));
  });
}

}  // namespace UserConfig
