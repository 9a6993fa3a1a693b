// Numbers to and from text by {fmt} and fast_float: the same texts as the
// standard library's, byte for byte, and the same readings.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_chars.h"

namespace kestrova {
namespace {

using F = std::chars_format;

TEST(NumberChars, KnownTexts) {
  struct Case {
    double value;
    int format;     // -1 shortest, else a std::chars_format
    int precision;  // -1 none
    std::string text;
  };
  const int general = static_cast<int>(F::general), fixed = static_cast<int>(F::fixed),
            scientific = static_cast<int>(F::scientific);
  const std::vector<Case> cases = {
      {1e8, -1, -1, "1e+08"},           // scientific is shorter
      {100, -1, -1, "100"},             // a tie goes to fixed: "1e+02" is as long
      {123456, -1, -1, "123456"},
      {0.1, -1, -1, "0.1"},
      {1e-5, -1, -1, "1e-05"},
      {0.0001, -1, -1, "1e-04"},        // shorter than 0.0001
      {0.000123, -1, -1, "0.000123"},   // as long as 1.23e-04: fixed
      {-2.5, -1, -1, "-2.5"},
      {0, -1, -1, "0"},
      {9007199254740993.0, -1, -1, "9007199254740992"},  // above 2^53: the double's own digits
      {123456789012345678.0, -1, -1, "123456789012345680"},
      {136187922956990592.0, -1, -1, "136187922956990592"},  // of texts as short, the exact one
      {5e-324, -1, -1, "5e-324"},
      {1e22, fixed, -1, "10000000000000000000000"},
      {0.0001, fixed, -1, "0.0001"},
      {1e8, scientific, -1, "1e+08"},
      {2.5, fixed, 0, "2"},             // ties to even, as printf
      {3.5, fixed, 0, "4"},
      {0.125, fixed, 2, "0.12"},
      {0.375, fixed, 2, "0.38"},
      {1234566.5, scientific, 6, "1.234566e+06"},
      {0.1 + 0.2, general, 15, "0.3"},
      {1e300, general, 15, "1e+300"},
      {9007199254740993.0, fixed, 0, "9007199254740992"},
  };
  for (const Case& c : cases) {
    const std::string text = c.format < 0      ? ToChars(c.value)
                             : c.precision < 0 ? ToChars(c.value, static_cast<F>(c.format))
                                               : ToChars(c.value, static_cast<F>(c.format), c.precision);
    EXPECT_EQ(text, c.text) << c.value;
  }
}

std::string Standard(double value, int format, int precision) {
  char buffer[512];
  const auto end = format < 0      ? std::to_chars(buffer, buffer + sizeof buffer, value)
                   : precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, static_cast<F>(format))
                                   : std::to_chars(buffer, buffer + sizeof buffer, value, static_cast<F>(format), precision);
  return std::string(buffer, end.ptr);
}

// Random doubles of every size, and the formats the program uses: each text
// as the standard library writes it, and read back as it reads it.
TEST(NumberChars, TheStandardLibrarysTextsAndReadings) {
  std::mt19937_64 random(20261213);
  std::vector<double> values = {0.5, 1.0, 7.95775, 0.4608, 1.0133521263419236, 39.97434015049076,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  for (int i = 0; i < 4000; ++i) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    values.push_back(std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 80) - 40));
  }
  const int fixed = static_cast<int>(F::fixed), scientific = static_cast<int>(F::scientific),
            general = static_cast<int>(F::general);
  for (const double value : values) {
    EXPECT_EQ(ToChars(value), Standard(value, -1, -1)) << value;
    EXPECT_EQ(ToChars(value, F::scientific), Standard(value, scientific, -1));
    if (std::fabs(value) < 1e30) {
      EXPECT_EQ(ToChars(value, F::fixed), Standard(value, fixed, -1));
    }
    for (const int precision : {0, 2, 4, 6}) {
      if (std::fabs(value) < 1e30) {
        EXPECT_EQ(ToChars(value, F::fixed, precision), Standard(value, fixed, precision));
      }
      EXPECT_EQ(ToChars(value, F::scientific, precision), Standard(value, scientific, precision));
    }
    EXPECT_EQ(ToChars(value, F::general, 15), Standard(value, general, 15));
    const std::string text = Standard(value, -1, -1);
    double ours = 0, theirs = 0;
    const auto a = FromChars(text.data(), text.data() + text.size(), ours);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(ours, theirs) << text;
    EXPECT_EQ(a.ptr, b.ptr);
  }
}

TEST(NumberChars, ReadingsAtTheEdges) {
  struct Case {
    std::string text;
    std::chars_format format;
  };
  for (const Case& c : std::vector<Case>{{"1e400", F::general}, {"1e-400", F::general}, {"inf", F::general},
                                         {"-nan", F::general}, {"+1", F::general}, {" 1", F::general},
                                         {"1e5", F::fixed}, {"12", F::scientific}, {".5", F::general},
                                         {"5.", F::general}, {"0x10", F::general}, {"", F::general},
                                         {"4.9e-324", F::general}, {"2.4e-324", F::general}}) {
    double ours = -7, theirs = -7;
    const auto a = FromChars(c.text.data(), c.text.data() + c.text.size(), ours, c.format);
    const auto b = std::from_chars(c.text.data(), c.text.data() + c.text.size(), theirs, c.format);
    EXPECT_EQ(a.ec, b.ec) << c.text;
    EXPECT_EQ(a.ptr - c.text.data(), b.ptr - c.text.data()) << c.text;
    if (std::isnan(theirs)) {
      EXPECT_TRUE(std::isnan(ours)) << c.text;
    } else {
      EXPECT_EQ(ours, theirs) << c.text;
    }
  }
}

}  // namespace
}  // namespace kestrova
