#include "setup/accuracy.h"

#include <array>
#include <cmath>
#include <span>

#include "setup/figure_text.h"

namespace kestrova {

namespace {

constexpr std::array kDiameterBounds = {5.0, 20.0, 50.0, 125.0, 280.0, 560.0, 1000.0,
                                        1600.0, 2500.0, 4000.0, 6000.0, 8000.0, 10000.0};
constexpr std::array kModuleBounds = {0.5, 2.0, 3.5, 6.0, 10.0, 16.0, 25.0, 40.0, 70.0};
constexpr std::array kWidthBounds = {4.0, 10.0, 20.0, 40.0, 80.0, 160.0, 250.0, 400.0, 650.0, 1000.0};

// The geometric mean of the interval that holds `value`: the first is closed
// at both ends, each later one includes its upper bound only (20 < d <= 50).
std::optional<double> IntervalMean(double value, std::span<const double> bounds) {
  for (std::size_t i = 1; i < bounds.size(); ++i) {
    const bool above = i == 1 ? value >= bounds[0] : value > bounds[i - 1];
    if (above && value <= bounds[i]) return std::sqrt(bounds[i - 1] * bounds[i]);
  }
  return std::nullopt;
}

std::string Outside(std::string_view what, double value, std::string_view range, ToleranceStandard standard) {
  return std::string(what) + " " + ShortestText(value) + " 不在 " + std::string(StandardName(standard)) + " 的范围（" +
         std::string(range) + "）内";
}

Tolerances Gb2008(Tolerances t, const GradeGear& gear) {
  const std::optional<double> d = IntervalMean(gear.reference_diameter, kDiameterBounds);
  const std::optional<double> mn = IntervalMean(gear.module, kModuleBounds);
  // b's mean, or 0 without a face width (no helix tolerances then).
  const double b = gear.face_width ? IntervalMean(*gear.face_width, kWidthBounds).value_or(-1) : 0;
  if (!d) {
    t.left_out = Outside("分度圆直径 d =", gear.reference_diameter, "5 到 10000 mm", t.standard);
  } else if (!mn) {
    t.left_out = Outside("法向模数 mn =", gear.module, "0.5 到 70 mm", t.standard);
  } else if (b < 0) {
    t.left_out = Outside("齿宽 b =", *gear.face_width, "4 到 1000 mm", t.standard);
  }
  if (!t.left_out.empty()) return t;
  const double factor = std::pow(2.0, (t.grade - 5) / 2.0);
  t.single_pitch = RoundTolerance(factor * (0.3 * (*mn + 0.4 * std::sqrt(*d)) + 4));
  t.total_pitch = RoundTolerance(factor * (0.3 * *mn + 1.25 * std::sqrt(*d) + 7));
  t.profile = RoundTolerance(factor * (3.2 * std::sqrt(*mn) + 0.22 * std::sqrt(*d) + 0.7));
  if (b > 0) {
    t.helix = RoundTolerance(factor * (0.1 * std::sqrt(*d) + 0.63 * std::sqrt(b) + 4.2));
    t.helix_slope = RoundTolerance(factor * (0.07 * std::sqrt(*d) + 0.45 * std::sqrt(b) + 3.0));
  }
  return t;
}

Tolerances Iso2013(Tolerances t, const GradeGear& gear) {
  const double d = gear.reference_diameter;
  const double mn = gear.module;
  if (gear.teeth < 5 || gear.teeth > 1000) {
    t.left_out = Outside("齿数 z =", static_cast<double>(gear.teeth), "5 到 1000", t.standard);
  } else if (!(d >= 5 && d <= 15000)) {
    t.left_out = Outside("分度圆直径 d =", d, "5 到 15000 mm", t.standard);
  } else if (!(mn >= 0.5 && mn <= 70)) {
    t.left_out = Outside("法向模数 mn =", mn, "0.5 到 70 mm", t.standard);
  } else if (gear.face_width && !(*gear.face_width >= 4 && *gear.face_width <= 1200)) {
    t.left_out = Outside("齿宽 b =", *gear.face_width, "4 到 1200 mm", t.standard);
  } else if (!(gear.helix_deg <= 45)) {
    t.left_out = Outside("螺旋角 β =", gear.helix_deg, "不超过 45°", t.standard);
  }
  if (!t.left_out.empty()) return t;
  const double factor = std::pow(std::sqrt(2.0), t.grade - 5);
  t.single_pitch = RoundTolerance(factor * (0.001 * d + 0.4 * mn + 5));
  t.total_pitch = RoundTolerance(factor * (0.002 * d + 0.55 * std::sqrt(d) + 0.7 * mn + 12));
  t.profile = RoundTolerance(factor * std::hypot(0.4 * mn + 0.001 * d + 4, 0.55 * mn + 5));
  if (gear.face_width) {
    const double b = *gear.face_width;
    const double slope = 0.05 * std::sqrt(d) + 0.35 * std::sqrt(b) + 4;
    t.helix = RoundTolerance(factor * std::hypot(slope, 0.07 * std::sqrt(d) + 0.45 * std::sqrt(b) + 4));
    t.helix_slope = RoundTolerance(factor * slope);
  }
  return t;
}

}  // namespace

std::string_view StandardName(ToleranceStandard standard) {
  return standard == ToleranceStandard::Gb2008 ? "GB/T 10095.1-2008" : "ISO 1328-1:2013";
}

int LowestGrade(ToleranceStandard standard) { return standard == ToleranceStandard::Gb2008 ? 0 : 1; }
int HighestGrade(ToleranceStandard standard) { return standard == ToleranceStandard::Gb2008 ? 12 : 11; }

double RoundTolerance(double um) {
  // Steps per µm, so that the division gives the nearest double to the decimal.
  const double per_um = um >= 10 ? 1 : um >= 5 ? 2 : 10;
  return std::round(um * per_um) / per_um;
}

Tolerances TolerancesOf(ToleranceStandard standard, int grade, const GradeGear& gear) {
  Tolerances t;
  t.standard = standard;
  t.grade = grade;
  return standard == ToleranceStandard::Gb2008 ? Gb2008(t, gear) : Iso2013(t, gear);
}

LeadVerdict JudgeLead(double deviation_um, double helix_slope_um) {
  if (deviation_um <= helix_slope_um / 3) return LeadVerdict::Ok;
  if (deviation_um <= helix_slope_um) return LeadVerdict::Caution;
  return LeadVerdict::Out;
}

std::string_view VerdictWord(LeadVerdict verdict) {
  switch (verdict) {
    case LeadVerdict::Ok: return "合格";
    case LeadVerdict::Caution: return "注意";
    default: return "超差";
  }
}

std::string_view VerdictId(LeadVerdict verdict) {
  switch (verdict) {
    case LeadVerdict::Ok: return "ok";
    case LeadVerdict::Caution: return "caution";
    default: return "out";
  }
}

}  // namespace kestrova
