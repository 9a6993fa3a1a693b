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
    // Only a minutes mark before the degree sign is an invalid argument; the
    // look-alikes of an input method and 度分秒 count as the marks they stand for.
    const std::u16string marked = kestrova::AsciiAngleMarks(text);
    const std::size_t minutes = marked.find(u'\'');
    const std::size_t degrees = marked.find(u'°');
    if (kind == kestrova::FailureKind::InvalidArgument &&
        !(minutes < degrees && degrees != std::u16string::npos)) {
      std::abort();
    }
  }
  return 0;
}
