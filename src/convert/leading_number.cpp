#include "convert/leading_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/number_chars.h"
#include "base/run_failure.h"

namespace kestrova {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The longest prefix of `s` that forms a number: sign, digits with at most one
// point (at least one digit), optional exponent. Returns its length, or 0.
template <class Text>
std::size_t NumberPrefix(const Text& s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(static_cast<char16_t>(s[i]))) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(static_cast<char16_t>(s[j]))) {
      while (j < s.size() && IsDigit(static_cast<char16_t>(s[j]))) ++j;
      i = j;
    }
  }
  return i;
}

// Converts a well-formed number (as NumberPrefix accepts it) to a double.
double ConvertNumber(std::string_view number) {
  bool negative = false;
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
    negative = number.front() == '-';
    number.remove_prefix(1);  // from_chars takes no "+"; the sign is put back below.
  }
  double value = 0;
  const auto [end, ec] = FromChars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow? Estimate the decimal exponent of the leading digit.
    const std::size_t e_at = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e_at);
    long long exponent = 0;
    if (e_at != std::string_view::npos) {
      std::string_view e = number.substr(e_at + 1);
      const bool e_negative = !e.empty() && e.front() == '-';
      if (!e.empty() && (e.front() == '+' || e.front() == '-')) e.remove_prefix(1);
      for (char c : e) {
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
      }
      if (e_negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    const long long leading = first == std::string_view::npos ? 0
                              : first < point ? static_cast<long long>(point - first) - 1
                                              : -static_cast<long long>(first - point);
    if (leading + exponent > 0) {
      throw RunFailure(FailureKind::Overflow,
                       u"数值“" + Excerpt(AsciiText(number)) + u"”超出范围");
    }
    value = 0;
  } else if (ec != std::errc{} || end != number.data() + number.size()) {
    value = 0;  // Cannot happen for a well-formed prefix; a safe value all the same.
  }
  return negative ? -value : value;
}

}  // namespace

double LeadingNumber(std::u16string_view text) {
  // Keep only what can take part in a number; the first other character ends it.
  std::string compact;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    const bool part = IsDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    if (!part) break;
    compact += static_cast<char>(c);
  }
  const std::size_t length = NumberPrefix(compact);
  if (length == 0) return 0;
  return ConvertNumber(std::string_view(compact).substr(0, length));
}

bool ExactNumber(std::string_view text, double& value) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);
  text.remove_suffix(text.size() - (text.find_last_not_of(" \t") + 1));
  const std::size_t length = NumberPrefix(text);
  if (length == 0 || length != text.size()) return false;
  value = ConvertNumber(text);
  return true;
}

std::u16string NumberText15(double x) {
  const std::string text = ToChars(x, std::chars_format::general, 15);
  return std::u16string(text.begin(), text.end());
}

double ReadBackNumber(double x) { return LeadingNumber(NumberText15(x)); }

}  // namespace kestrova
