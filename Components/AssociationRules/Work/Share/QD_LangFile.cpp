/*
 * Keeps a duplicate-free list of routines and runs them in registration order against a language
 * source; a shared helper lets a routine overwrite its table of strings in place, with each
 * string's current text as the fallback.
 */
#include "QD_LangFile.h"

#include <algorithm>

void TQDLocalization::RegisterTextTable(TTextTableProc Routine) {
  if (Routine == nullptr) return;
  if (std::find(FTextTables.begin(), FTextTables.end(), Routine) == FTextTables.end())
    FTextTables.push_back(Routine);
}

void TQDLocalization::LocalizeAll(TLanguageSource* Source, const std::string& Prefix) {
  const std::vector<TTextTableProc> Tables = FTextTables;  // a routine may register more
  for (TTextTableProc Routine : Tables) Routine(Source, std::string(), Prefix);
}

TQDLocalization* QDLocalization() {
  static TQDLocalization Manager;
  return &Manager;
}

void RegisterTextTable(TTextTableProc Routine) { QDLocalization()->RegisterTextTable(Routine); }

void LocalizeTextTable(TLanguageSource* Source, const std::string& Section, const std::string& Prefix,
                       const std::string& DefaultSection, std::initializer_list<TNamedText> Table) {
  const std::string& Effective = Section.empty() ? DefaultSection : Section;
  for (const TNamedText& Entry : Table) {
    // With Prefix "Main." and Name "lblOk", a caption entry is looked up as "Main.lblOk.Caption",
    // any other entry as "Main.lblOk".
    std::string Key = Prefix + Entry.Name;
    if (Entry.Caption) Key += ".Caption";
    *Entry.Text = Source->ReadText(Effective, Key, *Entry.Text);
  }
}
