#include "gears/mounting.h"

namespace kestrova {

std::optional<Arrangement> MountingArrangement(double a2, double b2, double c2, double d2,
                                               double clearance) {
  return FirstArrangement(a2, b2, c2, d2, [clearance](const std::array<double, 4>& g) {
    return Fits(g[0], g[1], g[2], g[3], clearance);
  });
}

}  // namespace kestrova
