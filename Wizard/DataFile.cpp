#include "DataFile.h"

#include <algorithm>

#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

#include "MemoryTable.h"
#include "QD_UserFile.h"

namespace {

const char* const FormatTexts[ImportFormatCount] = {
    "Покупки, значения через табуляцию", "Покупки, значения через «;» (CSV)",
    "Покупки, значения через «,» (CSV)", "Покупки, значения через «|»", "Корзины: один чек в строке"};

}  // namespace

QString ImportFormatText(TImportFormat Format) {
  return QString::fromUtf8(FormatTexts[static_cast<int>(Format)]);
}

QString DataFileProblem(const QString& FileName) {
  const QFileInfo Info(FileName);
  if (!Info.exists()) return QStringLiteral("Файл \"%1\" не найден").arg(FileName);
  if (Info.isDir()) return QStringLiteral("\"%1\" - это папка, а не файл").arg(FileName);
  if (!Info.isFile()) return QString::fromStdString(Format(msgNotRegularFile, {FileName.toStdString()}));
  if (!Info.isReadable()) return QStringLiteral("Нет прав на чтение файла \"%1\"").arg(FileName);
  return QString();
}

QString NoRecordsMessage(const QString& FileName) {
  return QStringLiteral("В файле \"%1\" нет ни одной записи, только заголовок").arg(FileName);
}

void ShowPreview(QTableWidget* Grid, const TMemoryTable& Table) {
  Grid->clear();
  const int Fields = Table.Active() ? Table.FieldCount() : 0;
  const int Rows = Fields > 0 ? std::min(Table.RecordCount(), PreviewRecords) : 0;
  Grid->setColumnCount(Fields);
  Grid->setRowCount(Rows);
  QStringList Titles;
  for (int f = 0; f < Fields; ++f) Titles << QString::fromStdString(Table.Fields(f)->DisplayName());
  Grid->setHorizontalHeaderLabels(Titles);
  for (int r = 0; r < Rows; ++r)
    for (int f = 0; f < Fields; ++f)
      Grid->setItem(r, f, new QTableWidgetItem(QString::fromStdString(std::string(Table.Value(r, f)))));
  Grid->resizeColumnsToContents();
  // Sizing the last column to its contents ends its stretch: it fills the rest of the grid again.
  QHeaderView* Header = Grid->horizontalHeader();
  if (Header->stretchLastSection()) {
    Header->setStretchLastSection(false);
    Header->setStretchLastSection(true);
  }
}
