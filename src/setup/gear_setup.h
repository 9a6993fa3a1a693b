// What a ranked combination does to the gear being cut, and how it is
// mounted: the engineer's view of the top-three table. The report itself
// does not change; kestrova-cli shows this with --details and --json.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "gears/mounting.h"
#include "gears/ratio_search.h"

namespace kestrova {

// The inputs as read, in the units the report uses.
struct HelixInputs {
  double constant = 0;   // C, as it enters the target ratio
  double angle_deg = 0;  // β in degrees, as read from the angle text
  double module = 0;     // mn
  double starts = 0;     // K, as it enters the target ratio
};

struct RankSetup {
  int rank = 0;              // 1, 2 or 3
  bool placeholder = false;  // no combination took the rank (9/9/9/9, error 9)
  RankRow row;
  // The rest is empty for a placeholder.
  std::optional<double> ratio;           // ((a2/b2)*c2)/d2, as in the report
  std::optional<double> relative_error;  // error / |target|; empty when the target is 0
  std::optional<double> helix_angle_deg;           // β′, from sin β′ = ratio·mn·K / C
  std::optional<double> helix_angle_error_arcsec;  // (β′ − β)·3600
  std::optional<double> helix_deviation_um;        // B·|tan β′ − tan β|·1000, with a face width B
  std::optional<Arrangement> mounting;   // the first arrangement that fits; empty when none does
  bool fits = false;
};

// An angle in degrees as D°M'S.ss" (UTF-8), the seconds rounded to hundredths:
//   DegreesMinutesSeconds(9.1525) -> "9°9'9.00\""
//   DegreesMinutesSeconds(-0.5)   -> "-0°30'0.00\""
std::string DegreesMinutesSeconds(double degrees);

// The placeholder row a rank keeps when no combination took it.
inline bool IsPlaceholder(const RankRow& row) { return !row.taken; }

// β′ for a ratio: asin(ratio·mn·K / C) in degrees, radians turned into
// degrees with the same π as the target (so that an exact ratio gives β).
// Empty when |ratio·mn·K / C| > 1 or C is 0.
//   HelixAngle(target, inputs, pi) -> inputs.angle_deg, for the exact target
std::optional<double> HelixAngle(double ratio, double target_ratio, const HelixInputs& inputs, double pi);

// The three ranks of `table`, for the target and inputs of its run:
//   ranks[0].helix_angle_error_arcsec -> 0 for an exact hit
std::array<RankSetup, 3> AnalyseRanks(const TopThree& table, double target_ratio, const HelixInputs& inputs,
                                      double pi, double clearance, std::optional<double> face_width_mm);

}  // namespace kestrova
