// The whole set-up of a gear on one machine from its one box of change
// gears: the exact index train and the differential train, each gear of the
// box used once, both mountable; and when the box cannot do it, the one gear
// to buy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "gears/ratio_search.h"
#include "setup/exact_constant.h"
#include "setup/index_train.h"

namespace kestrova {

// The largest tooth count of a workpiece or a change gear that a set-up
// takes: beyond any real machine, and it keeps every search within a second.
inline constexpr std::int64_t kMaxSetupTeeth = 1000;

// What the search needs, as plain values.
struct SetupProblem {
  std::vector<double> gears;  // the box in file order: whole numbers 1..kMaxSetupNumber, copies allowed
  std::int64_t index_constant = 24;  // I = index_constant/index_constant_den
  std::vector<std::pair<std::int64_t, std::int64_t>> index_ef;  // (e, f), preferred first
  double clearance = kDefaultClearance;
  std::int64_t teeth = 0;   // z; with teeth_den, z = teeth / teeth_den (a substitute z0)
  std::int64_t starts = 1;  // K
  double differential_target = 0;  // |C·sin β/(mn·K)|; 0 for a spur gear
  std::optional<double> shaft_distance;  // mm between input and output shaft, where the machine fixes it
  double gear_module = 2;                // mm, of the change gears
  std::int64_t teeth_den = 1;            // the denominator of a substitute z0
  std::int64_t index_constant_den = 1;

  // The box's index (its pair products), built once for every job of a list
  // on the same box; used only while it is of `gears` exactly.
  std::shared_ptr<const IndexTrainFinder::Box> box_index = nullptr;

  MountRule Mounting() const { return {clearance, shaft_distance, gear_module}; }
  bool operator==(const SetupProblem&) const = default;
};

// The index train of one set-up, for the e/f pair it was found for.
struct IndexChoice {
  std::int64_t e = 0;
  std::int64_t f = 0;
  IndexFraction target;
  IndexSlots train;
};

// A fraction of whole numbers, the denominator above 0: Δ and z0.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;
  friend bool operator==(const Fraction&, const Fraction&) = default;
};

// What differential indexing adds to a set-up: the index train is set for
// z0 = z + Δ, and the differential makes up the difference as the hob feeds.
struct Indexing {
  Fraction delta;  // Δ = ±p/q
  Fraction z0;     // z + Δ
  double u = 0;    // the differential's ratio, signed: > 0 turns with the table
};

struct SetupChoice {
  int rank = 0;
  IndexChoice index;
  std::optional<RankRow> differential;  // none for a spur gear set up exactly
  double differential_target = 0;       // what the differential was searched for: |u|, or the helix's
  std::optional<Indexing> indexing;     // differential indexing only
};

// The set-ups, ranks 1 to 3 (fewer where fewer exist):
//  - helical (target > 0): the differential trains ranked as the mountable
//    search ranks them, over only the combinations that leave an exact,
//    mountable index train among the other gears for some e/f pair; each
//    rank's index train is the first in loop order, for the first e/f pair
//    in profile order that has one without that rank's slots;
//  - spur: no differential; the first three index trains with different
//    gears, in loop order, for the first e/f pair that has any.
// Throws RunFailure(NoIndexTrain) when the box has no exact index train at
// all, RunFailure(NoWholeSetup) when none leaves a mountable differential.
std::vector<SetupChoice> FindWholeSetup(const SetupProblem& problem);

// Whether the box gives any set-up at all, without ranking: the first
// accepted combination is enough.
bool HasWholeSetup(const SetupProblem& problem);

// The tooth counts t in low..high, in order, that may give a box without a
// set-up one when added: t completes an exact index train with three gears
// of the box, or mounts in a differential with three. Every t that does
// give a set-up is among them; most others are not.
std::vector<std::int64_t> GearsThatMayHelp(const SetupProblem& problem, std::int64_t low, std::int64_t high);

// The smallest tooth count t in low..high for which the box and one more
// gear of t teeth (a new last slot) give a set-up; nothing when none does.
std::optional<std::int64_t> GearToBuy(const SetupProblem& problem, std::int64_t low, std::int64_t high);

// FindWholeSetup; a failure gains the gear to buy (RunFailure::gear_to_add)
// and ends "，添一个 t 齿的挂轮即可" or says that one more gear is not enough.
std::vector<SetupChoice> FindWholeSetupOrGearToBuy(const SetupProblem& problem, std::int64_t low,
                                                   std::int64_t high);

// The inputs of differential indexing besides the box.
struct IndexingInputs {
  double helix_target = 0;  // T = |C·sin β/(mn·K)| as the exact set-up computes it; 0 for spur
  int h = 1;                // +1: workpiece and hob of the same hand (downward feed); -1 otherwise
  double constant = 0;      // C
  double feed_mm = 0;       // f, mm per table turn, as the feed train gives it
  // C and f as the profile writes them, where it does: π·C·Δ/(K·f) then
  // cancels π exactly (C = 9 and f = 0.4608π·(a1/b1)·(g1/g2) leave none).
  std::optional<ExactConstant> constant_exact = std::nullopt;
  std::optional<ExactConstant> feed_exact = std::nullopt;
};

// The largest denominator q of Δ = ±p/q that differential indexing tries.
inline constexpr std::int64_t kMaxIndexingDenominator = 50;

// Calls visit(Δ) for the candidates in order: q = 1..50, then p = 1..q with
// gcd(p, q) = 1, then +p/q before -p/q; a candidate with q·z + s·p <= 0 is
// skipped. A visit returns false to stop.
void ForEachIndexingCandidate(std::int64_t teeth, const std::function<bool(Fraction delta)>& visit);

// The differential's ratio for Δ: u = h·T + π·C·Δ/(K·f), signed relative
// to the table's turn for indexing. Why: the differential's output passes
// through the index train, set for z0, so a ratio u adds u·K/(π·C·z0) of a
// table turn per mm of feed (with u = T that is sin β/(π·mn·z0), one turn per
// lead of the helix). Set for z0, the table must gain (z0 − z)/z0 = Δ/z0 of
// a turn for each turn it makes, and it makes one turn per f mm of feed:
// u·K·f/(π·C·z0) = Δ/z0, so u = π·C·Δ/(K·f). The helix's share h·T adds on.
double IndexingRatio(const IndexingInputs& inputs, Fraction delta, std::int64_t starts);

// Differential indexing: for each candidate Δ, the substitute z0 = z + Δ,
// and the differential's rank 1 exactly as FindWholeSetup ranks it for the
// target |u| with the index train for z0 (same loops, same acceptance,
// the index train the first in loop order for the first e/f pair, apart from
// the differential's gears). The best three candidates by rank 1's error,
// ties to the earlier. Throws RunFailure(NoDifferentialIndexing) naming what
// was tried when no candidate gives a set-up.
std::vector<SetupChoice> FindDifferentialIndexing(const SetupProblem& problem, const IndexingInputs& inputs);

enum class Hand { Left, Right };

// "左" or "右".
std::u16string_view HandText(Hand hand);

// The hob's setting angle: the same hand of workpiece and hob gives β − λ,
// opposite hands β + λ (β the helix angle's magnitude, λ the hob's lead
// angle, degrees). A spur gear (β = 0) takes λ. The idler that sets the
// direction is the machine manual's business.
struct HobSetting {
  bool same_hand = false;
  std::optional<double> angle_deg;  // none without a lead angle
};
HobSetting SettingAngle(double beta_deg, std::optional<double> lead_deg, Hand workpiece, Hand hob);

}  // namespace kestrova
