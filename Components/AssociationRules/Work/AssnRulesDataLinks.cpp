/*
 * Keeps a view's link and the miner's list of links consistent whichever side is destroyed first.
 * A link removes itself from the list when it dies or changes miner, and a dying list clears the
 * back pointers of the links it still holds.
 */
#include "AssnRulesDataLinks.h"

#include <algorithm>

#include "AssociationRules.h"

TAssnRulesDataLink::~TAssnRulesDataLink() {
  if (FAssnRules != nullptr) FAssnRules->RemoveDataLink(this);
}

void TAssnRulesDataLink::SetAssnRules(TAssociationRules* AValue) {
  if (AValue == FAssnRules) return;
  if (FAssnRules != nullptr) FAssnRules->RemoveDataLink(this);
  // The pointer is set before AddDataLink, because attaching refreshes the view at once and the
  // view asks the link for its miner.
  FAssnRules = AValue;
  if (FAssnRules != nullptr) FAssnRules->AddDataLink(this);
}

TAssnRulesDataLinks::~TAssnRulesDataLinks() {
  for (TAssnRulesDataLink* L : FItems)
    if (L != nullptr) L->FAssnRules = nullptr;
}

TAssnRulesDataLink* TAssnRulesDataLinks::Items(int Index) const {
  Assert(Index >= 0 && Index < Count(), "TAssnRulesDataLinks.Items: index within the list");
  return FItems[Index];
}

int TAssnRulesDataLinks::IndexOf(const TAssnRulesDataLink* Link) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Link);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TAssnRulesDataLinks::Remove(TAssnRulesDataLink* Link) {
  const int I = IndexOf(Link);
  if (I >= 0) FItems.erase(FItems.begin() + I);
}

void TAssnRulesDataLinks::RefreshPresentation() {
  // A view may detach while it refreshes: walk a copy, skipping links that left meanwhile.
  const std::vector<TAssnRulesDataLink*> Snapshot = FItems;
  // IndexOf compares addresses only, so a link destroyed during the walk is skipped without being
  // dereferenced.
  for (TAssnRulesDataLink* L : Snapshot)
    if (L != nullptr && IndexOf(L) >= 0) L->RefreshPresentation();
}
