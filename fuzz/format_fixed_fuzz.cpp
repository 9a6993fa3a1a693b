#include <cmath>
#include <cstdlib>
#include <cstring>

#include "convert/conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  double value = 0;
  std::int16_t decimals = 0;
  std::memcpy(&value, data, sizeof value);
  std::memcpy(&decimals, data + 8, sizeof decimals);
  try {
    const std::u16string text = kestrova::FormatFixed(value, decimals);
    if (text.empty()) std::abort();
    if (value == 12345678) {
      if (text != u"∞") std::abort();
      return 0;
    }
    for (char16_t c : text) {
      if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'E')) std::abort();
    }
    // What the report shows reads back as a number near the value: within
    // half a unit of the last decimal plus the 7 digits of a 32-bit copy.
    if (std::fabs(value) < 1e6 && decimals >= 0 && decimals <= 9) {
      const double shown = kestrova::LeadingNumber(text);
      const double allowed = 0.5 * std::pow(10.0, -decimals) + std::fabs(value) * 1e-6 + 1e-9;
      if (std::fabs(shown - value) > allowed) std::abort();
    }
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() != kestrova::FailureKind::Overflow) std::abort();
  }
  return 0;
}
