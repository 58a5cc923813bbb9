/*
 * Copies the text, turning CR LF or a lone CR into one LF; LF alone stays.
 */
#include "TerminalText.h"

std::string TerminalLines(const std::string& Text) {
  std::string Out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r') {
      Out += '\n';
      if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      Out += Text[i];
    }
  }
  return Out;
}
