// A gear's whole set-up on one machine, as the terminal and the sheet show it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/run_failure.h"
#include "setup/accuracy.h"
#include "setup/gear_measure.h"
#include "setup/gear_setup.h"
#include "setup/machine_profile.h"
#include "setup/whole_setup.h"

namespace kestrova {

enum class SetupMethod { Exact, Differential };

// Where the ball for M came from: typed, the shop's that touches nearest the
// middle of the flank, or 1.68·mn itself because the profile lists none, or
// none that fits.
enum class BallSource { Given, Shop, Rule, NoShopBallFits };

// The process card's half that is the gear's own: cut it this deep,
// measure it so, to this grade.
struct GearCard {
  ToothForm form;
  GearGeometry geometry;
  std::optional<std::array<double, 2>> thickness_deviation_um;  // upper, lower
  bool span_given = false;
  std::optional<double> ball;  // none where no ball fits: no M
  BallSource ball_source = BallSource::Rule;
  std::optional<std::array<double, 2>> balls_that_fit;  // where there is no M, the range that would
  Measurement measurement;
  Tolerances accuracy;
};

struct SetupResult {
  // The texts as typed, for the sheet.
  std::u16string module_text, angle_text, starts_text, lead_angle_text, face_width_text;
  MachineProfile profile;
  std::filesystem::path library;  // the box used, absolute
  std::int64_t teeth = 0;
  HelixInputs inputs;  // C from the profile; β and mn as magnitudes; K
  Hand hand = Hand::Right;
  Hand hob_hand = Hand::Right;
  std::optional<double> lead_angle_deg;
  std::optional<double> face_width_mm;
  std::optional<double> differential_target;  // none for a spur gear
  std::vector<SetupChoice> setups;            // 1 to 3
  std::array<RankSetup, 3> differential{};  // the ranks' figures (helical only)
  HobSetting setting;
  MountRule mount_rule;  // how the trains were mounted
  SetupMethod method = SetupMethod::Exact;
  std::optional<FeedChoice> feed;  // where the profile gives a feed chain
  bool feed_up = false;            // 向上: flips the hands' sign
  int hands_sign = 1;              // h: +1 same hands (downward feed), -1 otherwise
  // In auto, why the exact method failed (with its gear to buy), when the
  // set-up came from differential indexing.
  std::optional<RunFailure> exact_failure;
  GearCard card;
};

// Which way the differential's extra turn goes for `setup`: +1 with the
// table's turn for indexing, -1 against it, 0 for a spur gear set exactly.
inline int Direction(const SetupResult& result, const SetupChoice& setup) {
  if (setup.indexing) return setup.indexing->u > 0 ? 1 : -1;
  if (!result.differential_target) return 0;
  return result.hands_sign;
}

}  // namespace kestrova
