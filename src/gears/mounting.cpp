#include "gears/mounting.h"

namespace kestrova {

std::optional<Arrangement> FirstArrangement(double a2, double b2, double c2, double d2,
                                            const std::function<bool(const std::array<double, 4>&)>& fits) {
  const Arrangement tries[] = {
      {{a2, b2, c2, d2}, "none"},
      {{c2, b2, a2, d2}, "a2-c2"},
      {{a2, d2, c2, b2}, "b2-d2"},
      {{c2, d2, a2, b2}, "both"},
  };
  for (const Arrangement& arrangement : tries) {
    if (fits(arrangement.gears)) return arrangement;
  }
  return std::nullopt;
}

std::optional<Arrangement> MountingArrangement(double a2, double b2, double c2, double d2,
                                               double clearance) {
  return FirstArrangement(a2, b2, c2, d2, [clearance](const std::array<double, 4>& g) {
    return Fits(g[0], g[1], g[2], g[3], clearance);
  });
}

}  // namespace kestrova
