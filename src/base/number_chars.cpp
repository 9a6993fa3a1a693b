#include "base/number_chars.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace kestrova {

namespace {

// The shortest digits of a finite `value` and its decimal exponent: value =
// ±0.d1d2...dn × 10^exponent, from {fmt}'s shortest text.
struct Shortest {
  bool negative = false;
  std::string digits;  // no leading or trailing zero, "0" for zero
  int exponent = 0;
};

Shortest ShortestDigits(double value) {
  const std::string text = fmt::format("{}", value);
  Shortest s;
  std::size_t i = 0;
  if (text[i] == '-') s.negative = true, ++i;
  int point = -1;
  int exponent = 0;
  std::string digits;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = static_cast<int>(digits.size());
    } else if (c == 'e') {
      exponent = std::atoi(text.c_str() + i + 1);
      break;
    } else {
      digits += c;
    }
  }
  if (point < 0) point = static_cast<int>(digits.size());
  // Leading zeros move the point; trailing ones are only places.
  std::size_t lead = 0;
  while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  point -= static_cast<int>(lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  s.digits = digits;
  s.exponent = digits == "0" ? 1 : point + exponent;
  return s;
}

// Of the texts as short, the standard takes the nearest: a whole number is
// written exactly (136187922956990592, not 136187922956990600).
std::string Fixed(double value, const Shortest& s) {
  const int n = static_cast<int>(s.digits.size());
  if (s.exponent >= n && s.digits != "0") return fmt::format("{:.0f}", value);
  std::string text = s.negative ? "-" : "";
  if (s.exponent <= 0) {
    text += "0." + std::string(static_cast<std::size_t>(-s.exponent), '0') + s.digits;
  } else if (s.exponent >= n) {
    text += s.digits + std::string(static_cast<std::size_t>(s.exponent - n), '0');
  } else {
    text += s.digits.substr(0, static_cast<std::size_t>(s.exponent)) + "." +
            s.digits.substr(static_cast<std::size_t>(s.exponent));
  }
  return text;
}

std::string Scientific(const Shortest& s) {
  std::string text = s.negative ? "-" : "";
  text += s.digits.substr(0, 1);
  if (s.digits.size() > 1) text += "." + s.digits.substr(1);
  const int e = s.digits == "0" ? 0 : s.exponent - 1;
  text += fmt::format("e{}{:02d}", e < 0 ? '-' : '+', e < 0 ? -e : e);
  return text;
}

bool Special(double value, std::string& text) {
  if (std::isfinite(value)) return false;
  text = fmt::format("{}", value);  // "inf", "-inf", "nan", as std::to_chars writes them
  return true;
}

}  // namespace

std::string ToChars(double value) {
  std::string text;
  if (Special(value, text)) return text;
  const Shortest s = ShortestDigits(value);
  std::string fixed = Fixed(value, s);
  std::string scientific = Scientific(s);
  return scientific.size() < fixed.size() ? scientific : fixed;
}

std::string ToChars(double value, std::chars_format format) {
  std::string text;
  if (Special(value, text)) return text;
  if (format == std::chars_format::general) return ToChars(value);
  const Shortest s = ShortestDigits(value);
  return format == std::chars_format::fixed ? Fixed(value, s) : Scientific(s);
}

std::string ToChars(double value, std::chars_format format, int precision) {
  std::string text;
  if (Special(value, text)) return text;
  switch (format) {
    case std::chars_format::fixed: return fmt::format("{:.{}f}", value, precision);
    case std::chars_format::scientific: return fmt::format("{:.{}e}", value, precision);
    default: return fmt::format("{:.{}g}", value, precision == 0 ? 1 : precision);
  }
}

FromCharsResult FromChars(const char* first, const char* last, double& value, std::chars_format format) {
  fast_float::chars_format parse = fast_float::chars_format::general;
  if (format == std::chars_format::fixed) parse = fast_float::chars_format::fixed;
  if (format == std::chars_format::scientific) parse = fast_float::chars_format::scientific;
  double parsed = 0;
  const auto result = fast_float::from_chars(first, last, parsed, parse);
  if (result.ec != std::errc()) return {result.ptr, result.ec};
  // Out of range, as the standard says: a number too large or too small for
  // a double (not "inf" itself) leaves `value` as it was.
  const std::string_view text(first, static_cast<std::size_t>(result.ptr - first));
  const bool letters = text.find_first_of("iInN") != std::string_view::npos;
  const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
  const bool nonzero = mantissa.find_first_of("123456789") != std::string_view::npos;
  if ((std::isinf(parsed) && !letters) || (parsed == 0 && nonzero)) return {result.ptr, std::errc::result_out_of_range};
  value = parsed;
  return {result.ptr, result.ec};
}

}  // namespace kestrova
