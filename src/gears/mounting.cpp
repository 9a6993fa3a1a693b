#include "gears/mounting.h"

namespace kestrova {

std::optional<Arrangement> MountingArrangement(double a2, double b2, double c2, double d2,
                                               double clearance) {
  const Arrangement tries[] = {
      {{a2, b2, c2, d2}, "none"},
      {{c2, b2, a2, d2}, "a2-c2"},
      {{a2, d2, c2, b2}, "b2-d2"},
      {{c2, d2, a2, b2}, "both"},
  };
  for (const Arrangement& arrangement : tries) {
    const auto& [a, b, c, d] = arrangement.gears;
    if (Fits(a, b, c, d, clearance)) return arrangement;
  }
  return std::nullopt;
}

}  // namespace kestrova
