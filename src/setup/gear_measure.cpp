/*
 * Works out a gear's diameters, undercut and tip land from its tooth form, then what the operator
 * measures it by: the span k and base tangent W, the size M over balls with the ball diameters
 * that can give it, and the radial infeed per mm of oversize. Each function works from the
 * ToothForm alone, rebuilding GeometryOf where it needs it, so no state is shared and no call
 * order is needed. Measure ties them together, taking each limit from a copy of the form whose
 * shift stands for one deviation.
 */
#include "setup/gear_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kestrova {

namespace {

constexpr double kPi = std::numbers::pi;
double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }

double TransversePressure(const ToothForm& form) {
  return std::atan(std::tan(Radians(form.pressure_deg)) / std::cos(Radians(form.helix_deg)));
}

// db = z·mn/cos β·cos αt on its own, for the M formulas that need no other geometry.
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
  // A ball too small to reach the flanks gives an involute at or below zero; the negated test also
  // turns NaN away.
  if (!(inv > 0)) return std::nullopt;
  return InverseInvolute(inv);
}

// Odd counts measure over the nearest gaps, half a pitch short of across.
double OddFactor(const ToothForm& form) {
  // Odd z 57 gives cos(π/114) ≈ 0.99962; even z measures straight across, factor 1.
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
  // Sixty steps bound the loop; it stops early once a step no longer moves the angle or turns
  // non-finite. For value 0 the start is 0, tan 0 = 0 makes the step NaN, and 0 is returned.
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
  const double z = static_cast<double>(form.teeth);
  const double an = Radians(form.pressure_deg);
  const double beta = Radians(form.helix_deg);
  const double at = TransversePressure(form);
  g.transverse_pressure_deg = Degrees(at);
  g.base_helix_deg = Degrees(std::asin(std::sin(beta) * std::cos(an)));
  g.reference_diameter = z * form.module / std::cos(beta);
  g.base_diameter = g.reference_diameter * std::cos(at);
  g.tip_diameter = g.reference_diameter + 2 * (form.addendum + form.shift) * form.module;
  g.root_diameter = g.reference_diameter - 2 * (form.addendum + form.root_clearance - form.shift) * form.module;
  g.whole_depth = (2 * form.addendum + form.root_clearance) * form.module;

  const double sin_at = std::sin(at);
  const double rb = g.base_diameter / 2;
  const double above_base = g.reference_diameter / 2 * sin_at - (form.addendum - form.shift) * form.module / sin_at;
  // The x that makes above_base zero: for z 10, mn 2, spur, 1 − 5·sin²20° = 1 − 0.585 = 0.415.
  g.least_shift = form.addendum - z * sin_at * sin_at / (2 * std::cos(beta));
  g.undercut = above_base < 0;
  // An undercut tooth leaves form_diameter empty; callers then start the involute at db through
  // value_or.
  if (!g.undercut) g.form_diameter = 2 * std::sqrt(rb * rb + above_base * above_base);

  // st is the transverse tooth thickness on the reference circle, widened by the shift.
  const double st = kPi * form.module / std::cos(beta) / 2 + 2 * form.shift * form.module * std::tan(an) / std::cos(beta);
  // Capped at 1 so acos stays defined where da falls below db; the tip pressure angle is then 0.
  const double cos_at_tip = std::min(1.0, g.base_diameter / g.tip_diameter);
  const double beta_tip = std::atan(std::tan(beta) * g.tip_diameter / g.reference_diameter);
  g.tip_land = g.tip_diameter * (st / g.reference_diameter + Involute(at) - Involute(std::acos(cos_at_tip))) *
               std::cos(beta_tip);
  g.tip_too_thin = g.tip_land < 0.25 * form.module;
  // A pointed tooth ends where its flanks meet, below da: the transverse
  // tooth thickness st/d + inv αt − inv α is zero there.
  g.involute_end = g.tip_diameter;
  if (g.tip_land <= 0) {
    // Zero thickness where inv α = st/d + inv αt, at diameter db/cos α; the min keeps the end at
    // or below da.
    g.involute_end = std::min(g.tip_diameter,
                              g.base_diameter / std::cos(InverseInvolute(st / g.reference_diameter + Involute(at))));
  }
  return g;
}

namespace {

// The flank's involute runs from d_Nf (db where undercut) to da; a
// measuring contact must lie strictly inside.
bool OnInvolute(const GearGeometry& g, double diameter) {
  // Strict on both ends, so a contact exactly on d_Nf, db or the involute end does not count.
  return diameter > g.form_diameter.value_or(g.base_diameter) && diameter < g.involute_end;
}

// The caliper's contact over `span` teeth, where W is a length at all.
std::optional<double> SpanContact(const ToothForm& form, int span) {
  const double w = BaseTangent(form, span);
  // A W at or below zero, or NaN, has no contact.
  if (!(w > 0)) return std::nullopt;
  return BaseTangentContact(form, w);
}

}  // namespace

double BaseTangentContact(const ToothForm& form, double base_tangent) {
  const GearGeometry g = GeometryOf(form);
  // For z 57, mn 2, spur, k 7: W 39.9743 and db 107.13 give d_W ≈ 114.34, inside d_Nf 109.9 and da
  // 118.
  const double across = base_tangent * std::cos(Radians(g.base_helix_deg));
  return std::sqrt(g.base_diameter * g.base_diameter + across * across);
}

bool SpanTouchesInvolute(const ToothForm& form, int span) {
  const GearGeometry g = GeometryOf(form);
  const std::optional<double> contact = SpanContact(form, span);
  return contact && OnInvolute(g, *contact);
}

std::optional<int> SpanOf(const ToothForm& form) {
  if (form.teeth < 3) return std::nullopt;  // k runs from 2 to z − 1
  const GearGeometry g = GeometryOf(form);
  const double z = static_cast<double>(form.teeth);
  const double an = Radians(form.pressure_deg);
  const double at = Radians(g.transverse_pressure_deg);
  const double cos_bb = std::cos(Radians(g.base_helix_deg));
  const double cos_ay = std::min(1.0, g.base_diameter / (g.reference_diameter + 2 * form.shift * form.module));
  const double ay = cos_ay > 0 ? std::acos(cos_ay) : 0;
  // For z 57, mn 2, spur: αy = αt = 20°, so k = (57/π)(0.36397 − 0.01490) + 0.5 ≈ 6.83, rounded to
  // 7.
  const double k = (z / kPi) * (std::tan(ay) / (cos_bb * cos_bb) - Involute(at) - 2 * form.shift * std::tan(an) / z) + 0.5;
  const double highest = z - 1;
  // A NaN or infinite k falls back to 2 before the clamp into 2..z − 1.
  const int k0 = static_cast<int>(std::clamp(std::round(std::isfinite(k) ? k : 2.0), 2.0, highest));
  if (SpanTouchesInvolute(form, k0)) return k0;
  const double middle = g.reference_diameter + 2 * form.shift * form.module;
  std::optional<int> best;
  double best_off = 0;
  // Only k0 − 1 and k0 + 1 are tried; at equal distance the lower stays, as only a strictly nearer
  // contact replaces it.
  for (const int near : {k0 - 1, k0 + 1}) {
    if (near < 2 || near > form.teeth - 1 || !SpanTouchesInvolute(form, near)) continue;
    // A contact exists here, since SpanTouchesInvolute has just required one.
    const double off = std::fabs(*SpanContact(form, near) - middle);
    if (!best || off < best_off) best = near, best_off = off;
  }
  return best;
}

std::optional<std::array<int, 2>> SpansThatFit(const ToothForm& form) {
  if (form.teeth < 3) return std::nullopt;
  // The contact climbs with k: the spans that fit are one run.
  std::optional<std::array<int, 2>> run;
  for (std::int64_t k = 2; k <= form.teeth - 1; ++k) {
    if (!SpanTouchesInvolute(form, static_cast<int>(k))) {
      // The first miss after the run ends the scan; misses before it are passed over.
      if (run) break;
      continue;
    }
    if (!run) run = std::array{static_cast<int>(k), static_cast<int>(k)};
    (*run)[1] = static_cast<int>(k);
  }
  return run;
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

std::optional<double> BallContact(const ToothForm& form, double ball) {
  const std::optional<double> at_ball = BallPressure(form, ball);
  if (!at_ball) return std::nullopt;
  const GearGeometry g = GeometryOf(form);
  const double tangent = std::tan(*at_ball) - ball * std::cos(Radians(g.base_helix_deg)) / g.base_diameter;
  // A tangent at or below zero puts the contact at or under the base circle; NaN is refused the
  // same way.
  if (!(tangent > 0)) return std::nullopt;
  return g.base_diameter / std::cos(std::atan(tangent));
}

namespace {

// What keeps a ball from measuring: too small (its contact below d_Nf or its
// top below the tip) or too large (its contact above the tip).
enum class BallFit { TooSmall, Fits, TooLarge };

BallFit FitOf(const ToothForm& form, const GearGeometry& g, double ball) {
  const std::optional<double> at_ball = BallPressure(form, ball);
  // The checks run in order, and any ball the formula cannot place counts as too small.
  if (!at_ball) return BallFit::TooSmall;
  const std::optional<double> contact = BallContact(form, ball);
  if (!contact || !(*contact > g.form_diameter.value_or(g.base_diameter))) return BallFit::TooSmall;
  if (!(*contact < g.involute_end)) return BallFit::TooLarge;
  // db/(2·cos αMt) is the radius of the ball's centre; with dp/2 added, its top must clear the
  // radius where the involute ends.
  if (!(g.base_diameter / (2 * std::cos(*at_ball)) + ball / 2 > g.involute_end / 2)) return BallFit::TooSmall;
  return BallFit::Fits;
}

}  // namespace

bool BallFits(const ToothForm& form, double ball) { return FitOf(form, GeometryOf(form), ball) == BallFit::Fits; }

std::optional<std::array<double, 2>> BallsThatFit(const ToothForm& form) {
  const GearGeometry g = GeometryOf(form);
  // Larger balls sit further out: too small, then fitting, then too large.
  // A ball of the gap's whole width across the tip is too large.
  double high = form.module;
  while (FitOf(form, g, high) != BallFit::TooLarge && high < 1e6) high *= 2;
  // Doubling from mn until a ball is too large brackets the bisection, stopping once past 1e6 mm.
  const auto edge = [&](BallFit below) {  // the last diameter at `below` or under
    double lo = 0, hi = high;
    // Keeps lo at a class no later than `below`, comparing enum positions, so the order TooSmall,
    // Fits, TooLarge matters. It stops after 200 halvings or when the bracket falls under 1e-12 of
    // high.
    for (int step = 0; step < 200 && hi - lo > 1e-12 * high; ++step) {
      const double mid = (lo + hi) / 2;
      (static_cast<int>(FitOf(form, g, mid)) <= static_cast<int>(below) ? lo : hi) = mid;
    }
    return lo;
  };
  // Rounded inward to hundredths, and the 1e-9 nudge moves an edge that lands on a hundredth one
  // step further in: an edge at 2.5037 gives 2.51, one at 5.4381 gives 5.43.
  const double least = std::ceil(edge(BallFit::TooSmall) * 100 + 1e-9) / 100;
  const double most = std::floor(edge(BallFit::Fits) * 100 - 1e-9) / 100;
  // An inverted pair means no hundredth fits; both ends are also checked against BallFits once
  // more.
  if (!(least <= most) || !BallFits(form, least) || !BallFits(form, most)) return std::nullopt;
  return std::array{least, most};
}

// For αn 20°: 1/(2·0.34202) ≈ 1.4619.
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
  // A unit of shift moves the profile mn radially, so mn over dM/dx is the radial mm per mm of M.
  return form.module / per_shift;
}

double ShiftWithDeviation(const ToothForm& form, double deviation_um) {
  // For E −80 µm, mn 2, αn 20°: Δx = −0.08/(4·0.36397) ≈ −0.0550, and W moves by −0.08·cos 20° ≈
  // −0.0752, from 39.9743 to 39.8992.
  return form.shift + deviation_um / (1000 * 2 * form.module * std::tan(Radians(form.pressure_deg)));
}

bool BaseTangentFits(double base_tangent, double base_helix_deg, double face_width_mm) {
  // The face must hold the helix's own W·sin βb plus a 5 mm margin.
  return face_width_mm >= base_tangent * std::sin(Radians(base_helix_deg)) + 5;
}

Measurement Measure(const MeasureInputs& inputs) {
  Measurement m;
  const ToothForm& form = inputs.form;
  // Returns a shifted copy that stands for one deviation; the nominal form is left as it is.
  auto at = [&](double deviation_um) {
    ToothForm moved = form;
    moved.shift = ShiftWithDeviation(form, deviation_um);
    return moved;
  };
  // A given span is used as is; only without one does SpanOf choose.
  m.span = inputs.span ? inputs.span : SpanOf(form);
  // W, its contact, limits, fit and infeed all need a span and stay empty without one.
  if (m.span) {
    m.base_tangent = BaseTangent(form, *m.span);
    m.base_tangent_contact = BaseTangentContact(form, *m.base_tangent);
    if (inputs.deviation_um) {
      const auto [upper, lower] = *inputs.deviation_um;
      m.base_tangent_limits = {BaseTangent(at(upper), *m.span), BaseTangent(at(lower), *m.span)};
    }
    if (inputs.face_width) {
      m.base_tangent_fits = BaseTangentFits(*m.base_tangent, GeometryOf(form).base_helix_deg, *inputs.face_width);
    }
    m.infeed_per_base_tangent = InfeedPerBaseTangent(form);
  }
  if (inputs.ball) {
    const double ball = *inputs.ball;
    m.over_balls = OverBalls(form, ball);
    m.over_balls_contact = BallContact(form, ball);
    // M's limits are set only when nominal M exists and both shifted sizes do.
    if (m.over_balls && inputs.deviation_um) {
      const auto [upper, lower] = *inputs.deviation_um;
      const std::optional<double> high = OverBalls(at(upper), ball);
      const std::optional<double> low = OverBalls(at(lower), ball);
      if (high && low) m.over_balls_limits = {*high, *low};
    }
    m.infeed_per_over_balls = InfeedPerOverBalls(form, ball);
  }
  return m;
}

std::optional<double> ShopBall(const std::vector<double>& owned, const ToothForm& form) {
  const GearGeometry g = GeometryOf(form);
  const double middle = g.reference_diameter + 2 * form.shift * form.module;
  std::optional<double> best;
  double best_off = 0;
  for (const double ball : owned) {
    if (!BallFits(form, ball)) continue;
    const double off = std::fabs(*BallContact(form, ball) - middle);
    // A contact exists, as BallFits required one; on equal distance the smaller ball wins.
    if (!best || off < best_off || (off == best_off && ball < *best)) best = ball, best_off = off;
  }
  return best;
}

// For mn 2: 1.68·2 = 3.36; for mn 2.5: 4.2.
double RuleBall(double module) { return std::round(kBallPerModule * module * 100) / 100; }

}  // namespace kestrova
