// The joint search of the whole set-up against the plain loops, on the same
// problems: the shop box, a 100-gear box, and a workpiece the box cannot
// index, with the gear to buy found.
#include <benchmark/benchmark.h>

#include <vector>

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

BENCHMARK(BM_WholeSetup)->Args({48, 57})->Args({100, 57})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeSetupReference)->Args({48, 57})->Args({100, 57})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GearToBuy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GearToBuyReference)->Unit(benchmark::kMillisecond);

}  // namespace
