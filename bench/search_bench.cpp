// The product search against the plain loops, on the same inputs.
#include <benchmark/benchmark.h>

#include <vector>

#include "gears/ratio_search.h"
#include "reference_search.h"

namespace {

using kestrova::GearLibrary;

constexpr double kInitialTarget = 0.0715782446477;  // the window's initial texts

// The example shop library, cycled to n entries.
std::vector<double> ShopCounts(std::size_t n) {
  static const std::vector<double> shop = {
      20, 20, 23, 24, 25, 25, 26, 30, 32, 33, 34, 35, 37, 40, 41, 43, 45, 46, 47, 48, 50, 52, 53, 55,
      57, 58, 59, 60, 60, 61, 62, 65, 67, 70, 71, 73, 75, 79, 80, 83, 85, 89, 90, 92, 95, 97, 98, 100};
  std::vector<double> counts;
  for (std::size_t i = 0; i < n; ++i) counts.push_back(shop[i % shop.size()]);
  return counts;
}

// 100 entries holding only three different tooth counts.
std::vector<double> TieCounts(std::size_t n) {
  std::vector<double> counts;
  for (std::size_t i = 0; i < n; ++i) counts.push_back(std::vector<double>{30, 45, 60}[i % 3]);
  return counts;
}

GearLibrary Library(const std::vector<double>& counts) {
  GearLibrary library;
  library.declared_count = static_cast<double>(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    library.slots[i].kind = kestrova::GearEntry::Kind::Number;
    library.slots[i].value = counts[i];
  }
  return library;
}

void BM_Search(benchmark::State& state) {
  const GearLibrary library = Library(ShopCounts(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::SearchTopThree(library, kInitialTarget));
}

void BM_SearchReference(benchmark::State& state) {
  const std::vector<double> counts = ShopCounts(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::testing::ReferenceSearch(counts, kInitialTarget));
  }
}

void BM_SearchTies(benchmark::State& state) {
  const GearLibrary library = Library(TieCounts(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::SearchTopThree(library, kInitialTarget));
}

void BM_SearchTiesReference(benchmark::State& state) {
  const std::vector<double> counts = TieCounts(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::testing::ReferenceSearch(counts, kInitialTarget));
  }
}

BENCHMARK(BM_Search)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchReference)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchTies)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchTiesReference)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
