#include "gears/ratio_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "base/run_failure.h"
#include "convert/leading_number.h"

namespace kestrova {

namespace {

// The search's loop order, written once. Each visit returns whether to go
// on; each loop gives false when a visit stopped it.

// The blocks (p, q): a2 and b2 from two different slots.
template <class Visit>
bool ForEachBlock(std::size_t n, Visit visit) {
  for (std::size_t p = 0; p + 1 < n; ++p) {
    for (std::size_t q = 0; q + 1 < n; ++q) {
      if (p != q && !visit(p, q)) return false;
    }
  }
  return true;
}

// The combinations of the block (p, q): c2 from a slot r after p, d2 from a
// slot s after q, the four slots all different.
template <class Visit>
bool ForEachInBlock(std::size_t n, std::size_t p, std::size_t q, Visit visit) {
  for (std::size_t r = p + 1; r < n; ++r) {
    if (r == q) continue;
    for (std::size_t s = q + 1; s < n; ++s) {
      if (s != p && s != r && !visit(r, s)) return false;
    }
  }
  return true;
}

}  // namespace

namespace detail {

namespace {

bool DiffersInABC(const RankRow& x, const RankRow& y) {
  return x.a2 != y.a2 || x.b2 != y.b2 || x.c2 != y.c2;
}

}  // namespace

// Deliberately checked before any combination is formed, so the failure
// names the entry instead of surfacing deep in the loops.
std::vector<double> SearchableGears(const GearLibrary& library) {
  const double n = library.declared_count;
  std::size_t count = 0;
  while (count < library.slots.size() && static_cast<double>(count) <= n - 1) ++count;
  if (count < 4) {
    throw RunFailure(FailureKind::DivisionByZero,
                     u"挂轮库只有 " + AsciiText(std::to_string(count)) +
                         u" 个齿数，至少需要 4 个才能组成 a2/b2*c2/d2");
  }
  std::vector<double> gears(count);
  for (std::size_t i = 0; i < count; ++i) {
    const GearEntry& entry = library.slots[i];
    switch (entry.kind) {
      case GearEntry::Kind::Empty:
        throw RunFailure(FailureKind::DivisionByZero, u"挂轮库第 " + SlotNumberText(i) + u" 个齿数为空");
      case GearEntry::Kind::Text:
        throw RunFailure(FailureKind::TypeMismatch,
                         u"挂轮库第 " + SlotNumberText(i) + u" 个齿数“" + entry.text +
                             (entry.too_long ? u"”太长，不是数字" : u"”不是数字"));
      case GearEntry::Kind::Number:
        if (entry.value == 0) {
          throw RunFailure(FailureKind::DivisionByZero, u"挂轮库第 " + SlotNumberText(i) + u" 个齿数为 0");
        }
        gears[i] = entry.value;
        break;
    }
  }
  return gears;
}

TopThree StartTable(const std::vector<double>& gears, double target_ratio, const SearchFilter& filter) {
  TopThree table;
  RankRow& first = table.ranks[0];
  const std::size_t n = gears.size();
  // The first accepted in loop order; without a filter, slots 0 to 3.
  const bool none_accepted = ForEachBlock(n, [&](std::size_t p, std::size_t q) {
    return ForEachInBlock(n, p, q, [&](std::size_t r, std::size_t s) {
      if (!filter.Accepts(gears[p], gears[q], gears[r], gears[s])) return true;
      first = Combination(gears, p, q, r, s, target_ratio);
      first.taken = true;
      return false;
    });
  });
  if (!none_accepted) return table;
  throw RunFailure(FailureKind::NothingMountable,
                   u"挂轮间隙 " + NumberText15(filter.clearance.value_or(0)) + u" 个齿");
}

RankRow Combination(const std::vector<double>& gears, std::size_t p, std::size_t q, std::size_t r,
                    std::size_t s, double target_ratio) {
  return {gears[p],
          gears[q],
          gears[r],
          gears[s],
          CandidateError(gears[p], gears[q], gears[r], gears[s], target_ratio),
          false,
          {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(r),
           static_cast<std::uint8_t>(s)}};
}

void RankCandidate(TopThree& table, const RankRow& candidate) {
  auto& [rank1, rank2, rank3] = table.ranks;
  // Copied only once it is placed: most candidates are not.
  auto place = [&candidate](RankRow& rank) {
    rank = candidate;
    rank.taken = true;
  };
  if (candidate.error < rank1.error) {
    rank3 = rank2;
    rank2 = rank1;
    place(rank1);
    return;
  }
  if (candidate.error < rank2.error && DiffersInABC(candidate, rank1)) {
    rank3 = rank2;
    place(rank2);
    return;
  }
  if (candidate.error < rank3.error && DiffersInABC(candidate, rank2) && DiffersInABC(candidate, rank1)) {
    place(rank3);
  }
}

}  // namespace detail

namespace {

using detail::Combination;
using detail::RankCandidate;

// The slots of c2 and d2 in one combination.
struct SlotPair {
  std::uint8_t r;
  std::uint8_t s;

  // Loop order: r first, then s.
  friend bool operator<(SlotPair x, SlotPair y) { return x.r != y.r ? x.r < y.r : x.s < y.s; }
};
static_assert(kLibraryCapacity <= kMaxSearchGears && kMaxSearchGears <= 256,
              "a slot number must fit SlotPair's bytes");

// Stage 1, the plain fallback: every combination of the block (p, q) -- a2
// and b2 from slots p and q -- evaluated and ranked in loop order.
void RankBlock(const std::vector<double>& gears, std::size_t p, std::size_t q, double target_ratio,
               const SearchFilter& filter, TopThree& table) {
  ForEachInBlock(gears.size(), p, q, [&](std::size_t r, std::size_t s) {
    if (filter.Accepts(gears[p], gears[q], gears[r], gears[s])) {
      RankCandidate(table, Combination(gears, p, q, r, s, target_ratio));
    }
    return true;
  });
}

void RankAllPlainly(const std::vector<double>& gears, double target_ratio, const SearchFilter& filter,
                    TopThree& table) {
  ForEachBlock(gears.size(), [&](std::size_t p, std::size_t q) {
    RankBlock(gears, p, q, target_ratio, filter, table);
    return true;
  });
}

// The largest error in the table that a candidate can still be below; NaN
// rows take no candidate. -infinity when none can.
double Threshold(const TopThree& table) {
  double largest = -HUGE_VAL;
  for (const RankRow& row : table.ranks) {
    if (row.error > largest) largest = row.error;
  }
  return largest;
}

// Within these magnitudes every quotient and product of the search stays a
// normal double, so rounding errors are relative and the window of stage 2
// holds.
bool WindowIsSound(const std::vector<double>& gears, double target_ratio) {
  if (!std::isfinite(target_ratio) || std::fabs(target_ratio) > 1e100) return false;
  for (double g : gears) {
    if (!(std::fabs(g) >= 1e-60 && std::fabs(g) <= 1e60)) return false;
  }
  return true;
}

// Stage 2, the window of k = c2 / d2 for one block.
//
// For the block (p, q), x = a2 / b2 is fixed and the error is
// |((x * c2) / d2) - t|, which lies within a relative 4e-16 of |x * k - t|
// (three roundings, all numbers normal). So an error below the threshold T
// needs |x * k - t| < T + kErrorMargin * (|t| + T): k within
// [(t - reach) / x, (t + reach) / x]. The two divisions that compute those
// ends round once more each, so each end moves out by kEndMargin of itself,
// plus kTinyMargin, which keeps an end of exactly 0 (t = reach) from staying
// put where the relative margin is nothing.
struct KWindow {
  double low;
  double high;
};

// Far above the 4e-16 the arithmetic can stray, far below any error that ranks.
constexpr double kErrorMargin = 1e-13;
constexpr double kEndMargin = 1e-13;
// Far below every k of a sound search (c2 / d2 lies within 1e-120 and 1e120),
// so it widens only an end at or near 0.
constexpr double kTinyMargin = 1e-290;

KWindow WindowOfK(double x, double target_ratio, double threshold) {
  const double reach = threshold + (std::fabs(target_ratio) + threshold) * kErrorMargin;
  double low = (target_ratio - reach) / x;
  double high = (target_ratio + reach) / x;
  if (low > high) std::swap(low, high);
  low -= std::fabs(low) * kEndMargin + kTinyMargin;
  high += std::fabs(high) * kEndMargin + kTinyMargin;
  return {low, high};
}

// A double's bits as an unsigned number in the order of the values.
std::uint64_t OrderedBits(double value) {
  const auto bits = __builtin_bit_cast(std::uint64_t, value);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Stage 3, the bucket lookup: the ratios c2/d2 of all ordered slot pairs
// (r, s), r != s, grouped by value into about twice as many buckets as there
// are pairs (a counting sort on the ordered bits), so that the pairs whose
// ratio lies in a window are found in a few buckets without sorting them.
class PairRatios {
 public:
  explicit PairRatios(const std::vector<double>& gears) {
    const std::size_t n = gears.size();
    const std::size_t count = n * (n - 1);
    std::vector<double> ratio;
    std::vector<SlotPair> slots;
    std::vector<std::uint64_t> key;
    ratio.reserve(count);
    slots.reserve(count);
    key.reserve(count);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t s = 0; s < n; ++s) {
        if (r == s) continue;
        ratio.push_back(gears[r] / gears[s]);
        slots.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(s)});
        key.push_back(OrderedBits(ratio.back()));
      }
    }
    min_ = *std::min_element(ratio.begin(), ratio.end());
    max_ = *std::max_element(ratio.begin(), ratio.end());
    min_key_ = OrderedBits(min_);
    const std::uint64_t span = OrderedBits(max_) - min_key_;
    while ((span >> shift_) >= 2 * count) ++shift_;
    const std::size_t buckets = static_cast<std::size_t>(span >> shift_) + 1;

    start_.assign(buckets + 1, 0);
    for (std::uint64_t k : key) ++start_[Bucket(k) + 1];
    for (std::size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    ratio_.resize(count);
    slots_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t at = next[Bucket(key[i])]++;
      ratio_[at] = ratio[i];
      slots_[at] = slots[i];
    }
  }

  // The positions [first, last) of the buckets that hold every ratio in the
  // window; they may hold ratios outside it too.
  std::pair<std::size_t, std::size_t> Range(KWindow window) const {
    if (!(window.low <= max_ && window.high >= min_)) return {0, 0};
    const std::size_t first = Bucket(OrderedBits(std::max(window.low, min_)));
    const std::size_t last = Bucket(OrderedBits(std::min(window.high, max_)));
    return {start_[first], start_[last + 1]};
  }

  double ratio(std::size_t i) const { return ratio_[i]; }
  SlotPair slots(std::size_t i) const { return slots_[i]; }

 private:
  std::size_t Bucket(std::uint64_t key) const {
    return static_cast<std::size_t>((key - min_key_) >> shift_);
  }

  std::vector<double> ratio_;
  std::vector<SlotPair> slots_;
  std::vector<std::uint32_t> start_;
  double min_ = 0;
  double max_ = 0;
  std::uint64_t min_key_ = 0;
  int shift_ = 0;
};

struct Hit {
  SlotPair slots;
  double error;
};

// Stage 4, the ranking of the hits: the pairs of the window that make a
// combination of the block (r > p, s > q, four different slots) with an error
// below the threshold, evaluated exactly and ranked in loop order.
void RankHits(const std::vector<double>& gears, std::size_t p, std::size_t q, double target_ratio,
              const PairRatios& pairs, std::pair<std::size_t, std::size_t> range, KWindow window,
              double threshold, const SearchFilter& filter, std::vector<Hit>& hits, TopThree& table) {
  hits.clear();
  for (std::size_t i = range.first; i < range.second; ++i) {
    const double k = pairs.ratio(i);
    if (!(k >= window.low && k <= window.high)) continue;
    const SlotPair rs = pairs.slots(i);
    if (rs.r <= p || rs.s <= q || rs.r == q || rs.s == p) continue;
    if (!filter.Accepts(gears[p], gears[q], gears[rs.r], gears[rs.s])) continue;
    const double error = CandidateError(gears[p], gears[q], gears[rs.r], gears[rs.s], target_ratio);
    if (error < threshold) hits.push_back({rs, error});
  }
  if (hits.size() > 1) {
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.slots < b.slots; });
  }
  for (const Hit& hit : hits) {
    RankCandidate(table, {gears[p], gears[q], gears[hit.slots.r], gears[hit.slots.s], hit.error, false,
                          {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q), hit.slots.r, hit.slots.s}});
  }
}

}  // namespace

// Exactness. A candidate changes the table only if its error is below the
// error of some rank, so below the largest error T in the table; every
// placement removes a row and adds a smaller error, so T never grows. A
// candidate skipped because its error cannot be below the T of its block
// would have left the table as it was, and the candidates that are evaluated
// are ranked one by one in loop order with the exact arithmetic. Skipping
// therefore changes nothing.
//
// A filter takes nothing from this: the skipped candidates are those it
// would refuse anyway, and it is asked before any candidate is ranked.
TopThree SearchTopThree(const GearLibrary& library, double target_ratio, const SearchFilter& filter) {
  return SearchGears(detail::SearchableGears(library), target_ratio, filter);
}

TopThree SearchGears(const std::vector<double>& gears, double target_ratio, const SearchFilter& filter) {
  TopThree table = detail::StartTable(gears, target_ratio, filter);
  if (!WindowIsSound(gears, target_ratio)) {
    RankAllPlainly(gears, target_ratio, filter, table);
    return table;
  }

  const std::size_t n = gears.size();
  const PairRatios pairs(gears);
  // A block has about n * n candidates, which the plain loops evaluate at
  // once; a window's pairs cost a filter and a sort on top. Past an eighth of
  // the block the window saves little, so the plain block is taken instead.
  const std::size_t plain_above = n * n / 8;
  std::vector<Hit> hits;
  ForEachBlock(n, [&](std::size_t p, std::size_t q) {
    const double threshold = Threshold(table);
    if (!(threshold > 0)) return false;  // no error can be below it any more
    const KWindow window = WindowOfK(gears[p] / gears[q], target_ratio, threshold);
    const auto range = pairs.Range(window);
    if (range.second - range.first > plain_above) {
      RankBlock(gears, p, q, target_ratio, filter, table);
    } else {
      RankHits(gears, p, q, target_ratio, pairs, range, window, threshold, filter, hits, table);
    }
    return true;
  });
  return table;
}

}  // namespace kestrova
