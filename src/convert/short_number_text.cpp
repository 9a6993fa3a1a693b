#include "convert/short_number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/number_chars.h"
#include "convert/leading_number.h"
#include "base/run_failure.h"

namespace kestrova {

std::u16string ShortNumberText(float x) {
  if (x == 0.0f) return u" 0";
  std::u16string text(1, std::signbit(x) ? u'-' : u' ');
  if (std::isnan(x)) return u" nan";
  if (std::isinf(x)) return text + u"inf";

  // Seven significant digits of the exact value, the eighth rounded half to even.
  const double magnitude = std::fabs(static_cast<double>(x));
  const std::string text6 = ToChars(magnitude, std::chars_format::scientific, 6);
  const std::string_view scientific = text6;
  const std::size_t e_at = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e_at + (scientific[e_at + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  std::string digits;
  digits += scientific[0];
  digits.append(scientific.substr(2, e_at - 2));
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string body;
  if (exponent >= -7 && exponent <= 6) {
    if (exponent >= 0) {
      const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integer_digits) {
        body = digits + std::string(integer_digits - digits.size(), '0');
      } else {
        body = digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
      }
    } else {
      body = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    body = digits.substr(0, 1);
    if (digits.size() > 1) body += "." + digits.substr(1);
    const int shown = std::abs(exponent);
    body += exponent < 0 ? "E-" : "E+";
    if (shown < 10) body += '0';
    body += std::to_string(shown);
  }
  text.append(body.begin(), body.end());
  return text;
}

double IntegerPart(double x) { return std::floor(x); }

std::int32_t ToInt32(double whole) {
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
    throw RunFailure(FailureKind::Overflow,
                     u"整数部分 " + NumberText15(whole) + u" 超出 32 位整数范围");
  }
  return static_cast<std::int32_t>(whole);
}

}  // namespace kestrova
