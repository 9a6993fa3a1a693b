#include "setup/gear_measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrova {

namespace {

constexpr double kPi = std::numbers::pi;
double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }

double TransversePressure(const ToothForm& form) {
  return std::atan(std::tan(Radians(form.pressure_deg)) / std::cos(Radians(form.helix_deg)));
}

double BaseDiameter(const ToothForm& form) {
  return static_cast<double>(form.teeth) * form.module / std::cos(Radians(form.helix_deg)) *
         std::cos(TransversePressure(form));
}

// Where the ball's centre lies: the transverse pressure angle αMt there.
std::optional<double> BallPressure(const ToothForm& form, double ball) {
  const double z = static_cast<double>(form.teeth);
  const double an = Radians(form.pressure_deg);
  const double inv = Involute(TransversePressure(form)) + ball / (z * form.module * std::cos(an)) - kPi / (2 * z) +
                     2 * form.shift * std::tan(an) / z;
  if (!(inv > 0)) return std::nullopt;
  return InverseInvolute(inv);
}

// Odd counts measure over the nearest gaps, half a pitch short of across.
double OddFactor(const ToothForm& form) {
  return form.teeth % 2 == 0 ? 1 : std::cos(kPi / (2 * static_cast<double>(form.teeth)));
}

}  // namespace

double Involute(double radians) { return std::tan(radians) - radians; }

double InverseInvolute(double value) {
  // Newton, with inv′α = tan²α, from above the root: there the convex inv
  // converges without overshooting. inv α >= α³/3 puts cbrt(3·value) above
  // it, and inv(π/2 − 1/(value + 3)) > value + 1 puts that above it too,
  // below π/2 where a steep helix takes the angle.
  double angle = std::min(std::cbrt(3 * value), kPi / 2 - 1 / (value + 3));
  for (int step = 0; step < 60; ++step) {
    const double tangent = std::tan(angle);
    const double next = angle - (Involute(angle) - value) / (tangent * tangent);
    if (next == angle || !std::isfinite(next)) break;
    angle = next;
  }
  return angle;
}

GearGeometry GeometryOf(const ToothForm& form) {
  GearGeometry g;
  const double an = Radians(form.pressure_deg);
  const double beta = Radians(form.helix_deg);
  const double at = TransversePressure(form);
  g.transverse_pressure_deg = Degrees(at);
  g.base_helix_deg = Degrees(std::asin(std::sin(beta) * std::cos(an)));
  g.reference_diameter = static_cast<double>(form.teeth) * form.module / std::cos(beta);
  g.base_diameter = g.reference_diameter * std::cos(at);
  g.tip_diameter = g.reference_diameter + 2 * (form.addendum + form.shift) * form.module;
  g.root_diameter = g.reference_diameter - 2 * (form.addendum + form.root_clearance - form.shift) * form.module;
  g.whole_depth = (2 * form.addendum + form.root_clearance) * form.module;
  return g;
}

std::optional<int> SpanOf(const ToothForm& form) {
  if (form.teeth < 3) return std::nullopt;  // k runs from 2 to z − 1
  const double an = Radians(form.pressure_deg);
  const double z_virtual = static_cast<double>(form.teeth) * Involute(TransversePressure(form)) / Involute(an);
  const double cosine = z_virtual * std::cos(an) / (z_virtual + 2 * form.shift);
  if (!(cosine > 0 && cosine < 1)) return std::nullopt;
  const double ax = std::acos(cosine);
  const double k =
      (z_virtual / kPi) * (std::tan(ax) - 2 * form.shift * std::tan(an) / z_virtual - Involute(an)) + 0.5;
  const double highest = static_cast<double>(form.teeth - 1);
  return static_cast<int>(std::clamp(std::round(k), 2.0, highest));
}

double BaseTangent(const ToothForm& form, int span) {
  const double an = Radians(form.pressure_deg);
  return form.module * std::cos(an) *
             (kPi * (span - 0.5) + static_cast<double>(form.teeth) * Involute(TransversePressure(form))) +
         2 * form.shift * form.module * std::sin(an);
}

std::optional<double> OverBalls(const ToothForm& form, double ball) {
  const std::optional<double> at_ball = BallPressure(form, ball);
  if (!at_ball) return std::nullopt;
  return BaseDiameter(form) * OddFactor(form) / std::cos(*at_ball) + ball;
}

double InfeedPerBaseTangent(const ToothForm& form) { return 1 / (2 * std::sin(Radians(form.pressure_deg))); }

std::optional<double> InfeedPerOverBalls(const ToothForm& form, double ball) {
  const std::optional<double> at_ball = BallPressure(form, ball);
  if (!at_ball) return std::nullopt;
  // dM/dx = dM/dαMt · dαMt/dx, with d(inv α)/dα = tan²α.
  const double tangent = std::tan(*at_ball);
  const double cosine = std::cos(*at_ball);
  const double per_shift = BaseDiameter(form) * OddFactor(form) * std::sin(*at_ball) / (cosine * cosine) *
                           (2 * std::tan(Radians(form.pressure_deg)) / static_cast<double>(form.teeth)) /
                           (tangent * tangent);
  return form.module / per_shift;
}

double ShiftWithDeviation(const ToothForm& form, double deviation_um) {
  return form.shift + deviation_um / (1000 * 2 * form.module * std::tan(Radians(form.pressure_deg)));
}

bool BaseTangentFits(double base_tangent, double base_helix_deg, double face_width_mm) {
  return face_width_mm >= base_tangent * std::sin(Radians(base_helix_deg)) + 5;
}

Measurement Measure(const MeasureInputs& inputs) {
  Measurement m;
  const ToothForm& form = inputs.form;
  auto at = [&](double deviation_um) {
    ToothForm moved = form;
    moved.shift = ShiftWithDeviation(form, deviation_um);
    return moved;
  };
  m.span = inputs.span ? inputs.span : SpanOf(form);
  if (m.span) {
    m.base_tangent = BaseTangent(form, *m.span);
    if (inputs.deviation_um) {
      const auto [upper, lower] = *inputs.deviation_um;
      m.base_tangent_limits = {BaseTangent(at(upper), *m.span), BaseTangent(at(lower), *m.span)};
    }
    if (inputs.face_width) {
      m.base_tangent_fits = BaseTangentFits(*m.base_tangent, GeometryOf(form).base_helix_deg, *inputs.face_width);
    }
  }
  m.over_balls = OverBalls(form, inputs.ball);
  if (m.over_balls && inputs.deviation_um) {
    const auto [upper, lower] = *inputs.deviation_um;
    const std::optional<double> high = OverBalls(at(upper), inputs.ball);
    const std::optional<double> low = OverBalls(at(lower), inputs.ball);
    if (high && low) m.over_balls_limits = {*high, *low};
  }
  if (m.base_tangent) m.infeed_per_base_tangent = InfeedPerBaseTangent(form);
  m.infeed_per_over_balls = InfeedPerOverBalls(form, inputs.ball);
  return m;
}

std::optional<double> ShopBall(const std::vector<double>& owned, double module) {
  const double wanted = kBallPerModule * module;
  std::optional<double> best;
  for (const double ball : owned) {
    if (!(ball >= 0.5 * module && ball <= 3 * module)) continue;
    const double off = std::fabs(ball - wanted);
    if (!best || off < std::fabs(*best - wanted) || (off == std::fabs(*best - wanted) && ball < *best)) best = ball;
  }
  return best;
}

}  // namespace kestrova
