#include "setup/train_layout.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

double Distance(Point p, Point q) { return std::hypot(q.x - p.x, q.y - p.y); }

}  // namespace

std::optional<TrainLayout> LayTrain(const std::array<double, 4>& mounted, double module,
                                    std::optional<double> shaft_distance) {
  TrainLayout layout;
  layout.teeth = mounted;
  layout.module = module;
  const auto& [a, b, c, d] = mounted;
  layout.input_to_stud = module * (a + b) / 2;
  layout.stud_to_output = module * (c + d) / 2;
  const double l1 = layout.input_to_stud;
  const double l2 = layout.stud_to_output;
  layout.input = {0, 0};
  if (!shaft_distance) {
    // The stud level with the input shaft, the output shaft straight above it.
    layout.stud = {l1, 0};
    layout.output = {l1, -l2};
  } else {
    const double distance = *shaft_distance;
    if (!(distance >= std::fabs(l1 - l2) && distance <= l1 + l2) || distance <= 0) return std::nullopt;
    // The output shaft straight above the input shaft, the stud to the right
    // where the two circles of the centre distances meet.
    const double along = (l1 * l1 - l2 * l2 + distance * distance) / (2 * distance);
    const double across = std::sqrt(std::max(0.0, l1 * l1 - along * along));
    layout.output = {0, -distance};
    layout.stud = {across, -along};
  }
  const double gap = Distance(layout.input, layout.stud);
  const double tip_c = TipRadius(c, module);
  layout.clearance_mm = gap - tip_c;
  const Point toward{(layout.stud.x - layout.input.x) / gap, (layout.stud.y - layout.input.y) / gap};
  layout.clearance_from = layout.input;
  layout.clearance_to = {layout.input.x + toward.x * layout.clearance_mm,
                         layout.input.y + toward.y * layout.clearance_mm};
  return layout;
}

}  // namespace kestrova
