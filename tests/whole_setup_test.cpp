// The whole set-up: exact index trains, the joint search against the plain
// loops, the gear to buy, the hob's setting angle, and machine profiles.
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "platform/text_encoding.h"
#include "setup/machine_profile.h"
#include "setup/train_layout.h"
#include "setup/whole_setup.h"
#include "setup_reference.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

// The e/f pairs offered to the index search, in the order they are tried; the good profile below
// writes the same three pairs, and the profile test compares what it reads against this vector.
const std::vector<std::pair<std::int64_t, std::int64_t>> kY3150E = {{36, 36}, {48, 24}, {24, 48}};

// Builds a problem on the shop box with the kY3150E pairs, where only teeth, starts and the
// differential target vary. starts defaults to 1. Every field not set here keeps SetupProblem's
// own default.
SetupProblem ShopProblem(std::int64_t teeth, double target, std::int64_t starts = 1) {
  SetupProblem problem;
  // The box every shop test uses, so the slot numbers in the hand-worked trains below refer to
  // this order of gears.
  problem.gears = testing::ShopCounts(48);
  problem.index_ef = kY3150E;
  problem.teeth = teeth;
  problem.starts = starts;
  problem.differential_target = target;
  return problem;
}

// IndexTarget solves (e/f)·(P/Q) = constant·K/z for P/Q = constant·K·f/(z·e) and reduces it. For
// example, 24·2·24/(40·48) = 1152/1920 = 3/5, and 24·1·48/(16·24) = 3/1, so a ratio above 1 comes
// back as a whole number over 1.
TEST(IndexTarget, ReducedAndEqualToTheChain) {
  struct Case {
    std::int64_t constant, starts, teeth, e, f;
    IndexFraction expected;
  };
  const std::vector<Case> cases = {
      {24, 1, 57, 36, 36, {8, 19}},   {24, 1, 113, 36, 36, {24, 113}}, {24, 2, 40, 48, 24, {3, 5}},
      {24, 1, 16, 24, 48, {3, 1}},    {24, 3, 96, 36, 36, {3, 4}},     {1, 1, 1, 1, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    const IndexFraction target = IndexTarget(c.constant, c.starts, c.teeth, c.e, c.f);
    EXPECT_EQ(target, c.expected) << c.teeth;
    // A gcd of 1 shows the fraction comes back in lowest terms, not only equal in value.
    EXPECT_EQ(std::gcd(target.p, target.q), 1);
    // (e/f)·(P/Q) = constant·K/z, multiplied out.
    EXPECT_EQ(c.e * target.p * c.teeth, c.constant * c.starts * c.f * target.q);
  }
}

// Walks every index train the shop box offers for several tooth counts and checks each one in
// integers, for mounting, and for the slots it takes.
TEST(IndexTrains, EveryTrainMultipliesBackExactlyAndMounts) {
  const std::vector<double> box = testing::ShopCounts(48);
  int trains = 0;
  for (std::int64_t teeth : {20, 36, 57, 60, 97, 100, 120}) {
    // With e/f = 36/36 the target is 24/z reduced, for example 24/57 = 8/19 and 24/120 = 1/5.
    const IndexFraction target = IndexTarget(24, 1, teeth, 36, 36);
    // MountRule{15, std::nullopt, 2} asks for clearance 15, no shaft distance and module 2. The
    // callback answers true for every train, so all of them are counted.
    ForEachIndexTrain(box, target, MountRule{15, std::nullopt, 2}, {}, [&](const IndexSlots& train) {
      const auto& [a, b, c, d] = train.gears;
      // Cross-multiplying a·c·Q = b·d·P in int64 checks the ratio exactly, with no floating-point
      // division.
      EXPECT_EQ(static_cast<std::int64_t>(a * c) * target.q, static_cast<std::int64_t>(b * d) * target.p)
          << a << "/" << b << "*" << c << "/" << d << " for z " << teeth;
      EXPECT_TRUE(Mountable(a, b, c, d, 15));
      const auto& [p, q, r, s] = train.slots;
      // The two strict orders, together with the four inequalities, make all four slots distinct.
      // They also take the drivers a and c in box order, and likewise the driven gears b and d.
      EXPECT_TRUE(p < r && q < s && p != q && p != s && q != r && r != s);
      // Each tooth count reported must be the gear actually sitting in the slot named for it.
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(box[train.slots[k]], train.gears[k]);
      ++trains;
      return true;
    });
  }
  // The lower bound keeps the test from passing on an empty walk.
  EXPECT_GT(trains, 100);
}

TEST(WholeSetup, HelicalOnTheShopBoxWorkedByHand) {
  // z = 57, K = 1: P/Q = 24/57 = 8/19 for e/f = 36/36. Rank 1's
  // differential 20/95*34/100 takes the first 20 and the only 95; the index
  // loops then start at the second 20 as a: over 23 and 24 only 46/95 and
  // 48/95 would do, and 95 is gone; over 25, c/d = 10/19 gives 30/57.
  const std::vector<SetupChoice> setups = FindWholeSetup(ShopProblem(57, 0.071578244647740971));
  // The search returns at most three ranks, and here all three exist.
  ASSERT_EQ(setups.size(), 3u);
  const SetupChoice& first = setups[0];
  EXPECT_EQ(first.rank, 1);
  EXPECT_EQ(first.index.e, 36);
  EXPECT_EQ(first.index.f, 36);
  EXPECT_EQ(first.index.target, (IndexFraction{8, 19}));
  EXPECT_EQ(first.index.train.gears, (std::array<double, 4>{20, 25, 30, 57}));
  // Slot 0 holds the first 20, which the differential takes, so the index train's 20 must come
  // from slot 1.
  EXPECT_EQ(first.index.train.slots[0], 1) << "the first 20 drives the differential";
  ASSERT_TRUE(first.differential);
  // RankRow equality includes its error field. The expected error is computed by the same
  // expression, |20/95·34/100 − target|, so exact equality holds.
  EXPECT_EQ(*first.differential, (RankRow{20, 95, 34, 100, std::fabs(((20.0 / 95) * 34) / 100 - 0.071578244647740971)}));
  // No box slot may serve both the index train and the differential of the same rank.
  for (const SetupChoice& setup : setups) {
    for (std::uint8_t used : setup.differential->slots) {
      for (std::uint8_t index_slot : setup.index.train.slots) EXPECT_NE(used, index_slot) << setup.rank;
    }
  }
}

TEST(WholeSetup, SpurGivesTheFirstThreeDifferentIndexTrains) {
  // A target of 0 means a spur gear, so no differential train is sought.
  const std::vector<SetupChoice> setups = FindWholeSetup(ShopProblem(40, 0));
  ASSERT_EQ(setups.size(), 3u);
  // 24/40 = 3/5; the loops start with the two 20s as a and b.
  EXPECT_EQ(setups[0].index.train.gears, (std::array<double, 4>{20, 20, 24, 40}));
  // Each rank has an empty differential, and no two ranks repeat the same index train.
  for (std::size_t i = 0; i < setups.size(); ++i) {
    EXPECT_FALSE(setups[i].differential);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(setups[i].index.train.gears, setups[j].index.train.gears);
  }
}

// 24/113 is already reduced, and 113 is prime, so an index train for it needs a gear of 113 teeth.
TEST(WholeSetup, APrimeAboveTheLargestGearNamesTheGearToBuy) {
  const SetupProblem problem = ShopProblem(113, 0.0715782446477);
  try {
    // The buyable range 20 to 120 includes 113, so the failure names that gear and its message
    // ends by saying that adding it is enough.
    FindWholeSetupOrGearToBuy(problem, 20, 120);
    ADD_FAILURE() << "113 teeth cannot be indexed with the shop box";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::NoIndexTrain);
    EXPECT_EQ(failure.gear_to_add(), 113);
    EXPECT_TRUE(testing::U8(failure.message()).ends_with("添一个 113 齿的挂轮即可")) << testing::U8(failure.message());
  }
  try {
    // With the range stopping at 112, no single bought gear helps: gear_to_add is empty, and the
    // message says the range is not enough either.
    FindWholeSetupOrGearToBuy(problem, 20, 112);
    ADD_FAILURE();
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.gear_to_add(), std::nullopt);
    EXPECT_NE(testing::U8(failure.message()).find("也不够"), std::string::npos);
  }
  // A box of 100 gears, the most a list holds, has no room for one more.
  SetupProblem full = problem;
  while (full.gears.size() < 100) full.gears.push_back(20);
  try {
    // The same gear is still named, but the message first asks to take out a gear not needed for
    // this job, because the box is full.
    FindWholeSetupOrGearToBuy(full, 20, 120);
    ADD_FAILURE();
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.gear_to_add(), 113);
    EXPECT_TRUE(testing::U8(failure.message()).ends_with("挂轮库已有 100 个挂轮，不能再添：先拿掉一个这次用不着的挂轮，再添一个 113 齿的挂轮即可"))
        << testing::U8(failure.message());
  }
  // With the gear bought, the set-up exists, and it uses the new gear; the
  // index built for the box without it, which a job list shares, is not used.
  SetupProblem bought = problem;
  // The index is built before 113 is added, so it describes the old box. A result that holds 113
  // shows the search worked from the current gears.
  bought.box_index = std::make_shared<const IndexTrainFinder::Box>(problem.gears);
  bought.gears.push_back(113);
  const std::vector<SetupChoice> setups = FindWholeSetup(bought);
  ASSERT_FALSE(setups.empty());
  // At least one of the rank-1 index gears is the bought 113.
  EXPECT_NE(std::count(setups[0].index.train.gears.begin(), setups[0].index.train.gears.end(), 113), 0);
}

TEST(WholeSetup, IndexTrainsThatLeaveNoDifferentialFailAsSuch) {
  // 20/20*30/30 indexes z = 24 (P/Q = 1); with a clearance of 60 no train
  // of these gears mounts at all.
  SetupProblem problem;
  problem.gears = {20, 20, 30, 30, 40, 40, 50, 50};
  problem.index_ef = {{1, 1}};
  // With clearance 0, 20/20·30/30 mounts, and the leftover gears still allow a differential.
  problem.clearance = 0;
  problem.teeth = 24;
  problem.differential_target = 0.5;
  EXPECT_NO_THROW(FindWholeSetup(problem));
  problem.clearance = 60;
  // Only the kind matters here: an empty part is found in any message.
  EXPECT_RUN_FAILURE(FindWholeSetup(problem), FailureKind::NoIndexTrain, "");
  // Seven gears: an index train takes four, and three cannot make a differential.
  problem.gears = {20, 20, 30, 30, 40, 50, 60};
  problem.clearance = 0;
  // Four of the seven gears go to the index train. The three that remain cannot fill a four-gear
  // differential, so the failure is NoWholeSetup, and its message speaks of the remaining gears.
  EXPECT_RUN_FAILURE(FindWholeSetup(problem), FailureKind::NoWholeSetup, "剩下的挂轮");
}

TEST(WholeSetup, AShaftDistanceMountsOnlyTrainsThatReachIt) {
  // 20/25*30/57 fits the clearance; its centre distances, 45 and 87 mm at
  // module 2, reach 100 mm but not 140 mm.
  MountRule rule{15, 100.0, 2};
  EXPECT_TRUE(SetupMountable(20, 25, 30, 57, rule));
  rule.shaft_distance = 140;
  EXPECT_FALSE(SetupMountable(20, 25, 30, 57, rule));
  // Swapping the drivers keeps the ratio, but this train is still rejected at 140 mm.
  EXPECT_FALSE(SetupMountable(30, 25, 20, 57, rule));
  // The whole set-up on the shop box with the shaft distance: every train found reaches it.
  SetupProblem problem = ShopProblem(57, 0.071578244647740971);
  // Both distances must leave at least one set-up. Each train found is then laid out again to
  // confirm that it reaches the distance.
  for (const double distance : {150.0, 200.0}) {
    problem.shaft_distance = distance;
    const std::vector<SetupChoice> setups = FindWholeSetup(problem);
    ASSERT_FALSE(setups.empty());
    for (const SetupChoice& setup : setups) {
      const auto& g = setup.index.train.gears;
      // SetupArrangement gives the arrangement in which the train is mounted, and LayTrain checks
      // that arrangement at module 2 against the distance. Both the index train and the
      // differential are checked.
      const auto index = SetupArrangement(g[0], g[1], g[2], g[3], problem.Mounting());
      ASSERT_TRUE(index) << distance;
      EXPECT_TRUE(LayTrain(index->gears, 2, distance)) << distance;
      const RankRow& d = *setup.differential;
      const auto differential = SetupArrangement(d.a2, d.b2, d.c2, d.d2, problem.Mounting());
      ASSERT_TRUE(differential) << distance;
      EXPECT_TRUE(LayTrain(differential->gears, 2, distance)) << distance;
    }
  }
  // No train of the box reaches 1000 mm.
  problem.shaft_distance = 1000;
  // 1000 mm is beyond every train of the box, so the search fails before any differential is
  // considered.
  EXPECT_RUN_FAILURE(FindWholeSetup(problem), FailureKind::NoIndexTrain, "");
}

// With β = 20 and lead 3, equal hands give 20 − 3 = 17 and opposite hands give 20 + 3 = 23. A
// negative β counts by its magnitude. β = 0 leaves the lead itself, 3. With no lead, there is no
// angle.
TEST(SettingAngle, HandsDecideTheSign) {
  struct Case {
    double beta;
    std::optional<double> lead;
    Hand workpiece, hob;
    bool same;
    std::optional<double> angle;
  };
  const std::vector<Case> cases = {
      {20, 3, Hand::Right, Hand::Right, true, 17},  {20, 3, Hand::Left, Hand::Left, true, 17},
      {20, 3, Hand::Left, Hand::Right, false, 23},  {20, 3, Hand::Right, Hand::Left, false, 23},
      {-20, 3, Hand::Right, Hand::Right, true, 17}, {0, 3, Hand::Right, Hand::Left, false, 3},
      {20, std::nullopt, Hand::Right, Hand::Left, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const HobSetting setting = SettingAngle(c.beta, c.lead, c.workpiece, c.hob);
    EXPECT_EQ(setting.same_hand, c.same) << c.beta;
    EXPECT_EQ(setting.angle_deg, c.angle) << c.beta;
  }
}

// The joint search against the plain loops on generated boxes and workpieces.
TEST(WholeSetupDifferential, MatchesThePlainLoops) {
  // A fixed seed makes every run see the same 600 problems, so a failing round can be found again
  // by its number.
  std::mt19937_64 random(0x5e7u);
  auto uniform = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  // The rounds cycle through a single 1/1 pair, the three shop pairs, and two pairs.
  const std::vector<std::pair<std::int64_t, std::int64_t>> pairs[] = {
      {{1, 1}}, {{36, 36}, {48, 24}, {24, 48}}, {{2, 3}, {1, 1}}};
  int found = 0, no_index = 0, no_whole = 0, compared = 0;
  for (int round = 0; round < 600; ++round) {
    testing::ReferenceProblem reference;
    // Boxes of 4 to 13 gears of 18 to 48 teeth are small enough that both kinds of failure occur,
    // as the counts at the end require.
    const std::size_t n = static_cast<std::size_t>(uniform(4, 13));
    for (std::size_t i = 0; i < n; ++i) reference.gears.push_back(static_cast<double>(uniform(18, 48)));
    reference.index_ef = pairs[round % 3];
    reference.index_constant = uniform(1, 30);
    // The clearance is 0, 10, 20 or 30.
    reference.clearance = static_cast<double>(uniform(0, 3) * 10);
    reference.teeth = uniform(5, 90);
    reference.starts = uniform(1, 2);
    // Every fifth round is a spur problem with target 0. The others draw a target from 0.001 to
    // 3.000 in steps of a thousandth.
    reference.target = round % 5 == 0 ? 0 : static_cast<double>(uniform(1, 3000)) / 1000;
    // The aggregate takes the reference's fields in the same order, and ends as MountRule does: no
    // shaft distance, then 2.
    SetupProblem problem{reference.gears, reference.index_constant, reference.index_ef, reference.clearance,
                         reference.teeth, reference.starts, reference.target, std::nullopt, 2};
    const testing::ReferenceSetupResult expected = testing::ReferenceWholeSetup(reference);
    const std::string where = "round " + std::to_string(round);
    try {
      const std::vector<SetupChoice> setups = FindWholeSetup(problem);
      // An ASSERT here ends the test at the first round where the search succeeds but the plain
      // loops found nothing.
      ASSERT_EQ(expected.outcome, testing::ReferenceOutcome::Found) << where;
      ASSERT_EQ(setups.size(), expected.ranks.size()) << where;
      for (std::size_t k = 0; k < setups.size(); ++k) {
        const testing::ReferenceSetupRank& want = expected.ranks[k];
        // want.index.ef is a position in the pair list, so e and f are looked up there.
        EXPECT_EQ(setups[k].index.e, reference.index_ef[want.index.ef].first) << where;
        EXPECT_EQ(setups[k].index.f, reference.index_ef[want.index.ef].second) << where;
        for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(setups[k].index.train.slots[j], want.index.slots[j]) << where;
        ASSERT_EQ(setups[k].differential.has_value(), want.differential.has_value()) << where;
        if (want.differential) {
          EXPECT_EQ(*setups[k].differential, *want.differential) << where;
          // Comparing the bits of the error is stricter than ==. Both searches must compute it
          // with the same operations in the same order.
          EXPECT_EQ(std::memcmp(&setups[k].differential->error, &want.differential->error, sizeof(double)), 0);
          for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(setups[k].differential->slots[j], want.differential_slots[j]) << where;
          }
        }
      }
      ++found;
    } catch (const RunFailure& failure) {
      // Every failure must be one of the two kinds and must match the reference's outcome.
      if (failure.kind() == FailureKind::NoIndexTrain) {
        EXPECT_EQ(expected.outcome, testing::ReferenceOutcome::NoIndexTrain) << where;
        ++no_index;
      } else {
        EXPECT_EQ(failure.kind(), FailureKind::NoWholeSetup) << where;
        EXPECT_EQ(expected.outcome, testing::ReferenceOutcome::NoWholeSetup) << where;
        ++no_whole;
      }
      // Only failing rounds with round % 10 == 1 also compare the gear to buy, over teeth 18 to
      // 60.
      if (round % 10 == 1) {
        EXPECT_EQ(GearToBuy(problem, 18, 60), testing::ReferenceGearToBuy(reference, 18, 60)) << where;
      }
    }
    ++compared;
  }
  // All rounds reach the end, and each outcome turns up often enough to test its path.
  EXPECT_EQ(compared, 600);
  EXPECT_GT(found, 50);
  EXPECT_GT(no_index, 20);
  EXPECT_GT(no_whole, 0);
}

// Differential indexing against the plain loops, on generated boxes of
// smooth tooth counts (which index many substitutes z0), both methods of
// counting the same candidates.
TEST(DifferentialIndexing, MatchesThePlainLoops) {
  // A fixed seed keeps the 40 rounds the same from run to run.
  std::mt19937 random(20261213);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Every count here has no prime factor above 7, so many substitute tooth counts z0 reduce to
  // ratios these gears can make. The 19 entries match the draw of 0 to 18 below.
  const std::vector<double> smooth = {20, 21, 24, 25, 27, 28, 30, 32, 35, 36, 40, 42, 45, 48, 49, 50, 54, 56, 60};
  int compared = 0, found = 0, none = 0;
  for (int round = 0; round < 40; ++round) {
    testing::ReferenceProblem reference;
    const std::size_t n = static_cast<std::size_t>(uniform(6, 9));
    for (std::size_t i = 0; i < n; ++i) reference.gears.push_back(smooth[static_cast<std::size_t>(uniform(0, 18))]);
    // Even rounds offer one e/f pair, and odd rounds offer two.
    reference.index_ef = round % 2 == 0 ? std::vector<std::pair<std::int64_t, std::int64_t>>{{36, 36}}
                                        : std::vector<std::pair<std::int64_t, std::int64_t>>{{36, 36}, {24, 48}};
    reference.index_constant = uniform(1, 30);
    reference.clearance = static_cast<double>(uniform(0, 2) * 5);
    reference.teeth = uniform(5, 60);
    reference.starts = uniform(1, 2);
    // Every third round has no helix. The others draw 0.0001 to 0.3 in steps of 1e-4.
    const double helix = round % 3 == 0 ? 0 : static_cast<double>(uniform(1, 3000)) / 10000;
    // h is +1 when round % 4 is 0 or 1, and −1 otherwise.
    const int h = round % 4 < 2 ? 1 : -1;
    const double constant = 9;
    // The feed is drawn from 0.5 to 3.0 in tenths.
    const double feed = static_cast<double>(uniform(5, 30)) / 10;
    // The helix term stands in the differential-target field of the problem.
    SetupProblem problem{reference.gears, reference.index_constant, reference.index_ef, reference.clearance,
                         reference.teeth, reference.starts, helix, std::nullopt, 2};
    // The order is helix, h, constant, feed, the same order IndexingRatio receives below.
    const IndexingInputs inputs{helix, h, constant, feed};
    const auto expected = testing::ReferenceDifferentialIndexing(reference, helix, h, constant, feed);
    const std::string where = "round " + std::to_string(round);
    try {
      const std::vector<SetupChoice> setups = FindDifferentialIndexing(problem, inputs);
      ASSERT_EQ(setups.size(), expected.size()) << where;
      for (std::size_t k = 0; k < setups.size(); ++k) {
        const SetupChoice& got = setups[k];
        const testing::ReferenceIndexing& want = expected[k];
        ASSERT_TRUE(got.indexing) << where;
        EXPECT_EQ(got.rank, static_cast<int>(k) + 1);
        // Δ is the fraction delta_num/delta_den that the reference picked for this rank.
        EXPECT_EQ(got.indexing->delta, (Fraction{want.delta_num, want.delta_den})) << where;
        // z0 = z + Δ = (den·z + num)/den. For example, z = 113 with Δ = 1/20 gives 2261/20 =
        // 113.05.
        EXPECT_EQ(got.indexing->z0, (Fraction{want.delta_den * reference.teeth + want.delta_num, want.delta_den}));
        // u must match bit for bit, like the differential's error.
        EXPECT_EQ(std::memcmp(&got.indexing->u, &want.u, sizeof(double)), 0) << where;
        EXPECT_EQ(*got.differential, *want.first.differential) << where;
        EXPECT_EQ(std::memcmp(&got.differential->error, &want.first.differential->error, sizeof(double)), 0);
        for (std::size_t j = 0; j < 4; ++j) {
          EXPECT_EQ(got.differential->slots[j], want.first.differential_slots[j]) << where;
          EXPECT_EQ(got.index.train.slots[j], want.first.index.slots[j]) << where;
        }
        EXPECT_EQ(got.index.e, reference.index_ef[want.first.index.ef].first) << where;
      }
      ++found;
    } catch (const RunFailure& failure) {
      // The only failure allowed is NoDifferentialIndexing, and only when the reference also found
      // no candidate.
      EXPECT_EQ(failure.kind(), FailureKind::NoDifferentialIndexing) << where;
      EXPECT_TRUE(expected.empty()) << where;
      ++none;
    }
    ++compared;
  }
  EXPECT_EQ(compared, 40);
  EXPECT_GT(found, 10);
  EXPECT_GT(none, 0);
}

// The substitute's index ratio, the candidates' order, the feed nearest the
// one asked for, and the sign of u.
TEST(DifferentialIndexing, SubstituteRatioCandidatesFeedAndSign) {
  // teeth/den is the substitute z0 as a fraction, and p/q the index ratio expected for it.
  struct Ratio {
    std::int64_t teeth, den, starts, e, f;
    std::int64_t p, q;
  };
  for (const Ratio& c : std::vector<Ratio>{{2261, 20, 1, 36, 36, 480, 2261},   // z0 = 113.05
                                           {5529, 49, 1, 36, 36, 392, 1843},   // 113 − 8/49
                                           {113, 1, 1, 36, 36, 24, 113},       // exact z
                                           {227, 2, 2, 48, 24, 48, 227}}) {     // 113.5, K = 2
    // P/Q = 24·K·f·den/(teeth·e) reduced. For 2261/20: 24·36·20/(2261·36) = 480/2261. For 5529/49:
    // 24·49/5529 = 1176/5529 = 392/1843.
    const auto target = IndexTargetOf(24, c.starts, c.teeth, c.den, c.e, c.f);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, (IndexFraction{c.p, c.q})) << c.teeth << "/" << c.den;
    // a·c·Q = b·d·P: the substitute ratio multiplied back.
    EXPECT_EQ(static_cast<double>(c.p) / static_cast<double>(c.q),
              24.0 * static_cast<double>(c.starts * c.f * c.den) / static_cast<double>(c.teeth * c.e));
  }
  std::vector<Fraction> order;
  // The callback's answer decides whether to go on. Returning false once seven candidates are held
  // stops the walk at exactly seven.
  ForEachIndexingCandidate(1, [&](Fraction delta) {
    order.push_back(delta);
    return order.size() < 7;
  });
  // q = 1: +1 (1 − 1 = 0 is skipped); q = 2: ±1/2; q = 3: ±1/3, ±2/3.
  EXPECT_EQ(order, (std::vector<Fraction>{{1, 1}, {1, 2}, {-1, 2}, {1, 3}, {-1, 3}, {2, 3}, {-2, 3}}));
  int candidates = 0;
  // With z = 113 no Δ brings z0 to zero, so none is skipped. The callback always answers true,
  // which counts every candidate.
  ForEachIndexingCandidate(113, [&](Fraction) { return ++candidates > 0; });
  EXPECT_EQ(candidates, 2 * 774);  // 2 × Σ φ(q), q = 1..50

  // Feeds are formed as feed_constant·(a1/b1)·(g1/g2) from one feed_gears pair and one feed_box
  // pair. For example, 0.4608π·(26/52)·(49/35) ≈ 1.0134.
  MachineProfile machine;
  machine.feed_constant = 0.4608 * std::numbers::pi;
  machine.feed_gears = {{26, 52}, {32, 46}, {46, 32}, {52, 26}};
  machine.feed_box = {{30, 54}, {39, 45}, {49, 35}};
  struct Feed {
    double wanted;
    std::int64_t a1, b1, g1, g2;
  };
  for (const Feed& c : std::vector<Feed>{{1, 26, 52, 49, 35},      // 1.0134
                                         {0.1, 26, 52, 30, 54},    // the least: 0.4021
                                         {9, 52, 26, 49, 35},      // the most: 4.0534
                                         {2, 46, 32, 39, 45}}) {   // 1.8035, before 1.6085 and 2.5093
    const auto feed = ChooseFeed(machine, c.wanted);
    ASSERT_TRUE(feed);
    EXPECT_EQ((std::array{feed->a1, feed->b1, feed->g1, feed->g2}), (std::array{c.a1, c.b1, c.g1, c.g2})) << c.wanted;
    // The millimetres per turn must equal the product for the chosen gears, computed in the same
    // order.
    EXPECT_EQ(feed->mm_per_turn, *machine.feed_constant * (static_cast<double>(c.a1) / static_cast<double>(c.b1)) *
                                     (static_cast<double>(c.g1) / static_cast<double>(c.g2)));
  }
  // A tie goes to the first in profile order.
  machine.feed_gears = {{1, 2}, {2, 4}};
  machine.feed_box = {{1, 1}};
  EXPECT_EQ(ChooseFeed(machine, 1)->a1, 1);
  // A profile with no feed data yields no feed.
  EXPECT_FALSE(ChooseFeed(MachineProfile{}, 1));

  // u = h·T + π·C·Δ/(K·f): the helix's share by h, Δ's by its sign.
  struct Sign {
    int h;
    Fraction delta;
    double helix;
    int sign;
  };
  for (const Sign& c : std::vector<Sign>{{1, {1, 20}, 0.1, 1}, {1, {-1, 20}, 0.1, -1}, {-1, {1, 20}, 0.1, 1},
                                         {-1, {-1, 20}, 0.1, -1}, {1, {1, 2000}, 0.1, 1}, {-1, {1, 2000}, 0.1, -1},
                                         {1, {-1, 2000}, 0.1, 1}, {-1, {-1, 2000}, 0.1, -1}}) {
    // The trailing 1 is K, and the feed is 1.0, so the expectation below divides by 1.0 alone.
    const double u = IndexingRatio({c.helix, c.h, 9, 1.0}, c.delta, 1);
    EXPECT_EQ(u, c.h * c.helix + std::numbers::pi * 9 *
                                     (static_cast<double>(c.delta.num) / static_cast<double>(c.delta.den)) / 1.0);
    // With Δ = ±1/20, the term π·9/20 ≈ 1.414 outweighs the helix's 0.1, so the sign follows Δ.
    // With Δ = ±1/2000, the term is ≈ 0.014, so the sign follows h.
    EXPECT_EQ(u > 0 ? 1 : -1, c.sign) << c.h << " " << c.delta.num << "/" << c.delta.den;
  }
}

// Profiles: one good file, and each way a profile can be bad.
class ProfileTest : public ::testing::Test {
 protected:
  // Every Write goes to the same non-ASCII file name and overwrites the text before, so each read
  // also passes through a wide path.
  testing::TempFolder folder_;
  std::filesystem::path Write(const std::string& text) const {
    const std::filesystem::path file = folder_ / "机床.toml";
    testing::WriteBytes(file, text);
    return file;
  }
};

const std::string kGoodProfile =
    "name = \"Y3150E\"\n"
    "differential_constant = 9\n"
    "index_constant = 24\n"
    "index_ef = [[36, 36], [48, 24], [24, 48]]\n"
    "clearance = 15\n"
    "gear_module = 2.5\n"
    "library = \"挂轮库.txt\"\n"
    "buyable = [20, 120]\n";

TEST_F(ProfileTest, AGoodProfile) {
  {
    const std::filesystem::path file =
        Write(kGoodProfile + "feed_constant = \"0.4608π\"\nfeed_gears = [[26, 52], [32, 46]]\nfeed_box = [[30, 54]]\n");
    const MachineProfile profile = ReadMachineProfile(file.u16string());
    EXPECT_EQ(profile.feed_constant, 0.4608 * std::numbers::pi);
    EXPECT_EQ(profile.feed_gears, (std::vector<std::pair<std::int64_t, std::int64_t>>{{26, 52}, {32, 46}}));
    EXPECT_EQ(profile.feed_box, (std::vector<std::pair<std::int64_t, std::int64_t>>{{30, 54}}));
    EXPECT_EQ(ReadMachineProfile(Write(kGoodProfile + "feed_constant = 1.5\nfeed_gears = [[1, 1]]\nfeed_box = [[1, 1]]\n")
                                     .u16string())
                  .feed_constant,
              1.5);
    // Without the three feed keys, the profile reports no feed.
    EXPECT_FALSE(ReadMachineProfile(Write(kGoodProfile).u16string()).HasFeed());
    // As a manual writes it, with a blank before π.
    EXPECT_EQ(ReadMachineProfile(Write(kGoodProfile + "feed_constant = \"0.4608 π\"\nfeed_gears = [[1, 1]]\n"
                                                      "feed_box = [[1, 1]]\n")
                                     .u16string())
                  .feed_constant,
              0.4608 * std::numbers::pi);
  }
  {
    const std::filesystem::path file = Write(kGoodProfile);
    const MachineProfile profile = ReadMachineProfile(file.u16string());
    EXPECT_EQ(profile.name, u"Y3150E");
    EXPECT_EQ(profile.differential_constant, 9);
    EXPECT_EQ(profile.index_constant, 24);
    EXPECT_EQ(profile.index_ef, kY3150E);
    EXPECT_EQ(profile.clearance, 15);
    EXPECT_EQ(profile.gear_module, 2.5);
    // The library name resolves against the profile's own folder, and its line, 7, is kept for
    // later messages.
    EXPECT_EQ(profile.library, folder_.path() / std::filesystem::path(u"挂轮库.txt"));
    EXPECT_EQ(profile.library_line, 7);
    EXPECT_EQ(profile.buyable_low, 20);
    EXPECT_EQ(profile.buyable_high, 120);
  }
}

#ifndef _WIN32
// A profile saved by an old Notepad on a Chinese system: GBK, not UTF-8.
// Constants as manuals write them, kept exactly: π enters once.
TEST_F(ProfileTest, ConstantsAreKeptAsWritten) {
  struct Case {
    std::string differential;  // the value as written in the file
    ExactConstant exact;
    double value;
  };
  const double pi = std::numbers::pi;
  // Each case is kept as numerator, denominator and power of π. 0.4608 = 4608/10000 = 288/625, 7.5
  // = 15/2, and a constant divided by π carries power −1.
  const std::vector<Case> cases = {
      {"9", {9, 1, 0}, 9},
      {"7.5", {15, 2, 0}, 7.5},
      {"\"63/8\"", {63, 8, 0}, 63.0 / 8},
      {"\"0.4608π\"", {288, 625, 1}, 0.4608 * pi},
      {"\"0.4608 π\"", {288, 625, 1}, 0.4608 * pi},
      {"\"0.4608*pi\"", {288, 625, 1}, 0.4608 * pi},
      {"\"25/π\"", {25, 1, -1}, 25 / pi},
      {"\"25/pi\"", {25, 1, -1}, 25 / pi},
      {"\"7.5/π\"", {15, 2, -1}, 7.5 / pi},
  };
  for (const Case& c : cases) {
    std::string text = kGoodProfile;
    // 25 is the length of "differential_constant = 9", so only that line's value is replaced.
    text.replace(text.find("differential_constant = 9"), 25, "differential_constant = " + c.differential);
    const MachineProfile profile = ReadMachineProfile(Write(text).u16string());
    EXPECT_EQ(profile.differential_exact, c.exact) << c.differential;
    EXPECT_EQ(profile.differential_constant, c.value) << c.differential;
  }
  std::string fraction = kGoodProfile;
  // 19 is the length of "index_constant = 24".
  fraction.replace(fraction.find("index_constant = 24"), 19, "index_constant = \"96/5\"");
  const MachineProfile profile = ReadMachineProfile(Write(fraction).u16string());
  // The fraction 96/5 is kept as numerator and denominator, not as 19.2.
  EXPECT_EQ(profile.index_constant, 96);
  EXPECT_EQ(profile.index_constant_den, 5);
}

TEST_F(ProfileTest, AGbkProfileOnAGbkSystem) {
  // LC_ALL is saved so that it can be set back on both the skip path and the normal path.
  const char* before = std::getenv("LC_ALL");
  const std::string saved = before != nullptr ? before : "";
  setenv("LC_ALL", "zh_CN.GBK", 1);
  // If the system cannot switch to GBK, the test is skipped instead of checking the wrong
  // encoding.
  if (platform::AnsiCharset() != "GBK") {
    setenv("LC_ALL", saved.c_str(), 1);
    GTEST_SKIP() << "no zh_CN.GBK locale";
  }
  std::string text = kGoodProfile;
  text.replace(text.find("Y3150E"), 6, "滚齿机");
  const std::filesystem::path file = folder_ / "machine.toml";
  // The whole profile, including the library name, is written as GBK bytes.
  testing::WriteBytes(file, platform::EncodeText(testing::U16(text), "GBK"));
  const MachineProfile profile = ReadMachineProfile(file.u16string());
  setenv("LC_ALL", saved.c_str(), 1);
  EXPECT_EQ(profile.name, u"滚齿机");
  // The library path is expected in the system's GBK bytes, not as UTF-8.
  EXPECT_EQ(profile.library, folder_.path() / platform::EncodeText(u"挂轮库.txt", "GBK"));
}
#endif

// GB18030, as Chinese Notepad, Excel and WPS save it, read whatever the
// locale: a name outside GBK (𠀀, four bytes in GB18030) comes through too,
// where the system has GB18030 (Wine's code pages stop at GBK).
TEST_F(ProfileTest, AProfileThatIsNotUtf8ReadsAsGb18030) {
#ifdef _WIN32
  const std::string name = "\xB9\xF6\xB3\xDD\xBB\xFA";  // 滚齿机
  const std::u16string expected = u"滚齿机";
#else
  const std::string name = "\xB9\xF6\xB3\xDD\xBB\xFA\x95\x32\x82\x36";  // 滚齿机𠀀
  const std::u16string expected = u"滚齿机𠀀";
#endif
  std::string text = kGoodProfile;
  text.replace(text.find("Y3150E"), 6, name);
  const std::filesystem::path file = folder_ / "machine.toml";
  // The bytes are written unchanged, so the reader must recognise the encoding on its own.
  testing::WriteBytes(file, text);
  EXPECT_EQ(ReadMachineProfile(file.u16string()).name, expected);
}

TEST_F(ProfileTest, BadProfilesNameTheFileTheLineAndTheKey) {
  // with replaces the whole line of a key and keeps the line count. without deletes the line
  // together with its newline, so the lines after it move up by one.
  auto with = [](const std::string& key, const std::string& line) {
    std::string text = kGoodProfile;
    const std::size_t at = text.find(key + " =");
    const std::size_t end = text.find('\n', at);
    return text.replace(at, end - at, line);
  };
  auto without = [](const std::string& key) {
    std::string text = kGoodProfile;
    const std::size_t at = text.find(key + " =");
    return text.erase(at, text.find('\n', at) - at + 1);
  };
  struct Case {
    std::string text;
    std::string message;  // a part of it
  };
  const std::vector<Case> cases = {
      {"name = \"x\n", "第 1 行不是正确的 TOML"},
      {with("clearance", "clearance = = 15"), "第 5 行不是正确的 TOML"},
      {without("index_constant"), "键 index_constant：缺少这个键"},
      {without("library"), "键 library：缺少这个键"},
      {with("name", "name = 3150"), "第 1 行，键 name：须为文本"},
      {with("differential_constant", "differential_constant = \"9x\""),
       "第 2 行，键 differential_constant：须为大于 0 的数或分数，可乘以或除以 π"},
      {with("differential_constant", "differential_constant = \"25/\""), "第 2 行，键 differential_constant"},
      {with("differential_constant", "differential_constant = \"π/25π\""), "第 2 行，键 differential_constant"},
      {with("differential_constant", "differential_constant = \"1/0\""), "第 2 行，键 differential_constant"},
      {with("differential_constant", "differential_constant = \"-25/π\""), "第 2 行，键 differential_constant"},
      {with("differential_constant", "differential_constant = 1e-30"), "第 2 行，键 differential_constant"},
      {with("differential_constant", "differential_constant = 0"), "第 2 行，键 differential_constant：须为大于 0"},
      {with("gear_module", "gear_module = -2"), "第 6 行，键 gear_module"},
      {with("clearance", "clearance = -1"), "第 5 行，键 clearance：须为不小于 0"},
      {with("index_constant", "index_constant = \"24π\""), "第 3 行，键 index_constant：须为大于 0 的整数或分数（不带 π）"},
      {with("index_constant", "index_constant = 2000000"), "第 3 行，键 index_constant：分子、分母须在 1 到 1000000 之间"},
      {with("index_constant", "index_constant = 0"), "第 3 行，键 index_constant"},
      {with("index_ef", "index_ef = []"), "第 4 行，键 index_ef"},
      {with("index_ef", "index_ef = [[36, 0]]"), "第 4 行，键 index_ef：每一项须为两个"},
      {with("index_ef", "index_ef = [36, 36]"), "键 index_ef"},
      {with("buyable", "buyable = [120, 20]"), "第 8 行，键 buyable"},
      {with("buyable", "buyable = [20]"), "第 8 行，键 buyable"},
      {with("buyable", "buyable = [1, 1000000]"), "第 8 行，键 buyable：须为 [最少齿数, 最多齿数]，两个 1 到 1000 的整数"},
      {kGoodProfile + "shaft_distanse = 180\n", "第 9 行，键 shaft_distanse：没有这个键"},
      {with("name", "name = \"Y3150E\\n\""), "第 1 行，键 name：不能含有换行符"},
      {with("library", "library = \".\""), "第 7 行，键 library：须为挂轮库文件的名字"},
      {with("library", "library = \"..\""), "第 7 行，键 library：须为挂轮库文件的名字"},
      {kGoodProfile + "feed_constant = 1\nfeed_gears = [[26, 52]]\n", "键 feed_box：缺少这个键"},
      {kGoodProfile + "feed_constant = \"0.46π0\"\nfeed_gears = [[26, 52]]\nfeed_box = [[30, 54]]\n",
       "第 9 行，键 feed_constant：须为大于 0 的数或分数，可乘以或除以 π"},
      {kGoodProfile + "feed_constant = \"-1π\"\nfeed_gears = [[26, 52]]\nfeed_box = [[30, 54]]\n",
       "第 9 行，键 feed_constant"},
      {kGoodProfile + "feed_constant = 0\nfeed_gears = [[26, 52]]\nfeed_box = [[30, 54]]\n",
       "第 9 行，键 feed_constant：须为大于 0 的数"},
      {kGoodProfile + "feed_constant = 1\nfeed_gears = [[26, 0]]\nfeed_box = [[30, 54]]\n",
       "第 10 行，键 feed_gears：每一项须为两个"},
      {kGoodProfile + "feed_constant = 1\nfeed_gears = [[26, 52]]\nfeed_box = []\n",
       "第 11 行，键 feed_box：须为一组 [g1, g2] 数对"},
      {with("index_ef", "index_ef = [" + [] {
         std::string pairs;
         // 21 pairs, one more than the limit of 20 that the message states.
         for (int i = 0; i < 21; ++i) pairs += (i ? ", " : "") + std::string("[36, 36]");
         return pairs;
       }() + "]"),
       "第 4 行，键 index_ef：最多 20 对，这里有 21 对"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = Write(c.text);
    // Each message must quote the file's path between “ and ”, and must also hold the case's own
    // part. That is why each case is read twice.
    EXPECT_RUN_FAILURE(ReadMachineProfile(file.u16string()), FailureKind::BadMachineProfile,
                       "“" + file.string() + "”")
        << c.message;
    EXPECT_RUN_FAILURE(ReadMachineProfile(file.u16string()), FailureKind::BadMachineProfile, c.message) << c.text;
  }
  // A missing file fails as FileNotFound rather than as a bad profile, and the message names the
  // file.
  EXPECT_RUN_FAILURE(ReadMachineProfile((folder_ / "absent.toml").u16string()), FailureKind::FileNotFound,
                     "absent.toml");
}

}  // namespace
}  // namespace kestrova
