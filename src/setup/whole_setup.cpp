#include "setup/whole_setup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>

#include "base/run_failure.h"
#include "gears/gear_library.h"

namespace kestrova {

namespace {

std::u16string Number(std::int64_t value) { return AsciiText(std::to_string(value)); }

// The index targets of the e/f pairs, in profile order, for a workpiece of
// teeth / teeth_den teeth; a pair whose target does not fit 64 bits (a
// substitute z0 only) gets 0/1, which no train gives.
std::vector<IndexFraction> TargetsFor(const SetupProblem& problem, std::int64_t teeth, std::int64_t teeth_den) {
  std::vector<IndexFraction> targets;
  for (const auto& [e, f] : problem.index_ef) {
    targets.push_back(IndexTargetOf(problem.index_constant, problem.starts, teeth * problem.index_constant_den,
                                    teeth_den, e, f)
                          .value_or(IndexFraction{0, 1}));
  }
  return targets;
}

std::vector<IndexFraction> Targets(const SetupProblem& problem) {
  return TargetsFor(problem, problem.teeth, problem.teeth_den);
}

// The first index train in loop order for the first e/f pair that has one
// outside `excluded`.
std::optional<IndexChoice> FirstIndexTrain(const SetupProblem& problem, const std::vector<IndexFraction>& targets,
                                           std::span<const bool> excluded) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    std::optional<IndexChoice> found;
    ForEachIndexTrain(problem.gears, targets[i], problem.Mounting(), excluded, [&](const IndexSlots& train) {
      found = IndexChoice{problem.index_ef[i].first, problem.index_ef[i].second, targets[i], train};
      return false;
    });
    if (found) return found;
  }
  return std::nullopt;
}

std::vector<SetupChoice> SpurSetups(const SetupProblem& problem, const std::vector<IndexFraction>& targets) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    std::vector<SetupChoice> setups;
    ForEachIndexTrain(problem.gears, targets[i], problem.Mounting(), {}, [&](const IndexSlots& train) {
      const bool repeated = std::any_of(setups.begin(), setups.end(), [&](const SetupChoice& setup) {
        return setup.index.train.gears == train.gears;
      });
      if (!repeated) {
        setups.push_back({static_cast<int>(setups.size()) + 1,
                          {problem.index_ef[i].first, problem.index_ef[i].second, targets[i], train},
                          std::nullopt, 0, std::nullopt});
      }
      return setups.size() < 3;
    });
    if (!setups.empty()) return setups;
  }
  return {};
}

std::u16string EfList(const SetupProblem& problem) {
  std::u16string list;
  for (const auto& [e, f] : problem.index_ef) {
    if (!list.empty()) list += u"、";
    list += Number(e) + u"/" + Number(f);
  }
  return list;
}

RunFailure NoIndexTrainFailure(const SetupProblem& problem) {
  return RunFailure(FailureKind::NoIndexTrain,
                    u"z = " + Number(problem.teeth) + u"，K = " + Number(problem.starts) +
                        u"：挂轮库里没有哪四个挂轮能精确地配出分齿传动比 a/b·c/d = " +
                        (problem.index_constant_den == 1
                             ? Number(problem.index_constant)
                             : u"(" + Number(problem.index_constant) + u"/" + Number(problem.index_constant_den) + u")") +
                        u"·K·f/(z·e)（e/f 试过 " + EfList(problem) +
                        u"），而且挂得上",
                    Field::Teeth);
}

RunFailure NoWholeSetupFailure(const SetupProblem& problem) {
  return RunFailure(FailureKind::NoWholeSetup,
                    u"z = " + Number(problem.teeth) + u"：分齿挂轮配得出，但用掉它们以后，剩下的挂轮配不出挂得上的差动挂轮",
                    Field::Teeth);
}

// The problem's box index: the one built before for its box, or a new one.
std::shared_ptr<const IndexTrainFinder::Box> BoxIndex(const SetupProblem& problem) {
  if (problem.box_index && problem.box_index->gears == problem.gears) return problem.box_index;
  return std::make_shared<const IndexTrainFinder::Box>(problem.gears);
}

SearchFilter JointFilter(const SetupProblem& problem, const IndexTrainFinder& finder) {
  return {std::nullopt, [&finder, rule = problem.Mounting()](double a2, double b2, double c2, double d2) {
            return SetupMountable(a2, b2, c2, d2, rule) && finder.RemainsWithout(a2, b2, c2, d2);
          }};
}

}  // namespace

bool HasWholeSetup(const SetupProblem& problem) {
  const std::vector<IndexFraction> targets = Targets(problem);
  const IndexTrainFinder finder(BoxIndex(problem), targets, problem.Mounting());
  if (!finder.Any()) return false;
  if (problem.differential_target == 0) return true;
  try {
    detail::StartTable(problem.gears, problem.differential_target, JointFilter(problem, finder));
    return true;
  } catch (const RunFailure& failure) {
    if (failure.kind() == FailureKind::NothingMountable) return false;
    throw;
  }
}

namespace {

__extension__ typedef __int128 Wide;

// Which tooth counts t in low..high complete an exact index train with three
// gears of the box, for some target: a necessary condition for a bought gear
// to give an index train where the box has none. a·c·Q = b·d·P, so t as a
// (or c) is b·d·P/(c·Q), and t as b (or d) is a·c·Q/(d·P).
std::vector<bool> IndexCompletions(const std::vector<double>& gears, const std::vector<IndexFraction>& targets,
                                   std::int64_t low, std::int64_t high) {
  std::vector<bool> completes(static_cast<std::size_t>(high - low + 1), false);
  std::vector<std::int64_t> values;
  for (const double gear : gears) values.push_back(static_cast<std::int64_t>(gear));
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  auto mark = [&](Wide above, Wide below) {
    if (below == 0 || above % below != 0) return;
    const Wide t = above / below;
    if (t >= low && t <= high) completes[static_cast<std::size_t>(t - low)] = true;
  };
  std::vector<IndexFraction> distinct = targets;
  std::sort(distinct.begin(), distinct.end(), [](IndexFraction x, IndexFraction y) {
    return x.p != y.p ? x.p < y.p : x.q < y.q;
  });
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (const IndexFraction target : distinct) {
    for (const std::int64_t x : values) {
      for (const std::int64_t y : values) {
        const Wide up = Wide{x} * y * target.p;    // b·d·P
        const Wide down = Wide{x} * y * target.q;  // a·c·Q
        for (const std::int64_t z : values) {
          mark(up, Wide{z} * target.q);
          mark(down, Wide{z} * target.p);
        }
      }
    }
  }
  return completes;
}

// Whether t and three gears of the box (different slots) can be mounted by
// the clearance rule in some arrangement: a necessary condition for t to
// stand in a differential train. For a and c (t and a partner x, either way
// round), the best b is the smallest gear with a + b >= c + clearance, and
// the best d the largest gear left.
bool MountableWith(double t, const std::vector<double>& sorted, double clearance) {
  const std::size_t n = sorted.size();
  for (std::size_t ix = 0; ix < n; ++ix) {
    const double x = sorted[ix];
    for (const auto& [a, c] : {std::pair{t, x}, std::pair{x, t}}) {
      const double least_b = c + clearance - a;
      std::size_t ib = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), least_b) - sorted.begin());
      if (ib == ix) ++ib;
      if (ib >= n) continue;
      std::size_t id = n - 1;
      while (id == ix || id == ib) {
        if (id == 0) break;
        --id;
      }
      if (id == ix || id == ib) continue;
      if (c + sorted[id] >= sorted[ib] + clearance) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<SetupChoice> FindWholeSetup(const SetupProblem& problem) {
  const std::vector<IndexFraction> targets = Targets(problem);
  const IndexTrainFinder finder(BoxIndex(problem), targets, problem.Mounting());
  if (!finder.Any()) throw NoIndexTrainFailure(problem);
  if (problem.differential_target == 0) return SpurSetups(problem, targets);

  TopThree table;
  try {
    table = SearchGears(problem.gears, problem.differential_target, JointFilter(problem, finder));
  } catch (const RunFailure& failure) {
    if (failure.kind() == FailureKind::NothingMountable) throw NoWholeSetupFailure(problem);
    throw;
  }
  std::vector<SetupChoice> setups;
  for (const RankRow& row : table.ranks) {
    if (!row.taken) continue;
    // std::vector<bool> packs its bits; a span needs real bools.
    const std::unique_ptr<bool[]> excluded(new bool[problem.gears.size()]());
    for (const std::uint8_t slot : row.slots) excluded[slot] = true;
    const std::optional<IndexChoice> index =
        FirstIndexTrain(problem, targets, std::span<const bool>(excluded.get(), problem.gears.size()));
    // The filter let the row in only because such a train remains.
    if (!index) throw RunFailure(FailureKind::NoWholeSetup, u"内部错误：差动挂轮之外找不到分齿挂轮");
    setups.push_back({static_cast<int>(setups.size()) + 1, *index, row, problem.differential_target, std::nullopt});
  }
  return setups;
}

std::vector<std::int64_t> GearsThatMayHelp(const SetupProblem& problem, std::int64_t low, std::int64_t high) {
  std::vector<std::int64_t> candidates;
  if (problem.gears.size() + 1 > kMaxSearchGears || low > high) return candidates;
  // The box gave no set-up, so t must complete an index train, or stand in
  // the differential (and so mount with three gears of the box).
  const std::vector<IndexFraction> targets = Targets(problem);
  const std::vector<bool> completes = IndexCompletions(problem.gears, targets, low, high);
  const bool box_indexes = IndexTrainFinder(BoxIndex(problem), targets, problem.Mounting()).Any();
  std::vector<double> sorted = problem.gears;
  std::sort(sorted.begin(), sorted.end());
  for (std::int64_t t = low; t <= high; ++t) {
    const bool completing = completes[static_cast<std::size_t>(t - low)];
    if (!box_indexes && !completing) continue;
    if (box_indexes && !completing &&
        (problem.differential_target == 0 || !MountableWith(static_cast<double>(t), sorted, problem.clearance))) {
      continue;
    }
    candidates.push_back(t);
  }
  return candidates;
}

std::optional<std::int64_t> GearToBuy(const SetupProblem& problem, std::int64_t low, std::int64_t high) {
  SetupProblem more = problem;
  more.gears.push_back(0);
  for (const std::int64_t t : GearsThatMayHelp(problem, low, high)) {
    more.gears.back() = static_cast<double>(t);
    if (HasWholeSetup(more)) return t;
  }
  return std::nullopt;
}

std::vector<SetupChoice> FindWholeSetupOrGearToBuy(const SetupProblem& problem, std::int64_t low,
                                                   std::int64_t high) {
  try {
    return FindWholeSetup(problem);
  } catch (const RunFailure& failure) {
    if (failure.kind() != FailureKind::NoIndexTrain && failure.kind() != FailureKind::NoWholeSetup) throw;
    const std::optional<std::int64_t> buy = GearToBuy(problem, low, high);
    // A full list takes no more gears: one must come out to make room.
    const bool full = problem.gears.size() >= static_cast<std::size_t>(kLibraryCapacity);
    const std::u16string advice =
        !buy ? u"。再添一个 " + Number(low) + u" 到 " + Number(high) + u" 齿的挂轮也不够"
        : full ? u"。挂轮库已有 " + Number(kLibraryCapacity) + u" 个挂轮，不能再添：先拿掉一个这次用不着的挂轮，再添一个 " +
                     Number(*buy) + u" 齿的挂轮即可"
               : u"。添一个 " + Number(*buy) + u" 齿的挂轮即可";
    throw RunFailure(failure.kind(), failure.detail() + advice, failure.field()).WithGearToAdd(buy);
  }
}

void ForEachIndexingCandidate(std::int64_t teeth, const std::function<bool(Fraction delta)>& visit) {
  for (std::int64_t q = 1; q <= kMaxIndexingDenominator; ++q) {
    for (std::int64_t p = 1; p <= q; ++p) {
      if (std::gcd(p, q) != 1) continue;
      for (const std::int64_t s : {1, -1}) {
        if (q * teeth + s * p <= 0) continue;
        if (!visit(Fraction{s * p, q})) return;
      }
    }
  }
}

double IndexingRatio(const IndexingInputs& inputs, Fraction delta, std::int64_t starts) {
  if (inputs.constant_exact && inputs.feed_exact) {
    const ExactConstant& c = *inputs.constant_exact;
    const ExactConstant& f = *inputs.feed_exact;
    const double share = ExactProduct({c.num, delta.num, f.den}, {c.den, delta.den, starts, f.num},
                                      1 + c.pi_power - f.pi_power);
    return inputs.h * inputs.helix_target + share;
  }
  const double share = std::numbers::pi * inputs.constant * (static_cast<double>(delta.num) / static_cast<double>(delta.den)) /
                       (static_cast<double>(starts) * inputs.feed_mm);
  return inputs.h * inputs.helix_target + share;
}

namespace {

// Whether P/Q can be a/b·c/d of gears no larger than `largest`: a·c = P·k and
// b·d = Q·k, so both P and Q are at most largest² and have no prime factor
// above largest. Rules out most substitutes z0 before any search.
bool Reachable(IndexFraction target, std::int64_t largest) {
  const std::int64_t most = largest * largest;
  for (std::int64_t n : {target.p, target.q}) {
    if (n <= 0 || n > most) return false;
    for (std::int64_t f = 2; f * f <= n; ++f) {
      while (n % f == 0) n /= f;
    }
    if (n > largest) return false;
  }
  return true;
}

// The ratios a/b of two different gears of the box, sorted: the halves of
// every a2/b2·c2/d2, for a bound on how near any train comes to a target.
std::vector<double> PairRatios(const std::vector<double>& gears) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < gears.size(); ++i) {
    for (std::size_t j = 0; j < gears.size(); ++j) {
      if (i != j) ratios.push_back(gears[i] / gears[j]);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  ratios.erase(std::unique(ratios.begin(), ratios.end()), ratios.end());
  return ratios;
}

// A lower bound on the error of any train of the box for `target`: the
// nearest product of two pair ratios, mounting and shared gears aside, less
// the rounding by which ((a/b)·c)/d may differ from (a/b)·(c/d).
double ErrorBound(const std::vector<double>& ratios, double target) {
  double best = std::numeric_limits<double>::infinity();
  for (const double first : ratios) {
    const double wanted = target / first;
    const auto at = std::lower_bound(ratios.begin(), ratios.end(), wanted);
    if (at != ratios.end()) best = std::min(best, std::fabs(first * *at - target));
    if (at != ratios.begin()) best = std::min(best, std::fabs(first * *(at - 1) - target));
  }
  return std::max(0.0, best - 1e-14 * target);
}

}  // namespace

std::vector<SetupChoice> FindDifferentialIndexing(const SetupProblem& problem, const IndexingInputs& inputs) {
  std::int64_t largest = 0;
  for (const double gear : problem.gears) largest = std::max(largest, static_cast<std::int64_t>(gear));
  // First the candidates whose substitute z0 the box indexes at all, each
  // with a bound on its differential's error.
  struct Candidate {
    std::size_t order = 0;
    Fraction delta;
    SetupProblem substitute;
    std::vector<IndexFraction> targets;
    std::unique_ptr<IndexTrainFinder> finder;
    double u = 0;
    double bound = 0;
  };
  const std::vector<double> ratios = PairRatios(problem.gears);
  const auto box = BoxIndex(problem);
  std::vector<Candidate> candidates;
  std::size_t tried = 0;
  ForEachIndexingCandidate(problem.teeth, [&](Fraction delta) {
    ++tried;
    const std::int64_t teeth = delta.den * problem.teeth + delta.num;
    std::vector<IndexFraction> targets = TargetsFor(problem, teeth, delta.den);
    if (std::none_of(targets.begin(), targets.end(), [&](IndexFraction t) { return Reachable(t, largest); })) {
      return true;
    }
    auto finder = std::make_unique<IndexTrainFinder>(box, targets, problem.Mounting());
    if (!finder->Any()) return true;
    SetupProblem substitute = problem;
    substitute.teeth = teeth;
    substitute.teeth_den = delta.den;
    const double u = IndexingRatio(inputs, delta, problem.starts);
    if (!(std::fabs(u) > 0) || !std::isfinite(u)) return true;
    const double bound = ErrorBound(ratios, std::fabs(u));
    candidates.push_back({tried, delta, std::move(substitute), std::move(targets), std::move(finder), u, bound});
    return true;
  });
  // Then the joint search, the most promising first, until no candidate
  // left can beat the third best: its bound lies above that error.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.bound < y.bound; });
  struct Found {
    const Candidate* candidate;
    RankRow row;
  };
  std::vector<Found> best;  // by error, then by the candidates' order
  for (const Candidate& candidate : candidates) {
    if (best.size() == 3 && candidate.bound > best.back().row.error) break;
    TopThree table;
    try {
      table = SearchGears(candidate.substitute.gears, std::fabs(candidate.u),
                          JointFilter(candidate.substitute, *candidate.finder));
    } catch (const RunFailure& failure) {
      if (failure.kind() == FailureKind::NothingMountable) continue;
      throw;
    }
    const Found found{&candidate, table.ranks[0]};
    const auto at = std::upper_bound(best.begin(), best.end(), found, [](const Found& x, const Found& y) {
      return x.row.error != y.row.error ? x.row.error < y.row.error : x.candidate->order < y.candidate->order;
    });
    best.insert(at, found);
    if (best.size() > 3) best.pop_back();
  }
  if (best.empty()) {
    throw RunFailure(FailureKind::NoDifferentialIndexing,
                     u"z = " + Number(problem.teeth) + u"：试过 " + Number(static_cast<std::int64_t>(tried)) +
                         u" 个替代齿数 z0 = z ± p/q（q ≤ " + Number(kMaxIndexingDenominator) +
                         u"），没有一个既有精确、挂得上的分齿挂轮，又留下挂得上的差动挂轮",
                     Field::Teeth);
  }
  // The index train of each, as FindWholeSetup gives it: the first in loop
  // order for the first e/f pair, apart from the differential's gears.
  std::vector<SetupChoice> setups;
  for (const Found& found : best) {
    const Candidate& candidate = *found.candidate;
    const std::unique_ptr<bool[]> excluded(new bool[candidate.substitute.gears.size()]());
    for (const std::uint8_t slot : found.row.slots) excluded[slot] = true;
    const std::optional<IndexChoice> index = FirstIndexTrain(
        candidate.substitute, candidate.targets,
        std::span<const bool>(excluded.get(), candidate.substitute.gears.size()));
    if (!index) throw RunFailure(FailureKind::NoWholeSetup, u"内部错误：差动挂轮之外找不到分齿挂轮");
    setups.push_back({static_cast<int>(setups.size()) + 1, *index, found.row, std::fabs(candidate.u),
                      Indexing{candidate.delta, Fraction{candidate.substitute.teeth, candidate.substitute.teeth_den},
                               candidate.u}});
  }
  return setups;
}

std::u16string_view HandText(Hand hand) { return hand == Hand::Left ? u"左" : u"右"; }

HobSetting SettingAngle(double beta_deg, std::optional<double> lead_deg, Hand workpiece, Hand hob) {
  HobSetting setting;
  setting.same_hand = workpiece == hob;
  if (!lead_deg) return setting;
  const double beta = std::fabs(beta_deg);
  const double lead = std::fabs(*lead_deg);
  if (beta == 0) {
    setting.angle_deg = lead;
  } else {
    setting.angle_deg = setting.same_hand ? beta - lead : beta + lead;
  }
  return setting;
}

}  // namespace kestrova
