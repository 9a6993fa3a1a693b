#include "setup/gear_setup.h"

#include <cmath>

namespace kestrova {

std::string DegreesMinutesSeconds(double degrees) {
  if (!std::isfinite(degrees)) return "—";
  const long long hundredths = std::llround(std::fabs(degrees) * 360000);
  const long long d = hundredths / 360000;
  const long long m = hundredths / 6000 % 60;
  const long long s = hundredths % 6000;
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
  if (!(std::fabs(sine) <= 1)) return std::nullopt;
  return (std::asin(sine) / pi) * 180;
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
    if (setup.placeholder) continue;
    const double ratio = CandidateRatio(row.a2, row.b2, row.c2, row.d2);
    setup.ratio = ratio;
    if (target_ratio != 0) setup.relative_error = row.error / std::fabs(target_ratio);
    setup.helix_angle_deg = HelixAngle(ratio, target_ratio, inputs, pi);
    if (setup.helix_angle_deg) {
      setup.helix_angle_error_arcsec = (*setup.helix_angle_deg - inputs.angle_deg) * 3600;
      if (face_width_mm) {
        const double achieved = std::tan((*setup.helix_angle_deg / 180) * pi);
        const double wanted = std::tan((inputs.angle_deg / 180) * pi);
        setup.helix_deviation_um = *face_width_mm * std::fabs(achieved - wanted) * 1000;
      }
    }
    setup.mounting = MountingArrangement(row.a2, row.b2, row.c2, row.d2, clearance);
    setup.fits = setup.mounting.has_value();
  }
  return ranks;
}

}  // namespace kestrova
