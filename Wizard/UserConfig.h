// The user's configuration of the wizard, kept between runs in solvane.ini of the user's
// configuration folder ($XDG_CONFIG_HOME/solvane, else ~/.config/solvane) through the program's
// INI store: the files opened last, the folder of the last file dialog, the choice to load all
// records, the window's size and the column widths of the rule grids. Every call reads the file afresh and
// every change writes it at once (atomically, as the store writes); a configuration that cannot be read or
// written is passed over, it never stops the wizard.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace UserConfig {

constexpr int RecentFileCount = 8;

QString FileName();

// The files opened last (purchase files and analyses), the latest first.
QStringList RecentFiles();
// Puts File first in the list (once; at most RecentFileCount kept) and its folder as LastFolder.
void AddRecentFile(const QString& File);

// The folder of the last file opened or saved; empty when none is known.
QString LastFolder();
void SetLastFolder(const QString& Folder);

// The remembered choice of step 1's check box "load all records" (off when none is stored).
bool LoadAllRecords();
void SetLoadAllRecords(bool All);

// The window's size when it was last closed; an invalid size when none is stored.
QSize WindowSize();
void SetWindowSize(const QSize& Size);

// The column widths of the grid Name when the window was last closed; empty when none.
QList<int> ColumnWidths(const QString& Name);
void SetColumnWidths(const QString& Name, const QList<int>& Widths);

}  // namespace UserConfig
