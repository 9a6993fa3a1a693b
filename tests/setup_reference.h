// The whole set-up written out as plain loops, kept as the reference that
// the product's joint search must match: the index trains of each e/f pair
// listed by the four nested loops, the differential ranked by the same loops
// over the combinations that leave one of them, and the gear to buy by
// trying every tooth count in turn.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "reference_search.h"

namespace kestrova::testing {

struct ReferenceIndex {
  std::size_t ef = 0;  // which pair of the list
  std::array<std::size_t, 4> slots{};
  std::array<double, 4> gears{};
};

struct ReferenceSetupRank {
  ReferenceIndex index;
  std::optional<RankRow> differential;
  std::array<std::size_t, 4> differential_slots{};
};

enum class ReferenceOutcome { Found, NoIndexTrain, NoWholeSetup };

struct ReferenceSetupResult {
  ReferenceOutcome outcome = ReferenceOutcome::Found;
  std::vector<ReferenceSetupRank> ranks;
};

struct ReferenceProblem {
  std::vector<double> gears;
  std::int64_t index_constant = 24;
  std::vector<std::pair<std::int64_t, std::int64_t>> index_ef;
  double clearance = 15;
  std::int64_t teeth = 0;
  std::int64_t starts = 1;
  double target = 0;
  std::int64_t teeth_den = 1;  // z = teeth / teeth_den: a substitute z0
};

inline ReferenceSetupResult ReferenceWholeSetup(const ReferenceProblem& problem) {
  __extension__ typedef __int128 Wide;
  const std::vector<double>& g = problem.gears;
  const std::size_t n = g.size();
  auto whole = [](double v) { return static_cast<std::int64_t>(v); };
  // Step 1: every exact, mountable index train of each pair, in loop order.
  std::vector<std::vector<ReferenceIndex>> trains(problem.index_ef.size());
  bool any = false;
  for (std::size_t i = 0; i < problem.index_ef.size(); ++i) {
    const auto [e, f] = problem.index_ef[i];
    std::int64_t p = problem.index_constant * problem.starts * f * problem.teeth_den;
    std::int64_t q = problem.teeth * e;
    const std::int64_t common = std::gcd(p, q);
    p /= common;
    q /= common;
    if (n < 4) break;
    ForEachCombination(n, [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
      if (Wide{whole(g[a])} * whole(g[c]) * q == Wide{whole(g[b])} * whole(g[d]) * p &&
          PlainlyMountable(g[a], g[b], g[c], g[d], problem.clearance)) {
        trains[i].push_back({i, {a, b, c, d}, {g[a], g[b], g[c], g[d]}});
        any = true;
      }
    });
  }
  ReferenceSetupResult result;
  if (!any) {
    result.outcome = ReferenceOutcome::NoIndexTrain;
    return result;
  }
  if (problem.target == 0) {
    for (const auto& list : trains) {
      for (const ReferenceIndex& train : list) {
        bool repeated = false;
        for (const auto& rank : result.ranks) repeated = repeated || rank.index.gears == train.gears;
        if (!repeated && result.ranks.size() < 3) result.ranks.push_back({train, std::nullopt, {}});
      }
      if (!result.ranks.empty()) return result;
    }
  }
  // The first index train of the first pair that has one outside the slots.
  auto index_without = [&](std::array<std::size_t, 4> used) -> std::optional<ReferenceIndex> {
    for (const auto& list : trains) {
      for (const ReferenceIndex& train : list) {
        bool apart = true;
        for (std::size_t s : train.slots) {
          for (std::size_t u : used) apart = apart && s != u;
        }
        if (apart) return train;
      }
    }
    return std::nullopt;
  };
  auto accepted = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
    return PlainlyMountable(g[a], g[b], g[c], g[d], problem.clearance) && index_without({a, b, c, d});
  };
  auto error_of = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
    return std::fabs(((g[a] / g[b]) * g[c]) / g[d] - problem.target);
  };
  // Step 2: the ranking of the mountable search, over the accepted only.
  std::array<RankRow, 3> t{};
  std::array<std::array<std::size_t, 4>, 3> slots{};
  bool started = false;
  ForEachCombination(n, [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
    if (!accepted(a, b, c, d)) return true;
    t[0] = {g[a], g[b], g[c], g[d], error_of(a, b, c, d), true};
    slots[0] = {a, b, c, d};
    started = true;
    return false;
  });
  if (!started) {
    result.outcome = ReferenceOutcome::NoWholeSetup;
    return result;
  }
  ForEachCombination(n, [&](std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
    if (!accepted(a, b, c, d)) return;
    const RankRow row{g[a], g[b], g[c], g[d], error_of(a, b, c, d), true};
    const std::array<std::size_t, 4> at{a, b, c, d};
    if (row.error < t[0].error) {
      t[2] = t[1], slots[2] = slots[1];
      t[1] = t[0], slots[1] = slots[0];
      t[0] = row, slots[0] = at;
    } else if (row.error < t[1].error && !SameABC(row, t[0])) {
      t[2] = t[1], slots[2] = slots[1];
      t[1] = row, slots[1] = at;
    } else if (row.error < t[2].error && !SameABC(row, t[1]) && !SameABC(row, t[0])) {
      t[2] = row, slots[2] = at;
    }
  });
  for (std::size_t k = 0; k < 3; ++k) {
    if (!t[k].taken) continue;
    result.ranks.push_back({*index_without(slots[k]), t[k], slots[k]});
  }
  return result;
}

// The smallest tooth count in low..high that, added as the last gear, gives a set-up.
inline std::optional<std::int64_t> ReferenceGearToBuy(ReferenceProblem problem, std::int64_t low,
                                                      std::int64_t high) {
  problem.gears.push_back(0);
  for (std::int64_t t = low; t <= high; ++t) {
    problem.gears.back() = static_cast<double>(t);
    if (ReferenceWholeSetup(problem).outcome == ReferenceOutcome::Found) return t;
  }
  return std::nullopt;
}

// Differential indexing written out plainly: every candidate Δ = ±p/q in
// order, each set up by the plain loops above for z0 = z + Δ and the target
// |u| = |h·T + π·C·Δ/(K·f)|, the candidates then ranked by rank 1's error
// (the earlier first on a tie), three at most.
struct ReferenceIndexing {
  std::int64_t delta_num = 0, delta_den = 1;
  double u = 0;
  ReferenceSetupRank first;
};

inline std::vector<ReferenceIndexing> ReferenceDifferentialIndexing(const ReferenceProblem& problem, double helix,
                                                                    int h, double constant, double feed,
                                                                    std::int64_t max_den = 50) {
  std::vector<ReferenceIndexing> found;
  for (std::int64_t q = 1; q <= max_den; ++q) {
    for (std::int64_t p = 1; p <= q; ++p) {
      if (std::gcd(p, q) != 1) continue;
      for (const std::int64_t s : {1, -1}) {
        if (q * problem.teeth + s * p <= 0) continue;
        const double u = h * helix + 3.141592653589793 * constant * (static_cast<double>(s * p) / static_cast<double>(q)) /
                                         (static_cast<double>(problem.starts) * feed);
        ReferenceProblem substitute = problem;
        substitute.teeth = q * problem.teeth + s * p;
        substitute.teeth_den = q;
        substitute.target = u < 0 ? -u : u;
        const ReferenceSetupResult result = ReferenceWholeSetup(substitute);
        if (result.outcome != ReferenceOutcome::Found) continue;
        found.push_back({s * p, q, u, result.ranks[0]});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const ReferenceIndexing& x, const ReferenceIndexing& y) {
    return x.first.differential->error < y.first.differential->error;
  });
  if (found.size() > 3) found.resize(3);
  return found;
}

}  // namespace kestrova::testing
