// Text positions and slices, counted in UTF-16 code units from 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrova {

// The 1-based position of the first occurrence of `what` in `text`, compared
// code unit by code unit, or 0 when it is absent.
//   FindText(u"9°9'9", u"'") -> 4
//   FindText(u"9.5", u"°")   -> 0
std::int64_t FindText(std::u16string_view text, std::u16string_view what);

// The first n characters; the whole text when it is shorter.
//   LeftSlice(u"9°9'9", 2) -> u"9°"
// A negative n throws RunFailure(InvalidArgument).
std::u16string_view LeftSlice(std::u16string_view text, std::int64_t n);

// n characters from position p; fewer when the text ends first, none when p
// lies beyond its end.
//   MidSlice(u"9°9'9", 3, 9) -> u"9'9"
//   MidSlice(u"9°", 5, 1)    -> u""
// A negative n, or a position below 1, throws RunFailure(InvalidArgument).
std::u16string_view MidSlice(std::u16string_view text, std::int64_t p, std::int64_t n);

// The last n characters; the whole text when it is shorter.
//   RightSlice(u"9°9'9", 2) -> u"'9"
// A negative n throws RunFailure(InvalidArgument).
std::u16string_view RightSlice(std::u16string_view text, std::int64_t n);

// The length in UTF-16 code units.
std::int64_t TextLength(std::u16string_view text);

}  // namespace kestrova
