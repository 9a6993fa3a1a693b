#include <cmath>
#include <cstdlib>

#include "convert/conversions.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = kestrova::fuzz::Utf16(data, size);
  try {
    const double value = kestrova::LeadingNumber(text);
    if (std::isnan(value) || std::isinf(value)) std::abort();
    // A text without a digit reads as zero.
    if (text.find_first_of(u"0123456789") == std::u16string::npos && value != 0) std::abort();
    // The 15-digit read-back keeps what it reads back.
    const double back = kestrova::ReadBackNumber(value);
    if (kestrova::ReadBackNumber(back) != back) std::abort();
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() != kestrova::FailureKind::Overflow) std::abort();
  }
  return 0;
}
