// A language source for the tests of the named-text tables: records every request and answers
// from a table.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "QD_LangFile.h"

struct TRecordingLanguageSource : TLanguageSource {
  std::vector<std::string> Keys;               // "Section/Ident" of every request, in order
  std::vector<std::string> Defaults;           // the default text of every request, in order
  std::map<std::string, std::string> Answers;  // Ident -> text; the others get their default
  std::string FailOn;                          // an Ident whose request throws

  std::string ReadText(const std::string& Section, const std::string& Ident,
                       const std::string& Default) override {
    Keys.push_back(Section + "/" + Ident);
    Defaults.push_back(Default);
    if (!FailOn.empty() && Ident == FailOn) throw std::runtime_error("source failed");
    auto It = Answers.find(Ident);
    return It == Answers.end() ? Default : It->second;
  }
};
