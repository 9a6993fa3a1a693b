// Any bytes as a machine profile: a profile whose every value is in range,
// or the named failure BadMachineProfile; nothing else, no crash, no hang.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/run_failure.h"
#include "setup/machine_profile.h"
#include "setup/whole_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const kestrova::MachineProfile profile = kestrova::ParseMachineProfile(
        std::string_view(reinterpret_cast<const char*>(data), size), "/fuzz/机床.toml");
    const bool sound = !profile.name.empty() && profile.differential_constant > 0 && profile.index_constant >= 1 &&
                       !profile.index_ef.empty() && profile.index_ef.size() <= 20 && profile.clearance >= 0 &&
                       profile.gear_module > 0 && profile.index_constant_den >= 1 && profile.buyable_low >= 1 &&
                       profile.buyable_low <= profile.buyable_high &&
                       profile.buyable_high <= kestrova::kMaxSetupTeeth && !profile.library.filename().empty() &&
                       (!profile.shaft_distance || *profile.shaft_distance > 0) &&
                       profile.measuring_balls.size() <= 100 &&
                       std::all_of(profile.measuring_balls.begin(), profile.measuring_balls.end(),
                                   [](double ball) { return ball > 0 && ball <= 1000; });
    if (!sound) std::abort();
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() != kestrova::FailureKind::BadMachineProfile) std::abort();
  }
  return 0;
}
