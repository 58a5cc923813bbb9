// The localization manager and the protocol of the tables of named texts.
//
// A named text is a std::string variable of its unit, initialised with its Russian default and read
// at the moment of use. Each unit with named texts has a table routine (TTextTableProc) that
// replaces all of them from a language source, and registers it with the one global manager
// QDLocalization() when the unit is initialised.
//
// Registration order follows the units' dependencies, as units are initialised in that order. Since
// C++ does not order the static initialisers of different sources, every unit with named texts
// offers an idempotent Initialize<Unit>() that first calls the Initialize functions of the units it
// uses and then registers its own table; a namespace-scope static of the unit calls it. Example:
//
//   void InitializeDBAssociationRules() {
//     static bool Done = false;
//     if (Done) return;
//     Done = true;
//     InitializeQD_BigSet();
//     RegisterTextTable(&LocalizeDBAssociationRules);
//   }
//   namespace { const bool GInit = (InitializeDBAssociationRules(), true); }
//
// A table routine is best written with LocalizeTextTable over a table of TNamedText entries.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "Classes.h"

// The outside object that answers texts of a language: the text to use for Ident in Section, or
// Default when it has none.
class TLanguageSource {
public:
  virtual ~TLanguageSource() = default;
  virtual std::string ReadText(const std::string& Section, const std::string& Ident,
                               const std::string& Default) = 0;
};

// A unit's table routine: replaces every named text of the unit from Source. An empty Section
// means the unit's default section (its unit name); Prefix goes in front of every key.
using TTextTableProc = void (*)(TLanguageSource* Source, const std::string& Section,
                                const std::string& Prefix);

// Offered by components: runs the component's unit's table routine with the same arguments.
// The interface does not own the component and cannot delete it.
class ILocalizable {
public:
  virtual void Localize(TLanguageSource* Source, const std::string& Section, const std::string& Prefix) = 0;

protected:
  ~ILocalizable() = default;
};

// The global localization manager: the registered table routines in order of registration, each at
// most once.
class TQDLocalization : public TComponent {
public:
  TQDLocalization() : TComponent(nullptr) {}
  std::string ClassName() const override { return "TQDLocalization"; }

  // Appends Routine unless it is already registered; a null routine is ignored.
  void RegisterTextTable(TTextTableProc Routine);
  const std::vector<TTextTableProc>& TextTables() const { return FTextTables; }
  // Runs every registered table routine, in order of registration, with the default sections.
  void LocalizeAll(TLanguageSource* Source, const std::string& Prefix = std::string());

private:
  std::vector<TTextTableProc> FTextTables;
};

// The one manager; created on first use, before any unit registers a table.
TQDLocalization* QDLocalization();

// QDLocalization()->RegisterTextTable(Routine).
void RegisterTextTable(TTextTableProc Routine);

// One entry of a unit's table of named texts.
struct TNamedText {
  const char* Name;   // the text's name, also its key
  std::string* Text;  // the named text variable
  bool Caption;       // read under Name + ".Caption" (label texts)
};

// The body of a table routine: the effective section is Section, or DefaultSection when Section is
// empty; each text in table order is replaced by Source->ReadText(section, Prefix + key, current
// value). An error of the source passes through and leaves the earlier texts replaced.
void LocalizeTextTable(TLanguageSource* Source, const std::string& Section, const std::string& Prefix,
                       const std::string& DefaultSection, std::initializer_list<TNamedText> Table);
