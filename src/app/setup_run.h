// One set-up of a gear on a machine: from the texts of a terminal's options
// or a window's fields to the index and differential trains. Nothing is
// written to the report file.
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

struct SetupTexts {
  std::u16string machine_file = u"机床.toml";  // relative to the current folder
  std::u16string teeth;                         // z, a whole number
  std::u16string module = u"20 mm";             // mn, read as Form6 reads it
  std::u16string angle = u"9°9'9\"";            // β
  std::u16string starts = u"1";                 // K, a whole number here
  std::u16string hand = u"右";                  // the workpiece's hand: 左 or 右
  std::u16string hob_hand = u"右";              // the hob's hand
  std::u16string lead_angle;                    // λ, an angle text; may be empty
  std::u16string face_width;                    // B in mm; may be empty
  std::optional<std::u16string> library;        // instead of the profile's box
};

struct SetupResult {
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
  std::array<RankSetup, 3> differential{};    // the ranks' figures (helical only)
  HobSetting setting;
};

// Reads the profile and the box, the texts as Form6 reads its fields (full-
// width digits included), and finds the set-ups. Throws RunFailure, each on
// its field: BadMachineProfile, FileNotFound, InvalidToothCount (z or an
// entry of the box), InvalidArgument (K not whole, a hand, λ or B),
// DivisionByZero, NoIndexTrain or NoWholeSetup with the gear to buy.
SetupResult SetupRun(const SetupTexts& texts);

}  // namespace kestrova
