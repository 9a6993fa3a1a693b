#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/run_failure.h"
#include "gears/gear_library.h"
#include "gears/ratio_search.h"
#include "platform/text_encoding.h"
#include "reference_search.h"

namespace {

std::string LibraryPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/kestrova-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr) std::abort();
    return std::string(folder) + "/lib.txt";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = LibraryPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    const kestrova::GearLibrary library =
        kestrova::ReadGearLibrary(kestrova::platform::FromUtf8(path));
    const std::vector<double> gears = kestrova::SearchableGears(library);
    if (gears.size() > 24) return 0;  // the plain loops are too slow beyond
    for (double target : {0.0715782446477, 0.5, 0.0}) {
      const kestrova::TopThree fast = kestrova::SearchTopThree(library, target);
      const kestrova::TopThree plain = kestrova::testing::ReferenceSearch(gears, target);
      if (std::memcmp(&fast, &plain, sizeof fast) != 0) std::abort();
    }
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() == kestrova::FailureKind::FileNotFound) std::abort();
  }
  return 0;
}
