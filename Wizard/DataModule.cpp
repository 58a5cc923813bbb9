#include "DataModule.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>

#include "Dialogs.h"
#include "ProgressForm.h"
#include "WizardForm.h"

TDM* DM = nullptr;

TDM::TDM(QObject* Parent) : QObject(Parent) { setObjectName(QStringLiteral("DM")); }

TDM::~TDM() = default;

bool TDM::ImportTextFile(const QString& FileName) { return !FileName.isEmpty(); }

void TDM::OnBeforeRefresh(TObject*) { frmWizard->BeginProcess(); }
void TDM::OnAfterRefresh(TObject*) { frmWizard->EndProcess(); }
void TDM::AssociationRulesAfterMineRules(TObject* Sender) { OnAfterRefresh(Sender); }

void TDM::DBAssociationRulesProgress(TObject*, int APercentValue, const std::string& AProgressText) {
  if (!frmProgress || !frmProgress->isVisible()) return;
  frmProgress->lblDescription->setText(QString::fromStdString(AProgressText));
  frmProgress->ProgressBar->setValue(APercentValue);
  QCoreApplication::processEvents();
}

void TDM::ConnectWizard() {}
int TDM::FieldCount() const { return 0; }
QString TDM::FieldCaption(int) const { return {}; }
int TDM::FieldRole(int) const { return 2; }
void TDM::SetFieldRole(int, int) {}
void TDM::RebindAndAddFields() {}
void TDM::FillTransactions() {}
void TDM::ClearResults() {}
void TDM::EmptyRuleDataSets() {}
void TDM::SetRuleDataSetsActive(bool) {}
void TDM::SetMinerRanges(double, double, double, double) {}
void TDM::MineRules() {}
int TDM::RuleCount() const { return 0; }
void TDM::RequestMinerStop() {}

void InitializeApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("Solvane"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Solvane"));
}

void CreateTopLevelObjects() {
  frmWizard = new TfrmWizard;
  frmProgress = new TfrmProgress;
  DM = new TDM;
  DM->ConnectWizard();
}

void FreeTopLevelObjects() {
  delete DM;
  DM = nullptr;
  delete frmProgress;
  frmProgress = nullptr;
  delete frmWizard;
  frmWizard = nullptr;
}
