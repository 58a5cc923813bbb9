/*
 * Implements the basic operations of item sets and the storage of the rule list. The list keeps an
 * array of pointers, while the rules themselves are constructed in blocks that stay put as the
 * array grows, so a rule's address holds until it is removed. Adding a rule first extends the
 * array with a null entry and then fills it; clearing destroys the rules before freeing their
 * blocks.
 */
#include "AssnRulesItemSets.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AssociationRules.h"

void AssnRulesIndexError(int Index, int High, const char* Name) {
  throw Exception(
      Format(AssociationRulesTexts::msgIndexError,
             {static_cast<long long>(Index), 0LL, static_cast<long long>(High), std::string(Name)}));
}

// ---------------------------------------------------------------------------------------------
// TItemSet, TItemSets

void TItemSet::Assign(const TPersistent* Source) {
  TIndexSet::Assign(Source);
  if (const auto* S = dynamic_cast<const TItemSet*>(Source)) {
    SupportCount = S->SupportCount;
    Pruned = S->Pruned;
  }
}

void TItemSet::SetItems(const int* Items, int K) {
  SetCapacity(K);
  SetCount(K);
  // The test keeps memcpy from being handed pointers that may be null for an empty set.
  if (K > 0) std::memcpy(FItems, Items, sizeof(int) * static_cast<std::size_t>(K));
}

TPersistent* TItemSets::CreateItem() { return new TItemSet(); }

void TItemSets::Pack() {
  TPersistentList::Pack();
  TMemMgrActivation Active(MemoryManager());
  for (int I = 0; I < Count(); ++I) Items(I)->Pack();
}

// ---------------------------------------------------------------------------------------------
// TRule, TRules

std::string TRule::AntecedentText() const {
  Assert(Owner != nullptr, "TRule.AntecedentText: the rule has an owner");
  return Owner->ItemSetText(Antecedent);
}

std::string TRule::ConsequentText() const {
  Assert(Owner != nullptr, "TRule.ConsequentText: the rule has an owner");
  return Owner->ItemSetText(Consequent);
}

// Copies the set pointers, not the sets, so both rules refer to the same item sets afterwards.
void TRule::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRule*>(Dest);
  Assert(D != nullptr, "TRule.Assign: the source is a rule");
  D->Owner = Owner;
  D->ItemSet = ItemSet;
  D->Antecedent = Antecedent;
  D->Consequent = Consequent;
  D->Confidence = Confidence;
  D->Support = Support;
}

TRules::~TRules() { Clear(); }

TRule* TRules::MakeRule() {
  if (FBlocks.empty() || FBlocks.back().Used == FBlocks.back().Size) {
    // Each block is twice the last up to the limit: 16, 32, 64 and so on to 4096 rules.
    const int Size = FBlocks.empty() ? FirstBlockRules : std::min(FBlocks.back().Size * 2, MaxBlockRules);
    // Room is made before the block is allocated, so that push_back cannot throw and lose it.
    if (FBlocks.size() == FBlocks.capacity()) FBlocks.reserve(std::max<std::size_t>(8, FBlocks.size() * 2));
    FBlocks.push_back({BudgetAlloc(static_cast<std::size_t>(Size) * sizeof(TRule)), Size, 0});
  }
  TBlock& B = FBlocks.back();
  return ::new (static_cast<TRule*>(B.Memory) + B.Used++) TRule();
}

void TRules::FreeBlocks() {
  for (const TBlock& B : FBlocks) BudgetFree(B.Memory, static_cast<std::size_t>(B.Size) * sizeof(TRule));
  FBlocks.clear();
}

TRule* TRules::Add() {
  SetCount(FCount + 1);
  TRule* R = MakeRule();
  FItems[FCount - 1] = R;
  return R;
}

void TRules::Clear() {
  // Rules made by placement new need explicit destructor calls, and these must precede FreeBlocks;
  // entries left null by SetCount are skipped.
  for (int I = 0; I < FCount; ++I)
    if (FItems[I] != nullptr) FItems[I]->~TRule();
  FreeBlocks();
  FItems.clear();
  FItems.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
}

TRule* TRules::Rules(int Index) const {
  if (Index < 0 || Index >= FCount) AssnRulesIndexError(Index, FCount - 1, "Rules");
  return FItems[Index];
}

// Shrinking destroys the rules past the new count; growing adds null entries. Reaching the
// capacity already counts as full: from an empty list the first Add sets it to 11, and the
// eleventh to 21.
void TRules::SetCount(int NewCount) {
  if (!(NewCount >= 0)) Assert(false, "TRules.SetCount: a count of at least 0");
  if (NewCount < FCount) {
    for (int I = NewCount; I < FCount; ++I)
      if (FItems[I] != nullptr) FItems[I]->~TRule();
  } else if (NewCount > FCount && NewCount >= FCapacity) {
    // A full list grows to the new count + 10; the storage beneath grows geometrically so that
    // filling millions of rules stays linear.
    FCapacity = NewCount + 10;
    const std::size_t Wanted = static_cast<std::size_t>(FCapacity);
    if (Wanted > FItems.capacity()) FItems.reserve(std::max(Wanted, FItems.capacity() * 3 / 2));
  }
  FItems.resize(static_cast<std::size_t>(NewCount), nullptr);
  FCount = NewCount;
}

void TRules::SetCapacity(int NewCapacity) {
  Assert(NewCapacity >= 0, "TRules.SetCapacity: a capacity of at least 0");
  // A capacity below the count drops the rules beyond it.
  if (NewCapacity < FCount) SetCount(NewCapacity);
  FCapacity = NewCapacity;
  const std::size_t Wanted = static_cast<std::size_t>(NewCapacity);
  if (Wanted > FItems.capacity()) FItems.reserve(Wanted);
}

void TRules::AssignTo(TPersistent* Dest) const {
  auto* D = dynamic_cast<TRules*>(Dest);
  Assert(D != nullptr, "TRules.Assign: the target is a rule list");
  // Clearing the target would destroy the source when both are one list.
  if (D == this) return;
  D->Clear();
  D->SetCapacity(FCapacity);
  for (int I = 0; I < FCount; ++I) D->Add()->Assign(FItems[I]);
}
