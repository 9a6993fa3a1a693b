// The product search against the plain loops on generated libraries, table
// for table and bit for bit.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_failure.h"
#include "gears/ratio_search.h"
#include "reference_search.h"

namespace kestrova {
namespace {

using testing::LibraryOf;

// The five values of every row bit for bit (so -0 differs from 0), and
// whether a combination took the row.
bool BitIdentical(const TopThree& x, const TopThree& y) {
  for (std::size_t i = 0; i < x.ranks.size(); ++i) {
    const RankRow& a = x.ranks[i];
    const RankRow& b = y.ranks[i];
    const double av[] = {a.a2, a.b2, a.c2, a.d2, a.error};
    const double bv[] = {b.a2, b.b2, b.c2, b.d2, b.error};
    if (std::memcmp(av, bv, sizeof av) != 0 || a.taken != b.taken) return false;
  }
  return true;
}

// Libraries of the kinds a shop has, and of the kinds that stress the search.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::vector<double> Counts(std::size_t n, int kind) {
    std::vector<double> counts(n);
    switch (kind) {
      case 0:  // shop library: whole tooth counts 20..100, some repeated
        for (double& c : counts) c = Uniform(20, 100);
        break;
      case 1: {  // heavy ties: two or three different counts
        const double values[] = {double(Uniform(20, 100)), double(Uniform(20, 100)), double(Uniform(20, 100))};
        const int kinds = 2 + Uniform(0, 1);
        for (double& c : counts) c = values[Uniform(0, kinds - 1)];
        break;
      }
      case 2:  // negative and fractional entries
        for (double& c : counts) {
          do c = Uniform(-400, 400) / 4.0;
          while (c == 0);
        }
        break;
      case 3:  // small counts with many equal ratios (2/4 = 3/6 = 1/2 ...)
        for (double& c : counts) c = Uniform(1, 8);
        break;
      case 4:  // wide magnitudes, inside and beyond what the window handles
        for (double& c : counts) {
          const double sign = Uniform(0, 3) == 0 ? -1 : 1;
          c = sign * Uniform(1, 999) * std::pow(10.0, Uniform(-70, 70));
        }
        break;
      default:  // arbitrary doubles
        for (double& c : counts) {
          std::uniform_real_distribution<double> any(-1000, 1000);
          do c = any(random_);
          while (c == 0);
        }
        break;
    }
    return counts;
  }

  double Target(const std::vector<double>& counts, int which) {
    const std::size_t n = counts.size();
    auto slot = [&] { return static_cast<std::size_t>(Uniform(0, static_cast<int>(n) - 1)); };
    switch (which) {
      case 0: return 0;
      case 1: return 0.5;
      case 2: return 0.0715782446477;
      case 3: {  // an exact hit: the ratio of some combination
        std::size_t p = slot(), q = slot(), r = slot(), s = slot();
        while (q == p) q = slot();
        while (r == p || r == q) r = slot();
        while (s == p || s == q || s == r) s = slot();
        return CandidateRatio(counts[p], counts[q], counts[r], counts[s]);
      }
      case 4: {  // above every ratio
        double largest = 0;
        for (double c : counts) largest = std::max(largest, std::fabs(c));
        double smallest = HUGE_VAL;
        for (double c : counts) smallest = std::min(smallest, std::fabs(c));
        return 2 * (largest / smallest) * (largest / smallest);
      }
      case 5: return -Uniform(1, 100) / 37.0;
      default: return Uniform(1, 1000) / 97.0;
    }
  }

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937_64 random_;
};

TEST(SearchDifferential, MatchesThePlainLoopsBitForBit) {
  Generator generate(0x4b657374726f7661);
  for (int round = 0; round < 10'500; ++round) {
    // Mostly small libraries; every 500th one is as large as a library gets.
    const std::size_t n = round % 500 == 0 ? static_cast<std::size_t>(generate.Uniform(90, 100))
                          : round % 50 == 0 ? static_cast<std::size_t>(generate.Uniform(21, 60))
                                            : static_cast<std::size_t>(generate.Uniform(4, 20));
    const int kind = round % 6;
    const std::vector<double> counts = generate.Counts(n, kind);
    const double target = generate.Target(counts, generate.Uniform(0, 6));
    const TopThree product = SearchTopThree(LibraryOf(counts), target);
    const TopThree reference = *testing::ReferenceSearch(counts, target);
    ASSERT_TRUE(BitIdentical(product, reference))
        << "round " << round << " n " << n << " kind " << kind << " target " << target;
  }
}

// The same with the mounting filter: the product against the plain loops
// with the same filter; both find nothing mountable alike.
TEST(SearchDifferential, MountableOnlyMatchesTheFilteredPlainLoops) {
  Generator generate(0x6d6f756e74);
  const double clearances[] = {0, 15, 40, 150};
  int compared = 0;
  int none_mountable = 0;
  for (int round = 0; round < 4'000; ++round) {
    const std::size_t n = round % 200 == 0 ? static_cast<std::size_t>(generate.Uniform(40, 100))
                                           : static_cast<std::size_t>(generate.Uniform(4, 20));
    const std::vector<double> counts = generate.Counts(n, round % 6);
    const double target = generate.Target(counts, generate.Uniform(0, 6));
    const double clearance = clearances[round % 4];
    const std::optional<TopThree> reference = testing::ReferenceSearch(counts, target, clearance);
    if (!reference) {
      ++none_mountable;
      EXPECT_THROW(SearchTopThree(LibraryOf(counts), target, {clearance}), RunFailure) << "round " << round;
      continue;
    }
    ++compared;
    ASSERT_TRUE(BitIdentical(SearchTopThree(LibraryOf(counts), target, {clearance}), *reference))
        << "round " << round << " n " << n << " clearance " << clearance << " target " << target;
  }
  // Both outcomes occur, so both are checked.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(none_mountable, 10);
}

TEST(SearchDifferential, FullShopLibraryAndItsTies) {
  const std::vector<double> hundred = testing::ShopCounts(100);
  const std::vector<double> ties = testing::TieCounts(100);
  for (const auto& counts : {hundred, ties}) {
    for (double target : {0.0715782446477, 0.5, 1.0, 0.0, 2.0 / 3, 1e6}) {
      EXPECT_TRUE(BitIdentical(SearchTopThree(LibraryOf(counts), target),
                               *testing::ReferenceSearch(counts, target)))
          << target;
      EXPECT_TRUE(BitIdentical(SearchTopThree(LibraryOf(counts), target, {kDefaultClearance}),
                               *testing::ReferenceSearch(counts, target, kDefaultClearance)))
          << target << " mountable";
    }
  }
}

}  // namespace
}  // namespace kestrova
