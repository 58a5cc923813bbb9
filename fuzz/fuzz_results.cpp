// The result loader on arbitrary INI texts: a load either succeeds with results whose every
// reference lies inside what was loaded, or fails and leaves the miner without results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "AssociationRules.h"
#include "QD_IniFile.h"

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

long long WalkNode(const TAssociationRules& M, const TRuleNode* N) {
  long long Sum = N->Item;
  if (N != M.RuleTree()->Root()) Check(N->ItemSet != nullptr && M.IndexOfItemSet(N->ItemSet) >= 0);
  for (int I = 0; I < N->RuleCount(); ++I) Sum += N->Rules(I)->Antecedent->Count();
  for (int I = 0; I < N->SubNodeCount(); ++I) Sum += WalkNode(M, N->SubNodes(I));
  return Sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TIniFileStore Store;
  try {
    Store.SetText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const EIniFileError&) {
    return 0;
  }
  TAssociationRules M;
  try {
    M.LoadSettings(&Store, "", "");
  } catch (const Exception&) {
    Check(!M.RulesMined() && M.Rules()->Count() == 0 && M.LargeItemSets()->Count() == 0 &&
          M.PositionCount() == 0 && M.RuleTree()->NodeCount() == 0);
    return 0;
  }
  const int NAIDs = static_cast<int>(M.AIDList().size());
  for (int I = 0; I < M.LargeItemSets()->Count(); ++I)
    for (int Item : *M.LargeItemSets()->Items(I)) Check(Item >= 0 && Item < NAIDs);
  for (int I = 0; I < M.Rules()->Count(); ++I) {
    const TRule* R = M.Rules()->Rules(I);
    Check(M.IndexOfItemSet(R->ItemSet) >= 0 && M.IndexOfItemSet(R->Antecedent) >= 0 &&
          M.IndexOfItemSet(R->Consequent) >= 0);
    M.ItemSetText(R->Antecedent);
  }
  WalkNode(M, M.RuleTree()->Root());
  // What was loaded saves and loads again to the same text.
  TIniFileStore Saved;
  M.SaveSettings(&Saved, "", "");
  TAssociationRules Again;
  Again.LoadSettings(&Saved, "", "");
  TIniFileStore Resaved;
  Again.SaveSettings(&Resaved, "", "");
  Check(Resaved.GetText() == Saved.GetText());
  return 0;
}
