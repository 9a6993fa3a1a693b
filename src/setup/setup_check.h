// A set-up checked backwards (验算): what the gears mounted on the machine
// will cut. The index train gives the tooth count it divides, exactly; the
// differential, the ratio against what the job needs; each train, whether
// it mounts; the box, whether it holds the gears.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/gear_setup.h"
#include "setup/index_train.h"
#include "setup/whole_setup.h"

namespace kestrova {

struct CheckProblem {
  std::int64_t teeth = 0;   // z
  std::int64_t starts = 1;  // K
  std::int64_t index_constant = 24, index_constant_den = 1;  // I
  std::int64_t e = 1, f = 1;
  std::array<std::int64_t, 4> index{};  // a, b, c, d as mounted
  std::optional<std::array<std::int64_t, 4>> differential;  // a2, b2, c2, d2 as mounted
  int direction = 1;  // the differential's extra turn: +1 with the table, −1 against it
  // The helix and differential indexing's inputs (helix_target 0 for spur;
  // feed_mm 0 where no feed train was given).
  IndexingInputs indexing;
  HelixInputs inputs;  // C, |β|, mn, K
  std::optional<double> face_width_mm;
  HelixLimit limit;  // fHβ of the grade, 0 where none
  std::vector<double> box;
  MountRule mount_rule;
  double program_pi = 3.1415926535;  // the set-up's π for degrees, so that the exact ratio gives β
};

enum class CheckMethod { Exact, Differential, Wrong };

struct CheckedDifferential {
  double ratio = 0;   // a2/b2·c2/d2 as the search evaluates it
  double needed = 0;  // signed as setup's u: > 0 turns with the table
  double error = 0;   // |ratio − |needed||, or, the direction wrong, |direction·ratio − needed|
  bool direction_wrong = false;
  std::optional<double> helix_angle_deg;     // β′ that the lead gives on this blank
  std::optional<double> lead_mm;             // π·mn·z/sin β′; none for β′ = 0
  std::optional<double> helix_deviation_um;  // over B
  std::optional<std::string> warning;        // as the set-up flags a far-off train (UTF-8)
  std::optional<LeadVerdict> verdict;
  std::optional<double> tolerance_share;
};

struct CheckResult {
  IndexFraction ratio;   // a·c/(b·d), reduced
  Fraction indexes;      // z_i = I·K·f·b·d/(e·a·c), reduced
  CheckMethod method = CheckMethod::Wrong;
  std::optional<Fraction> delta;  // z_i − z under differential indexing
  // Within a tooth of z, with a differential but no feed train: differential
  // indexing, which cannot be checked without the feed.
  bool needs_feed = false;
  // Within a tooth of z, and the differential does not make up the
  // difference (its turn reversed or flagged): far likelier an index gear
  // one tooth off than differential indexing. The index train is the first
  // fault; differential indexing only what the trains would mean.
  bool index_first = false;
  std::optional<CheckedDifferential> differential;
  std::optional<std::string> index_mounting;         // why it does not mount (UTF-8); none: it does
  std::optional<std::string> differential_mounting;
  std::vector<std::int64_t> not_in_box;  // each tooth count once for each copy missing
  // Whether the set-up is right, mounts and uses the box's gears.
  bool Right() const;
};

// The tooth count an index train divides: z_i = I·K·f·b·d/(e·a·c), reduced.
//   IndexedTeeth(24, 1, 1, 36, 36, {20, 25, 30, 57}) -> 57/1
Fraction IndexedTeeth(std::int64_t index_constant, std::int64_t index_constant_den, std::int64_t starts,
                      std::int64_t e, std::int64_t f, const std::array<std::int64_t, 4>& train);

// Why a train mounted as typed does not mount, by the set-up's rule; none
// when it does. `names` name its gears, e.g. {"a", "b", "c", "d"}.
//   MountingReason({20, 25, 90, 97}, {15}, names) -> "a + b = 45，比 c + 间隙 = 105 小：c 会碰到输入轴"
std::optional<std::string> MountingReason(const std::array<std::int64_t, 4>& train, const MountRule& rule,
                                          const std::array<const char*, 4>& names);

// The trains' gears the box does not hold, counting copies: each tooth
// count once for each copy short, in order.
std::vector<std::int64_t> NotInBox(const std::vector<std::int64_t>& used, const std::vector<double>& box);

CheckResult CheckSetup(const CheckProblem& problem);

// "这组分齿挂轮分的是 112.96 齿，不是 113 齿" (UTF-8).
std::string WrongIndexText(const Fraction& indexes, std::int64_t teeth);

}  // namespace kestrova
