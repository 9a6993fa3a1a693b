// Any bytes as a library, parsed in memory; every library small enough is
// searched both ways, and the fast search must match the plain loops.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/run_failure.h"
#include "gears/gear_library.h"
#include "gears/ratio_search.h"
#include "reference_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const kestrova::GearLibrary library = kestrova::ParseGearLibrary(
        std::string_view(reinterpret_cast<const char*>(data), size), u"lib.txt");
    const std::vector<double> gears = kestrova::detail::SearchableGears(library);
    if (gears.size() > 24) return 0;  // the plain loops are too slow beyond
    for (double target : {0.0715782446477, 0.5, 0.0}) {
      const kestrova::TopThree fast = kestrova::SearchTopThree(library, target);
      const kestrova::TopThree plain = *kestrova::testing::ReferenceSearch(gears, target);
      if (std::memcmp(&fast, &plain, sizeof fast) != 0) std::abort();
    }
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() == kestrova::FailureKind::FileNotFound) std::abort();
  }
  return 0;
}
