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
      // The figures the report prints, bit for bit (NaN too); which slots a
      // row came from is the fast search's own bookkeeping.
      for (std::size_t rank = 0; rank < fast.ranks.size(); ++rank) {
        const kestrova::RankRow& f = fast.ranks[rank];
        const kestrova::RankRow& p = plain.ranks[rank];
        for (const auto& [x, y] : {std::pair{f.a2, p.a2}, {f.b2, p.b2}, {f.c2, p.c2}, {f.d2, p.d2}, {f.error, p.error}}) {
          if (std::memcmp(&x, &y, sizeof x) != 0) std::abort();
        }
      }
    }
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() == kestrova::FailureKind::FileNotFound) std::abort();
  }
  return 0;
}
