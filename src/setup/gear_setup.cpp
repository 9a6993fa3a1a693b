/*
 * Turns the top-three table into what each combination does to the cut gear: its ratio, the helix
 * angle β′ it gives and that angle's error in arcseconds, the lead deviation over the face width,
 * and how its gears mount. AnalyseRanks fills each RankSetup from its row. FlagDifferential then
 * sets the warning through DifferentialWarning and, when B is given, lets JudgeRank replace it
 * using the deviation AnalyseRanks stored.
 */
#include "setup/gear_setup.h"

#include <cmath>

#include "setup/figure_text.h"

namespace kestrova {

std::string DegreesMinutesSeconds(double degrees) {
  if (!std::isfinite(degrees)) return "—";
  // Works on one rounded integer of hundredths of an arcsecond (360000 per degree), so rounding
  // carries into seconds and minutes: 9.1525 gives 3294900, so d = 9, m = 549 % 60 = 9, s = 900,
  // shown as 9.00.
  const long long hundredths = std::llround(std::fabs(degrees) * 360000);
  const long long d = hundredths / 360000;
  const long long m = hundredths / 6000 % 60;
  const long long s = hundredths % 6000;
  // Pads the hundredths to two digits, so 5 shows as "05".
  const std::string cents = (s % 100 < 10 ? "0" : "") + std::to_string(s % 100);
  return (degrees < 0 ? "-" : "") + std::to_string(d) + "°" + std::to_string(m) + "'" +
         std::to_string(s / 100) + "." + cents + "\"";
}

std::optional<double> HelixAngle(double ratio, double target_ratio, const HelixInputs& inputs, double pi) {
  // The exact ratio is the helix angle asked for; asin(sin β) need not give
  // back the last bit of β.
  if (ratio == target_ratio) return inputs.angle_deg;
  if (inputs.constant == 0) return std::nullopt;
  const double sine = ((ratio * inputs.module) * inputs.starts) / inputs.constant;
  // Written as a negation so that a NaN sine is rejected along with one beyond ±1.
  if (!(std::fabs(sine) <= 1)) return std::nullopt;
  return (std::asin(sine) / pi) * 180;
}

std::optional<double> LeadDeviationUm(double ratio_error, double face_width_mm, const HelixInputs& inputs,
                                      double pi, double teeth_ratio) {
  const double cosine = std::cos((inputs.angle_deg / 180) * pi);
  // The cosine test rejects |β| >= 90° and a NaN angle. The absolute values below leave the sign
  // of the result to ratio_error alone.
  if (inputs.constant == 0 || !(cosine > 0)) return std::nullopt;
  // sin β′ − sin β = (ratio − target)·mn·K/C.
  const double sine_error = ((ratio_error * std::fabs(inputs.module)) * std::fabs(inputs.starts)) /
                            std::fabs(inputs.constant);
  // B in mm times a dimensionless slope gives mm, and the 1000 turns that into µm.
  return 1000 * face_width_mm * sine_error * teeth_ratio / cosine;
}

std::optional<std::string> DifferentialWarning(double ratio_error, std::optional<double> face_width_mm,
                                               const HelixInputs& inputs, double teeth_ratio) {
  const double width = face_width_mm.value_or(kLeadWarningWidthMm);
  // The program's π, as everywhere the set-up turns degrees into radians.
  const std::optional<double> deviation = LeadDeviationUm(ratio_error, width, inputs, 3.1415926535, teeth_ratio);
  // Only a deviation strictly above 20 µm warns; an empty one (C = 0 or |β| >= 90°) never does.
  if (!deviation || !(*deviation > kLeadWarningUm)) return std::nullopt;
  // Without B the row shows no deviation: the warning quotes none either.
  if (!face_width_mm) {
    return "差动挂轮误差过大：误差 " + SignificantText(std::fabs(ratio_error), 3) + "，按齿宽 " + ShortestText(width) +
           " mm 判断螺旋线偏差超过 " + ShortestText(kLeadWarningUm) + " µm（给出齿宽可算出偏差）";
  }
  return "差动挂轮误差过大：齿宽 " + ShortestText(width) + " mm 上螺旋线偏差 " + SignificantText(*deviation, 3) +
         " µm，超过 " + ShortestText(kLeadWarningUm) + " µm";
}

void JudgeRank(RankSetup& rank, double face_width_mm, const HelixLimit& limit) {
  // Needs both a stored deviation, which exists only with a face width, and a positive fHβ;
  // otherwise the rank keeps the warning it had.
  if (!rank.helix_deviation_um || !(limit.helix_slope_um > 0)) return;
  const double deviation = *rank.helix_deviation_um;
  rank.verdict = JudgeLead(deviation, limit.helix_slope_um);
  rank.tolerance_share = deviation / limit.helix_slope_um;
  // The 20 µm warning is dropped here because the grade's verdict replaces it; only an Out verdict
  // writes a new one.
  rank.warning.reset();
  if (*rank.verdict == LeadVerdict::Out) {
    rank.warning = "差动挂轮误差过大：齿宽 " + ShortestText(face_width_mm) + " mm 上螺旋线偏差 " +
                   SignificantText(deviation, 3) + " µm，超过 " + std::to_string(limit.grade) + " 级的 fHβ " +
                   ShortestText(limit.helix_slope_um) + " µm";
  }
}

void FlagDifferential(RankSetup& rank, double ratio_error, std::optional<double> face_width_mm,
                      const HelixInputs& inputs, const HelixLimit& limit, double teeth_ratio) {
  rank.warning = DifferentialWarning(ratio_error, face_width_mm, inputs, teeth_ratio);
  // The warning must be set first so that JudgeRank can clear or replace it.
  if (face_width_mm) JudgeRank(rank, *face_width_mm, limit);
}

std::array<RankSetup, 3> AnalyseRanks(const TopThree& table, double target_ratio, const HelixInputs& inputs,
                                      double pi, double clearance, std::optional<double> face_width_mm) {
  std::array<RankSetup, 3> ranks{};
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    RankSetup& setup = ranks[i];
    const RankRow& row = table.ranks[i];
    setup.rank = static_cast<int>(i) + 1;
    setup.row = row;
    setup.placeholder = IsPlaceholder(row);
    // A placeholder keeps only rank, row and placeholder; every optional stays empty.
    if (setup.placeholder) continue;
    const double ratio = CandidateRatio(row.a2, row.b2, row.c2, row.d2);
    setup.ratio = ratio;
    // Dividing by |target| keeps the relative error's sign that of row.error, whatever the sign of
    // the target.
    if (target_ratio != 0) setup.relative_error = row.error / std::fabs(target_ratio);
    setup.helix_angle_deg = HelixAngle(ratio, target_ratio, inputs, pi);
    if (setup.helix_angle_deg) {
      setup.helix_angle_error_arcsec = (*setup.helix_angle_deg - inputs.angle_deg) * 3600;
    }
    if (face_width_mm) setup.helix_deviation_um = LeadDeviationUm(row.error, *face_width_mm, inputs, pi);
    setup.mounting = MountingArrangement(row.a2, row.b2, row.c2, row.d2, clearance);
    setup.fits = setup.mounting.has_value();
  }
  return ranks;
}

}  // namespace kestrova
