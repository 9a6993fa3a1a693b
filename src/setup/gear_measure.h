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
  // Where the rack's tip leaves the involute: r_Nf² = rb² + (r·sin αt −
  // (ha* − x)·mn/sin αt)². None where the bracket is negative: the rack
  // cuts into the involute's start, the tooth is undercut.
  std::optional<double> form_diameter;
  bool undercut = false;
  double least_shift = 0;              // x below which it is: ha* − z·sin²αt/(2·cos β)
  // The normal tip land s_an = da·(st/d + inv αt − inv αat)·cos βa, with
  // st = π·mt/2 + 2x·mn·tan αn/cos β and tan βa = tan β·da/d; thin below
  // 0.25·mn, where the tip breaks off or hardens through.
  double tip_land = 0;
  bool tip_too_thin = false;
  // Where the flanks end: da, or below it where they meet first (a land
  // below zero, a pointed tooth). No contact may lie above it.
  double involute_end = 0;
};

// z 57, mn 2, spur: d 114, da 118, df 109, h 4.5, d_Nf 109.9, land 1.38.
// z 10, mn 2: undercut below x 0.415.
GearGeometry GeometryOf(const ToothForm& form);

// inv α = tan α − α (radians), and its inverse for value >= 0.
double Involute(double radians);
double InverseInvolute(double value);

// The span k for W (ISO 21771): k0 the whole number nearest
// (z/π)·(tan αy/cos²βb − inv αt − 2x·tan αn/z) + 0.5, with cos αy =
// db/(d + 2x·mn), within 2..z−1. Where the caliper would not touch the
// involute there (SpanTouchesInvolute), the one of k0 ± 1 that does,
// touching nearer d + 2x·mn. Nothing where none does, or
// z < 3.
//   SpanOf({57, 2}) -> 7;   SpanOf({113, 3, 9.1525, 20, 0.2}) -> 14
//   SpanOf({130, 3, 45}) -> 37 (39 would touch above the tip)
std::optional<int> SpanOf(const ToothForm& form);

// Where the caliper's anvils touch the flanks over k teeth: d_W² = db² +
// (W·cos βb)², and whether that lies on the involute, strictly between d_Nf
// (db where undercut) and da.
double BaseTangentContact(const ToothForm& form, double base_tangent);
bool SpanTouchesInvolute(const ToothForm& form, int span);

// The spans whose caliper touches the involute, lowest and highest; none
// when no span does.
std::optional<std::array<int, 2>> SpansThatFit(const ToothForm& form);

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

// Where the ball touches the flank: tan αK = tan αMt − dp·cos βb/db, d_K =
// db/cos αK. Nothing where it would touch below the base circle.
std::optional<double> BallContact(const ToothForm& form, double ball);

// A ball measures only where it touches the involute, strictly between d_Nf
// (db where undercut) and da (where a pointed tooth's flanks meet, if
// lower), and stands above the tip, db/(2·cos αMt) + dp/2 > da/2, so that
// the anvils rest on it.
//   BallFits({60, 2}, 6) -> false (touches at 124.77, above da 124)
bool BallFits(const ToothForm& form, double ball);

// The diameters of ball that fit, to 0.01 mm inside the exact bounds;
// none where no ball does.
std::optional<std::array<double, 2>> BallsThatFit(const ToothForm& form);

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
  std::optional<int> span;           // k instead of SpanOf's; must touch the involute
  std::optional<double> ball;        // dp, mm; none where no ball fits; must fit
  std::optional<std::array<double, 2>> deviation_um;  // upper, lower
};

struct Measurement {
  std::optional<int> span;            // none: no span touches the involute (and none was given)
  std::optional<double> base_tangent;  // W at the nominal size
  std::optional<double> base_tangent_contact;  // d_W
  std::optional<std::array<double, 2>> base_tangent_limits;  // W at the upper and lower deviation
  std::optional<bool> base_tangent_fits;  // none without B
  std::optional<double> over_balls;       // M
  std::optional<double> over_balls_contact;  // d_K
  std::optional<std::array<double, 2>> over_balls_limits;
  std::optional<double> infeed_per_base_tangent;  // radial mm per mm of W too large; none without W
  std::optional<double> infeed_per_over_balls;
};

//   Measure({{57, 2}, 30, {}, 3.36, {{-80, -160}}}).base_tangent_limits -> {39.8992, 39.8240}
Measurement Measure(const MeasureInputs& inputs);

// The ball a shop uses by default: of `owned` (mm) the one that fits
// (BallFits) with its contact nearest d + 2x·mn, ties to the smaller;
// nothing when none does or none are listed.
inline constexpr double kBallPerModule = 1.68;
std::optional<double> ShopBall(const std::vector<double>& owned, const ToothForm& form);

// 1.68·mn to 0.01 mm, the ball of the rule where the shop lists none.
double RuleBall(double module);

}  // namespace kestrova
