// The set-up reads its fields whole and strictly: a typo fails on its field,
// never becoming another set-up; limits keep every run short; a differential
// too far from its target is flagged.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/setup_run.h"
#include "setup/figure_text.h"
#include "base/utf.h"
#include "setup_environment.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::U16;
using testing::U8;
using testing::WriteBytes;

class SetupRunTest : public testing::SetupEnvironment {};

TEST_F(SetupRunTest, ATypoFailsOnItsFieldAndNeverBecomesASetup) {
  struct Case {
    std::u16string SetupTexts::*field;
    std::string text;
    FailureKind kind;
    Field at;
    std::string message;  // a part of it
  };
  using K = FailureKind;
  const std::vector<Case> cases = {
      {&SetupTexts::angle, "abc", K::InvalidArgument, Field::Angle, "螺旋角 β“abc”不是角度"},
      {&SetupTexts::angle, "inf", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "nan", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "9,15", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "3abc", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "3<&>", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "1e1", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "9'9°", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "9°9'9\"9", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::angle, "180", K::InvalidArgument, Field::Angle, "须小于 90°"},
      {&SetupTexts::angle, "-90", K::InvalidArgument, Field::Angle, "须小于 90°"},
      {&SetupTexts::angle, "1e300", K::InvalidArgument, Field::Angle, "不是角度"},
      {&SetupTexts::lead_angle, "abc", K::InvalidArgument, Field::LeadAngle, "滚刀导程角λ“abc”不是角度"},
      {&SetupTexts::lead_angle, "100", K::InvalidArgument, Field::LeadAngle, "须在 0° 到 45° 之间"},
      {&SetupTexts::lead_angle, "45", K::InvalidArgument, Field::LeadAngle, "须在 0° 到 45° 之间"},
      {&SetupTexts::lead_angle, "-1°", K::InvalidArgument, Field::LeadAngle, "须在 0° 到 45° 之间"},
      {&SetupTexts::module, "3abc", K::InvalidArgument, Field::Module, "法向模数mn“3abc”"},
      {&SetupTexts::module, "inf mm", K::InvalidArgument, Field::Module, "法向模数mn"},
      {&SetupTexts::module, "2,5", K::InvalidArgument, Field::Module, "法向模数mn"},
      {&SetupTexts::module, "0", K::InvalidArgument, Field::Module, "须为 0.05 到 100 之间的数"},
      {&SetupTexts::module, "1e308", K::InvalidArgument, Field::Module, "须为 0.05 到 100 之间的数"},
      {&SetupTexts::module, "1e400", K::InvalidArgument, Field::Module, "须为 0.05 到 100 之间的数"},
      {&SetupTexts::face_width, "1e308", K::InvalidArgument, Field::FaceWidth, "须为大于 0、不超过 5000 的数"},
      {&SetupTexts::face_width, "0", K::InvalidArgument, Field::FaceWidth, "须为大于 0、不超过 5000 的数"},
      {&SetupTexts::grade, "1e-400", K::InvalidArgument, Field::Grade, "须为 0 到 12 的整数"},
      {&SetupTexts::shift, "1e-400", K::InvalidArgument, Field::Shift, "须为 -1 到 1 之间的数"},
      {&SetupTexts::thickness_deviation, "-0.08/-0.16", K::InvalidArgument, Field::ThicknessDeviation,
       "齿厚偏差以 µm 计：−0.08/−0.16 像是 mm，请写 −80/−160 或 −0.08/−0.16 mm"},
      {&SetupTexts::ball, "1e308", K::InvalidArgument, Field::Ball, "须为大于 0、不超过 5000 的数"},
      {&SetupTexts::face_width, "nan", K::InvalidArgument, Field::FaceWidth, "齿宽B“nan”"},
      {&SetupTexts::face_width, "40<", K::InvalidArgument, Field::FaceWidth, "齿宽B"},
      {&SetupTexts::starts, "1.5", K::InvalidArgument, Field::Starts, "滚刀头数K“1.5”"},
      {&SetupTexts::starts, "1abc", K::InvalidArgument, Field::Starts, "滚刀头数K"},
      {&SetupTexts::teeth, "57abc", K::InvalidToothCount, Field::Teeth, "齿数z“57abc”"},
      {&SetupTexts::teeth, "1001", K::InvalidToothCount, Field::Teeth, "须为 1 到 1000 的整数"},
      {&SetupTexts::teeth, "999919", K::InvalidToothCount, Field::Teeth, "须为 1 到 1000 的整数"},
      {&SetupTexts::pressure_angle, "9.9", K::InvalidArgument, Field::PressureAngle, "压力角αn“9.9”须在 10° 到 35° 之间"},
      {&SetupTexts::pressure_angle, "35.1", K::InvalidArgument, Field::PressureAngle, "须在 10° 到 35° 之间"},
      {&SetupTexts::pressure_angle, "20x", K::InvalidArgument, Field::PressureAngle, "不是角度"},
      {&SetupTexts::shift, "-1.01", K::InvalidArgument, Field::Shift, "变位系数x“-1.01”须为 -1 到 1 之间的数"},
      {&SetupTexts::shift, "", K::InvalidArgument, Field::Shift, "变位系数x“”"},
      {&SetupTexts::addendum, "0.4", K::InvalidArgument, Field::Addendum, "齿顶高系数ha*“0.4”须为 0.5 到 1.5 之间的数"},
      {&SetupTexts::root_clearance, "0.6", K::InvalidArgument, Field::RootClearance, "顶隙系数c*“0.6”"},
      {&SetupTexts::grade, "7.5", K::InvalidArgument, Field::Grade, "精度等级“7.5”须为 0 到 12 的整数"},
      {&SetupTexts::grade, "-1", K::InvalidArgument, Field::Grade, "须为 0 到 12 的整数"},
      {&SetupTexts::standard, "1995", K::InvalidArgument, Field::Standard, "精度标准“1995”须为 2008"},
      {&SetupTexts::thickness_deviation, "-80", K::InvalidArgument, Field::ThicknessDeviation, "须为“上偏差/下偏差”"},
      {&SetupTexts::thickness_deviation, "-80/x", K::InvalidArgument, Field::ThicknessDeviation, "须为“上偏差/下偏差”"},
      {&SetupTexts::thickness_deviation, "-80/-80", K::InvalidArgument, Field::ThicknessDeviation, "上偏差须大于下偏差"},
      {&SetupTexts::thickness_deviation, "0/-20000", K::InvalidArgument, Field::ThicknessDeviation, "超出 -1 到 1"},
      {&SetupTexts::span, "1", K::InvalidArgument, Field::Span, "跨齿数k“1”须为 2 到 56 的整数"},
      {&SetupTexts::span, "57", K::InvalidArgument, Field::Span, "须为 2 到 56 的整数"},
      {&SetupTexts::ball, "1", K::InvalidArgument, Field::Ball, "量球直径dp“1”碰不到齿面"},
      {&SetupTexts::ball, "60", K::InvalidArgument, Field::Ball, "可用的量球直径为 32.24 到 55.22 mm"},
      {&SetupTexts::span, "56", K::InvalidArgument, Field::Span, "不在渐开线上"},
  };
  for (const Case& c : cases) {
    SetupTexts texts = Texts();
    texts.*c.field = U16(c.text);
    try {
      SetupRun(texts);
      ADD_FAILURE() << c.text << " gave a set-up";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.kind(), c.kind) << c.text;
      EXPECT_EQ(failure.field(), c.at) << c.text;
      EXPECT_NE(ToUtf8(failure.message()).find(c.message), std::string::npos)
          << c.text << ": " << ToUtf8(failure.message());
    }
  }
}

// What a Chinese operator types reads as its plain twin: 度分秒, full-width
// digits, the unit after mn, minutes after the degree sign without a mark.
TEST_F(SetupRunTest, TheWaysOfTypingOneValueGiveOneSetup) {
  struct Case {
    std::u16string SetupTexts::*field;
    std::string plain;
    std::vector<std::string> typed;
  };
  const std::vector<Case> cases = {
      {&SetupTexts::angle, "9°9'9\"", {"9度9分9秒", "９°９'９\"", " 9° 9' 9\" ", "9°9′9″", "9.1525"}},
      {&SetupTexts::angle, "15°30'", {"15°30", "15度30分", "15.5"}},
      {&SetupTexts::lead_angle, "3°5'", {"3度5分", "3°5"}},
      {&SetupTexts::module, "20 mm", {"20", "20mm", "２０ mm", " 20 "}},
      {&SetupTexts::teeth, "57", {"５７", " 57 "}},
      {&SetupTexts::face_width, "40", {"40 mm", "４０"}},
      {&SetupTexts::hand, "右", {"右旋", "R", "r", " 右 "}},
      {&SetupTexts::hand, "左", {"左旋", "L", "l"}},
      {&SetupTexts::thickness_deviation, "-80/-160", {"-80/-160 µm", "-80µm/-160µm", "-0.08/-0.16 mm", "－80/－160"}},
  };
  for (const Case& c : cases) {
    SetupTexts texts = Texts();
    texts.*c.field = U16(c.plain);
    const SetupResult plain = SetupRun(texts);
    for (const std::string& typed : c.typed) {
      texts.*c.field = U16(typed);
      const SetupResult result = SetupRun(texts);
      EXPECT_EQ(result.inputs.angle_deg, plain.inputs.angle_deg) << typed;
      EXPECT_EQ(result.inputs.module, plain.inputs.module) << typed;
      EXPECT_EQ(result.teeth, plain.teeth) << typed;
      EXPECT_EQ(result.lead_angle_deg, plain.lead_angle_deg) << typed;
      EXPECT_EQ(result.face_width_mm, plain.face_width_mm) << typed;
      EXPECT_EQ(result.hand, plain.hand) << typed;
      EXPECT_EQ(result.card.thickness_deviation_um, plain.card.thickness_deviation_um) << typed;
      ASSERT_EQ(result.setups.size(), plain.setups.size()) << typed;
      EXPECT_EQ(result.setups[0].differential, plain.setups[0].differential) << typed;
    }
  }
}

// A negative helix angle is a left hand, as CAD and ERP exports write it:
// exactly the set-up of the angle's size to the left; a right hand given
// with it is a contradiction, not a choice.
TEST_F(SetupRunTest, ANegativeHelixAngleIsALeftHand) {
  SetupTexts left = Texts();
  left.angle = u"15";
  left.hand = u"左";
  const SetupResult expected = SetupRun(left);
  for (const std::u16string hand : {u"", u"左", u"L"}) {
    SetupTexts negative = Texts();
    negative.angle = u"-15";
    negative.hand = hand;
    const SetupResult result = SetupRun(negative);
    EXPECT_EQ(result.hand, Hand::Left);
    EXPECT_EQ(result.inputs.angle_deg, 15);
    EXPECT_EQ(result.hands_sign, expected.hands_sign);
    ASSERT_EQ(result.setups.size(), expected.setups.size());
    EXPECT_EQ(result.setups[0].differential, expected.setups[0].differential);
  }
  SetupTexts contradiction = Texts();
  contradiction.angle = u"-15";
  contradiction.hand = u"右";
  EXPECT_RUN_FAILURE(SetupRun(contradiction), FailureKind::InvalidArgument, "螺旋角 −15° 是左旋，与旋向“右”不符");
  // Without a hand given, a positive angle is a right hand, as before.
  SetupTexts plain = Texts();
  plain.angle = u"15";
  plain.hand = u"";
  EXPECT_EQ(SetupRun(plain).hand, Hand::Right);
}

TEST_F(SetupRunTest, ABoxGearBeyondTheLimitFails) {
  WriteBytes(work() / "挂轮库.txt", "box\r\n5\r\nteeth\r\n20\r\n25\r\n30\r\n57\r\n1001\r\n");
  EXPECT_RUN_FAILURE(SetupRun(Texts()), FailureKind::InvalidToothCount, "“1001”超过 1000 齿");
}

// A box whose only differential is far off its target: four gears for the
// index train and 20s for the rest. The set-up is given, and flagged.
TEST_F(SetupRunTest, ADifferentialFarFromItsTargetIsFlagged) {
  std::string box = "box\r\n100\r\nteeth\r\n24\r\n72\r\n30\r\n60\r\n";
  for (int i = 0; i < 96; ++i) box += "20\r\n";
  WriteBytes(work() / "挂轮库.txt", box);
  SetupTexts texts = Texts();
  texts.teeth = u"144";
  texts.angle = u"15";
  const SetupResult flagged = SetupRun(texts);
  const RankSetup& rank = flagged.differential[0];
  ASSERT_FALSE(rank.placeholder);
  EXPECT_GT(rank.row.error, 0.05);  // against a target of 0.1165
  ASSERT_TRUE(rank.warning);
  EXPECT_NE(rank.warning->find("差动挂轮误差过大：齿宽 40 mm 上螺旋线偏差"), std::string::npos) << *rank.warning;
  // Without B the deviation is judged over 100 mm; the row shows none, and
  // the warning quotes the error the row shows, not a deviation.
  texts.face_width.clear();
  const SetupResult without_width = SetupRun(texts);
  const RankSetup& unmeasured = without_width.differential[0];
  ASSERT_TRUE(unmeasured.warning);
  EXPECT_FALSE(unmeasured.helix_deviation_um);
  EXPECT_EQ(*unmeasured.warning, "差动挂轮误差过大：误差 " + SignificantText(unmeasured.row.error, 3) +
                                     "，按齿宽 100 mm 判断螺旋线偏差超过 20 µm（给出齿宽可算出偏差）");
  // The shop box at z = 57 cuts within 20 µm: no warning.
  WriteBytes(work() / "挂轮库.txt", testing::ReadBytes(std::filesystem::path(KESTROVA_EXAMPLES) / "挂轮库.txt"));
  const SetupResult good = SetupRun(Texts());
  for (const RankSetup& r : good.differential) EXPECT_FALSE(r.warning) << r.rank;
}

// z = 113, K = 1, spur, on the shop box, feed nearest 1 mm/r, worked by
// hand. The feed: 0.4608π·(26/52)·(49/35) = 0.32256π mm/r. Rank 1 takes
// Δ = −3/25: z0 = 2822/25, so a/b·c/d = 24·25/2822 = 300/1411, and
// 20/34·30/83 = 600/2822 exactly. u = π·9·(−3/25)/0.32256π = −375/112, and
// 50/32·75/35 = 3750/1120 = 375/112: no error at all.
TEST_F(SetupRunTest, APrimeIndexedDifferentiallyWorkedByHand) {
  SetupTexts texts = Texts();
  texts.teeth = u"113";
  texts.angle = u"0";
  const SetupResult result = SetupRun(texts);
  ASSERT_EQ(result.method, SetupMethod::Differential);
  ASSERT_TRUE(result.exact_failure);
  EXPECT_EQ(result.exact_failure->kind(), FailureKind::NoIndexTrain);
  EXPECT_EQ(result.exact_failure->gear_to_add(), 113);
  ASSERT_TRUE(result.feed);
  EXPECT_EQ((std::array{result.feed->a1, result.feed->b1, result.feed->g1, result.feed->g2}),
            (std::array<std::int64_t, 4>{26, 52, 49, 35}));
  EXPECT_NEAR(result.feed->mm_per_turn, 0.32256 * std::numbers::pi, 1e-12);
  const SetupChoice& first = result.setups[0];
  ASSERT_TRUE(first.indexing);
  EXPECT_EQ(first.indexing->delta, (Fraction{-3, 25}));
  EXPECT_EQ(first.indexing->z0, (Fraction{2822, 25}));
  EXPECT_EQ(first.index.target, (IndexFraction{300, 1411}));
  EXPECT_EQ(first.index.train.gears, (std::array<double, 4>{20, 34, 30, 83}));
  const auto& g = first.index.train.gears;
  EXPECT_EQ(static_cast<std::int64_t>(g[0] * g[2]) * 1411, static_cast<std::int64_t>(g[1] * g[3]) * 300);
  EXPECT_NEAR(first.indexing->u, -375.0 / 112, 1e-12);
  EXPECT_EQ(first.indexing->u, IndexingRatio({0, 1, 9, result.feed->mm_per_turn}, {-3, 25}, 1));
  const RankRow& d = *first.differential;
  EXPECT_EQ((std::array{d.a2, d.b2, d.c2, d.d2}), (std::array<double, 4>{50, 32, 75, 35}));
  EXPECT_NEAR(CandidateRatio(d.a2, d.b2, d.c2, d.d2), 375.0 / 112, 1e-12);
  EXPECT_LT(d.error, 1e-12);
  EXPECT_EQ(Direction(result, first), -1);  // u < 0: against the table's turn
  EXPECT_LT(*result.differential[0].helix_deviation_um, 1e-6);
  // The exact method alone still fails as before, with the gear to buy.
  EXPECT_RUN_FAILURE(SetupRun(texts, MethodChoice::Exact), FailureKind::NoIndexTrain, "添一个 113 齿的挂轮即可");
}

// h: +1 for the same hands under the usual downward feed; opposite hands or
// an upward feed flip it. Every set-up's u is h·T + π·C·Δ/(K·f).
TEST_F(SetupRunTest, TheHandsAndTheFeedDirectionSignTheHelixShare) {
  struct Case {
    std::u16string hand, hob_hand, direction;
    int h;
  };
  for (const Case& c : std::vector<Case>{{u"右", u"右", u"向下", 1}, {u"左", u"右", u"向下", -1},
                                         {u"右", u"右", u"向上", -1}, {u"左", u"右", u"向上", 1}}) {
    SetupTexts texts = Texts();
    texts.teeth = u"113";
    texts.angle = u"15";
    texts.hand = c.hand;
    texts.hob_hand = c.hob_hand;
    texts.feed_direction = c.direction;
    const SetupResult result = SetupRun(texts, MethodChoice::Differential);
    EXPECT_EQ(result.hands_sign, c.h) << testing::U8(c.hand + c.direction);
    for (const SetupChoice& setup : result.setups) {
      ASSERT_TRUE(setup.indexing);
      const double u = IndexingRatio({*result.differential_target, c.h, 9, result.feed->mm_per_turn},
                                     setup.indexing->delta, 1);
      EXPECT_EQ(setup.indexing->u, u);
      EXPECT_EQ(setup.differential_target, std::fabs(u));
      EXPECT_EQ(Direction(result, setup), u > 0 ? 1 : -1);
    }
  }
  // The exact method's direction comes from h alone; a spur gear has none.
  SetupTexts texts = Texts();
  texts.hand = u"左";
  const SetupResult exact = SetupRun(texts);
  EXPECT_EQ(exact.method, SetupMethod::Exact);
  EXPECT_EQ(Direction(exact, exact.setups[0]), -1);
  texts.angle = u"0";
  texts.teeth = u"40";
  const SetupResult spur = SetupRun(texts);
  EXPECT_EQ(Direction(spur, spur.setups[0]), 0);
}

// A hand as the program writes it and as shops write it; the ideographic
// full stop of a Chinese input method as the decimal point.
TEST_F(SetupRunTest, HandsAndDecimalPointsAsShopsTypeThem) {
  struct Case {
    std::u16string hand;
    int h;
  };
  for (const Case& c : std::vector<Case>{{u"右旋", 1}, {u"R", 1}, {u"r", 1}, {u" 右 ", 1},
                                         {u"左旋", -1}, {u"L", -1}, {u"l", -1}}) {
    SetupTexts texts = Texts();
    texts.hand = c.hand;
    EXPECT_EQ(SetupRun(texts).hands_sign, c.h) << testing::U8(c.hand);
  }
  SetupTexts texts = Texts();
  texts.hob_hand = u"右手";
  EXPECT_RUN_FAILURE(SetupRun(texts), FailureKind::InvalidArgument, "须为“左”或“右”");

  texts = Texts();
  texts.module = u"2.5";
  texts.face_width = u"40";
  texts.feed = u"1";
  const SetupResult point = SetupRun(texts);
  texts.module = u"2。5";
  texts.face_width = u"40。0";
  texts.feed = u"1。0";
  const SetupResult stop = SetupRun(texts);
  EXPECT_EQ(stop.differential_target, point.differential_target);
  EXPECT_EQ(stop.inputs.module, point.inputs.module);
  EXPECT_EQ(stop.face_width_mm, point.face_width_mm);
  EXPECT_EQ(stop.feed->mm_per_turn, point.feed->mm_per_turn);
}

// The machine feeds 0.4608π·(26/52)·(30/54) = 0.402 up to 0.4608π·(52/26)·(49/35)
// = 4.0534 mm/r: a wanted feed near them takes the nearest, with a note where
// beyond them; one far beyond them (below half the least or above twice the
// most) is a typo and refused, naming the range in decimals.
TEST_F(SetupRunTest, AWantedFeedFarBeyondTheMachinesIsRefused) {
  struct Case {
    std::u16string feed;
    bool beyond;
  };
  for (const Case& c : std::vector<Case>{{u"1", false}, {u"0.3", true}, {u"6", true}, {u"0.402", true}}) {
    SetupTexts texts = Texts();
    texts.feed = c.feed;
    const SetupResult result = SetupRun(texts);
    ASSERT_TRUE(result.feed);
    EXPECT_EQ(result.feed->Beyond(), c.beyond) << testing::U8(c.feed);
    EXPECT_EQ(FeedBeyondText(*result.feed).empty(), !c.beyond) << testing::U8(c.feed);
  }
  for (const std::u16string feed : {u"0.0001", u"0.2", u"8.2"}) {
    SetupTexts texts = Texts();
    texts.feed = feed;
    EXPECT_RUN_FAILURE(SetupRun(texts), FailureKind::InvalidArgument, "须在 0.2011 到 8.1068 mm/r 之间（本机床的进给从 0.4021 到 4.0534 mm/r）")
        << testing::U8(feed);
  }
  EXPECT_EQ(PlainText(0.0001), "0.0001");
}

// Without the feed chain the machine cannot index differentially: the
// differential method says which keys would enable it; auto fails as exact.
TEST_F(SetupRunTest, WithoutAFeedChainDifferentialIndexingIsUnavailable) {
  std::string profile = testing::ReadBytes(work() / "机床.toml");
  profile.erase(profile.find("feed_constant"));
  WriteBytes(work() / "机床.toml", profile);
  SetupTexts texts = Texts();
  texts.teeth = u"113";
  EXPECT_RUN_FAILURE(SetupRun(texts, MethodChoice::Differential), FailureKind::NoDifferentialIndexing,
                     "加上 feed_constant、feed_gears 和 feed_box 三个键才能差动分齿");
  EXPECT_RUN_FAILURE(SetupRun(texts), FailureKind::NoIndexTrain, "添一个 113 齿的挂轮即可");
  EXPECT_FALSE(SetupRun(Texts()).feed);
}

// A differential constant of 25/π or 63/8: the target is C·sin β/(mn·K)
// from C itself, not from a rounded decimal; under differential indexing
// with a feed of 0.4608π·(a1/b1)·(g1/g2), u = π·C·Δ/(K·f) keeps one π, in
// its last step.
TEST_F(SetupRunTest, ExactConstantsGiveExactTargets) {
  const std::string profile = testing::ReadBytes(work() / "机床.toml");
  for (const auto& [written, constant] : std::vector<std::pair<std::string, double>>{
           {"\"25/π\"", 25 / std::numbers::pi}, {"\"63/8\"", 63.0 / 8}}) {
    std::string text = profile;
    text.replace(text.find("differential_constant = 9"), 25, "differential_constant = " + written);
    WriteBytes(work() / "机床.toml", text);
    const SetupResult helical = SetupRun(Texts());
    const HelixInputs exact{constant, 9.1525, 20, 1};
    EXPECT_EQ(*helical.differential_target, TargetRatio(exact, kProgramPi)) << written;
  }
  // With 63/8 the π of the feed cancels: u is a fraction, exactly.
  SetupTexts texts = Texts();
  texts.teeth = u"113";
  texts.angle = u"0";
  const SetupResult cancelled = SetupRun(texts);
  ASSERT_EQ(cancelled.method, SetupMethod::Differential);
  EXPECT_EQ(cancelled.setups[0].indexing->u, -4.8828125);  // 63/8·(−1/5)/(0.4608·(26/52)·(49/35))
  // Spur, z = 113, indexed differentially with 25/π: the helix adds nothing,
  // and u is 25·Δ/(K·0.4608·(a1/b1)·(g1/g2))/π, whole numbers until the one
  // division.
  std::string text = profile;
  text.replace(text.find("differential_constant = 9"), 25, "differential_constant = \"25/π\"");
  WriteBytes(work() / "机床.toml", text);
  const SetupResult spur = SetupRun(texts);
  ASSERT_EQ(spur.method, SetupMethod::Differential);
  for (const SetupChoice& setup : spur.setups) {
    const Fraction delta = setup.indexing->delta;
    const FeedChoice& f = *spur.feed;
    // 25·Δ·625·b1·g2 / (K·288·a1·g1) / π
    const long double rational = 25.0L * delta.num * 625 * f.b1 * f.g2 / (delta.den * 288.0L * f.a1 * f.g1);
    EXPECT_NEAR(setup.indexing->u, static_cast<double>(rational / std::numbers::pi_v<long double>),
                std::fabs(setup.indexing->u) * 2e-16)
        << delta.num << "/" << delta.den;
  }
}

}  // namespace
}  // namespace kestrova
