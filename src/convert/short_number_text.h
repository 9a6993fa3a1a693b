// ShortNumberText: the short text of a 32-bit float, and the integer part.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// The short text of a 32-bit float: a sign character (a blank for zero and
// positive values, "-" for negative ones), then |x| rounded to 7 significant
// digits from the exact value x holds.
//
// Where the rounded magnitude lies from 1e-7 up to, not including, 1e7 the
// digits are positional: integer digits without leading zeros (none below 1),
// then "." and the fraction digits without trailing zeros, if any.
//   ShortNumberText(0.0f)       -> u" 0"
//   ShortNumberText(20.0f)      -> u" 20"
//   ShortNumberText(0.5f)       -> u" .5"
//   ShortNumberText(-0.5f)      -> u"-.5"
//   ShortNumberText(1.2345678f) -> u" 1.234568"
//   ShortNumberText(0.0009851f) -> u" .0009851001"  (x is 0.000985100050456...)
// Outside that span the digits take an exponent: the first digit, the
// remaining digits after a point (trailing zeros dropped) and "E" with a sign
// and at least two digits.
//   ShortNumberText(12345678.0f) -> u" 1.234568E+07"
//   ShortNumberText(1e-8f)       -> u" 1E-08"
// Infinity and NaN give u" inf", u"-inf" and u" nan".
//
// A tie at the eighth significant digit (the exact value ends in that digit,
// a 5) rounds half to even, as std::to_chars does: 1234566.5f gives
// u" 1234566", 1234567.5f gives u" 1234568".
std::u16string ShortNumberText(float x);

// The largest whole number not above x: IntegerPart(2.5) -> 2,
// IntegerPart(-2.5) -> -3.
double IntegerPart(double x);

// A whole number as a 32-bit signed integer. Outside -2147483648 to
// 2147483647, or NaN, throws RunFailure(Overflow).
std::int32_t ToInt32(double whole);

}  // namespace kestrova
