// The gear itself, for the process card: its diameters and cutting depth,
// and what the operator measures it by: the base tangent length W over k
// teeth (公法线) and the measurement over two balls or pins M (跨球距).
// Involute gears to the usual Chinese and ISO handbooks; angles in degrees.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova {

// The tooth form: the basic rack's coefficients and the shift.
struct ToothForm {
  std::int64_t teeth = 0;       // z
  double module = 0;            // mn, mm
  double helix_deg = 0;         // β, its magnitude
  double pressure_deg = 20;     // αn
  double shift = 0;             // x
  double addendum = 1;          // ha*
  double root_clearance = 0.25; // c*
};

struct GearGeometry {
  double transverse_pressure_deg = 0;  // αt: tan αt = tan αn / cos β
  double base_helix_deg = 0;           // βb: sin βb = sin β·cos αn
  double reference_diameter = 0;       // d = z·mn/cos β
  double base_diameter = 0;            // db = d·cos αt
  double tip_diameter = 0;             // da = d + 2(ha* + x)·mn
  double root_diameter = 0;            // df = d − 2(ha* + c* − x)·mn
  double whole_depth = 0;              // h = (2ha* + c*)·mn, the depth to cut
};

// z 57, mn 2, spur: d 114, da 118, df 109, h 4.5.
GearGeometry GeometryOf(const ToothForm& form);

// inv α = tan α − α (radians), and its inverse for value >= 0.
double Involute(double radians);
double InverseInvolute(double value);

// The span k for W: z′ = z·inv αt/inv αn, cos αx = z′·cos αn/(z′ + 2x), and k
// the whole number nearest (z′/π)·(tan αx − 2x·tan αn/z′ − inv αn) + 0.5,
// kept within 2..z−1 (z′·αn/180° + 0.5 for x = 0). Nothing where no αx
// exists (few teeth and a strongly negative shift), or z < 3.
//   SpanOf({57, 2}) -> 7;   SpanOf({113, 3, 9.1525, 20, 0.2}) -> 14
std::optional<int> SpanOf(const ToothForm& form);

// W = mn·cos αn·[π(k − 0.5) + z·inv αt] + 2x·mn·sin αn.
//   BaseTangent({57, 2}, 7) -> 39.9743
double BaseTangent(const ToothForm& form, int span);

// The measurement over two balls of diameter `ball` mm in opposite gaps (odd
// z: the nearest gaps): inv αMt = inv αt + dp/(z·mn·cos αn) − π/(2z) +
// 2x·tan αn/z, M = db·f/cos αMt + dp with f = 1 for even z and cos(90°/z)
// for odd (for a helical gear with odd z, the usual approximation). Nothing
// where the ball cannot reach the flanks (inv αMt <= 0).
//   OverBalls({57, 2}, 3.36) -> 118.4665
std::optional<double> OverBalls(const ToothForm& form, double ball);

// The radial infeed for each mm the measured size is too large:
// 1/(2·sin αn) for W, mn/(dM/dx) for M.
double InfeedPerBaseTangent(const ToothForm& form);
std::optional<double> InfeedPerOverBalls(const ToothForm& form, double ball);

// The shift a tooth thickness deviation of `deviation_um` µm acts as:
// x + E/(1000·2·mn·tan αn). W moves by exactly E·cos αn.
double ShiftWithDeviation(const ToothForm& form, double deviation_um);

// W can be measured only where the face is wide enough for the anvils:
// B >= W·sin βb + 5 mm.
bool BaseTangentFits(double base_tangent, double base_helix_deg, double face_width_mm);

// What the operator measures the cut gear by, at the drawing's tooth
// thickness deviations where given (upper first).
struct MeasureInputs {
  ToothForm form;
  std::optional<double> face_width;  // B, mm
  std::optional<int> span;           // k instead of SpanOf's
  double ball = 0;                   // dp, mm
  std::optional<std::array<double, 2>> deviation_um;  // upper, lower
};

struct Measurement {
  std::optional<int> span;            // none: no span exists (and none was given)
  std::optional<double> base_tangent;  // W at the nominal size
  std::optional<std::array<double, 2>> base_tangent_limits;  // W at the upper and lower deviation
  std::optional<bool> base_tangent_fits;  // none without B
  std::optional<double> over_balls;       // M
  std::optional<std::array<double, 2>> over_balls_limits;
  std::optional<double> infeed_per_base_tangent;  // radial mm per mm of W too large; none without W
  std::optional<double> infeed_per_over_balls;
};

//   Measure({{57, 2}, 30, {}, 3.36, {{-80, -160}}}).base_tangent_limits -> {39.8992, 39.8240}
Measurement Measure(const MeasureInputs& inputs);

// The ball a shop uses by default: of `owned` (mm) the one nearest 1.68·mn,
// ties to the smaller, where it lies within 0.5·mn..3·mn; nothing when none
// does or none are listed.
inline constexpr double kBallPerModule = 1.68;
std::optional<double> ShopBall(const std::vector<double>& owned, double module);

}  // namespace kestrova
