#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_failure.h"
#include "gears/ratio_search.h"
#include "reference_search.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::ReferenceSearch;
using testing::U8;

GearLibrary Library(const std::vector<double>& counts, std::optional<double> declared = {}) {
  GearLibrary library = testing::LibraryOf(counts);
  if (declared) library.declared_count = *declared;
  return library;
}

void ExpectRow(const RankRow& row, double a2, double b2, double c2, double d2, double error) {
  EXPECT_EQ(row, (RankRow{a2, b2, c2, d2, error}));
}

TEST(SearchTopThree, SixCombinationsInLoopOrder) {
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>> seen;
  testing::ForEachCombination(4, [&](auto p, auto q, auto r, auto s) { seen.emplace_back(p, q, r, s); });
  // A/B*C/D, A/B*D/C, A/C*B/D, B/A*C/D, B/A*D/C, C/A*D/B
  const decltype(seen) expected = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3},
                                   {1, 0, 2, 3}, {1, 0, 3, 2}, {2, 0, 3, 1}};
  EXPECT_EQ(seen, expected);
  std::size_t count = 0;
  testing::ForEachCombination(10, [&](auto, auto, auto, auto) { ++count; });
  EXPECT_EQ(count, 1260u);
}

TEST(SearchTopThree, ThirtyFortyFiftySixtyAtOneHalf) {
  const TopThree table = SearchTopThree(Library({30, 40, 50, 60}), 0.5);
  ExpectRow(table.ranks[0], 30, 50, 40, 60, 0.09999999999999998);
  ExpectRow(table.ranks[1], 30, 40, 50, 60, 0.125);
  ExpectRow(table.ranks[2], 30, 40, 60, 50, 0.4);
}

TEST(SearchTopThree, BestFirstFourStaysInRankOne) {
  // 20/40*30/60 = 0.25 hits the target exactly and is the first combination.
  const TopThree table = SearchTopThree(Library({20, 40, 30, 60, 97}), 0.25);
  ExpectRow(table.ranks[0], 20, 40, 30, 60, 0);
  EXPECT_NE(table.ranks[1].error, 0);  // not repeated below itself
}

TEST(SearchTopThree, UnfilledRanksKeepThePlaceholder) {
  // Every ratio is 1: nothing is ever better than the start row, and all
  // candidates share a2, b2, c2 with it.
  const TopThree table = SearchTopThree(Library({7, 7, 7, 7, 7}), 0.5);
  ExpectRow(table.ranks[0], 7, 7, 7, 7, 0.5);
  ExpectRow(table.ranks[1], 9, 9, 9, 9, 9);
  ExpectRow(table.ranks[2], 9, 9, 9, 9, 9);
}

TEST(RankCandidate, ErrorsOfNineOrMoreNeverEnterAPlaceholderRank) {
  const RankRow first{30, 40, 50, 60, 0.1};
  for (double error : {9.0, 10.0, 1e300}) {
    TopThree table{{first, RankRow{}, RankRow{}}};
    detail::RankCandidate(table, {1, 2, 3, 4, error});
    EXPECT_EQ(table, (TopThree{{first, RankRow{}, RankRow{}}})) << error;
  }
  TopThree table{{first, RankRow{}, RankRow{}}};
  detail::RankCandidate(table, {1, 2, 3, 4, 8.5});
  EXPECT_EQ(table, (TopThree{{first, RankRow{1, 2, 3, 4, 8.5}, RankRow{}}}));
}

TEST(RankCandidate, TiesAndDuplicates) {
  const RankRow r1{30, 40, 50, 60, 0.1};
  const RankRow r2{30, 50, 40, 60, 0.2};
  const RankRow r3{40, 30, 50, 60, 0.3};
  struct Case {
    std::string name;
    RankRow candidate;
    TopThree expected;
  };
  auto t = [](const RankRow& a, const RankRow& b, const RankRow& c) { return TopThree{{a, b, c}}; };
  const RankRow n1{1, 2, 3, 4, 0.1};
  const RankRow n05{1, 2, 3, 4, 0.05};
  const RankRow d05{30, 40, 50, 99, 0.05};
  const RankRow s15{30, 50, 40, 99, 0.15};
  const RankRow n25{1, 2, 3, 4, 0.25};
  const std::vector<Case> cases = {
      {"equal to rank 1's error: second", n1, t(r1, n1, r2)},
      {"better than all: first", n05, t(n05, r1, r2)},
      {"rank 1's a2 b2 c2, other d2, between ranks 1 and 2: dropped", {30, 40, 50, 99, 0.15},
       t(r1, r2, r3)},
      {"rank 1's a2 b2 c2 but better than rank 1: first", d05, t(d05, r1, r2)},
      {"rank 2's a2 b2 c2, between ranks 2 and 3: dropped", {30, 50, 40, 99, 0.25}, t(r1, r2, r3)},
      {"rank 1's a2 b2 c2, between ranks 2 and 3: dropped", {30, 40, 50, 99, 0.25}, t(r1, r2, r3)},
      {"rank 2's a2 b2 c2, better than rank 2: second", s15, t(r1, s15, r2)},
      {"new, between ranks 2 and 3: third", n25, t(r1, r2, n25)},
      {"equal to rank 3's error: dropped", {1, 2, 3, 4, 0.3}, t(r1, r2, r3)},
      {"worse than all: dropped", {1, 2, 3, 4, 0.5}, t(r1, r2, r3)},
  };
  for (const Case& c : cases) {
    TopThree table{{r1, r2, r3}};
    detail::RankCandidate(table, c.candidate);
    EXPECT_EQ(table, c.expected) << c.name;
  }
}

TEST(SearchTopThree, RepeatedCountsDoNotRepeatInTheTable) {
  const TopThree table = SearchTopThree(Library({25, 90, 25, 97, 25, 90, 97}), 0.0715782446477);
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      const RankRow& x = table.ranks[static_cast<std::size_t>(i)];
      const RankRow& y = table.ranks[static_cast<std::size_t>(j)];
      if (j == i + 1 && i == 0) continue;  // rank 1 may share with rank 2
      EXPECT_FALSE(x.a2 == y.a2 && x.b2 == y.b2 && x.c2 == y.c2 && x.error == y.error);
    }
  }
  EXPECT_EQ(table, ReferenceSearch(detail::SearchableGears(Library({25, 90, 25, 97, 25, 90, 97})),
                                   0.0715782446477));
}

TEST(SearchTopThree, MatchesTheReferenceLoops) {
  std::mt19937_64 random(20261213);
  std::uniform_int_distribution<int> teeth(-30, 120);
  for (int round = 0; round < 200; ++round) {
    std::vector<double> counts(4 + static_cast<std::size_t>(round % 12));
    for (double& c : counts) {
      do c = teeth(random) / (round % 3 == 0 ? 2.0 : 1.0);
      while (c == 0);
    }
    for (double target : {0.0, 0.5, 0.0715782446477, 1.0, -2.0, 1e9}) {
      const GearLibrary library = Library(counts);
      ASSERT_EQ(SearchTopThree(library, target), ReferenceSearch(detail::SearchableGears(library), target))
          << round << " " << target;
    }
  }
}

TEST(SearchTopThree, Failures) {
  struct Case {
    std::string name;
    GearLibrary library;
    FailureKind kind;
    std::string message_part;
  };
  GearLibrary with_text = Library({20, 30, 40, 50});
  with_text.slots[2] = {GearEntry::Kind::Text, 0, u"abc"};
  GearLibrary with_empty = Library({20, 30, 40, 50});
  with_empty.slots[1] = {};
  const std::vector<Case> cases = {
      {"three entries", Library({20, 30, 40}), FailureKind::DivisionByZero, "只有 3 个"},
      {"declared 3 of 4", Library({20, 30, 40, 50}, 3.0), FailureKind::DivisionByZero, "只有 3 个"},
      {"declared 0", Library({}, 0.0), FailureKind::DivisionByZero, "只有 0 个"},
      {"entry 0", Library({20, 30, 40, 50, 0}), FailureKind::DivisionByZero, "第 5 个齿数为 0"},
      {"empty entry", with_empty, FailureKind::DivisionByZero, "第 2 个齿数为空"},
      {"text entry", with_text, FailureKind::TypeMismatch, "第 3 个齿数“abc”不是数字"},
  };
  for (const Case& c : cases) {
    EXPECT_RUN_FAILURE(SearchTopThree(c.library, 0.5), c.kind, c.message_part) << c.name;
  }
}

}  // namespace
}  // namespace kestrova
