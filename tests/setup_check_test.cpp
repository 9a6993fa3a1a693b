// A set-up checked backwards: the tooth count a train divides, why a train
// does not mount, and the gears a box does not hold.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setup/exact_constant.h"
#include "setup/setup_check.h"

namespace kestrova {
namespace {

TEST(SetupCheck, TheToothCountATrainDivides) {
  struct Case {
    std::int64_t index_constant, index_den, starts, e, f;
    std::array<std::int64_t, 4> train;
    Fraction teeth;
  };
  const std::vector<Case> cases = {
      {24, 1, 1, 36, 36, {20, 25, 30, 57}, {57, 1}},
      {24, 1, 1, 36, 36, {30, 25, 20, 57}, {57, 1}},      // a mount's swap changes nothing
      {24, 1, 2, 48, 24, {20, 25, 30, 57}, {57, 1}},      // K = 2 with e/f = 2
      {24, 1, 1, 36, 36, {30, 55, 37, 95}, {4180, 37}},   // a substitute z0 = 112.97
      {96, 5, 1, 36, 36, {20, 25, 30, 57}, {228, 5}},     // I = 96/5: 45.6
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexedTeeth(c.index_constant, c.index_den, c.starts, c.e, c.f, c.train), c.teeth)
        << c.train[0] << "/" << c.train[1] << "*" << c.train[2] << "/" << c.train[3];
  }
  EXPECT_EQ(WrongIndexText({855, 14}, 57), "这组分齿挂轮分的是 61.07 齿，不是 57 齿");
  EXPECT_EQ(WrongIndexText({56, 1}, 57), "这组分齿挂轮分的是 56 齿，不是 57 齿");
  // As many decimals as tell it from z: 113.0001 is not 113.
  EXPECT_EQ(WrongIndexText({1130001, 10000}, 113), "这组分齿挂轮分的是 113.0001 齿，不是 113 齿");
}

TEST(SetupCheck, WhyATrainDoesNotMount) {
  const std::array<const char*, 4> names = {"a2", "b2", "c2", "d2"};
  struct Case {
    std::array<std::int64_t, 4> train;
    MountRule rule;
    std::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {{20, 95, 34, 100}, {15, std::nullopt, 2}, std::nullopt},
      {{20, 25, 90, 97}, {15, std::nullopt, 2}, "a2 + b2 = 45，比 c2 + 间隙 = 105 小：c2 会碰到输入轴"},
      {{20, 57, 30, 25}, {15, std::nullopt, 2}, "c2 + d2 = 55，比 b2 + 间隙 = 72 小：b2 会碰到输出轴"},
      {{20, 95, 34, 100}, {15, 500.0, 2}, "两个中心距 m(a2+b2)/2 和 m(c2+d2)/2 够不着输入轴到输出轴的距离 500 mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(MountingReason(c.train, c.rule, names), c.reason) << c.train[1];
}

// Copies count: a gear used more often than the box holds it is named once
// for each copy short.
TEST(SetupCheck, TheGearsTheBoxDoesNotHold) {
  const std::vector<double> box = {20, 20, 25, 30, 57};
  EXPECT_EQ(NotInBox({20, 25, 30, 57}, box), std::vector<std::int64_t>{});
  EXPECT_EQ(NotInBox({20, 20, 20, 25, 25, 101}, box), (std::vector<std::int64_t>{20, 25, 101}));
}

TEST(ExactConstant, TextsAndProducts) {
  struct Case {
    std::string text;
    std::optional<ExactConstant> constant;
  };
  const std::vector<Case> cases = {
      {"9", ExactConstant{9, 1, 0}},          {"0.4608π", ExactConstant{288, 625, 1}},
      {"63/8 π", ExactConstant{63, 8, 1}},    {"2.5/pi", ExactConstant{5, 2, -1}},
      {"25/", std::nullopt},                  {"π/25π", std::nullopt},
      {"1/0", std::nullopt},                  {"0", std::nullopt},
      {"1e3", std::nullopt},                  {"12345678901234567890", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ConstantOfText(c.text), c.constant) << c.text;
  EXPECT_EQ(ExactConstant({25, 1, -1}).Text(), "25/π");
  EXPECT_EQ(ExactConstant({288, 625, 1}).Text(), "288/625π");
  // π·(25/π)·(−1/5)/(1·0.4608π·(26/52)·(49/35)): whole numbers, then one division by π.
  EXPECT_DOUBLE_EQ(ExactProduct({25, -1, 625, 52, 35}, {1, 5, 1, 288, 26, 49}, -1),
                   -25.0 * 625 * 52 * 35 / (5.0 * 288 * 26 * 49) / 3.141592653589793);
}

}  // namespace
}  // namespace kestrova
