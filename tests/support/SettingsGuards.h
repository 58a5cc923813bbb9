// Sets the locale of the case-insensitive collation for one test and gives the former one back.
#pragma once

#include <string>

#include "QD_Text.h"

class CollationLocaleGuard {
public:
  explicit CollationLocaleGuard(const std::string& Locale) : FOld(CollationLocale()) {
    SetCollationLocale(Locale);
  }
  ~CollationLocaleGuard() { SetCollationLocale(FOld); }

private:
  std::string FOld;
};
