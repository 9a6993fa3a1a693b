// A change-gear train laid out on the quadrant, to scale.
//
// a sits on the input shaft, b and c together on the stud, d on the output
// shaft; a meshes with b, c with d. The stud stands m(a+b)/2 from the input
// shaft and m(c+d)/2 from the output shaft, at a right angle, or, where the
// machine's shaft distance is given, where both centre distances meet it.
#pragma once

#include <array>
#include <optional>

namespace kestrova {

struct Point {
  double x = 0;
  double y = 0;
};

struct TrainLayout {
  std::array<double, 4> teeth{};  // a, b, c, d as mounted
  double module = 0;              // mm
  Point input, stud, output;      // shaft centres, mm; y grows downwards as in SVG
  double input_to_stud = 0;       // m(a+b)/2
  double stud_to_output = 0;      // m(c+d)/2
  // The smallest gap between gear c's tip circle and the input shaft's axis,
  // and where it lies.
  double clearance_mm = 0;
  Point clearance_from, clearance_to;
};

// Lays out the train: LayTrain({20, 25, 30, 57}, 2, {})->input_to_stud -> 45.
// With `shaft_distance` (mm, input to output), nothing when the two centre
// distances cannot reach it: |m(a+b)/2 - m(c+d)/2| <= distance <= their sum.
std::optional<TrainLayout> LayTrain(const std::array<double, 4>& mounted, double module,
                                    std::optional<double> shaft_distance);

// The pitch radius m·z/2 and the tip radius m·(z+2)/2 of a gear.
inline double PitchRadius(double teeth, double module) { return module * teeth / 2; }
inline double TipRadius(double teeth, double module) { return module * (teeth + 2) / 2; }

}  // namespace kestrova
