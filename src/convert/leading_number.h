// LeadingNumber: the value of the number at the start of a text.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Reads the number at the start of `text` as a 64-bit float.
//
// Blanks, tabs and line feeds are ignored wherever they stand. From the start
// of what remains it reads an optional "+" or "-", digits with at most one "."
// among them, and an optional exponent ("e" or "E", an optional sign, at least
// one digit). Reading stops at the first character that cannot continue the
// number. The decimal separator is always ".". A text that starts with no
// number gives 0.
//   LeadingNumber(u"20 mm")   -> 20
//   LeadingNumber(u"9°")      -> 9
//   LeadingNumber(u".5")      -> 0.5
//   LeadingNumber(u"- 12.5")  -> -12.5
//   LeadingNumber(u"1 2 3x")  -> 123
//   LeadingNumber(u"1.5e3")   -> 1500
//   LeadingNumber(u"abc")     -> 0
// A magnitude beyond the 64-bit range throws RunFailure(Overflow); one below
// the smallest subnormal gives a zero of the number's sign.
double LeadingNumber(std::u16string_view text);

// The value of a complete number, or nothing: the whole of `text` (blanks
// around it allowed) must be one number in the form above. Used where a text
// must be a number, not merely start with one.
//   ExactNumber("20")    -> 20
//   ExactNumber(" 20 ")  -> 20
//   ExactNumber("20 mm") -> nothing
//   ExactNumber("")      -> nothing
// Throws RunFailure(Overflow) like LeadingNumber.
bool ExactNumber(std::string_view text, double& value);

// `x` written as text and read back with LeadingNumber, which leaves it
// rounded to 15 significant digits (half to even at an exact tie).
//   ReadBackNumber(0.1 + 0.2)          -> 0.3
//   ReadBackNumber(1.23456789012345678) -> 1.23456789012346
double ReadBackNumber(double x);

// The text ReadBackNumber reads back, printf's "%.15g": 15 significant
// digits with trailing zeros dropped, in fixed form, or with an exponent for
// magnitudes below 1e-4 or from 1e15 on.
//   NumberText15(0.1 + 0.2) -> u"0.3"
//   NumberText15(1e20)      -> u"1e+20"
std::u16string NumberText15(double x);

}  // namespace kestrova
