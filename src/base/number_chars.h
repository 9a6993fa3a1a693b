// Floating-point numbers to and from text, the same on every platform: the
// results of std::to_chars and std::from_chars, by {fmt} and fast_float,
// which every toolchain the program is built with has (not every standard
// library has the floating-point overloads).
//   ToChars(1e8)                                   -> "1e+08"   (shortest; fixed on a tie)
//   ToChars(1e22, std::chars_format::fixed)        -> "10000000000000000000000"
//   ToChars(0.125, std::chars_format::fixed, 2)    -> "0.12"    (ties to even, as printf)
//   ToChars(1234566.5, std::chars_format::scientific, 6) -> "1.234566e+06"
//   ToChars(0.1 + 0.2, std::chars_format::general, 15)   -> "0.3"
#pragma once

#include <charconv>
#include <string>
#include <system_error>

namespace kestrova {

// The shortest text that reads back as `value`: fixed or scientific,
// whichever is shorter (fixed on a tie), as std::to_chars(first, last, value).
std::string ToChars(double value);

// The shortest text in `format` (fixed or scientific) that reads back as `value`.
std::string ToChars(double value, std::chars_format format);

// `value` in `format` with `precision`, as printf's %.*f, %.*e and %.*g.
std::string ToChars(double value, std::chars_format format, int precision);

// As std::from_chars for a double: no leading blank or "+", "inf" and "nan"
// read, ERANGE out of range (value untouched).
struct FromCharsResult {
  const char* ptr;
  std::errc ec;
};
FromCharsResult FromChars(const char* first, const char* last, double& value,
                          std::chars_format format = std::chars_format::general);

}  // namespace kestrova
