#include "RenderOptions.h"

namespace {

// Takes "--out DIR" or "--out=DIR" out of the arguments; the rest are solvane-mine's.
bool TakeOutDir(std::vector<std::string>& Args, std::string& Dir) {
  for (std::size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] == "--out") {
      if (I + 1 >= Args.size()) throw EUsageError("--out: a folder is needed");
      Dir = Args[I + 1];
      Args.erase(Args.begin() + static_cast<long>(I), Args.begin() + static_cast<long>(I) + 2);
      return true;
    }
    if (Args[I].rfind("--out=", 0) == 0) {
      Dir = Args[I].substr(6);
      Args.erase(Args.begin() + static_cast<long>(I));
      return true;
    }
  }
  return false;
}

}  // namespace

const char* const RenderUsageLine = "Usage: solvane-render [solvane-mine options] --out DIR FILE\n";

TRenderOptions ParseRenderOptions(std::vector<std::string> Args) {
  TRenderOptions Options;
  bool HasOut = TakeOutDir(Args, Options.OutDir);
  TMineOptions& Mine = Options.Mine;
  Mine = ParseMineOptions(Args);
  // Of solvane-mine's options the file, column, threshold and memory ones apply here.
  if (!Mine.ShowResults.empty()) throw EUsageError("--show-results: not an option of solvane-render");
  if (!Mine.SaveResults.empty()) throw EUsageError("--save-results: not an option of solvane-render");
  if (Mine.Format != TOutputFormat::ofText) throw EUsageError("--format: not an option of solvane-render");
  if (Mine.ItemSets) throw EUsageError("--itemsets: not an option of solvane-render");
  if (!Mine.Help && !Mine.Version && !HasOut) throw EUsageError("--out DIR is needed");
  return Options;
}

std::string RenderHelpText() {
  return std::string(RenderUsageLine) +
         "Mines FILE and writes text.png, tree.png, tree-rules.png, crosstable.png, table.png,\n"
         "rulemap.png, articles.png and text.txt into DIR. Of the solvane-mine options below,\n"
         "those of the file, its columns, the thresholds and the memory limit apply:\n\n" +
         UsageText();
}
