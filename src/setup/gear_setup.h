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
#include "setup/accuracy.h"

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
  std::optional<double> helix_deviation_um;        // LeadDeviationUm over the face width B, when given
  std::optional<Arrangement> mounting;   // the first arrangement that fits; empty when none does
  bool fits = false;
  std::optional<std::string> warning;    // DifferentialWarning (UTF-8), set by the set-up
  // Against the grade's fHβ, where both it and the deviation are known.
  std::optional<LeadVerdict> verdict;
  std::optional<double> tolerance_share;  // deviation / fHβ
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

// How far, in µm, the cut tooth's helix strays from the wanted one over a
// face width of `face_width_mm`, for a differential ratio `ratio_error` off
// its target. The machine sets the lead, not the angle: the blank keeps its
// diameter mn·z/cos β, so on it the cut helix has tan β″ = sin β′/cos β, and
// the deviation is 1000·B·|sin β′ − sin β|/cos β, where
// sin β′ − sin β = ratio_error·mn·K/C. Under differential indexing the
// index train is set for z0 and the differential's output passes through
// it: the deviation scales by `teeth_ratio` = z/z0. Nothing for C = 0 or
// |β| >= 90°.
//   LeadDeviationUm(0.001, 40, {9, 0, 2, 1}, pi) -> 8.888... (β = 0: 1000·40·0.001·2/9)
std::optional<double> LeadDeviationUm(double ratio_error, double face_width_mm, const HelixInputs& inputs,
                                      double pi, double teeth_ratio = 1);

// A set-up whose differential leaves more lead deviation than a set-up may:
// 20 µm over the face width B, or over 100 mm when B is not given.
inline constexpr double kLeadWarningUm = 20;
inline constexpr double kLeadWarningWidthMm = 100;

// "差动挂轮误差过大：…" (UTF-8) when the train's lead deviation over B (or
// 100 mm) exceeds kLeadWarningUm; nothing otherwise.
//   DifferentialWarning(0.33, 40, {9, 15, 3, 1})
//     -> "差动挂轮误差过大：齿宽 40 mm 上螺旋线偏差 4.59×10⁴ µm，超过 20 µm"
std::optional<std::string> DifferentialWarning(double ratio_error, std::optional<double> face_width_mm,
                                               const HelixInputs& inputs, double teeth_ratio = 1);

// A grade's helix slope tolerance fHβ, which replaces the fixed 20 µm
// where the face width gives one.
struct HelixLimit {
  double helix_slope_um = 0;
  int grade = 0;
};

// The verdict on a set-up's deviation against `limit`, and where it is 超差
// the warning: "差动挂轮误差过大：齿宽 30 mm 上螺旋线偏差 15.0 µm，超过 7 级的 fHβ 12 µm".
// Sets rank.verdict, rank.tolerance_share and rank.warning.
void JudgeRank(RankSetup& rank, double face_width_mm, const HelixLimit& limit);

// A differential's flags as every set-up and check gives them: the warning
// of a far-off train (DifferentialWarning), then, with B, the grade's verdict
// (JudgeRank), which replaces the 20 µm rule where fHβ exists.
void FlagDifferential(RankSetup& rank, double ratio_error, std::optional<double> face_width_mm,
                      const HelixInputs& inputs, const HelixLimit& limit, double teeth_ratio = 1);

// The three ranks of `table`, for the target and inputs of its run:
//   ranks[0].helix_angle_error_arcsec -> 0 for an exact hit
std::array<RankSetup, 3> AnalyseRanks(const TopThree& table, double target_ratio, const HelixInputs& inputs,
                                      double pi, double clearance, std::optional<double> face_width_mm);

}  // namespace kestrova
