// Messages of the system as a terminal shows them.
#pragma once

#include <string>

// The system's messages break lines with a single CR or CR LF; a terminal wants LF.
std::string TerminalLines(const std::string& Text);
