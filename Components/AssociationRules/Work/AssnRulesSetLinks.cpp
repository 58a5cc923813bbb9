/*
 * Precomputes, for every large set, its support, last article, faces and range of one-larger sets,
 * so that rule generation can follow indexes instead of comparing items. The constructor walks the
 * levels from small to large, because the links of a set refer to sets of the level before. It
 * also notes whether the levels are ordered, which decides if children are searched in their range
 * or looked up by items.
 */
#include "AssnRulesSetLinks.h"

#include "AssociationRules.h"

TAssnRulesSetLinks::TAssnRulesSetLinks(const TAssociationRules& Miner, const TAssnRulesLevelIndex& AIndex)
    : Index(AIndex) {
  Assert(Index.Valid(), "TAssnRulesSetLinks: Positions describe the large sets");
  const TItemSets* Sets = Miner.LargeItemSets();
  const int N = Sets->Count();
  const auto Count = static_cast<std::size_t>(N);
  FObjects.resize(Count);
  FSupport.resize(Count);
  FLast.resize(Count);
  FChildren.resize(Count);
  const int LevelCount = Miner.PositionCount();
  FLevels.resize(static_cast<std::size_t>(LevelCount));
  std::vector<int> Scratch;
  for (int K = 0; K < LevelCount; ++K) {
    TLevel& V = FLevels[static_cast<std::size_t>(K)];
    const int Size = K + 1;
    V.First = Miner.Positions(K);
    const int End = K + 1 < LevelCount ? Miner.Positions(K + 1) : N;
    if (Size >= 2) V.Faces.reserve(static_cast<std::size_t>(End - V.First) * static_cast<std::size_t>(Size));
    for (int I = V.First; I < End; ++I) {
      const auto At = static_cast<std::size_t>(I);
      TItemSet* Set = Sets->Items(I);
      const int* D = Set->Data();
      FObjects[At] = Set;
      FSupport[At] = Set->SupportCount;
      FLast[At] = D[Size - 1];
      // One pair out of order, or equal, turns off the child ranges for all levels, as they rely
      // on sorted neighbours.
      if (I > V.First && CompareItems(FObjects[At - 1]->Data(), D, Size) >= 0) FOrdered = false;
      if (Size == 1 && D[0] >= 0) {
        const auto Article = static_cast<std::size_t>(D[0]);
        if (Article >= FSingleOf.size()) FSingleOf.resize(Article + 1, None);
        if (FSingleOf[Article] == None) FSingleOf[Article] = I;
      }
      if (Size < 2) continue;
      // Scratch starts without the first article, and each step puts one article back over the
      // next. For {2,5,9} it holds {5,9}, then {2,9}, then {2,5}.
      Scratch.assign(D + 1, D + Size);
      for (int J = 0; J < Size; ++J) {
        if (J > 0) Scratch[static_cast<std::size_t>(J - 1)] = D[J - 1];
        const int Face = Index.IndexOf(Scratch.data(), Size - 1);
        // A face lies in the previous level, so its support has already been stored.
        V.Faces.push_back({Face, Face == None ? 0 : FSupport[static_cast<std::size_t>(Face)]});
      }
      // The last face is the prefix; in order, the sets of one prefix follow each other.
      const int Prefix = V.Faces.back().Set;
      if (Prefix == None) continue;
      TRange& R = FChildren[static_cast<std::size_t>(Prefix)];
      if (R.Begin == R.End) R.Begin = I;
      R.End = I + 1;
    }
  }
}

// Serves unordered levels. FScratch is shared by all calls on this object, so they must not run at
// the same time.
int TAssnRulesSetLinks::ChildByItems(int Prefix, int Item) const {
  const TItemSet* P = FObjects[static_cast<std::size_t>(Prefix)];
  FScratch.assign(P->begin(), P->end());
  FScratch.push_back(Item);
  return Find(FScratch.data(), static_cast<int>(FScratch.size()));
}
