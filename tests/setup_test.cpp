// The engineer's view of the ranks: accuracy in shop units and mounting.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gears/mounting.h"
#include "setup/figure_text.h"
#include "setup/gear_setup.h"
#include "reference_search.h"

namespace kestrova {
namespace {

constexpr double kPi = 3.1415926535;  // the program's value

TEST(Mounting, TheRuleAndTheSwapsInTheirOrder) {
  struct Case {
    std::array<double, 5> gears_and_clearance;
    std::optional<std::array<double, 4>> arrangement;
    std::string swapped;
  };
  const std::vector<Case> cases = {
      {{20, 95, 34, 100, 15}, std::array<double, 4>{20, 95, 34, 100}, "none"},
      {{20, 20, 20, 20, 20}, std::array<double, 4>{20, 20, 20, 20}, "none"},  // equality fits
      {{20, 20, 30, 20, 15}, std::array<double, 4>{30, 20, 20, 20}, "a2-c2"},
      {{20, 30, 20, 20, 15}, std::array<double, 4>{20, 20, 20, 30}, "b2-d2"},
      {{20, 30, 40, 20, 15}, std::array<double, 4>{40, 20, 20, 30}, "both"},
      {{20, 20, 20, 20, 21}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto& [a, b, cc, d, n] = c.gears_and_clearance;
    const std::optional<Arrangement> found = MountingArrangement(a, b, cc, d, n);
    ASSERT_EQ(found.has_value(), c.arrangement.has_value()) << a << "/" << b << "*" << cc << "/" << d;
    EXPECT_EQ(Mountable(a, b, cc, d, n), found.has_value());
    if (!found) continue;
    EXPECT_EQ(found->gears, *c.arrangement);
    EXPECT_EQ(found->swapped, c.swapped);
    const auto& [a2, b2, c2, d2] = found->gears;
    EXPECT_TRUE(Fits(a2, b2, c2, d2, n));
    EXPECT_EQ(((a2 / b2) * c2) / d2, ((a / b) * cc) / d) << "a swap keeps the ratio";
  }
}

TEST(AnalyseRanks, AnExactHitHasNoAngleErrorNorDeviation) {
  // 20/40*30/60 = 0.25 exactly.
  const double target = 0.25;
  const HelixInputs inputs{10, 30, 2, 1};
  const TopThree table{{RankRow{20, 40, 30, 60, 0, true}, RankRow{}, RankRow{}}};
  const auto ranks = AnalyseRanks(table, target, inputs, kPi, 15, 40.0);
  EXPECT_EQ(ranks[0].ratio, 0.25);
  EXPECT_EQ(ranks[0].relative_error, 0.0);
  EXPECT_EQ(ranks[0].helix_angle_deg, 30.0);
  EXPECT_EQ(ranks[0].helix_angle_error_arcsec, 0.0);
  EXPECT_EQ(ranks[0].helix_deviation_um, 0.0);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_TRUE(ranks[i].placeholder);
    EXPECT_FALSE(ranks[i].ratio || ranks[i].helix_angle_deg || ranks[i].mounting);
  }
}

TEST(AnalyseRanks, ACaseWorkedByHand) {
  // C = 10, β = 30°, mn = 1, K = 1: the target is 10·sin 30° = 5 (a hair
  // below, with the program's π). A train of 11/2*1/1 = 5.5 cuts
  // sin β′ = 5.5·1·1/10 = 0.55, β′ = asin 0.55 = 33.367013°, so
  // Δβ = 3.367013°·3600 = 12121.25″. The machine sets the lead, and the blank
  // keeps its diameter, so over a face of 40 mm the helix runs off by
  // 40·(sin β′ − sin β)/cos β = 40·0.05/0.866025 mm = 2309.40 µm (not by
  // 40·(tan β′ − tan β) = 3248.10 µm, as if the angle itself were cut).
  const HelixInputs inputs{10, 30, 1, 1};
  const double target = 4.999999999870395;
  const TopThree table{{RankRow{11, 2, 1, 1, 0.500000000129605, true}, RankRow{}, RankRow{}}};
  const auto ranks = AnalyseRanks(table, target, inputs, kPi, 15, 40.0);
  EXPECT_EQ(ranks[0].ratio, 5.5);
  EXPECT_NEAR(*ranks[0].relative_error, 0.1, 1e-9);
  EXPECT_NEAR(*ranks[0].helix_angle_deg, 33.367013, 1e-6);
  EXPECT_NEAR(*ranks[0].helix_angle_error_arcsec, 12121.25, 0.01);
  EXPECT_NEAR(*ranks[0].helix_deviation_um, 2309.40, 0.01);
  EXPECT_FALSE(ranks[0].fits);  // 11 + 2 < 1 + 15
}

TEST(FigureText, AsAPersonReadsThem) {
  struct Case {
    double value;
    std::string shortest;
    std::string significant;  // three digits
  };
  const std::vector<Case> cases = {
      {1000000, "1000000", "1.00×10⁶"},  {20, "20", "20.0"},
      {0.1, "0.1", "0.100"},             {1.1708605389681992e-06, "1.1708605389681992e-06", "1.17×10⁻⁶"},
      {45.937, "45.937", "45.9"},        {999.6, "999.6", "1.00×10³"},
      {0.001, "0.001", "0.00100"},       {0, "0", "0"},
      {-0.33, "-0.33", "-0.330"},        {1e300, "1e+300", "1.00×10³⁰⁰"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortestText(c.value), c.shortest) << c.value;
    EXPECT_EQ(SignificantText(c.value, 3), c.significant) << c.value;
  }
}

TEST(AnalyseRanks, ARealTrainOfFourNinesIsNoPlaceholder) {
  // 9/9*9/9 = 1 against a target of 10: the error is exactly 9, the values
  // of a placeholder row, yet rank 1 holds a real train.
  const TopThree table = SearchTopThree(testing::LibraryOf({9, 9, 9, 9}), 10);
  const auto ranks = AnalyseRanks(table, 10, HelixInputs{200, 90, 20, 1}, kPi, 15, std::nullopt);
  EXPECT_EQ(table.ranks[0], (RankRow{9, 9, 9, 9, 9}));
  EXPECT_FALSE(ranks[0].placeholder);
  EXPECT_EQ(ranks[0].ratio, 1.0);
  EXPECT_TRUE(ranks[1].placeholder);
  EXPECT_TRUE(ranks[2].placeholder);
}

TEST(AnalyseRanks, WhatCannotBeComputedIsLeftEmpty) {
  const TopThree table{{RankRow{30, 20, 40, 10, 1, true}, RankRow{}, RankRow{}}};
  // A target of 0: no relative error. A ratio of 6 with mn·K/C = 1: |sin β′| > 1.
  const auto ranks = AnalyseRanks(table, 0, HelixInputs{1, 0, 1, 1}, kPi, 15, std::nullopt);
  EXPECT_FALSE(ranks[0].relative_error);
  EXPECT_FALSE(ranks[0].helix_angle_deg);
  EXPECT_FALSE(ranks[0].helix_angle_error_arcsec);
  EXPECT_FALSE(ranks[0].helix_deviation_um);
  // Without a face width there is no deviation, but the angle is there.
  const auto small = AnalyseRanks(table, 0, HelixInputs{10, 0, 1, 1}, kPi, 15, std::nullopt);
  EXPECT_TRUE(small[0].helix_angle_deg);
  EXPECT_FALSE(small[0].helix_deviation_um);
}

}  // namespace
}  // namespace kestrova
