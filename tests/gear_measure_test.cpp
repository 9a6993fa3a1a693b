// The process card's figures: the gear, W and k, M, the infeed, and the
// grade's tolerances, against values worked out by hand and by a separate
// script.
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setup/accuracy.h"
#include "setup/gear_measure.h"
#include "setup/gear_setup.h"

namespace kestrova {
namespace {

constexpr double kBeta9 = 9 + 9.0 / 60 + 9.0 / 3600;  // 9°9'9"

TEST(GearMeasure, TheWorkedGears) {
  struct Case {
    ToothForm form;
    double face_width;
    int span;
    double base_tangent, over_balls;  // M over a ball of 1.68·mn
    std::array<double, 5> grade7;     // 2008: fpt, Fp, Fα, Fβ, fHβ
  };
  const std::vector<Case> cases = {
      {{57, 2, 0}, 30, 7, 39.9743, 118.4665, {11, 37, 12, 17, 12}},
      {{57, 2, 15}, 30, 7, 40.1403, 122.4903, {11, 37, 12, 17, 12}},
      {{113, 3, kBeta9, 20, 0.2}, 40, 14, 124.8965, 351.2793, {14, 65, 21, 19, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.teeth);
    ASSERT_EQ(SpanOf(c.form), c.span);
    EXPECT_NEAR(BaseTangent(c.form, c.span), c.base_tangent, 5e-5);
    EXPECT_NEAR(*OverBalls(c.form, std::round(kBallPerModule * c.form.module * 100) / 100), c.over_balls, 5e-5);
    const GearGeometry g = GeometryOf(c.form);
    const Tolerances t = TolerancesOf(ToleranceStandard::Gb2008, 7,
                                      {c.form.teeth, g.reference_diameter, c.form.module, c.face_width, c.form.helix_deg});
    EXPECT_EQ(t.left_out, "");
    EXPECT_EQ((std::array{*t.single_pitch, *t.total_pitch, *t.profile, *t.helix, *t.helix_slope}), c.grade7);
  }
}

TEST(GearMeasure, TheGearsDiametersAndDepth) {
  // z 57, mn 2, β 15°: d = 114/cos 15° = 118.0215, tan αt = tan 20°/cos 15°.
  const GearGeometry g = GeometryOf({57, 2, 15, 20, 0.5, 1, 0.25});
  EXPECT_NEAR(g.reference_diameter, 118.02148, 1e-5);
  EXPECT_NEAR(g.transverse_pressure_deg, 20.646896, 1e-6);
  EXPECT_NEAR(g.base_helix_deg, 14.0760954, 1e-7);
  EXPECT_NEAR(g.base_diameter, 118.02148 * std::cos(20.646896 * std::numbers::pi / 180), 1e-4);
  EXPECT_NEAR(g.tip_diameter, 118.02148 + 6, 1e-5);   // + 2(1 + 0.5)·2
  EXPECT_NEAR(g.root_diameter, 118.02148 - 3, 1e-5);  // − 2(1.25 − 0.5)·2
  EXPECT_DOUBLE_EQ(g.whole_depth, 4.5);
}

TEST(GearMeasure, TheInverseInvoluteReturnsTheAngle) {
  for (const double degrees : {0.5, 14.5, 20.0, 25.0, 35.0, 50.0, 60.0, 80.0, 89.9}) {
    const double radians = degrees * std::numbers::pi / 180;
    EXPECT_NEAR(InverseInvolute(Involute(radians)), radians, 1e-14) << degrees;
  }
  EXPECT_NEAR(Involute(20 * std::numbers::pi / 180), 0.0149044, 1e-7);
}

TEST(GearMeasure, TheSpanKeepsWithinTheTeethOrIsNone) {
  struct Case {
    ToothForm form;
    std::optional<int> span;
  };
  const std::vector<Case> cases = {
      {{9, 2, 0}, 2},                // 9·20/180 + 0.5 = 1.5: at least 2
      {{30, 2, 0}, 4},               // 3.83
      {{200, 2, 0}, 23},             // 22.72
      {{20, 2, 0, 20, 0.8}, 4},      // 3.83: a positive shift spans more teeth than 2.72
      {{8, 2, 0, 20, -1}, std::nullopt},  // no span touches the involute
      {{5, 2, 0, 20, -0.8}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanOf(c.form), c.span) << c.form.teeth << " x " << c.form.shift;
}

TEST(GearMeasure, ADeviationMovesWByExactlyECosAlphaAndMTheSameWay) {
  const ToothForm form{113, 3, kBeta9, 20, 0.2};
  for (const double deviation : {-80.0, -160.0, 40.0}) {
    ToothForm thin = form;
    thin.shift = ShiftWithDeviation(form, deviation);
    EXPECT_NEAR(BaseTangent(thin, 14) - BaseTangent(form, 14), deviation / 1000 * std::cos(20 * std::numbers::pi / 180), 1e-12);
    // Thinner teeth let the balls sink in: M moves with the deviation's sign.
    EXPECT_EQ(*OverBalls(thin, 5.04) < *OverBalls(form, 5.04), deviation < 0);
  }
}

TEST(GearMeasure, TheInfeedIsTheInverseOfWhatACutChangesTheSize) {
  // 1/(2·sin 20°) = 1.4619
  EXPECT_NEAR(InfeedPerBaseTangent({57, 2, 0}), 1.4619022, 1e-7);
  // M's: against a numerical derivative of M over the shift.
  for (const ToothForm& form : {ToothForm{57, 2, 0}, ToothForm{113, 3, kBeta9, 20, 0.2}, ToothForm{20, 5, 0}}) {
    const double ball = kBallPerModule * form.module;
    ToothForm up = form, down = form;
    up.shift += 1e-5;
    down.shift -= 1e-5;
    const double per_shift = (*OverBalls(up, ball) - *OverBalls(down, ball)) / 2e-5;
    EXPECT_NEAR(*InfeedPerOverBalls(form, ball), form.module / per_shift, 1e-7) << form.teeth;
  }
  EXPECT_NEAR(*InfeedPerOverBalls({57, 2, 0}, 3.36), 0.536405, 1e-6);
}

// Over the whole range the fields accept, every figure given is a finite
// positive number: nothing NaN reaches a sheet.
TEST(GearMeasure, EveryFigureInRangeIsFiniteOrNone) {
  for (const std::int64_t z : {1, 2, 5, 9, 17, 57, 113, 1000}) {
    for (const double beta : {0.0, 15.0, 45.0, 89.0}) {
      for (const double pressure : {10.0, 20.0, 35.0}) {
        for (const double shift : {-1.0, 0.0, 1.0}) {
          const ToothForm form{z, 2, beta, pressure, shift};
          for (const double ball : {1.0, 3.36, 6.0}) {
            const Measurement m = Measure({form, 30.0, std::nullopt, ball, std::array{-80.0, -160.0}});
            const GearGeometry g = GeometryOf(form);
            for (const double figure : {g.tip_land, g.least_shift}) EXPECT_TRUE(std::isfinite(figure)) << z;
            for (const std::optional<double>& figure :
                 {m.base_tangent, m.over_balls, m.infeed_per_base_tangent, m.infeed_per_over_balls,
                  m.base_tangent_contact, m.over_balls_contact, g.form_diameter}) {
              if (figure) {
                EXPECT_TRUE(std::isfinite(*figure) && *figure > 0) << z << " " << beta << " " << shift;
              }
            }
            if (m.span) {
              EXPECT_TRUE(*m.span >= 2 && *m.span <= z - 1) << z;
            }
          }
        }
      }
    }
  }
}

TEST(GearMeasure, ABallTooSmallToReachTheFlanksGivesNoM) {
  EXPECT_EQ(OverBalls({57, 2, 0}, 0.1), std::nullopt);
  EXPECT_EQ(InfeedPerOverBalls({57, 2, 0}, 0.1), std::nullopt);
}

TEST(GearMeasure, WFitsWhereTheFaceHoldsTheAnvils) {
  // W·sin βb + 5: 40.1403·sin 14.0761° + 5 = 14.762 mm
  EXPECT_TRUE(BaseTangentFits(40.1403, 14.0760954, 14.77));
  EXPECT_FALSE(BaseTangentFits(40.1403, 14.0760954, 14.75));
  EXPECT_TRUE(BaseTangentFits(39.9743, 0, 5));
}

TEST(GearMeasure, TheShopsBallThatFitsTouchingNearestTheMiddle) {
  struct Case {
    std::vector<double> owned;
    ToothForm form;
    std::optional<double> ball;
  };
  const std::vector<Case> cases = {
      {{3.0, 3.5, 5.0}, {57, 2}, 3.5},  // 3.5 touches nearest d = 114
      {{}, {57, 2}, std::nullopt},
      {{1.0, 6.0}, {57, 2}, std::nullopt},  // one below the involute's start, one above the tip
      {{3.0, 25, 40}, {57, 10}, 25},
  };
  for (const Case& c : cases) EXPECT_EQ(ShopBall(c.owned, c.form), c.ball) << c.form.module;
}

// The figures that put a caliper or a ball where it cannot measure.
TEST(GearMeasure, MeasurementsTouchTheInvolute) {
  // z 130, mn 3, β 45°: the virtual tooth count gave k 39, whose caliper
  // touches at 557.70, above the tip at 557.54; k 37 touches at d.
  const ToothForm steep{130, 3, 45};
  const GearGeometry g = GeometryOf(steep);
  EXPECT_NEAR(g.tip_diameter, 557.54, 0.005);
  EXPECT_FALSE(SpanTouchesInvolute(steep, 39));
  EXPECT_NEAR(BaseTangentContact(steep, BaseTangent(steep, 39)), 557.70, 0.005);
  ASSERT_EQ(SpanOf(steep), 37);
  EXPECT_NEAR(BaseTangent(steep, 37), 337.6861, 5e-5);
  // A spur ball of 6 on z 60, mn 2 touches above the tip; one of 1.5 on
  // z 100 below where the involute starts.
  EXPECT_NEAR(*BallContact({60, 2}, 6), 124.77, 0.005);
  EXPECT_FALSE(BallFits({60, 2}, 6));
  EXPECT_FALSE(BallFits({100, 2}, 1.5));
  EXPECT_LT(*BallContact({100, 2}, 1.5), *GeometryOf({100, 2}).form_diameter);
  const auto range = BallsThatFit({60, 2});
  ASSERT_TRUE(range);
  for (const double ball : {(*range)[0], (*range)[1], 3.36}) EXPECT_TRUE(BallFits({60, 2}, ball)) << ball;
  for (const double ball : {(*range)[0] - 0.01, (*range)[1] + 0.01}) EXPECT_FALSE(BallFits({60, 2}, ball)) << ball;
  // A hand span of 112 on z 113 would measure across the whole gear.
  EXPECT_FALSE(SpanTouchesInvolute({113, 3}, 112));
  const auto spans = SpansThatFit({113, 3});
  ASSERT_TRUE(spans);
  EXPECT_LE((*spans)[0], 13);
  EXPECT_GE((*spans)[1], 13);
}

TEST(GearMeasure, UndercutAndAThinTip) {
  struct Case {
    ToothForm form;
    bool undercut;
    double least_shift;
    bool thin;
  };
  const std::vector<Case> cases = {
      {{10, 2}, true, 0.4152, false},         // 1 − 10·sin²20°/2
      {{10, 2, 0, 20, 0.5}, false, 0.4152, true},  // land 0.39 mm, under 0.5
      {{57, 2}, false, 1 - 57 * 0.116978 / 2, false},
      {{14, 2, 0, 20, 1}, false, 0.1812, true},  // the tip land is below zero
      {{17, 2, 30}, false, 1 - 17 * std::pow(std::sin(std::atan(std::tan(20 * std::numbers::pi / 180) /
                                                                 std::cos(30 * std::numbers::pi / 180))),
                                               2) / (2 * std::cos(30 * std::numbers::pi / 180)),
       false},
  };
  for (const Case& c : cases) {
    const GearGeometry g = GeometryOf(c.form);
    EXPECT_EQ(g.undercut, c.undercut) << c.form.teeth;
    EXPECT_EQ(g.form_diameter.has_value(), !c.undercut) << c.form.teeth;
    EXPECT_NEAR(g.least_shift, c.least_shift, 1e-4) << c.form.teeth;
    EXPECT_EQ(g.tip_too_thin, c.thin) << c.form.teeth;
  }
  // Its flanks meet below da: no contact above where they do.
  const GearGeometry pointed = GeometryOf({14, 2, 0, 20, 1});
  EXPECT_LT(pointed.tip_land, 0);
  EXPECT_LT(pointed.involute_end, pointed.tip_diameter);
  ToothForm at_point{14, 2, 0, 20, 1};
  at_point.addendum = (pointed.involute_end - pointed.reference_diameter) / (2 * at_point.module) - at_point.shift;
  EXPECT_NEAR(GeometryOf(at_point).tip_land, 0, 1e-9);
  if (const auto range = BallsThatFit({14, 2, 0, 20, 1})) {
    EXPECT_LT(*BallContact({14, 2, 0, 20, 1}, (*range)[1]), pointed.involute_end);
  }
  // The worked gear: s_an = 118·(π/114 + inv 20° − inv αa)·1, αa = acos(114·cos 20°/118).
  const double aa = std::acos(114 * std::cos(20 * std::numbers::pi / 180) / 118);
  EXPECT_NEAR(GeometryOf({57, 2}).tip_land,
              118 * (std::numbers::pi / 114 + Involute(20 * std::numbers::pi / 180) - Involute(aa)), 1e-12);
}

// A spur gear's flanks drawn point by point, and a ball laid into a gap
// until it touches both: its centre, M and the contact must be the
// closed forms'.
TEST(GearMeasure, TheBallAgainstTheFlanksDrawnPointByPoint) {
  for (const ToothForm& form : {ToothForm{57, 2}, ToothForm{60, 2, 0, 20, 0.3}, ToothForm{24, 5, 0, 25, -0.2}}) {
    const GearGeometry g = GeometryOf(form);
    const double rb = g.base_diameter / 2;
    const double z = static_cast<double>(form.teeth);
    const double alpha = form.pressure_deg * std::numbers::pi / 180;
    // Half the space width's angle at the base circle: the gap's flank
    // starts at this polar angle from the gap's middle.
    const double space_half =
        std::numbers::pi / (2 * z) - 2 * form.shift * std::tan(alpha) / z - Involute(alpha);
    for (const double ball : {0.6 * RuleBall(form.module), RuleBall(form.module), 1.4 * RuleBall(form.module)}) {
      // The distance from a centre on the gap's middle, radius R, to the flank.
      const auto gap = [&](double radius) {
        const auto at = [&](double t) {  // t: the roll angle
          const double r = rb * std::sqrt(1 + t * t);
          const double polar = space_half + (t - std::atan(t));  // from the gap's middle
          return std::pair{std::hypot(r * std::cos(polar) - radius, r * std::sin(polar)), r};
        };
        constexpr int kSteps = 300;
        constexpr double kMost = 1.2;
        int best = 0;
        for (int i = 1; i <= kSteps; ++i) {
          if (at(kMost * i / kSteps).first < at(kMost * best / kSteps).first) best = i;
        }
        double lo = kMost * std::max(0, best - 1) / kSteps, hi = kMost * std::min(kSteps, best + 1) / kSteps;
        for (int step = 0; step < 100; ++step) {  // the distance is convex near its least
          const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
          (at(a).first < at(b).first ? hi : lo) = at(a).first < at(b).first ? b : a;
        }
        return at((lo + hi) / 2);
      };
      // From outside inwards to where the ball first meets the flank.
      double high = g.tip_diameter;
      while (gap(high).first >= ball / 2 && high > rb) high -= form.module / 20;
      if (high <= rb) {  // it sinks to the base circle without touching the involute
        EXPECT_FALSE(BallFits(form, ball));
        continue;
      }
      double low = high;
      high += form.module / 20;
      for (int step = 0; step < 60; ++step) {
        const double mid = (low + high) / 2;
        (gap(mid).first < ball / 2 ? low : high) = mid;
      }
      const double centre = (low + high) / 2;
      const double m = form.teeth % 2 == 0 ? 2 * centre + ball : 2 * centre * std::cos(std::numbers::pi / (2 * z)) + ball;
      SCOPED_TRACE(std::to_string(form.teeth) + " dp " + std::to_string(ball));
      EXPECT_NEAR(*OverBalls(form, ball), m, 1e-7);
      EXPECT_NEAR(*BallContact(form, ball), 2 * gap(centre).second, 1e-6);
    }
  }
}

// Over random gears: the span given touches the involute, and so does the
// shop's ball; the range of balls holds exactly those that fit.
TEST(GearMeasure, RandomGearsMeasureOnTheInvolute) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> teeth(5, 300);
  std::uniform_real_distribution<double> helix(0, 45), shift(-0.5, 1), pressure(14.5, 25);
  for (int i = 0; i < 400; ++i) {
    const ToothForm form{teeth(random), 3, helix(random), pressure(random), shift(random)};
    SCOPED_TRACE(std::to_string(form.teeth) + " β " + std::to_string(form.helix_deg) + " x " + std::to_string(form.shift));
    const GearGeometry g = GeometryOf(form);
    if (const auto k = SpanOf(form)) {
      EXPECT_TRUE(SpanTouchesInvolute(form, *k));
      const double w = BaseTangent(form, *k);
      const double contact = BaseTangentContact(form, w);
      EXPECT_GT(contact, g.form_diameter.value_or(g.base_diameter));
      EXPECT_LT(contact, g.involute_end);
      EXPECT_TRUE(std::isfinite(w));
    }
    if (const auto range = BallsThatFit(form)) {
      EXPECT_TRUE(BallFits(form, (*range)[0]));
      EXPECT_TRUE(BallFits(form, (*range)[1]));
      EXPECT_FALSE(BallFits(form, (*range)[0] - 0.011));
      EXPECT_FALSE(BallFits(form, (*range)[1] + 0.011));
    }
  }
}

TEST(Accuracy, Gb2008IntervalsIncludeTheirUpperBound) {
  struct Case {
    double d, mn, b;
    std::array<double, 5> grade7, grade5;
  };
  // On a bound the lower interval's mean; just above it the next one's.
  const std::vector<Case> cases = {
      {5, 0.5, 4, {9.5, 23, 9, 12, 8.5}, {4.7, 11, 4.6, 6, 4.4}},
      {20, 2, 10, {9.5, 23, 9, 12, 8.5}, {4.7, 11, 4.6, 6, 4.4}},
      {20.001, 2, 10, {10, 29, 10, 13, 9}, {5, 14, 5, 6.5, 4.5}},
      {50, 3.5, 20, {11, 30, 14, 14, 10}, {5.5, 15, 7, 7, 5}},
      {50.01, 3.5, 20.01, {12, 38, 16, 17, 12}, {6, 19, 8, 8.5, 6}},
      {125, 6, 40, {13, 39, 19, 17, 12}, {6.5, 19, 9.5, 8.5, 6}},
      {125.5, 6.01, 40.5, {16, 53, 25, 21, 15}, {8, 26, 13, 10, 7.5}},
      {10000, 70, 1000, {62, 282, 90, 63, 45}, {31, 141, 45, 32, 22}},
  };
  for (const Case& c : cases) {
    for (const auto& [grade, expected] : {std::pair{7, c.grade7}, std::pair{5, c.grade5}}) {
      const Tolerances t = TolerancesOf(ToleranceStandard::Gb2008, grade, {100, c.d, c.mn, c.b, 0});
      EXPECT_EQ((std::array{*t.single_pitch, *t.total_pitch, *t.profile, *t.helix, *t.helix_slope}), expected)
          << c.d << " " << c.mn << " " << c.b << " grade " << grade;
    }
  }
}

TEST(Accuracy, Iso2013FromTheGearsOwnSizes) {
  struct Case {
    GradeGear gear;
    int grade;
    std::array<double, 5> expected;
  };
  const std::vector<Case> cases = {
      {{113, 343.37164559813505, 3, 40, kBeta9}, 7, {13, 50, 17, 22, 14}},
      {{57, 114, 2, 30, 0}, 5, {6, 20, 8, 9.5, 6.5}},
  };
  for (const Case& c : cases) {
    const Tolerances t = TolerancesOf(ToleranceStandard::Iso2013, c.grade, c.gear);
    EXPECT_EQ((std::array{*t.single_pitch, *t.total_pitch, *t.profile, *t.helix, *t.helix_slope}), c.expected);
  }
}

TEST(Accuracy, OutsideTheStandardNothingAndWhyWithoutBNoHelix) {
  struct Case {
    ToleranceStandard standard;
    GradeGear gear;
    std::string why;  // empty: within
  };
  const std::vector<Case> cases = {
      {ToleranceStandard::Gb2008, {10, 4.9, 0.49, 20, 0}, "分度圆直径 d = 4.9 不在 GB/T 10095.1-2008 的范围（5 到 10000 mm）内"},
      {ToleranceStandard::Gb2008, {100, 300, 80, 20, 0}, "法向模数 mn = 80 不在"},
      {ToleranceStandard::Gb2008, {100, 300, 3, 1200, 0}, "齿宽 b = 1200 不在"},
      {ToleranceStandard::Iso2013, {4, 300, 3, 20, 0}, "齿数 z = 4 不在 ISO 1328-1:2013 的范围（5 到 1000）内"},
      {ToleranceStandard::Iso2013, {100, 300, 3, 1200, 0}, ""},
      {ToleranceStandard::Iso2013, {100, 300, 3, 20, 46}, "螺旋角 β = 46 不在"},
  };
  for (const Case& c : cases) {
    const Tolerances t = TolerancesOf(c.standard, 7, c.gear);
    EXPECT_EQ(t.left_out.substr(0, c.why.size()), c.why);
    EXPECT_EQ(t.single_pitch.has_value(), c.why.empty()) << c.why;
    EXPECT_EQ(t.helix_slope.has_value(), c.why.empty());
  }
  const Tolerances no_width = TolerancesOf(ToleranceStandard::Gb2008, 7, {57, 114, 2, std::nullopt, 0});
  EXPECT_EQ(no_width.total_pitch, 37);
  EXPECT_EQ(no_width.helix, std::nullopt);
  EXPECT_EQ(no_width.helix_slope, std::nullopt);
}

TEST(Accuracy, RoundingStepsAndTheVerdictsBands) {
  for (const auto& [um, rounded] : std::vector<std::pair<double, double>>{
           {12.5, 13}, {10.2, 10}, {9.8, 10}, {7.25, 7.5}, {7.24, 7}, {5.1, 5}, {4.96, 5}, {4.94, 4.9}, {0.05, 0.1}}) {
    EXPECT_EQ(RoundTolerance(um), rounded) << um;
  }
  for (const auto& [deviation, verdict] : std::vector<std::pair<double, LeadVerdict>>{
           {0, LeadVerdict::Ok}, {4, LeadVerdict::Ok}, {4.01, LeadVerdict::Caution}, {12, LeadVerdict::Caution},
           {12.01, LeadVerdict::Out}}) {
    EXPECT_EQ(JudgeLead(deviation, 12), verdict) << deviation;
  }
}

// The grade's fHβ replaces the fixed 20 µm: a 15 µm deviation that passed
// before fails a grade 7 gear of 30 mm (fHβ 12), and a grade 10 one may
// take 25 µm.
TEST(Accuracy, TheGradeJudgesEachDifferential) {
  struct Case {
    double deviation, helix_slope;
    int grade;
    std::optional<LeadVerdict> verdict;
    std::string warning;  // empty: none
  };
  const std::vector<Case> cases = {
      {3, 12, 7, LeadVerdict::Ok, ""},
      {8, 12, 7, LeadVerdict::Caution, ""},
      {15, 12, 7, LeadVerdict::Out, "差动挂轮误差过大：齿宽 30 mm 上螺旋线偏差 15.0 µm，超过 7 级的 fHβ 12 µm"},
      {25, 34, 10, LeadVerdict::Caution, ""},
      {25, 0, 7, std::nullopt, "20 µm rule"},  // no fHβ (outside the standard): the rule stands
  };
  for (const Case& c : cases) {
    RankSetup rank;
    rank.helix_deviation_um = c.deviation;
    rank.warning = c.deviation > kLeadWarningUm ? std::optional<std::string>("20 µm rule") : std::nullopt;
    JudgeRank(rank, 30, {c.helix_slope, c.grade});
    EXPECT_EQ(rank.verdict, c.verdict) << c.deviation;
    EXPECT_EQ(rank.warning.value_or(""), c.warning) << c.deviation;
    if (c.verdict) {
      EXPECT_DOUBLE_EQ(*rank.tolerance_share, c.deviation / c.helix_slope);
    }
  }
}

}  // namespace
}  // namespace kestrova
