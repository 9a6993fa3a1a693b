// The joint search of the whole set-up against the plain loops, on the same
// problems: the shop box, a 100-gear box, and a workpiece the box cannot
// index, with the gear to buy found.
#include <benchmark/benchmark.h>

#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "setup/accuracy.h"
#include "setup/gear_measure.h"
#include "setup/whole_setup.h"
#include "setup_reference.h"

namespace {

using kestrova::SetupProblem;
using kestrova::testing::ReferenceProblem;

constexpr double kInitialTarget = 0.0715782446477;  // C = 9, β = 9°9'9", mn = 20, K = 1

ReferenceProblem Problem(std::size_t gears, std::int64_t teeth) {
  ReferenceProblem problem;
  problem.gears = kestrova::testing::ShopCounts(gears);
  problem.index_ef = {{36, 36}, {48, 24}, {24, 48}};
  problem.teeth = teeth;
  problem.target = kInitialTarget;
  return problem;
}

SetupProblem Product(const ReferenceProblem& p) {
  return {p.gears, p.index_constant, p.index_ef, p.clearance, p.teeth, p.starts, p.target, std::nullopt, 2};
}

// range(0): the box's size; range(1): z.
void BM_WholeSetup(benchmark::State& state) {
  const SetupProblem problem = Product(Problem(static_cast<std::size_t>(state.range(0)), state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::FindWholeSetup(problem));
}

void BM_WholeSetupReference(benchmark::State& state) {
  const ReferenceProblem problem = Problem(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::testing::ReferenceWholeSetup(problem));
}

// z = 113 on the shop box: no index train; the gear to buy is 113.
void BM_GearToBuy(benchmark::State& state) {
  const SetupProblem problem = Product(Problem(48, 113));
  for (auto _ : state) {
    try {
      kestrova::FindWholeSetupOrGearToBuy(problem, 20, 120);
    } catch (const kestrova::RunFailure& failure) {
      benchmark::DoNotOptimize(failure.gear_to_add());
    }
  }
}

void BM_GearToBuyReference(benchmark::State& state) {
  const ReferenceProblem problem = Problem(48, 113);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::testing::ReferenceWholeSetup(problem));
    benchmark::DoNotOptimize(kestrova::testing::ReferenceGearToBuy(problem, 20, 120));
  }
}

// The worst cases within the limits: a box that cannot index the workpiece
// and the whole buyable range to try for the gear to buy.
std::vector<double> RandomBox(std::size_t n, double largest) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> teeth(20, static_cast<int>(largest));
  std::vector<double> box;
  for (std::size_t i = 0; i < n; ++i) box.push_back(teeth(random));
  return box;
}

std::optional<long long> Failing(const SetupProblem& problem, std::int64_t low, std::int64_t high) {
  try {
    kestrova::FindWholeSetupOrGearToBuy(problem, low, high);
  } catch (const kestrova::RunFailure& failure) {
    return failure.gear_to_add();
  }
  return std::nullopt;
}

// range(0): 0 spur, 1 helical. The shop box, z = 997 (prime), buyable 1..1000.
void BM_WorstShopBoxPrime(benchmark::State& state) {
  SetupProblem problem = Product(Problem(48, 997));
  if (state.range(0) == 0) problem.differential_target = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Failing(problem, 1, 1000));
}

// 100 random gears up to 1000, z = 997, buyable 1..1000.
void BM_WorstRandomBoxPrime(benchmark::State& state) {
  SetupProblem problem = Product(Problem(48, 997));
  problem.gears = RandomBox(100, 1000);
  if (state.range(0) == 0) problem.differential_target = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Failing(problem, 1, 1000));
}

// A 100-gear box that indexes z = 57 but leaves no mountable differential
// (clearance 100), buyable 20..120.
void BM_WorstNoDifferential(benchmark::State& state) {
  SetupProblem problem = Product(Problem(100, 57));
  problem.clearance = 100;
  for (auto _ : state) benchmark::DoNotOptimize(Failing(problem, 20, 120));
}

// 20 e/f pairs (the most a profile may hold), the shop box, z = 113.
void BM_WorstManyPairs(benchmark::State& state) {
  SetupProblem problem = Product(Problem(48, 113));
  problem.index_ef.clear();
  for (std::int64_t i = 0; i < 20; ++i) problem.index_ef.push_back({24 + i, 48 - i});
  for (auto _ : state) benchmark::DoNotOptimize(Failing(problem, 1, 1000));
}

// Differential indexing of z = 113 (range(1): 0 spur, 1 β = 15°) on the shop
// box (range(0) = 48) or a 100-gear box, with the Y3150E's feed nearest
// 1 mm/r: 0.4608π·(26/52)·(49/35).
constexpr double kFeed = 0.4608 * 3.141592653589793 * (26.0 / 52) * (49.0 / 35);
constexpr double kHelix15 = 0.11646857029288182;  // 9·sin 15°/20

void BM_DifferentialIndexing(benchmark::State& state) {
  SetupProblem problem = Product(Problem(static_cast<std::size_t>(state.range(0)), 113));
  const double helix = state.range(1) == 0 ? 0 : kHelix15;
  problem.differential_target = helix;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kestrova::FindDifferentialIndexing(problem, {helix, 1, 9, kFeed}));
  }
}

// The plain loops over the same candidates. For the 100-gear box only every
// 16th candidate is run (each takes the same loops), and the time is that
// of the sample: multiply by 16 for the whole.
void BM_DifferentialIndexingReference(benchmark::State& state) {
  ReferenceProblem problem = Problem(static_cast<std::size_t>(state.range(0)), 113);
  const double helix = state.range(1) == 0 ? 0 : kHelix15;
  const std::int64_t step = state.range(0) > 48 ? 16 : 1;
  for (auto _ : state) {
    std::int64_t k = 0;
    for (std::int64_t q = 1; q <= 50; ++q) {
      for (std::int64_t p = 1; p <= q; ++p) {
        if (std::gcd(p, q) != 1) continue;
        for (const std::int64_t s : {1, -1}) {
          if (k++ % step != 0) continue;
          ReferenceProblem substitute = problem;
          substitute.teeth = q * 113 + s * p;
          substitute.teeth_den = q;
          const double u = helix + 3.141592653589793 * 9 * (static_cast<double>(s * p) / static_cast<double>(q)) / kFeed;
          substitute.target = u < 0 ? -u : u;
          benchmark::DoNotOptimize(kestrova::testing::ReferenceWholeSetup(substitute));
        }
      }
    }
  }
}

BENCHMARK(BM_DifferentialIndexing)->Args({48, 0})->Args({48, 1})->Args({100, 0})->Args({100, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentialIndexingReference)->Args({48, 0})->Args({48, 1})->Args({100, 0})->Args({100, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// The worst within the limits for differential indexing: 100 random gears
// up to 1000 and z = 997, helical; range(0) = 1 adds the exact method's
// failure and its gear to buy over 1..1000 first, as auto does.
void BM_WorstDifferentialIndexing(benchmark::State& state) {
  SetupProblem problem = Product(Problem(48, 997));
  problem.gears = RandomBox(100, 1000);
  problem.differential_target = kHelix15;
  for (auto _ : state) {
    if (state.range(0) == 1) benchmark::DoNotOptimize(Failing(problem, 1, 1000));
    try {
      benchmark::DoNotOptimize(kestrova::FindDifferentialIndexing(problem, {kHelix15, 1, 9, kFeed}));
    } catch (const kestrova::RunFailure& failure) {
      benchmark::DoNotOptimize(failure.kind());
    }
  }
}

// A 100-gear box whose differential never mounts (clearance 100), indexed
// differentially: every candidate fails.
void BM_WorstDifferentialNothingMounts(benchmark::State& state) {
  SetupProblem problem = Product(Problem(100, 113));
  problem.clearance = 100;
  problem.differential_target = kHelix15;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(kestrova::FindDifferentialIndexing(problem, {kHelix15, 1, 9, kFeed}));
    } catch (const kestrova::RunFailure& failure) {
      benchmark::DoNotOptimize(failure.kind());
    }
  }
}

BENCHMARK(BM_WorstDifferentialNothingMounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstDifferentialIndexing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstShopBoxPrime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstRandomBoxPrime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstNoDifferential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstManyPairs)->Unit(benchmark::kMillisecond);

// The process card's figures for one gear: the geometry, W at three
// deviations, M (an inverse involute each) and the grade's tolerances.
void BM_GearCard(benchmark::State& state) {
  const kestrova::ToothForm form{113, 3, 9.1525, 20, 0.2};
  for (auto _ : state) {
    const kestrova::Measurement m = kestrova::Measure({form, 40.0, std::nullopt, 5.04, std::array{-80.0, -160.0}});
    const kestrova::Tolerances t = kestrova::TolerancesOf(kestrova::ToleranceStandard::Gb2008, 7,
                                                          {113, 343.37, 3, 40.0, 9.1525});
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_GearCard);

BENCHMARK(BM_WholeSetup)->Args({48, 57})->Args({100, 57})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeSetupReference)->Args({48, 57})->Args({100, 57})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GearToBuy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GearToBuyReference)->Unit(benchmark::kMillisecond);

}  // namespace
