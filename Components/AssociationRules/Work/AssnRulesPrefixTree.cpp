#include "AssnRulesPrefixTree.h"

#include <algorithm>
#include <numeric>

#include "Classes.h"

TCandidatePrefixTree::TCandidatePrefixTree(std::vector<int> CodeOf) : FCodeOf(std::move(CodeOf)) {
  FPosition.assign(FCodeOf.size(), -1);
}

void TCandidatePrefixTree::Build(const int* Items, int Count, int K) {
  Assert(K >= 1, "TCandidatePrefixTree.Build: candidates of at least one item");
  FK = K;
  const std::size_t Width = static_cast<std::size_t>(K);
  // The candidates in codes, each ascending, then in lexicographic order of their codes.
  TBudgetVector<int> Keys(static_cast<std::size_t>(Count) * Width);
  for (std::size_t I = 0; I < Keys.size(); ++I) {
    const int Code = FCodeOf[static_cast<std::size_t>(Items[I])];
    Assert(Code >= 0, "TCandidatePrefixTree.Build: every article of a candidate has a code");
    Keys[I] = Code;
  }
  for (int I = 0; I < Count; ++I) std::sort(Keys.begin() + I * K, Keys.begin() + (I + 1) * K);
  TBudgetVector<int> Order(static_cast<std::size_t>(Count));
  std::iota(Order.begin(), Order.end(), 0);
  const int* Key = Keys.data();
  std::sort(Order.begin(), Order.end(), [&](int A, int B) {
    return std::lexicographical_compare(Key + A * Width, Key + (A + 1) * Width, Key + B * Width,
                                        Key + (B + 1) * Width);
  });
  FCode.assign(Width, {});
  FChildren.assign(Width - 1, {});
  FLeafOf.assign(static_cast<std::size_t>(Count), 0);
  const int* Previous = nullptr;
  for (const int C : Order) {
    const int* This = Key + C * Width;
    // A new node at every depth from the first where the candidate leaves its predecessor's path.
    int D = 0;
    if (Previous != nullptr)
      while (D < K && Previous[D] == This[D]) ++D;
    Assert(D < K, "TCandidatePrefixTree.Build: distinct candidates");
    for (; D < K; ++D) {
      const std::size_t X = static_cast<std::size_t>(D);
      if (X + 1 < Width) FChildren[X].push_back(static_cast<int>(FCode[X + 1].size()));
      FCode[X].push_back(This[D]);
    }
    FLeafOf[static_cast<std::size_t>(C)] = static_cast<int>(FCode[Width - 1].size()) - 1;
    Previous = This;
  }
  for (std::size_t X = 0; X + 1 < Width; ++X) FChildren[X].push_back(static_cast<int>(FCode[X + 1].size()));
  FLeafCount.assign(FCode[Width - 1].size(), 0);
}

bool TCandidatePrefixTree::Count(const int* Items, int M, int Weight) {
  if (FCodes.size() < static_cast<std::size_t>(M)) FCodes.resize(static_cast<std::size_t>(M));
  int N = 0;
  for (int J = 0; J < M; ++J) {
    const int Code = FCodeOf[static_cast<std::size_t>(Items[J])];
    if (Code >= 0) FCodes[static_cast<std::size_t>(N++)] = Code;
  }
  if (N < FK || FCode.empty()) return true;
  std::sort(FCodes.begin(), FCodes.begin() + N);
  for (int J = 0; J < N; ++J) FPosition[static_cast<std::size_t>(FCodes[static_cast<std::size_t>(J)])] = J;
  FCodeCount = N;
  FWeight = Weight;
  FFound = false;
  Descend(0, 0, static_cast<int>(FCode[0].size()), 0);
  for (int J = 0; J < N; ++J) FPosition[static_cast<std::size_t>(FCodes[static_cast<std::size_t>(J)])] = -1;
  return !FFound;
}

inline void TCandidatePrefixTree::Visit(int D, int Node, int Pos) {
  if (D == FK - 1) {
    FLeafCount[static_cast<std::size_t>(Node)] += FWeight;
    FFound = true;
    return;
  }
  const int* Children = FChildren[static_cast<std::size_t>(D)].data();
  Descend(D + 1, Children[Node], Children[Node + 1], Pos + 1);
}

void TCandidatePrefixTree::Descend(int D, int Begin, int End, int From) {
  const int* Code = FCode[static_cast<std::size_t>(D)].data();
  const int* Codes = FCodes.data();
  // A node of depth D needs FK - D - 1 more articles after its own: its article is at a position
  // of From .. Last.
  const int Last = FCodeCount - (FK - D);
  if (Last < From) return;
  if (End - Begin <= 2 * (Last - From + 1)) {
    // Few children: each is looked up in the transaction. A child's code exceeds its parent's, so
    // a position at all is one after the parent.
    const int* Position = FPosition.data();
    const int LastCode = Codes[Last];
    for (int N = Begin; N < End && Code[N] <= LastCode; ++N)
      if (const int P = Position[Code[N]]; P >= 0) Visit(D, N, P);
  } else {
    // Many children: the transaction's articles are searched among them, both ascending.
    int N = Begin;
    for (int P = From; P <= Last && N < End; ++P) {
      N = static_cast<int>(std::lower_bound(Code + N, Code + End, Codes[P]) - Code);
      if (N < End && Code[N] == Codes[P]) Visit(D, N++, P);
    }
  }
}
