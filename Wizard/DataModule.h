// The data module: the component graph of the whole run (the imported table, the transaction
// source, the miner and the two rule data sets), the import of a purchase file and the relays
// that bracket and report every long operation.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "ImportFormat.h"

class TAssnRulesDataSetView;
class TAssnRulesRecordModel;
class TAssnRulesTreeNodeDataSet;
class TAssociationRules;
class TDBAssociationRules;
class TMemoryTable;
class TObject;
struct TDatabaseSource;
struct TImportCallbacks;
class TfrmProgress;
class TfrmWizard;

class TDM : public QObject {
  Q_OBJECT

public:
  // The module brackets its long work in Wizard and reports it in ProgressWindow.
  TDM(TfrmWizard& Wizard, TfrmProgress& ProgressWindow, QObject* Parent = nullptr);
  ~TDM() override;

  // The imported purchase file.
  TMemoryTable* Table;
  // The transaction source bound to Table.
  TDBAssociationRules* DBAssociationRules;
  // The miner, trained on DBAssociationRules.
  TAssociationRules* AssociationRules;
  // All rules of the miner, and the rules of the node selected in the wizard's rule tree.
  TAssnRulesDataSetView* AssnRulesDataSetView;
  TAssnRulesTreeNodeDataSet* AssnRulesTreeNodeDataSet;
  // The data sources of the two rule grids.
  TAssnRulesRecordModel* dsrRules;
  TAssnRulesRecordModel* dsrRuleNodes;

  // Imports FileName in Format into Table, its first DefaultImportRecordLimit records or, with
  // AllRecords, every record; false when the name is empty, the format is invalid or the user
  // cancelled.
  bool ImportFile(const QString& FileName, TImportFormat Format, bool AllRecords);
  // The records the last import read and the records of its whole file; -1 before any import.
  long long RecordsRead = -1;
  long long RecordsInFile = -1;
  // Reads the database table or query Source into Table as a file is read (the same progress,
  // Cancel and record limit; the password asked through the dialogs); false when the user
  // cancelled or declined the password. Raises EDatabaseSourceError.
  bool ImportDatabase(const TDatabaseSource& Source, bool AllRecords);

  // The module's creation handler, run once the components above are set up; it has nothing to add.
  void DataModuleCreate();

  // Relays bound to the components' events.
  void OnBeforeRefresh(TObject* Sender);
  void OnAfterRefresh(TObject* Sender);
  void AssociationRulesAfterMineRules(TObject* Sender);
  void DBAssociationRulesProgress(TObject* Sender, int APercentValue, const std::string& AProgressText);

  // What the wizard asks of the components.
  int FieldCount() const;
  QString FieldCaption(int Index) const;
  int FieldRole(int Index) const;
  void SetFieldRole(int Index, int Role);
  void RebindAndAddFields();
  void FillTransactions();
  void ClearResults();
  void EmptyRuleDataSets();
  void SetRuleDataSetsActive(bool Active);
  void SetMinerRanges(double MinSupport, double MaxSupport, double MinConfidence, double MaxConfidence);
  void MineRules();
  // The rule limit of the next run (0: none), and the miner's message when the last run cut the
  // rules (else empty).
  void SetMaxRules(int Count);
  std::string RulesLimitedMessage() const;
  int RuleCount() const;
  void RequestMinerStop();
  void ResetMinerStop();

private:
  // The callbacks of an import: the wizard's process bracket, the progress window, its Cancel.
  void SetImportCallbacks(TImportCallbacks& Callbacks);
  // Runs Import; a cancelled one returns to step 1.
  bool RunImport(const std::function<bool()>& Import);
  // The wizard is never left locked by work that failed inside its bracket.
  void EndOpenBracket();

  TfrmWizard& FWizard;
  TfrmProgress& FProgress;
};

extern TDM* DM;

// Names the application "Solvane" (its title, also the caption of the message boxes).
void InitializeApplication();

// Creates the three top-level objects in their order (wizard, progress window, data module) and
// hands each the others it works with; FreeTopLevelObjects destroys them.
void CreateTopLevelObjects();
void FreeTopLevelObjects();
