// The settings store as the components use it, ReadStringList on top of it, the interface
// IStorable through which a component saves and loads itself, and TMemorySettingsStore, a small
// in-memory store (for tests and for hosts that need no file).
#pragma once

#include <map>
#include <string>

#include "Classes.h"
#include "QD_Types.h"

// A sectioned key-value store. A section may contain "\" to form nested sections; an ident names
// one value inside a section. Every read returns the value last written under the same section and
// ident, or Default when there is none.
class TSettingsStore : public TObject {
public:
  std::string ClassName() const override { return "TSettingsStore"; }

  virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) = 0;
  virtual double ReadFloat(const std::string& Section, const std::string& Ident, double Default) = 0;
  virtual int ReadInteger(const std::string& Section, const std::string& Ident, int Default) = 0;
  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value) = 0;
  // ReadFloat returns the written value exactly.
  virtual void WriteFloat(const std::string& Section, const std::string& Ident, double Value) = 0;
  virtual void WriteInteger(const std::string& Section, const std::string& Ident, int Value) = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) = 0;
  // The number of lines under Prefix + CountSuffix, line i (from 0) under Prefix + ItemInfix + i in
  // decimal. The default writes them with WriteInteger and WriteString.
  virtual void WriteStringList(const std::string& Section, const std::string& Prefix,
                               const TVectorString& List, const std::string& ItemInfix,
                               const std::string& CountSuffix);
};

// The reading counterpart of WriteStringList: List is emptied, then filled with the lines found
// (a missing count reads as 0 lines, a missing line as an empty string). Store errors pass through.
void ReadStringList(TSettingsStore* Store, const std::string& Section, const std::string& Prefix,
                    TVectorString& List, const std::string& ItemInfix = std::string(),
                    const std::string& CountSuffix = "_Lines");

// Section or Prefix as the storable components use it: "\" appended when it is not empty and does
// not already end in "\".
std::string WithTrailingBackslash(const std::string& Path);

// Offered by components that save and load themselves. The interface does not own the component
// and cannot delete it. Both operations first pass Section and Prefix through
// WithTrailingBackslash, then put Section in front of every section and Prefix in front of every
// ident they use.
class IStorable {
public:
  // Replaces the component's settings by those found in Store.
  virtual void LoadSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) = 0;
  // Writes the component's settings to Store.
  virtual void SaveSettings(TSettingsStore* Store, const std::string& Section, const std::string& Prefix) = 0;

protected:
  ~IStorable() = default;
};

// A store that keeps its values in memory, as text, with sections and idents compared without
// regard to ASCII case (as in an INI file). Floats are kept in their shortest exact form.
class TMemorySettingsStore : public TSettingsStore {
public:
  std::string ClassName() const override { return "TMemorySettingsStore"; }

  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) override;
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default) override;
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default) override;
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value) override;
  void WriteFloat(const std::string& Section, const std::string& Ident, double Value) override;
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;

  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  // The number of values in all sections.
  int ValueCount() const;
  void Clear() { FValues.clear(); }

private:
  using TKey = std::pair<std::string, std::string>;
  struct TKeyLess {
    bool operator()(const TKey& A, const TKey& B) const;
  };
  const std::string* Find(const std::string& Section, const std::string& Ident) const;
  std::map<TKey, std::string, TKeyLess> FValues;
};
