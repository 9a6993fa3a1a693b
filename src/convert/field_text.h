// What an operator types into a field, made readable by the conversions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// `typed` with the full-width forms that a Chinese input method gives in its
// full-width mode read as their ASCII twins: the digits ０-９, and ． － ＋ ｅ Ｅ
// as . - + e E; the ideographic space U+3000 as a blank. Each is one UTF-16
// unit, as its twin is, so every position stays where it was. An ASCII text
// comes back unchanged.
//   HalfWidthNumberText(u"９°９'９\"") -> u"9°9'9\""
//   HalfWidthNumberText(u"２０　ｍｍ")  -> u"20 ｍｍ"
std::u16string HalfWidthNumberText(std::u16string_view typed);

// `text` without the blanks around it: spaces, tabs and the ideographic
// space U+3000.
//   TrimBlanks(u"　右 ") -> u"右"
std::u16string_view TrimBlanks(std::u16string_view text);

// Whether `text` holds a control character (U+0000-U+001F or U+007F): a line
// break or a tab pasted into a one-line field, which no field can show and
// which would break the report's lines.
//   HasControlCharacter(u"9\n") -> true
bool HasControlCharacter(std::u16string_view text);

// The number that the whole of `typed` spells (blanks around it, full-width
// digits and, when given, `unit` after it allowed), or nothing: a text that
// only starts with a number, inf, nan or a number beyond the 64-bit range.
//   NumberOfWholeText(u"20 mm", u"mm") -> 20
//   NumberOfWholeText(u"3abc")         -> nothing
//   NumberOfWholeText(u"inf")          -> nothing
//   NumberOfWholeText(u"1e-400")       -> nothing (no double holds it)
std::optional<double> NumberOfWholeText(std::u16string_view typed, std::u16string_view unit = {});

}  // namespace kestrova
