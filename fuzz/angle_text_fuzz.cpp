#include <cmath>
#include <cstdlib>

#include "convert/conversions.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = kestrova::fuzz::Utf16(data, size);
  try {
    const double degrees = kestrova::ParseAngleText(text);
    if (std::isnan(degrees)) std::abort();
  } catch (const kestrova::RunFailure& failure) {
    const auto kind = failure.kind();
    if (kind != kestrova::FailureKind::Overflow && kind != kestrova::FailureKind::InvalidArgument) {
      std::abort();
    }
    // Only an apostrophe before the degree sign is an invalid argument.
    if (kind == kestrova::FailureKind::InvalidArgument &&
        !(text.find(u'\'') < text.find(u'°') && text.find(u'°') != std::u16string::npos)) {
      std::abort();
    }
  }
  return 0;
}
