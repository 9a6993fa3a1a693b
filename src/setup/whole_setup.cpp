#include "setup/whole_setup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/run_failure.h"

namespace kestrova {

namespace {

std::u16string Number(std::int64_t value) { return AsciiText(std::to_string(value)); }

std::vector<IndexFraction> Targets(const SetupProblem& problem) {
  std::vector<IndexFraction> targets;
  for (const auto& [e, f] : problem.index_ef) {
    targets.push_back(IndexTarget(problem.index_constant, problem.starts, problem.teeth, e, f));
  }
  return targets;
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
                          std::nullopt});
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
                        Number(problem.index_constant) + u"·K·f/(z·e)（e/f 试过 " + EfList(problem) +
                        u"），而且挂得上",
                    Field::Teeth);
}

RunFailure NoWholeSetupFailure(const SetupProblem& problem) {
  return RunFailure(FailureKind::NoWholeSetup,
                    u"z = " + Number(problem.teeth) + u"：分齿挂轮配得出，但用掉它们以后，剩下的挂轮配不出挂得上的差动挂轮",
                    Field::Teeth);
}

SearchFilter JointFilter(const SetupProblem& problem, const IndexTrainFinder& finder) {
  return {std::nullopt, [&finder, rule = problem.Mounting()](double a2, double b2, double c2, double d2) {
            return SetupMountable(a2, b2, c2, d2, rule) && finder.RemainsWithout(a2, b2, c2, d2);
          }};
}

// Whether the box gives any set-up at all, without ranking: the first
// accepted combination is enough.
bool HasSetup(const SetupProblem& problem) {
  const std::vector<IndexFraction> targets = Targets(problem);
  const IndexTrainFinder finder(problem.gears, targets, problem.Mounting());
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

}  // namespace

std::vector<SetupChoice> FindWholeSetup(const SetupProblem& problem) {
  const std::vector<IndexFraction> targets = Targets(problem);
  const IndexTrainFinder finder(problem.gears, targets, problem.Mounting());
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
    setups.push_back({static_cast<int>(setups.size()) + 1, *index, row});
  }
  return setups;
}

std::optional<std::int64_t> GearToBuy(const SetupProblem& problem, std::int64_t low, std::int64_t high) {
  SetupProblem more = problem;
  more.gears.push_back(0);
  if (more.gears.size() > kMaxSearchGears) return std::nullopt;
  for (std::int64_t t = low; t <= high; ++t) {
    more.gears.back() = static_cast<double>(t);
    if (HasSetup(more)) return t;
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
    const std::u16string advice =
        buy ? u"。添一个 " + Number(*buy) + u" 齿的挂轮即可"
            : u"。再添一个 " + Number(low) + u" 到 " + Number(high) + u" 齿的挂轮也不够";
    throw RunFailure(failure.kind(), failure.detail() + advice, failure.field()).WithGearToAdd(buy);
  }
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
