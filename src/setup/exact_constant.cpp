#include "setup/exact_constant.h"

#include <charconv>
#include <numbers>
#include <numeric>
#include <utility>

namespace kestrova {

namespace {

__extension__ typedef __int128 Wide;

std::optional<ExactConstant> Reduced(Wide num, Wide den, int pi_power) {
  if (num <= 0 || den <= 0 || pi_power < -1 || pi_power > 1) return std::nullopt;
  Wide a = num, b = den;
  while (b != 0) a = std::exchange(b, a % b);
  num /= a;
  den /= a;
  constexpr Wide kMost = 1'000'000'000'000'000'000;  // 18 digits
  if (num > kMost || den > kMost) return std::nullopt;
  return ExactConstant{static_cast<std::int64_t>(num), static_cast<std::int64_t>(den), pi_power};
}

// A decimal number with no sign or exponent, "0.4608" -> 4608/10000.
std::optional<std::pair<Wide, Wide>> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  Wide num = 0, den = 1;
  bool point = false, digit = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      num = num * 10 + (c - '0');
      if (point) den *= 10;
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return std::pair{num, den};
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Takes a π mark off the end: "π", "pi", "*π", "*pi", after blanks.
bool TakePi(std::string_view& text) {
  for (const std::string_view mark : {"π", "pi"}) {
    if (text.ends_with(mark)) {
      text.remove_suffix(mark.size());
      text = Trimmed(text);
      if (text.ends_with('*')) text = Trimmed(text.substr(0, text.size() - 1));
      return true;
    }
  }
  return false;
}

}  // namespace

double ExactConstant::Value() const {
  return PiValue(static_cast<double>(num), static_cast<double>(den), pi_power);
}

std::string ExactConstant::Text() const {
  std::string text = std::to_string(num);
  if (den != 1) text += "/" + std::to_string(den);
  if (pi_power > 0) text += "π";
  if (pi_power < 0) text = (den != 1 ? "(" + text + ")" : text) + "/π";
  return text;
}

std::optional<ExactConstant> ConstantOfText(std::string_view text) {
  text = Trimmed(text);
  int pi_power = 0;
  // Over π: "25/π", "25/pi".
  for (const std::string_view over : {"/π", "/pi"}) {
    if (text.ends_with(over)) {
      text = Trimmed(text.substr(0, text.size() - over.size()));
      pi_power = -1;
      break;
    }
  }
  if (pi_power == 0 && TakePi(text)) pi_power = 1;
  const std::size_t slash = text.find('/');
  const auto top = Decimal(Trimmed(text.substr(0, slash)));
  if (!top) return std::nullopt;
  Wide num = top->first, den = top->second;
  if (slash != std::string_view::npos) {
    const auto bottom = Decimal(Trimmed(text.substr(slash + 1)));
    if (!bottom || bottom->first == 0) return std::nullopt;
    num *= bottom->second;
    den *= bottom->first;
  }
  return Reduced(num, den, pi_power);
}

std::optional<ExactConstant> Times(const ExactConstant& c, std::int64_t p, std::int64_t q) {
  return Reduced(Wide{c.num} * p, Wide{c.den} * q, c.pi_power);
}

double ExactProduct(std::initializer_list<std::int64_t> factors, std::initializer_list<std::int64_t> divisors,
                    int pi_power) {
  // Each step reduced, so that the parts stay as small as the result allows.
  constexpr Wide kLimit = Wide{1} << 100;
  Wide num = 1, den = 1;
  bool exact = true;
  auto reduce = [&] {
    Wide a = num < 0 ? -num : num, b = den;
    while (b != 0) a = std::exchange(b, a % b);
    if (a > 1) num /= a, den /= a;
  };
  for (const std::int64_t f : factors) {
    if (!exact) break;
    num *= f;
    reduce();
    exact = (num < 0 ? -num : num) < kLimit;
  }
  for (const std::int64_t d : divisors) {
    if (!exact) break;
    den *= d < 0 ? -d : d;
    if (d < 0) num = -num;
    reduce();
    exact = den < kLimit && den != 0;
  }
  if (exact) return PiValue(static_cast<double>(num), static_cast<double>(den), pi_power);
  double top = 1, bottom = 1;
  for (const std::int64_t f : factors) top *= static_cast<double>(f);
  for (const std::int64_t d : divisors) bottom *= static_cast<double>(d);
  return PiValue(top, bottom, pi_power);
}

double PiValue(double num, double den, int pi_power) {
  double value = num / den;
  for (int k = 0; k < pi_power; ++k) value *= std::numbers::pi;
  for (int k = 0; k > pi_power; --k) value /= std::numbers::pi;
  return value;
}

}  // namespace kestrova
