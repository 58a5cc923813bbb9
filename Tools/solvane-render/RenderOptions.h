// Command line of solvane-render: solvane-mine's options of the file, its columns, the thresholds
// and the memory limit, and the output folder.
#pragma once

#include <string>
#include <vector>

#include "MineOptions.h"

struct TRenderOptions {
  TMineOptions Mine;
  // --out: the folder that gets the pictures.
  std::string OutDir;
};

// Reads the arguments after the program name. Raises EUsageError with a message naming the
// offending argument. With --help or --version neither --out nor FILE is needed.
TRenderOptions ParseRenderOptions(std::vector<std::string> Args);

// The line that follows a usage error.
extern const char* const RenderUsageLine;
std::string RenderHelpText();
