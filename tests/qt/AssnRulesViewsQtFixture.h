// A miner that has mined a small purchase file, for the widget tests, and saving of the widget
// pictures when SOLVANE_VIEWS_PNG_DIR names a folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "AssociationRules.h"
#include "DBAssociationRules.h"
#include "MemoryTable.h"
#include "TextFileImport.h"

// Takes the purchases along the whole import path: a text file, a memory table, the transactions
// of FSource, then the miner. Each stage is given a pointer to the one before, so the members are
// declared in that order.
class TQtMinedRules {
public:
  TQtMinedRules(const std::vector<std::vector<std::string>>& Purchases, double MinSupport, double MaxSupport,
                double MinConfidence, double MaxConfidence) {
    QTemporaryDir Dir;
    const QString File = Dir.filePath("purchases.txt");
    {
      // The inner block closes the file, and so flushes it, before the import reads it. Purchase 1
      // of {X, Y} becomes the lines T1, tab, X and T1, tab, Y.
      QFile Out(File);
      Out.open(QIODevice::WriteOnly);
      Out.write("TID\tAID\r\n");
      for (std::size_t t = 0; t < Purchases.size(); ++t)
        for (const std::string& A : Purchases[t])
          Out.write(QByteArray("T") + QByteArray::number(static_cast<qulonglong>(t)) + '\t' +
                    QByteArray::fromStdString(A) + "\r\n");
    }
    ImportTextFile(FTable, File.toStdString(), {}, NoImportRecordLimit);
    FSource.SetDataSet(&FTable);
    FSource.AddFields();
    FSource.FillTransactions();
    FMiner = std::make_unique<TAssociationRules>();
    FMiner->SetTrainSet(&FSource);
    // The limits must be in place before MineRules, which runs once, here in the constructor.
    FMiner->SetMinSupport(MinSupport);
    FMiner->SetMaxSupport(MaxSupport);
    FMiner->SetMinConfidence(MinConfidence);
    FMiner->SetMaxConfidence(MaxConfidence);
    FMiner->MineRules();
  }
  ~TQtMinedRules() { FMiner.reset(); }
  TAssociationRules& Miner() { return *FMiner; }

private:
  TMemoryTable FTable;
  TDBAssociationRules FSource;
  std::unique_ptr<TAssociationRules> FMiner;
};

// Of five purchases X, Y and Z are each in four (80 %), each pair of them in three (60 %), all
// three in two (40 %) and W in one (20 %).
inline std::vector<std::vector<std::string>> WorkedPurchasesQt() {
  return {{"X", "Y", "Z"}, {"X", "Y"}, {"X", "Z"}, {"Y", "Z"}, {"X", "Y", "Z", "W"}};
}

// Does nothing when the variable is unset or empty; otherwise the folder is created if needed.
inline void SaveWidgetPicture(QWidget& Widget, const QString& Name) {
  const QByteArray Dir = qgetenv("SOLVANE_VIEWS_PNG_DIR");
  if (Dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(Dir));
  Widget.grab().save(QDir(QString::fromLocal8Bit(Dir)).filePath(Name + ".png"));
}
