// The dialog of a database source for step 1: the engine and its connection (an SQLite file, or a
// PostgreSQL server's host, port, database and user), then a table of the database or a query.
// The last connections are offered to choose from; a password is asked (Dialogs.h) whenever a
// connection is made, for the table list or the read, and is never kept.
#pragma once

#include <QDialog>
#include <QList>

#include "DatabaseConnections.h"
#include "Dialogs.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TDatabaseSourceDialog : public QDialog {
  Q_OBJECT

public:
  // HelpFile is the wizard's, for F1; Recent the remembered connections, the latest first (the
  // dialog starts with it filled in).
  TDatabaseSourceDialog(QWidget* Parent, const QString& HelpFile, const QList<TDatabaseConnection>& Recent);

  // The connection as filled in.
  TDatabaseConnection Connection() const;
  void SetConnection(const TDatabaseConnection& Connection);
  // Fills the table list with the database's tables (errors reported in the error box).
  void ListTables();

  // The controls (the tests drive them).
  QComboBox* cmbRecent;
  QRadioButton* rbnSQLite;
  QRadioButton* rbnPostgres;
  QStackedWidget* pgcEngine;
  QLineEdit* ledSQLiteFile;
  QPushButton* btnSQLiteFile;
  QLineEdit* ledHost;
  QLineEdit* ledPort;
  QLineEdit* ledDatabase;
  QLineEdit* ledUser;
  QRadioButton* rbnTable;
  QComboBox* cmbTable;
  QPushButton* btnListTables;
  QRadioButton* rbnQuery;
  QPlainTextEdit* memQuery;
  QDialogButtonBox* Buttons;
  QPushButton* btnLoad;

private:
  void ChooseSQLiteFile();
  // Enables what the choices allow: Load once the source names a file (SQLite) and a table or a query.
  void UpdateControls();

  QString FHelpFile;
  QList<TDatabaseConnection> FRecent;
  TOpenDialog FOpenDialog;
};
