// The product search against the plain loops, on the same inputs.
#include <benchmark/benchmark.h>

#include <vector>

#include "gears/ratio_search.h"
#include "reference_search.h"

namespace {

using kestrova::GearLibrary;

constexpr double kInitialTarget = 0.0715782446477;  // the window's initial texts

using kestrova::testing::LibraryOf;
using kestrova::testing::ShopCounts;
using kestrova::testing::TieCounts;

void BM_Search(benchmark::State& state) {
  const GearLibrary library = LibraryOf(ShopCounts(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::SearchTopThree(library, kInitialTarget));
}

void BM_SearchReference(benchmark::State& state) {
  const std::vector<double> counts = ShopCounts(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::testing::ReferenceSearch(counts, kInitialTarget));
  }
}

void BM_SearchTies(benchmark::State& state) {
  const GearLibrary library = LibraryOf(TieCounts(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::SearchTopThree(library, kInitialTarget));
}

void BM_SearchTiesReference(benchmark::State& state) {
  const std::vector<double> counts = TieCounts(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::testing::ReferenceSearch(counts, kInitialTarget));
  }
}

// Only the combinations that can be mounted, with the textbooks' clearance.
void BM_SearchMountable(benchmark::State& state) {
  const GearLibrary library = LibraryOf(ShopCounts(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::SearchTopThree(library, kInitialTarget, {kestrova::kDefaultClearance}));
  }
}

void BM_SearchMountableReference(benchmark::State& state) {
  const std::vector<double> counts = ShopCounts(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kestrova::testing::ReferenceSearch(counts, kInitialTarget, kestrova::kDefaultClearance));
  }
}

BENCHMARK(BM_Search)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchReference)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchTies)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchTiesReference)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchMountable)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchMountableReference)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();  // with the set-up's benchmarks of setup_bench.cpp
