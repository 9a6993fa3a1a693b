// A machine constant as its manual writes it: a fraction, times π, or over
// π (25/π). It is kept exactly, as num/den·π^k, so that π enters once, in
// the last floating-point step, and cancels where the chain cancels it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct ExactConstant {
  std::int64_t num = 0;  // reduced, above 0
  std::int64_t den = 1;  // above 0
  int pi_power = 0;      // −1, 0 or 1

  // num/den·π^k in one step: ExactConstant{25, 1, -1}.Value() -> 7.957747154594767
  double Value() const;
  // Reduced, as a fraction: "25/π", "63/8", "9"; 0.4608π as "288/625π".
  std::string Text() const;
  friend bool operator==(const ExactConstant&, const ExactConstant&) = default;
};

// The text of a constant: a decimal number ("7.5", "9"), a fraction ("63/8"),
// either times π ("0.4608π", "0.4608 π", "0.4608*pi", "63/8π"), or one of
// them over π ("25/π", "25/pi"); nothing for any other text, zero, a
// denominator of zero, or numbers beyond 18 digits.
//   ConstantOfText("25/π")    -> {25, 1, -1}
//   ConstantOfText("0.4608π") -> {288, 625, 1}
//   ConstantOfText("25/")     -> nothing
std::optional<ExactConstant> ConstantOfText(std::string_view text);

// The constant times p/q, reduced; nothing where it leaves 18 digits.
//   Times({288, 625, 1}, 26 * 49, 52 * 35) -> {1008, 4375, 1}
std::optional<ExactConstant> Times(const ExactConstant& c, std::int64_t p, std::int64_t q);

// The product of `factors` over the product of `divisors`, times π^k:
// reduced exactly in whole numbers, then one division and π once (k = ±1).
// Where the whole numbers outgrow 128 bits, the products in floating point.
//   ExactProduct({25, 3}, {1, 20}, -1) -> 3.75/π
double ExactProduct(std::initializer_list<std::int64_t> factors, std::initializer_list<std::int64_t> divisors,
                    int pi_power);

// num/den·π^k, with π entering in the last step (once for k = ±1):
//   PiValue(25, 1, -1) -> 25/π
double PiValue(double num, double den, int pi_power);

}  // namespace kestrova
