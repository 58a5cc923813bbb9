/*
 * Builds the dialog in code and translates between its controls and a TDatabaseConnection.
 * SetConnection writes a connection into the controls and Connection reads one back, taking only
 * the fields that belong to the selected engine and to the table or query choice. Every change of
 * a choice or of a text that matters runs UpdateControls, which works out the enabled state again
 * from the controls themselves, so no separate state has to be kept in step. The dialog only
 * connects to a database to list its tables; the caller fetches the chosen source through
 * Connection.
 */
#include "DatabaseSourceDialog.h"

#include <exception>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "HelpContext.h"

namespace {

constexpr int ConnectionHelp = 240, TableHelp = 250;

// A radio button a little wider than the style asks, so that its text is never cut.
QRadioButton* RadioButton(QWidget* Parent, const char* Text, const char* Name) {
  auto* Button = new QRadioButton(QString::fromUtf8(Text), Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  Button->setMinimumWidth(Button->sizeHint().width() + 4);
  return Button;
}

QLineEdit* LineEdit(QWidget* Parent, const char* Name) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(QString::fromLatin1(Name));
  return Edit;
}

}  // namespace

// The signals are connected only after all controls exist, because UpdateControls and Connection
// read controls from both group boxes. Anything that sets a value earlier, such as the default
// radio buttons, therefore triggers nothing.
TDatabaseSourceDialog::TDatabaseSourceDialog(QWidget* Parent, const QString& HelpFile,
                                             const QList<TDatabaseConnection>& Recent)
    : QDialog(Parent), FHelpFile(HelpFile), FRecent(Recent) {
  setObjectName(QStringLiteral("frmDatabaseSource"));
  setWindowTitle(QStringLiteral("Таблица транзакций из базы данных"));
  SetHelpContext(this, ConnectionHelp);
  auto* Layout = new QVBoxLayout(this);

  auto* RecentRow = new QHBoxLayout;
  auto* RecentLabel = new QLabel(QStringLiteral("&Недавние:"), this);
  cmbRecent = new QComboBox(this);
  cmbRecent->setObjectName(QStringLiteral("cmbRecent"));
  // The width follows the 40 characters set below and not the longest caption, so a long path or
  // query does not stretch the dialog.
  cmbRecent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbRecent->setMinimumContentsLength(40);
  // Items are added in the order of FRecent, because the handler below uses the combo box index as
  // an index into that list.
  for (const TDatabaseConnection& C : FRecent) cmbRecent->addItem(C.Caption());
  cmbRecent->setEnabled(!FRecent.isEmpty());
  RecentLabel->setBuddy(cmbRecent);
  RecentRow->addWidget(RecentLabel);
  RecentRow->addWidget(cmbRecent, 1);
  Layout->addLayout(RecentRow);

  // The connection.
  auto* ConnectionBox = new QGroupBox(QStringLiteral("Подключение"), this);
  auto* ConnectionLayout = new QVBoxLayout(ConnectionBox);
  auto* EngineRow = new QHBoxLayout;
  rbnSQLite = RadioButton(ConnectionBox, "Файл &SQLite", "rbnSQLite");
  rbnPostgres = RadioButton(ConnectionBox, "Сервер &PostgreSQL", "rbnPostgres");
  rbnSQLite->setChecked(true);
  EngineRow->addWidget(rbnSQLite);
  EngineRow->addSpacing(16);
  EngineRow->addWidget(rbnPostgres);
  EngineRow->addStretch(1);
  ConnectionLayout->addLayout(EngineRow);
  // Page 0 is SQLite and page 1 PostgreSQL; UpdateControls selects pages by these numbers, so the
  // addWidget calls below must keep this order.
  pgcEngine = new QStackedWidget(ConnectionBox);
  pgcEngine->setObjectName(QStringLiteral("pgcEngine"));

  auto* SQLitePage = new QWidget(pgcEngine);
  auto* SQLiteLayout = new QHBoxLayout(SQLitePage);
  SQLiteLayout->setContentsMargins(0, 0, 0, 0);
  SQLiteLayout->setSpacing(4);
  auto* FileLabel = new QLabel(QStringLiteral("&Файл:"), SQLitePage);
  ledSQLiteFile = LineEdit(SQLitePage, "ledSQLiteFile");
  FileLabel->setBuddy(ledSQLiteFile);
  btnSQLiteFile = new QPushButton(QStringLiteral("..."), SQLitePage);
  btnSQLiteFile->setObjectName(QStringLiteral("btnSQLiteFile"));
  btnSQLiteFile->setFixedWidth(28);
  // In a dialog, push buttons are auto-default and Enter could press this one; turning that off
  // leaves Enter to the buttons at the bottom.
  btnSQLiteFile->setAutoDefault(false);
  SQLiteLayout->addWidget(FileLabel);
  SQLiteLayout->addSpacing(4);
  SQLiteLayout->addWidget(ledSQLiteFile, 1);
  SQLiteLayout->addWidget(btnSQLiteFile);
  SQLiteLayout->setAlignment(Qt::AlignTop);
  FOpenDialog.Filter = QStringLiteral("базы данных SQLite|*.db;*.sqlite;*.sqlite3|все файлы|*.*");
  FOpenDialog.DefaultExt = QStringLiteral(".db");
  FOpenDialog.InitialDir = QStringLiteral("data");

  auto* PostgresPage = new QWidget(pgcEngine);
  auto* PostgresLayout = new QGridLayout(PostgresPage);
  PostgresLayout->setContentsMargins(0, 0, 0, 0);
  ledHost = LineEdit(PostgresPage, "ledHost");
  ledHost->setPlaceholderText(QStringLiteral("localhost"));
  ledPort = LineEdit(PostgresPage, "ledPort");
  ledPort->setValidator(new QIntValidator(1, 65535, ledPort));
  ledPort->setPlaceholderText(QStringLiteral("5432"));
  // Six digits wide plus room for the frame, one digit more than the highest port, 65535, needs.
  ledPort->setFixedWidth(ledPort->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  ledDatabase = LineEdit(PostgresPage, "ledDatabase");
  ledUser = LineEdit(PostgresPage, "ledUser");
  const struct {
    const char* Text;
    QLineEdit* Edit;
    int Row, Column;
  } Parts[] = {{"&Сервер:", ledHost, 0, 0},
               {"П&орт:", ledPort, 0, 2},
               {"&База данных:", ledDatabase, 1, 0},
               {"По&льзователь:", ledUser, 2, 0}};
  for (const auto& P : Parts) {
    auto* Label = new QLabel(QString::fromUtf8(P.Text), PostgresPage);
    Label->setBuddy(P.Edit);
    PostgresLayout->addWidget(Label, P.Row, P.Column);
    // The server field takes one column, since the port's label and field share its row in columns
    // 2 and 3. The fields in rows 1 and 2 span three columns, 1 to 3, and so line up with the
    // port's right edge.
    PostgresLayout->addWidget(P.Edit, P.Row, P.Column + 1, 1, P.Column == 0 && P.Row > 0 ? 3 : 1);
  }
  PostgresLayout->setColumnStretch(1, 1);
  pgcEngine->addWidget(SQLitePage);
  pgcEngine->addWidget(PostgresPage);
  ConnectionLayout->addWidget(pgcEngine);
  Layout->addWidget(ConnectionBox);

  // The table or the query.
  auto* DataBox = new QGroupBox(QStringLiteral("Данные"), this);
  SetHelpContext(DataBox, TableHelp);
  auto* DataLayout = new QGridLayout(DataBox);
  rbnTable = RadioButton(DataBox, "&Таблица:", "rbnTable");
  rbnTable->setChecked(true);
  cmbTable = new QComboBox(DataBox);
  cmbTable->setObjectName(QStringLiteral("cmbTable"));
  cmbTable->setEditable(true);
  // Without this, pressing Enter in the field would add the typed name to the list of tables read
  // from the database.
  cmbTable->setInsertPolicy(QComboBox::NoInsert);
  btnListTables = new QPushButton(QStringLiteral("Сп&исок таблиц"), DataBox);
  btnListTables->setObjectName(QStringLiteral("btnListTables"));
  btnListTables->setAutoDefault(false);
  rbnQuery = RadioButton(DataBox, "&Запрос SQL:", "rbnQuery");
  memQuery = new QPlainTextEdit(DataBox);
  memQuery->setObjectName(QStringLiteral("memQuery"));
  // Tab moves on to the next control instead of entering a tab character, so the dialog can be
  // walked through by keyboard.
  memQuery->setTabChangesFocus(true);
  memQuery->setFixedHeight(memQuery->fontMetrics().lineSpacing() * 4 + 12);
  DataLayout->addWidget(rbnTable, 0, 0);
  DataLayout->addWidget(cmbTable, 0, 1);
  DataLayout->addWidget(btnListTables, 0, 2);
  DataLayout->addWidget(rbnQuery, 1, 0, 1, 3);
  DataLayout->addWidget(memQuery, 2, 0, 1, 3);
  DataLayout->setColumnStretch(1, 1);
  Layout->addWidget(DataBox);
  Layout->addStretch(1);

  Buttons = new QDialogButtonBox(this);
  btnLoad = Buttons->addButton(QStringLiteral("Загрузить"), QDialogButtonBox::AcceptRole);
  btnLoad->setObjectName(QStringLiteral("btnLoad"));
  Buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("btnCancel"));
  Layout->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The activated signal comes from the user's choice only, also when the same entry is chosen
  // again, which restores that connection after edits.
  connect(cmbRecent, &QComboBox::activated, this, [this](int Index) {
    if (Index >= 0 && Index < FRecent.size()) SetConnection(FRecent[Index]);
  });
  // One button of each pair is enough: choosing the other one unchecks it, which also emits
  // toggled. The pairs do not affect each other because radio buttons exclude only those with the
  // same parent, and each pair has its own group box.
  connect(rbnSQLite, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  connect(rbnTable, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  connect(ledSQLiteFile, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(cmbTable, &QComboBox::editTextChanged, this, [this] { UpdateControls(); });
  connect(memQuery, &QPlainTextEdit::textChanged, this, [this] { UpdateControls(); });
  connect(btnSQLiteFile, &QPushButton::clicked, this, [this] { ChooseSQLiteFile(); });
  connect(btnListTables, &QPushButton::clicked, this, [this] { ListTables(); });
  auto* F1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(F1, &QShortcut::activated, this, [this] {
    // The focus may be nowhere or in another window; the help then opens on the dialog's own
    // context.
    QWidget* Focus = QApplication::focusWidget();
    Dialogs().ShowHelp(FHelpFile, HelpContextOf(Focus && isAncestorOf(Focus) ? Focus : this));
  });

  if (!FRecent.isEmpty()) SetConnection(FRecent.first());
  // Needed when there is nothing remembered, since SetConnection has not run and the enabled
  // states would not yet match the choices.
  UpdateControls();
}

// Text left in the controls of the other engine, or in the unselected one of table and query, is
// not returned. With a table chosen, a query still standing in the memo gives an empty Query, so
// the result never holds both.
TDatabaseConnection TDatabaseSourceDialog::Connection() const {
  TDatabaseConnection C;
  C.Engine = rbnSQLite->isChecked() ? TDatabaseEngine::SQLite : TDatabaseEngine::PostgreSQL;
  if (C.Engine == TDatabaseEngine::SQLite) {
    const QString File = ledSQLiteFile->text().trimmed();
    // An empty name stays empty, because UpdateControls takes that as no file chosen. Others are
    // made absolute, so a remembered relative name does not change its meaning with the working
    // directory.
    C.File = File.isEmpty() ? File : QFileInfo(File).absoluteFilePath();
  } else {
    C.Host = ledHost->text().trimmed();
    C.Port = ledPort->text().trimmed();
    C.Database = ledDatabase->text().trimmed();
    C.User = ledUser->text().trimmed();
  }
  if (rbnTable->isChecked())
    C.Table = cmbTable->currentText().trimmed();
  else
    C.Query = memQuery->toPlainText().trimmed();
  return C;
}

// The query is selected only when there is one and no table; with both empty the table choice is
// the default. The setters below emit change signals, so UpdateControls may run several times on
// half-filled controls. The last call sees the complete connection, and covers the case where no
// value changed and no signal came.
void TDatabaseSourceDialog::SetConnection(const TDatabaseConnection& C) {
  (C.Engine == TDatabaseEngine::SQLite ? rbnSQLite : rbnPostgres)->setChecked(true);
  ledSQLiteFile->setText(C.File);
  ledHost->setText(C.Host);
  ledPort->setText(C.Port);
  ledDatabase->setText(C.Database);
  ledUser->setText(C.User);
  (C.Table.isEmpty() && !C.Query.isEmpty() ? rbnQuery : rbnTable)->setChecked(true);
  cmbTable->setEditText(C.Table);
  memQuery->setPlainText(C.Query);
  UpdateControls();
}

void TDatabaseSourceDialog::ChooseSQLiteFile() {
  // No name means the file choice was cancelled, and the field and table list stay as they were.
  const std::optional<QString> Name = FOpenDialog.Execute();
  if (!Name) return;
  ledSQLiteFile->setText(QFileInfo(*Name).absoluteFilePath());
  ListTables();
}

void TDatabaseSourceDialog::ListTables() {
  TDatabaseCallbacks Callbacks;
  Callbacks.AskPassword = &AskDatabasePassword;
  std::vector<std::string> Names;
  try {
    // Works from the current contents of the controls, so the connection does not have to be
    // complete enough to load: no table or query is needed yet.
    Names = DatabaseTables(Connection().Source(), Callbacks);
  } catch (...) {
    // The list is not touched before the names have arrived, so after a failure the former tables
    // and the typed name are still there.
    ReportError(std::current_exception());
    return;
  }
  // Saved first because clear() also empties the edit field, and adding the first item to an empty
  // combo box selects it.
  const QString Typed = cmbTable->currentText();
  cmbTable->clear();
  for (const std::string& Name : Names) cmbTable->addItem(QString::fromStdString(Name));
  // A typed name survives even if the database has no such table. With nothing typed and the
  // tables "goods" and "sales" listed, the field shows "goods"; with no tables at all it stays
  // empty.
  cmbTable->setEditText(Typed.isEmpty() && !Names.empty() ? cmbTable->itemText(0) : Typed);
}

// Changes only the visible page and enabled states, never a text or a choice, so it does not set
// off the signals that call it.
void TDatabaseSourceDialog::UpdateControls() {
  const bool SQLite = rbnSQLite->isChecked();
  pgcEngine->setCurrentIndex(SQLite ? 0 : 1);
  cmbTable->setEnabled(rbnTable->isChecked());
  btnListTables->setEnabled(rbnTable->isChecked());
  memQuery->setEnabled(rbnQuery->isChecked());
  const TDatabaseConnection C = Connection();
  // SQLite needs a file, while PostgreSQL needs none of its parts, as empty ones take defaults. An
  // SQLite file with an empty table name keeps the button disabled; an empty PostgreSQL page with
  // the table "sales" enables it.
  btnLoad->setEnabled((!SQLite || !C.File.isEmpty()) && !(C.Table.isEmpty() && C.Query.isEmpty()));
}
