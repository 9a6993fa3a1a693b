#include "convert/field_text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/run_failure.h"
#include "convert/leading_number.h"

namespace kestrova {

std::u16string HalfWidthNumberText(std::u16string_view typed) {
  std::u16string text(typed);
  for (char16_t& c : text) {
    if (c >= u'０' && c <= u'９') {
      c = static_cast<char16_t>(u'0' + (c - u'０'));
    } else {
      switch (c) {
        case u'．': c = u'.'; break;
        case u'－': c = u'-'; break;
        case u'＋': c = u'+'; break;
        case u'ｅ': c = u'e'; break;
        case u'Ｅ': c = u'E'; break;
        case u'\u3000': c = u' '; break;
        default: break;
      }
    }
  }
  return text;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasControlCharacter(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

std::optional<double> NumberOfWholeText(std::u16string_view typed, std::u16string_view unit) {
  std::u16string text = HalfWidthNumberText(typed);
  const std::size_t last = text.find_last_not_of(u" \t");
  if (last == std::u16string::npos) return std::nullopt;
  text.erase(last + 1);
  if (!unit.empty() && text.ends_with(unit)) text.erase(text.size() - unit.size());
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7E) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  double value = 0;
  try {
    if (!ExactNumber(ascii, value) || !std::isfinite(value)) return std::nullopt;
    // Below the smallest double a figure reads as 0: "1e-400" is no zero.
    const std::string_view mantissa = std::string_view(ascii).substr(0, ascii.find_first_of("eE"));
    if (value == 0 && mantissa.find_first_of("123456789") != std::string_view::npos) return std::nullopt;
  } catch (const RunFailure&) {
    return std::nullopt;  // beyond the 64-bit range
  }
  return value;
}

}  // namespace kestrova
