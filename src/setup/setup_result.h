// A gear's whole set-up on one machine, as the terminal and the sheet show it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/gear_setup.h"
#include "setup/machine_profile.h"
#include "setup/whole_setup.h"

namespace kestrova {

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
};

}  // namespace kestrova
