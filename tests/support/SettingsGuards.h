// Guards of the process-wide settings a test changes: each takes the new value and gives the
// former one back when the scope ends, so that a failing assertion does not leak into the next
// test.
#pragma once

#include <string>

#include "AssociationRules.h"
#include "QD_Text.h"
#include "SysUtils.h"

// A variable of the process (a named text, the host hooks): kept, and restored at the end.
template <class T>
class TRestoreGuard {
public:
  explicit TRestoreGuard(T& Variable) : FVariable(Variable), FSaved(Variable) {}
  ~TRestoreGuard() { FVariable = FSaved; }
  TRestoreGuard(const TRestoreGuard&) = delete;
  TRestoreGuard& operator=(const TRestoreGuard&) = delete;

private:
  T& FVariable;
  T FSaved;
};

// The miner's host hooks, for tests that install their own.
class HostHooksGuard : public TRestoreGuard<TAssnRulesHost> {
public:
  HostHooksGuard() : TRestoreGuard(AssnRulesHost()) {}
};

class DecimalSeparatorGuard {
public:
  explicit DecimalSeparatorGuard(char Separator) : FOld(DecimalSeparator()) {
    SetDecimalSeparator(Separator);
  }
  ~DecimalSeparatorGuard() { SetDecimalSeparator(FOld); }
  DecimalSeparatorGuard(const DecimalSeparatorGuard&) = delete;
  DecimalSeparatorGuard& operator=(const DecimalSeparatorGuard&) = delete;

private:
  char FOld;
};

// The locale of the case-insensitive collation.
class CollationLocaleGuard {
public:
  explicit CollationLocaleGuard(const std::string& Locale) : FOld(CollationLocale()) {
    SetCollationLocale(Locale);
  }
  ~CollationLocaleGuard() { SetCollationLocale(FOld); }
  CollationLocaleGuard(const CollationLocaleGuard&) = delete;
  CollationLocaleGuard& operator=(const CollationLocaleGuard&) = delete;

private:
  std::string FOld;
};
