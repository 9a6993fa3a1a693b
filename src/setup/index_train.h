// The index train a/b * c/d of a hobbing machine: exact, from the box of
// change gears, and mountable on the quadrant.
//
// The chain (e/f) * (a/b) * (c/d) = index_constant * K / z must hold exactly,
// or every tooth of the workpiece comes out at the wrong place. For one pair
// e/f of the machine, the four gears must give the reduced fraction
//   P/Q = (index_constant * K * f) / (z * e),
// that is a * c * Q == b * d * P in whole numbers.
//   IndexTarget(24, 1, 57, 36, 36) -> {8, 19}   (24/57 = 8/19)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "gears/mounting.h"

namespace kestrova {

// Whole numbers of the set-up (tooth counts, z, K, constants, e and f) stay at
// or below this, so that a * c * Q and b * d * P are exact in 128 bits.
inline constexpr std::int64_t kMaxSetupNumber = 1'000'000;

struct IndexFraction {
  std::int64_t p = 1;
  std::int64_t q = 1;
  friend bool operator==(const IndexFraction&, const IndexFraction&) = default;
};

// P/Q for the pair (e, f), reduced. Every argument lies in 1..kMaxSetupNumber.
IndexFraction IndexTarget(std::int64_t index_constant, std::int64_t starts, std::int64_t teeth,
                          std::int64_t e, std::int64_t f);

// P/Q for a workpiece of z = teeth / teeth_den teeth (a substitute z0 of
// differential indexing): index_constant·K·f·teeth_den / (teeth·e), reduced;
// nothing when it does not fit 64 bits (no train of real gears gives it).
//   IndexTargetOf(24, 1, 2261, 20, 36, 36) -> 480/2261 (z0 = 113.05)
std::optional<IndexFraction> IndexTargetOf(std::int64_t index_constant, std::int64_t starts, std::int64_t teeth,
                                           std::int64_t teeth_den, std::int64_t e, std::int64_t f);

// Whether a/b * c/d is exactly P/Q.
bool IsExactIndex(double a, double b, double c, double d, IndexFraction target);

// How the set-up mounts a train on the quadrant: by the clearance rule (with
// the swaps a<->c, b<->d), and, where the machine gives the distance between
// its input and output shafts, only where the two centre distances
// m(a+b)/2 and m(c+d)/2 can reach it.
struct MountRule {
  double clearance = kDefaultClearance;   // teeth
  std::optional<double> shaft_distance;   // mm; none: the stud at a right angle
  double module = 2;                      // mm, of the change gears
};

// The first arrangement that the rule lets mount, in MountingArrangement's
// order; nothing when none does.
std::optional<Arrangement> SetupArrangement(double a, double b, double c, double d, const MountRule& rule);
inline bool SetupMountable(double a, double b, double c, double d, const MountRule& rule) {
  // Without a shaft distance the clearance rule alone, tried as the search tries it.
  if (!rule.shaft_distance) return Mountable(a, b, c, d, rule.clearance);
  return SetupArrangement(a, b, c, d, rule).has_value();
}

// One index train as the loops find it: slots p, q, r, s give a, b, c, d.
struct IndexSlots {
  std::array<std::uint8_t, 4> slots;
  std::array<double, 4> gears;
};

// Calls visit(train) for each exact, mountable index train of `gears`, in the
// search's loop order (a's slot p, then b's q, then c's r > p, then d's s > q,
// all four different), skipping the slots marked in `excluded` (may be
// empty). A visit returns false to stop. Gears are whole positive numbers.
void ForEachIndexTrain(const std::vector<double>& gears, IndexFraction target, const MountRule& rule,
                       std::span<const bool> excluded, const std::function<bool(const IndexSlots&)>& visit);

// Answers, for four gears taken from the box for the differential, whether
// an exact, mountable index train for one of the targets remains among the
// other gears of the box. Which slots the four came from does not matter:
// only how many gears of each tooth count remain, and swapping a with c or b
// with d changes neither the ratio nor whether the train can be mounted.
class IndexTrainFinder {
 public:
  // The box's different tooth counts, how many of each, and every pair of
  // them by its product: the same for every target, so built once where a
  // box is tried for many.
  struct Box {
    explicit Box(const std::vector<double>& gears);
    std::vector<double> gears;  // as given, in file order
    std::vector<double> values;
    std::vector<std::uint32_t> count;
    std::unordered_map<double, std::uint32_t> index_of;
    std::unordered_map<std::int64_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> pairs_by_product;
  };

  IndexTrainFinder(const std::vector<double>& gears, std::span<const IndexFraction> targets, const MountRule& rule);
  IndexTrainFinder(std::shared_ptr<const Box> box, std::span<const IndexFraction> targets, const MountRule& rule);

  // Whether the box holds any index train at all.
  bool Any() const { return !trains_.empty(); }
  // Whether one remains once a2, b2, c2, d2 are taken out.
  bool RemainsWithout(double a2, double b2, double c2, double d2) const;

 private:
  // An index train as tooth counts: up to four (value index, how many) pairs.
  struct ValueTrain {
    std::array<std::uint32_t, 4> value;
    std::array<std::uint8_t, 4> uses;
    std::uint8_t size = 0;
  };
  std::shared_ptr<const Box> box_;
  std::vector<ValueTrain> trains_;
  mutable std::unordered_map<std::uint64_t, bool> answered_;
};

}  // namespace kestrova
