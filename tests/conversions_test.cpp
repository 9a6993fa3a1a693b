/*
 * Pins down the program's text and number conversions: reading a number or angle from the start of
 * a text or from a whole text, rounding and writing numbers in 15-digit, short and fixed forms,
 * flooring and narrowing to 32 bits, 1-based UTF-16 slicing, and UTF-8/UTF-16 conversion. Each
 * table of inputs and expected outputs runs through one function. Failures are checked with
 * EXPECT_RUN_FAILURE, given the expected FailureKind and a fragment of the message.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "convert/conversions.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::U16;
using testing::U8;

// LeadingNumber reads as far as a number goes and ignores the rest. Spaces, tabs and line feeds
// are skipped even inside the number ("\t1\n2 3x" gives 123, "- 12.5" gives -12.5), but a carriage
// return stops it ("12\r3" gives 12). An exponent without digits is dropped ("1e+" gives 1). Text
// with no leading number, full-width digits or a hex prefix gives 0.
TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"20 mm", 20},     {"9°", 9},          {".5", 0.5},       {"- 12.5", -12.5},
      {"+3", 3},         {"\t1\n2 3x", 123}, {"", 0},           {"abc", 0},
      {"-", 0},          {".", 0},           {"+.", 0},         {"1.2.3", 1.2},
      {"5.", 5},         {"1e3", 1000},      {"1E-2", 0.01},    {"1e", 1},
      {"1e+", 1},        {"2e+x", 2},        {"0x10", 0},       {"1-2", 1},
      {"12\r3", 12},     {"１２", 0},        {"mm 20", 0},      {"007", 7},
      {"9°9'9\"", 9},    {"  -0.25e1", -2.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingNumber(U16(c.text)), c.expected) << c.text;
  }
}

// A magnitude too small for a double reads as zero and keeps its sign. A result beyond the double
// range fails with Overflow rather than giving infinity, and the 401-digit integer overflows just
// as 1e400 does.
TEST(LeadingNumber, UnderflowGivesSignedZeroAndOverflowFails) {
  EXPECT_EQ(LeadingNumber(u"1e-400"), 0.0);
  EXPECT_TRUE(std::signbit(LeadingNumber(u"-1e-400")));
  EXPECT_EQ(LeadingNumber(u"0." + std::u16string(400, u'0') + u"1"), 0.0);
  for (const std::u16string& text :
       std::vector<std::u16string>{u"1e400", u"-1e400", u"1" + std::u16string(400, u'0')}) {
    EXPECT_RUN_FAILURE(LeadingNumber(text), FailureKind::Overflow, "") << U8(text);
  }
}

// ExactNumber succeeds only when the text, apart from surrounding blanks, is a single number, so a
// trailing unit, a second number or a second point makes it return false.
TEST(ExactNumber, AcceptsOnlyAWholeNumber) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const std::vector<Case> cases = {
      {"20", 20}, {" 20 ", 20}, {"-2.5", -2.5}, {"1e2", 100},        {"20 mm", std::nullopt},
      {"", {}},   {"  ", {}},   {"20 22", {}},  {"abc", std::nullopt}, {"2.5.", {}},
  };
  for (const Case& c : cases) {
    // Preset to -1 so that a success which left value untouched would show as a mismatch.
    double value = -1;
    const bool ok = ExactNumber(c.text, value);
    EXPECT_EQ(ok, c.expected.has_value()) << c.text;
    // value is compared only when the call succeeded and a number was expected; after a failure it
    // is not checked.
    if (ok && c.expected) {
      EXPECT_EQ(value, *c.expected) << c.text;
    }
  }
}

// Rounding to 15 significant digits removes binary noise. 0.1 + 0.2 is 0.30000000000000004 as a
// double and reads back as 0.3, and 1.23456789012345678 keeps 1.23456789012346. NumberText15
// writes 1e20 with a two-digit exponent.
TEST(ReadBackNumber, RoundsTo15SignificantDigits) {
  EXPECT_EQ(ReadBackNumber(0.1 + 0.2), 0.3);
  EXPECT_EQ(ReadBackNumber(1.23456789012345678), 1.23456789012346);
  EXPECT_EQ(ReadBackNumber(123456789012345678.0), 1.23456789012346e17);
  EXPECT_EQ(ReadBackNumber(-9.87654321098765432e-30), -9.87654321098765e-30);
  EXPECT_EQ(ReadBackNumber(9), 9);
  EXPECT_EQ(U8(NumberText15(1e20)), "1e+20");
}

// ShortNumberText gives seven significant digits, with a leading blank in place of the sign for
// zero, -0 and positives, no zero before the point and no trailing zeros. The digits come from the
// float's own value, so 0.0009851f shows as .0009851001 and 0.78899997f as .789.
TEST(ShortNumberText, SevenSignificantDigitsPositional) {
  struct Case {
    float x;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {20.0f, " 20"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {1.2345678f, " 1.234568"},
      {0.0009851f, " .0009851001"},
      {100.0f, " 100"},
      {9999999.0f, " 9999999"},
      {1e-7f, " .0000001"},
      {0.78899997f, " .789"},
      {123456.789f, " 123456.8"},
      {3.0f, " 3"},
      {0.99999988f, " .9999999"},
      // Ties at the eighth digit go to the even seventh digit.
      {1234566.5f, " 1234566"},
      {1234567.5f, " 1234568"},
      // Outside 1e-7 .. 1e7 an exponent is written.
      {9999999.5f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {-3e20f, "-3E+20"},
      {1e-8f, " 1E-08"},
      {std::numeric_limits<float>::infinity(), " inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(ShortNumberText(c.x)), c.expected) << c.x;
  }
}

// IntegerPart rounds toward negative infinity, so any negative fraction, however small, drops to
// the next lower integer: -0.0001 gives -1.
TEST(IntegerPart, IsTheFloor) {
  EXPECT_EQ(IntegerPart(2.5), 2);
  EXPECT_EQ(IntegerPart(-2.5), -3);
  EXPECT_EQ(IntegerPart(-0.0001), -1);
  EXPECT_EQ(IntegerPart(7), 7);
}

// Both ends of the range convert exactly. One past either end, NaN and both infinities fail with
// Overflow and a message containing the expected fragment.
TEST(ToInt32, FailsOutsideTheSigned32BitRange) {
  EXPECT_EQ(ToInt32(2147483647.0), INT32_MAX);
  EXPECT_EQ(ToInt32(-2147483648.0), INT32_MIN);
  for (double bad : {2147483648.0, -2147483649.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_RUN_FAILURE(ToInt32(bad), FailureKind::Overflow, "溢出：") << bad;
  }
}

// Positions count UTF-16 code units from 1, and FindText gives 0 when the needle is absent. A
// length running past the end is cut to the text, and a start past the end gives an empty slice.
// In "9°9'9\"" the apostrophe is unit 4, so LeftSlice(text, 2) is "9°".
TEST(Slices, CountUtf16CodeUnitsFromOne) {
  const std::u16string text = u"9°9'9\"";
  EXPECT_EQ(FindText(text, u"'"), 4);
  EXPECT_EQ(FindText(text, u"9"), 1);
  EXPECT_EQ(FindText(text, u"′"), 0);
  EXPECT_EQ(FindText(u"😀°", u"°"), 3);  // a surrogate pair counts as two
  EXPECT_EQ(LeftSlice(text, 2), u"9°");
  EXPECT_EQ(LeftSlice(text, 0), u"");
  EXPECT_EQ(LeftSlice(text, 99), text);
  EXPECT_EQ(MidSlice(text, 3, 9), u"9'9\"");
  EXPECT_EQ(MidSlice(text, 3, 0), u"");
  EXPECT_EQ(MidSlice(text, 7, 1), u"");
  EXPECT_EQ(MidSlice(text, 99, 1), u"");
  EXPECT_EQ(RightSlice(text, 2), u"9\"");
  EXPECT_EQ(RightSlice(text, 99), text);
  EXPECT_EQ(TextLength(text), 6);
}

TEST(Slices, NegativeLengthIsAnInvalidArgument) {
  const std::u16string text = u"abc";
  // The unary plus turns each capture-less lambda into a plain function pointer, so the braced
  // list has one element type to iterate over. A start of 0 fails like a negative length, since
  // positions count from 1.
  for (auto slice : {+[](std::u16string_view t) { LeftSlice(t, -1); },
                     +[](std::u16string_view t) { MidSlice(t, 1, -2); },
                     +[](std::u16string_view t) { MidSlice(t, 0, 1); },
                     +[](std::u16string_view t) { RightSlice(t, -1); }}) {
    EXPECT_RUN_FAILURE(slice(text), FailureKind::InvalidArgument, "无效的过程调用或参数：");
  }
}

// ParseAngleText reads degrees, minutes and seconds by their marks, and a number after the degree
// sign with no mark counts as minutes ("9°30" is 9.5). A leading minus applies to the degrees
// only: "-9°9'9\"" is -9 + 0.15 + 0.0025 = -8.8475. The expected values cut seconds to six
// decimals and trailing minutes to nine digits.
TEST(ParseAngleText, DegreesMinutesSeconds) {
  struct Case {
    const char* text;
    double expected;
  };
  // Repeating decimals are written as the formula (d + m / 60) + s / 3600.
  const std::vector<Case> cases = {
      {"9°9'9\"", 9.1525},
      {"9.5", 9.5},
      {"9°30", 9.5},
      {"9°30\"", 9 + 30.0 / 3600},
      {"30'15\"", 30.0 / 60 + 15.0 / 3600},
      {"30'", 0.5},
      {"30\"", 30.0 / 3600},
      {"9°'", 9},
      {"-9°9'9\"", -8.8475},
      {"9° 30' 15.5\"", (9 + 30.0 / 60) + 15.5 / 3600},
      {"9°9'12.3456789012\"", (9 + 9.0 / 60) + 12.345678 / 3600},
      {"", 0},
      {"abc", 0},
      {"9°1234567890123", 9 + 123456789.0 / 60},
      {"90", 90},
      {"9°9'", 9.15},
      {"°'\"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAngleText(U16(c.text)), c.expected) << c.text;
  }
}

// AngleOfWholeText accepts only a text that is entirely one angle, written with ASCII marks,
// Chinese unit characters or full-width characters. Leftovers, marks out of order or repeated, a
// comma, an exponent or hex all give nullopt. Here the minus covers the whole angle, so "-9°9'9\""
// is -9.1525.
TEST(AngleOfWholeText, AWholeAngleOrNothing) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const std::vector<Case> cases = {
      {"9°9'9\"", 9.1525},       {"9度9分9秒", 9.1525},   {"9.5", 9.5},
      {"15°30", 15.5},           {"30'15\"", 0.5041666666666667}, {"9°30\"", 9.008333333333333},
      {" 9° 30' 15.5\" ", 9.504305555555556}, {"-9°9'9\"", -9.1525}, {"+9", 9},
      {"9°", 9},                 {"９°９'９\"", 9.1525},
      {"", std::nullopt},        {"abc", std::nullopt},   {"inf", std::nullopt},
      {"nan", std::nullopt},     {"9,15", std::nullopt},  {"3abc", std::nullopt},
      {"3<&>", std::nullopt},    {"1e3", std::nullopt},   {"9'9°", std::nullopt},
      {"9°9°", std::nullopt},    {"9 9", std::nullopt},   {"9\"9", std::nullopt},
      {"°", std::nullopt},       {"-", std::nullopt},     {"9..5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = AngleOfWholeText(U16(c.text));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
    }
  }
  // Where ParseAngleText reads an angle whole, the two agree to the bit.
  for (const char* text : {"9°9'9\"", "15°30", "30'15\"", "9°30\"", "9.5", "9° 30' 15.5\""}) {
    EXPECT_EQ(AngleOfWholeText(U16(text)), ParseAngleText(U16(text))) << text;
  }
}

// NumberOfWholeText accepts one number, optionally followed by the given unit with or without a
// blank, and also accepts full-width digits. A unit with no number, an unexpected unit, or a value
// beyond the double range gives nullopt rather than a failure.
TEST(NumberOfWholeText, AWholeNumberOrNothing) {
  struct Case {
    const char* text;
    const char* unit;
    std::optional<double> expected;
  };
  const std::vector<Case> cases = {
      {"20", "", 20},          {" 20 ", "", 20},        {"20 mm", "mm", 20},   {"20mm", "mm", 20},
      {"２０", "", 20},        {"2.5", "", 2.5},        {"-3", "", -3},        {"1e2", "", 100},
      {"20 mm", "", std::nullopt}, {"3abc", "", std::nullopt}, {"inf", "", std::nullopt},
      {"nan", "", std::nullopt},   {"9,15", "", std::nullopt}, {"0x10", "", std::nullopt},
      {"", "", std::nullopt},      {"mm", "mm", std::nullopt}, {"1e400", "", std::nullopt},
      {"3<&>", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberOfWholeText(U16(c.text), U16(c.unit)), c.expected) << c.text;
  }
}

TEST(ParseAngleText, ChineseUnitsReadAsMarks) {
  // 9度9分9秒 is 9°9'9", not 9° (which gave another train).
  EXPECT_EQ(ParseAngleText(u"9度9分9秒"), 9.1525);
  // A trailing number after 度 with no mark counts as minutes, just as after °.
  EXPECT_EQ(ParseAngleText(u"9度30"), 9.5);
  EXPECT_EQ(ParseAngleText(u"30分15秒"), ParseAngleText(u"30'15\""));
}

// Every test text is retyped with each look-alike mark and must read exactly as its ASCII form
// does.
TEST(ParseAngleText, InputMethodMarksReadAsTheirAsciiTwins) {
  const std::vector<std::string> texts = {"9°9'9\"", "-9°9'9\"", "9°30\"", "30'15\"", "9°9'",
                                          "9°30", "30\"", "9° 30' 15.5\""};
  // Each look-alike with the ASCII mark it stands for.
  const std::vector<std::pair<std::string, char>> twins = {
      {"’", '\''}, {"′", '\''}, {"＇", '\''}, {"”", '"'}, {"″", '"'}, {"＂", '"'}};
  for (const std::string& ascii : texts) {
    const double expected = ParseAngleText(U16(ascii));
    for (const auto& [mark, twin] : twins) {
      std::string typed;
      // Each ASCII mark is swapped for the look-alike's UTF-8 bytes, which can be several bytes
      // long, so the text is rebuilt rather than edited in place.
      for (char c : ascii) typed += c == twin ? mark : std::string(1, c);
      EXPECT_EQ(ParseAngleText(U16(typed)), expected) << typed;
    }
    for (const char* degree : {"º", "˚"}) {
      std::u16string typed = U16(ascii);
      // ° and both degree look-alikes are single UTF-16 units, so the swap works unit by unit on
      // the converted text and uses the look-alike's first unit.
      for (char16_t& c : typed) c = c == u'°' ? U16(degree)[0] : c;
      EXPECT_EQ(ParseAngleText(typed), expected) << U8(typed);
    }
  }
  EXPECT_EQ(ParseAngleText(u"9°9′9″"), 9.1525);
  EXPECT_EQ(ParseAngleText(u"9º9’9”"), 9.1525);
}

TEST(ParseAngleText, ApostropheBeforeDegreeSignFails) {
  // A minute mark before the degree sign is not a valid angle and fails with InvalidArgument; the
  // message quotes the text.
  EXPECT_RUN_FAILURE(ParseAngleText(u"9'9°9\""), FailureKind::InvalidArgument, "9'9°9");
}

// FormatFixed writes a 32-bit copy of the value with the given number of decimals, rounding halves
// upward (2.5 gives 3, -2.5 gives -2). A negative count gives that many decimals, with a plus sign
// on positive values but none on zero. The cases record where the copy shows fewer decimals, an
// exponent or ∞ instead.
TEST(FormatFixed, RoundsHalfUpFromA32BitCopy) {
  struct Case {
    double value;
    std::int16_t decimals;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {20, 0, "20"},
      {100, 0, "100"},
      {45.7, 0, "46"},
      {2.5, 0, "3"},
      {-2.5, 0, "-2"},
      {0, 0, "0"},
      {0, 7, "0.0000000"},
      {7, 7, "7.0000000"},
      {12.5, 7, "12.5000000"},
      {1.36, 3, "1.360"},
      {0.999, 2, "1.00"},
      {0.0012345, 7, "0.0012345"},
      {0.07157843, 7, "0.0715784"},
      {1.2345678, 7, "1.234568"},
      {12.345678, 7, "12.345680"},
      {123456.789, 7, "123456.80000"},
      {2.9999999, 7, "3"},
      {0.0009851, 7, "0.0009851001"},
      {-0.5, 2, "-0.50"},
      {-12.25, 2, "-12.25"},
      {-0.001, 2, "0.00"},
      {0.5, -2, "+0.50"},
      {12.5, -2, "+12.50"},
      {0, -2, "0.00"},
      {12345678, 0, "∞"},
      {12345678, 7, "∞"},
      // Around the report's own values.
      {0.09999999999999998, 7, "0.1000000"},
      {0.125, 7, "0.1250000"},
      {1, 7, "1.0000000"},
      {9, 7, "9.0000000"},
      {0.0715782446477, 7, "0.0715782"},
      {-0.0715782446477, 7, "-0.0715782"},
      {2147483647, 0, "2.147484E+09"},
      // The 32-bit body loses every decimal; the padding zeros stay decimals.
      {12.000001, 7, "12.0"},
      {-32.00000095379383, 7, "-32.0"},
      {100.00001, 7, "100.00"},
      // Beyond 7 decimals a magnitude below 1e-7 shows with an exponent, unpadded.
      {-2.5960616767406467e-08, 9, "-02.6E-08"},
      // A body with an exponent and no fraction takes no point either.
      {12345679, 7, "1.234568E+07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(FormatFixed(c.value, c.decimals)), c.expected) << c.value << " " << c.decimals;
  }
}

// Values outside the signed 32-bit range, NaN and infinity fail with Overflow, as do decimal
// counts at either end of the 16-bit range and a count of 400.
TEST(FormatFixed, OverflowsOutsideThe32BitRange) {
  const std::vector<std::pair<double, std::int16_t>> cases = {
      {2147483648.0, 0}, {-2147483649.0, 0}, {1e300, 7},          {std::nan(""), 2},
      {HUGE_VAL, 0},     {1, INT16_MIN},     {0, INT16_MAX},      {12345678, 400},
  };
  for (const auto& [value, decimals] : cases) {
    EXPECT_RUN_FAILURE(FormatFixed(value, decimals), FailureKind::Overflow, "") << value << " " << decimals;
  }
}

// ToUtf8 and FromUtf8 round-trip code points at each UTF-8 length boundary and a surrogate pair.
// Malformed input on either side becomes U+FFFD rather than a failure.
TEST(Utf, BothWaysWithReplacements) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  // Each pair converts both ways.
  const std::vector<Case> exact = {
      {u"", ""},
      {u"常数=9", "\xE5\xB8\xB8\xE6\x95\xB0=9"},
      {u"β°\u007F\u0080\u07FF\u0800\uFFFF", "\xCE\xB2\xC2\xB0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"😀", "\xF0\x9F\x98\x80"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : exact) {
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16) << c.utf8;
  }
  // Lone surrogates become U+FFFD.
  EXPECT_EQ(ToUtf8(u"a\xD800" u"b\xDC00"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xDBFF')), "\xEF\xBF\xBD");
  // Each byte that starts no well-formed sequence becomes one U+FFFD.
  const std::vector<std::pair<std::string, std::u16string>> broken = {
      {"a\xFF", u"a\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE5\xB8", u"\uFFFD\uFFFD"},              // cut short at the end
      {"\xE5x", u"\uFFFDx"},
  };
  // Overlong forms, encoded surrogates and values above U+10FFFF give one replacement per byte. A
  // cut-short sequence followed by a valid character keeps that character.
  for (const auto& [bytes, text] : broken) EXPECT_EQ(FromUtf8(bytes), text) << bytes;
}

}  // namespace
}  // namespace kestrova
