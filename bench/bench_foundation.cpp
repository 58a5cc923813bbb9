// Foundation benchmarks on real baskets: building and emptying a list of index sets in its arena
// against the same sets on the ordinary heap; the index-set membership tests against the standard
// library's searches on the same data.
//   build/bench/bench_foundation --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QD_BigSet.h"
#include "QD_PersistentList.h"

namespace {

// Reads a basket file once per process and returns the cached baskets. There are two caches: one
// for retail.dat and one shared by every other name, so only one other file can be used in a run.
// An empty cache means not loaded yet, so a file that cannot be read yields an empty list and is
// tried again on the next call. Blank lines add no basket.
const std::vector<std::vector<int>>& Baskets(const char* Name) {
  static std::vector<std::vector<int>> Retail, Quest;
  auto& B = std::string(Name) == "retail.dat" ? Retail : Quest;
  if (B.empty()) {
    std::ifstream In(std::string(SOLVANE_DATA_DIR) + "/" + Name);
    std::string Line;
    while (std::getline(In, Line)) {
      std::istringstream S(Line);
      std::vector<int> T;
      int V;
      while (S >> V) T.push_back(V);
      if (!T.empty()) B.push_back(std::move(T));
    }
  }
  return B;
}

// Makes the items of the list TIndexSet objects, which the static_cast on the result of Add in the
// benchmarks relies on.
struct TSetList : TPersistentList {
  TPersistent* CreateItem() override { return new TIndexSet(); }
};

void BM_BuildAndClear_Arena(benchmark::State& State) {
  const auto& B = Baskets("retail.dat");
  for (auto _ : State) {
    TSetList L;
    L.SetCapacity(static_cast<int>(B.size()));
    for (const auto& T : B) {
      auto* S = static_cast<TIndexSet*>(L.Add());
      // Active lasts for one basket: it covers the Include and Pack calls and ends before the next
      // Add and before Clear.
      TMemMgrActivation Active(L.MemoryManager());
      for (int V : T) S->Include(V);
      S->Pack();
    }
    L.Clear();
    benchmark::DoNotOptimize(L.Count());
  }
  // An item here is a basket, not an article: 10 iterations over 1,000 baskets count as 10,000
  // items.
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * B.size()));
}
BENCHMARK(BM_BuildAndClear_Arena)->Unit(benchmark::kMillisecond);

// Takes the same steps as BM_BuildAndClear_Arena but without an activation. The vector holds plain
// pointers and does not free the sets, so the delete loop is part of the measured work and also
// what prevents a leak.
void BM_BuildAndClear_Heap(benchmark::State& State) {
  const auto& B = Baskets("retail.dat");
  for (auto _ : State) {
    std::vector<TIndexSet*> L;
    L.reserve(B.size());
    for (const auto& T : B) {
      auto* S = new TIndexSet();
      for (int V : T) S->Include(V);
      S->Pack();
      L.push_back(S);
    }
    for (TIndexSet* S : L) delete S;
    benchmark::DoNotOptimize(L.size());
  }
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * B.size()));
}
BENCHMARK(BM_BuildAndClear_Heap)->Unit(benchmark::kMillisecond);

// Emptying only: a list's Clear (whole blocks) against deleting heap sets one by one.
void BM_Clear_Arena(benchmark::State& State) {
  const auto& B = Baskets("retail.dat");
  for (auto _ : State) {
    // Building the list is left out of the time. Unlike in the build benchmarks the sets are not
    // packed, here and in BM_Clear_Heap alike, so the two stay comparable.
    State.PauseTiming();
    TSetList L;
    L.SetCapacity(static_cast<int>(B.size()));
    for (const auto& T : B) {
      auto* S = static_cast<TIndexSet*>(L.Add());
      TMemMgrActivation Active(L.MemoryManager());
      for (int V : T) S->Include(V);
    }
    State.ResumeTiming();
    L.Clear();
    benchmark::DoNotOptimize(L.Count());
  }
}
BENCHMARK(BM_Clear_Arena)->Unit(benchmark::kMicrosecond);

void BM_Clear_Heap(benchmark::State& State) {
  const auto& B = Baskets("retail.dat");
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<TIndexSet*> L;
    for (const auto& T : B) {
      auto* S = new TIndexSet();
      for (int V : T) S->Include(V);
      L.push_back(S);
    }
    State.ResumeTiming();
    for (TIndexSet* S : L) delete S;
    // Only the address of the vector's buffer is used; the pointers stored in it are dangling by
    // now.
    benchmark::DoNotOptimize(L.data());
  }
}
BENCHMARK(BM_Clear_Heap)->Unit(benchmark::kMicrosecond);

// The same baskets in two forms: Sets[I] and Sorted[I] hold the same values, so one query index
// serves both sides of a comparison. The int in Subsets is the first set to test, not the only
// one.
struct TProbes {
  std::vector<TIndexSet*> Sets;
  std::vector<std::vector<int>> Sorted;
  std::vector<std::pair<int, int>> Queries;  // (set, value)
  std::vector<std::pair<int, TIndexSet*>> Subsets;
};

// Builds the probes on the first call and keeps them for the whole process. The benchmarks call it
// before their timing loop, so the building is not measured. The fixed seed repeats the same
// random sequence in every run.
const TProbes& Probes() {
  static TProbes P;
  if (P.Sets.empty()) {
    const auto& B = Baskets("T10I4D100K.dat");
    std::mt19937 Rng(5);
    for (const auto& T : B) {
      auto* S = new TIndexSet();
      for (int V : T) S->Include(V);
      P.Sets.push_back(S);
      // Copied in the set's own iteration order, which has to be ascending for std::binary_search
      // and std::includes to work on it.
      P.Sorted.emplace_back(S->begin(), S->end());
    }
    for (int I = 0; I < 200000; ++I)
      P.Queries.emplace_back(static_cast<int>(Rng() % P.Sets.size()), static_cast<int>(Rng() % 1000));
    for (int I = 0; I < 20000; ++I) {
      auto* Sub = new TIndexSet();
      // Three draws from 0 to 299 may repeat, so a subset can be smaller than three: 7, 42, 7
      // gives {7, 42}.
      for (int K = 0; K < 3; ++K) Sub->Include(static_cast<int>(Rng() % 300));
      P.Subsets.emplace_back(static_cast<int>(Rng() % P.Sets.size()), Sub);
    }
  }
  return P;
}

void BM_Contains_IndexSet(benchmark::State& State) {
  const auto& P = Probes();
  for (auto _ : State) {
    int Hits = 0;
    for (auto [I, V] : P.Queries) Hits += P.Sets[static_cast<std::size_t>(I)]->Contains(V);
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * P.Queries.size()));
}
BENCHMARK(BM_Contains_IndexSet);

void BM_Contains_StdBinarySearch(benchmark::State& State) {
  const auto& P = Probes();
  for (auto _ : State) {
    int Hits = 0;
    for (auto [I, V] : P.Queries) {
      const auto& S = P.Sorted[static_cast<std::size_t>(I)];
      Hits += std::binary_search(S.begin(), S.end(), V);
    }
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * P.Queries.size()));
}
BENCHMARK(BM_Contains_StdBinarySearch);

// The same searches on 512 sets that stay in the cache: the cost of the search itself.
void BM_ContainsHot_IndexSet(benchmark::State& State) {
  const auto& P = Probes();
  for (auto _ : State) {
    int Hits = 0;
    // Folds the set index into the first 512 sets, so a query for set 1000 goes to set 488.
    // BM_ContainsHot_StdBinarySearch folds it the same way, which keeps the questions equal.
    for (auto [I, V] : P.Queries) Hits += P.Sets[static_cast<std::size_t>(I) % 512]->Contains(V);
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * P.Queries.size()));
}
BENCHMARK(BM_ContainsHot_IndexSet);

void BM_ContainsHot_StdBinarySearch(benchmark::State& State) {
  const auto& P = Probes();
  for (auto _ : State) {
    int Hits = 0;
    for (auto [I, V] : P.Queries) {
      const auto& S = P.Sorted[static_cast<std::size_t>(I) % 512];
      Hits += std::binary_search(S.begin(), S.end(), V);
    }
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * P.Queries.size()));
}
BENCHMARK(BM_ContainsHot_StdBinarySearch);

void BM_ContainsSet_IndexSet(benchmark::State& State) {
  const auto& P = Probes();
  for (auto _ : State) {
    int Hits = 0;
    // Tests each subset against 50 neighbouring sets from T on, wrapping at the end: from the last
    // set, K = 1 leads to set 0.
    for (const auto& [T, Sub] : P.Subsets)
      for (std::size_t K = 0; K < 50; ++K)
        Hits += P.Sets[(static_cast<std::size_t>(T) + K) % P.Sets.size()]->ContainsSet(Sub);
    benchmark::DoNotOptimize(Hits);
  }
  // Counts single subset tests: 20,000 subsets times 50 sets make 1,000,000 per iteration.
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * P.Subsets.size() * 50));
}
BENCHMARK(BM_ContainsSet_IndexSet);

void BM_ContainsSet_StdIncludes(benchmark::State& State) {
  const auto& P = Probes();
  for (auto _ : State) {
    int Hits = 0;
    for (const auto& [T, Sub] : P.Subsets)
      for (std::size_t K = 0; K < 50; ++K) {
        const auto& S = P.Sorted[(static_cast<std::size_t>(T) + K) % P.Sorted.size()];
        // Both ranges must be ascending. The subset is walked through TIndexSet's own iterators,
        // while the larger set is the plain vector copy.
        Hits += std::includes(S.begin(), S.end(), Sub->begin(), Sub->end());
      }
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(static_cast<long long>(State.iterations() * P.Subsets.size() * 50));
}
BENCHMARK(BM_ContainsSet_StdIncludes);

}  // namespace

BENCHMARK_MAIN();
