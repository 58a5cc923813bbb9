// Saving of the widget pictures when SOLVANE_VIEWS_PNG_DIR names a folder.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

inline void SaveWidgetPicture(QWidget& Widget, const QString& Name) {
  const QByteArray Dir = qgetenv("SOLVANE_VIEWS_PNG_DIR");
  if (Dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(Dir));
  Widget.grab().save(QDir(QString::fromLocal8Bit(Dir)).filePath(Name + ".png"));
}
