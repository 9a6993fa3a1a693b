// ParseAngleText: an angle written in degrees, minutes and seconds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The angle of `text` in decimal degrees.
//
// The marks are the degree sign "°" (U+00B0), the apostrophe "'" for minutes
// and the double quote '"' for seconds. Their look-alikes count as them: º ˚
// as °; ’ ′ ＇ as '; ” ″ ＂ as ". No other character counts as a mark.
// With D, M, S the 1-based positions of their first occurrences (0 when
// absent), each value is the LeadingNumber of one slice:
//
//   D  M  S   | degrees      minutes                 seconds
//   +  +  any | first D      M-D-1 chars from D+1    up to 9 chars from M+1
//   -  +  any | 0            first M                 up to 9 chars from M+1
//   +  -  +   | first D      0                       up to 9 chars from D+1
//   +  -  -   | first D      up to 9 chars from D+1  0
//   -  -  +   | 0            0                       the whole text
//   -  -  -   | the whole text  0                    0
//
// and the result is (degrees + minutes / 60) + seconds / 3600.
//   ParseAngleText(u"9°9'9\"") -> 9.1525
//   ParseAngleText(u"9°30")    -> 9.5       (minutes: no other mark follows)
//   ParseAngleText(u"9°30\"")  -> 9.008333333333333
//   ParseAngleText(u"-9°9'9\"") -> -8.8475  (the sign belongs to the degrees)
//   ParseAngleText(u"9°9′9″")  -> 9.1525
//   ParseAngleText(u"abc")     -> 0
// An apostrophe before the degree sign makes the minutes' slice negative:
// throws RunFailure(InvalidArgument).
double ParseAngleText(std::u16string_view typed);

// The marks a Chinese operator types read as their ASCII twins, as
// ParseAngleText reads them: º ˚ 度 as °; ’ ′ ＇ 分 as '; ” ″ ＂ 秒 as ".
// Each is one UTF-16 unit, so every position stays where it was.
//   AsciiAngleMarks(u"9度9分9秒") -> u"9°9'9\""
std::u16string AsciiAngleMarks(std::u16string_view typed);

// The angle that the whole of `typed` spells, in decimal degrees, or nothing
// when any of it is not part of an angle. An angle is a plain decimal number
// of degrees, or numbers each followed by its mark, degrees, minutes and
// seconds in this order, each at most once; the last number may go without
// its mark where ParseAngleText reads it the same way (minutes after the
// degrees, seconds after the minutes). Blanks between the parts, a sign in
// front (of the whole angle), full-width digits and the marks of
// AsciiAngleMarks are taken; exponents, inf and nan are not.
//   AngleOfWholeText(u"9°9'9\"")   -> 9.1525
//   AngleOfWholeText(u"9度9分9秒")  -> 9.1525
//   AngleOfWholeText(u"15°30")      -> 15.5
//   AngleOfWholeText(u"-9°9'9\"")  -> -9.1525
//   AngleOfWholeText(u"9,15")       -> nothing
//   AngleOfWholeText(u"abc")        -> nothing
std::optional<double> AngleOfWholeText(std::u16string_view typed);

}  // namespace kestrova
