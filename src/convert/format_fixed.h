// FormatFixed: a number with a fixed count of decimals, as the report writes it.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// `value` with |decimals| decimals, rounded half up (towards +infinity).
//
// The digits come from a 32-bit float copy of the rounded magnitude written
// with at most 7 significant digits (ShortNumberText); the count of padding
// zeros follows the 32-bit fraction. So where the integer part uses some of
// the 7 digits, fewer or other decimals show than were asked for:
//   FormatFixed(12.345678, 7)  -> u"12.345680"
//   FormatFixed(1.2345678, 7)  -> u"1.234568"
//   FormatFixed(2.9999999, 7)  -> u"3"
//   FormatFixed(0.0009851, 7)  -> u"0.0009851001"
//   FormatFixed(12.000001, 7)  -> u"12.0"  (the padding stays behind a point)
//   FormatFixed(0.07157843, 7) -> u"0.0715784"
//   FormatFixed(2.5, 0)        -> u"3"
//   FormatFixed(-2.5, 0)       -> u"-2"
//   FormatFixed(-12.25, 2)     -> u"-12.25"
//   FormatFixed(0, 7)          -> u"0.0000000"
// A negative `decimals` also puts "+" before a positive result:
//   FormatFixed(0.5, -2)       -> u"+0.50"
// The value 12345678 stands for infinity: FormatFixed(12345678, 7) -> u"∞".
//
// Throws RunFailure(Overflow) when the rounded value's integer part lies
// outside the 32-bit signed range (NaN included), and for decimals = -32768.
std::u16string FormatFixed(double value, std::int16_t decimals);

}  // namespace kestrova
