// Whether four change gears can be mounted on the quadrant (the change-gear
// bracket) together, and in which arrangement.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

// The textbooks' clearance between gears of one module: 15 to 20 teeth.
inline constexpr double kDefaultClearance = 15;

// The rule for a2/b2 * c2/d2 with all gears of one module: a2 + b2 must
// exceed c2, and c2 + d2 must exceed b2, each by the clearance, or a gear
// runs into a shaft it does not mesh with.
//   Fits(20, 95, 34, 100, 15) -> true   (115 >= 49, 134 >= 110)
//   Fits(20, 25, 90, 97, 15)  -> false  (45 < 105)
inline bool Fits(double a2, double b2, double c2, double d2, double clearance) {
  return a2 + b2 >= c2 + clearance && c2 + d2 >= b2 + clearance;
}

// An arrangement to mount: the gears in the places a2, b2, c2, d2, and
// which swap of the combination as found gives it.
struct Arrangement {
  std::array<double, 4> gears;
  std::string_view swapped;  // "none", "a2-c2", "b2-d2" or "both"
};

// The first of the four arrangements, in the order the combination as found,
// a2<->c2, b2<->d2, both, that `fits` accepts; the ratio is the same in all
// four. Nothing when it accepts none.
template <class Accepts>
std::optional<Arrangement> FirstArrangement(double a2, double b2, double c2, double d2, Accepts fits) {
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

// The first arrangement that fits the clearance rule, in that order.
//   MountingArrangement(20, 25, 90, 97, 15) -> {90, 25, 20, 97}, "a2-c2"
std::optional<Arrangement> MountingArrangement(double a2, double b2, double c2, double d2,
                                               double clearance);

// Whether some arrangement of the combination fits; the search asks this of
// every combination, so it tries the four without building them.
inline bool Mountable(double a2, double b2, double c2, double d2, double clearance) {
  return Fits(a2, b2, c2, d2, clearance) || Fits(c2, b2, a2, d2, clearance) || Fits(a2, d2, c2, b2, clearance) ||
         Fits(c2, d2, a2, b2, clearance);
}

}  // namespace kestrova
