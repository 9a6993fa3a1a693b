/*
 * Finds exact index trains a/b·c/d in a box of change gears. The fraction P/Q comes reduced from
 * IndexTarget or IndexTargetOf, and each test is a·c·Q == b·d·P in 128-bit integers, so no
 * rounding enters. ForEachIndexTrain walks gear slots and solves for d. IndexTrainFinder lists
 * every train by tooth count once per box and targets, so RemainsWithout can answer, and cache,
 * whether a train is left once four gears go to the differential.
 */
#include "setup/index_train.h"

#include "setup/train_layout.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace kestrova {

namespace {

// 128 bits hold a product of four set-up numbers of up to 1e6 each (1e24).
__extension__ typedef __int128 Wide;

std::int64_t Whole(double value) { return static_cast<std::int64_t>(value); }

}  // namespace

IndexFraction IndexTarget(std::int64_t index_constant, std::int64_t starts, std::int64_t teeth, std::int64_t e,
                          std::int64_t f) {
  const std::int64_t p = index_constant * starts * f;  // at most 1e18: within 64 bits
  const std::int64_t q = teeth * e;
  const std::int64_t common = std::gcd(p, q);
  // E.g. (24, 1, 57, 36, 36): p = 864, q = 2052, gcd 108, giving 8/19.
  return {p / common, q / common};
}

std::optional<IndexFraction> IndexTargetOf(std::int64_t index_constant, std::int64_t starts, std::int64_t teeth,
                                           std::int64_t teeth_den, std::int64_t e, std::int64_t f) {
  Wide p = Wide{index_constant} * starts * f * teeth_den;
  Wide q = Wide{teeth} * e;
  // A non-positive side has no train of real gears.
  if (p <= 0 || q <= 0) return std::nullopt;
  Wide a = p, b = q;
  while (b != 0) a = std::exchange(b, a % b);
  // a holds the gcd after the Euclid loop. For (24, 1, 2261, 20, 36, 36): p = 17280, q = 81396,
  // gcd 36, giving 480/2261.
  p /= a;
  q /= a;
  constexpr Wide kMost = std::numeric_limits<std::int64_t>::max();
  // Only the reduced fraction has to fit 64 bits.
  if (p > kMost || q > kMost) return std::nullopt;
  return IndexFraction{static_cast<std::int64_t>(p), static_cast<std::int64_t>(q)};
}

bool IsExactIndex(double a, double b, double c, double d, IndexFraction target) {
  return Wide{Whole(a)} * Whole(c) * target.q == Wide{Whole(b)} * Whole(d) * target.p;
}

std::optional<Arrangement> SetupArrangement(double a, double b, double c, double d, const MountRule& rule) {
  // Takes the first arrangement where the clearance rule holds and, given a shaft distance,
  // LayTrain can place both meshes.
  return FirstArrangement(a, b, c, d, [&rule](const std::array<double, 4>& g) {
    return Fits(g[0], g[1], g[2], g[3], rule.clearance) &&
           (!rule.shaft_distance || LayTrain(g, rule.module, rule.shaft_distance).has_value());
  });
}

void ForEachIndexTrain(const std::vector<double>& gears, IndexFraction target, const MountRule& rule,
                       std::span<const bool> excluded, const std::function<bool(const IndexSlots&)>& visit) {
  const std::size_t n = gears.size();
  auto out = [&](std::size_t slot) { return !excluded.empty() && excluded[slot]; };
  // The slots of each tooth count, in order: d is looked up, not searched for.
  std::unordered_map<std::int64_t, std::vector<std::uint8_t>> slots_of;
  for (std::size_t i = 0; i < n; ++i) slots_of[Whole(gears[i])].push_back(static_cast<std::uint8_t>(i));
  // p stops before the last slot because r lies after it; q does too because s lies after q.
  for (std::size_t p = 0; p + 1 < n; ++p) {
    if (out(p)) continue;
    for (std::size_t q = 0; q + 1 < n; ++q) {
      if (q == p || out(q)) continue;
      const std::int64_t a = Whole(gears[p]);
      const std::int64_t b = Whole(gears[q]);
      // b·P depends only on q, so it is computed outside the r loop.
      const Wide below = Wide{b} * target.p;
      for (std::size_t r = p + 1; r < n; ++r) {
        if (r == q || out(r)) continue;
        const std::int64_t c = Whole(gears[r]);
        // a * c * Q == b * d * P fixes d.
        const Wide above = Wide{a} * c * target.q;
        // d must be whole. With target 8/19, a = 40 and c = 30 give 22800, and b = 50 gives 400,
        // so d = 57.
        if (above % below != 0) continue;
        const Wide d = above / below;
        if (d > kMaxSetupNumber) continue;
        const auto found = slots_of.find(static_cast<std::int64_t>(d));
        if (found == slots_of.end()) continue;
        const double dd = static_cast<double>(d);
        // Mountability depends only on tooth counts, so it is checked once per d, before the slots
        // holding that count.
        if (!SetupMountable(gears[p], gears[q], gears[r], dd, rule)) continue;
        for (const std::uint8_t s : found->second) {
          if (s <= q || s == p || s == r || out(s)) continue;
          const IndexSlots train{{static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q),
                                  static_cast<std::uint8_t>(r), s},
                                 {gears[p], gears[q], gears[r], dd}};
          // A false from visit ends the whole search.
          if (!visit(train)) return;
        }
      }
    }
  }
}

IndexTrainFinder::Box::Box(const std::vector<double>& box) : gears(box), values(box) {
  // values becomes the sorted distinct tooth counts; count[i] is how many gears have values[i].
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  count.assign(values.size(), 0);
  for (std::uint32_t i = 0; i < values.size(); ++i) index_of[values[i]] = i;
  for (double g : box) ++count[index_of[g]];
  // Every pair of gears by its product: the numerator pairs {a, c} and the
  // denominator pairs {b, d} alike.
  const std::uint32_t m = static_cast<std::uint32_t>(values.size());
  for (std::uint32_t i = 0; i < m; ++i) {
    for (std::uint32_t j = i; j < m; ++j) {
      // A pair of one value needs two gears of it; j starting at i lists each unordered pair once.
      if (i == j && count[i] < 2) continue;
      pairs_by_product[Whole(values[i]) * Whole(values[j])].push_back({i, j});
    }
  }
}

IndexTrainFinder::IndexTrainFinder(const std::vector<double>& gears, std::span<const IndexFraction> targets,
                                   const MountRule& rule)
    : IndexTrainFinder(std::make_shared<const Box>(gears), targets, rule) {}

IndexTrainFinder::IndexTrainFinder(std::shared_ptr<const Box> box, std::span<const IndexFraction> targets,
                                   const MountRule& rule)
    : box_(std::move(box)) {
  const std::vector<double>& values = box_->values;
  const std::vector<std::uint32_t>& count = box_->count;
  const std::uint32_t m = static_cast<std::uint32_t>(values.size());
  for (const IndexFraction& target : targets) {
    if (target.p <= 0) continue;
    for (std::uint32_t i = 0; i < m; ++i) {
      for (std::uint32_t j = i; j < m; ++j) {
        if (i == j && count[i] < 2) continue;
        // {i, j} serves as a and c, so b·d must equal a·c·Q/P, which is looked up among the box's
        // pair products.
        const Wide above = Wide{Whole(values[i]) * Whole(values[j])} * target.q;
        if (above % target.p != 0) continue;
        const Wide wanted = above / target.p;
        if (wanted > Wide{kMaxSetupNumber} * kMaxSetupNumber) continue;
        const auto found = box_->pairs_by_product.find(static_cast<std::int64_t>(wanted));
        if (found == box_->pairs_by_product.end()) continue;
        for (const auto& [k, l] : found->second) {
          // One assignment is tried; the rule covers the a<->c and b<->d swaps.
          if (!SetupMountable(values[i], values[k], values[j], values[l], rule)) continue;
          ValueTrain train;
          bool fits = true;
          // Merges the four values into distinct entries with use counts, so a train needing two
          // 40s is dropped when the box holds one.
          for (const std::uint32_t v : {i, j, k, l}) {
            std::uint8_t t = 0;
            while (t < train.size && train.value[t] != v) ++t;
            if (t == train.size) {
              train.value[t] = v;
              train.uses[t] = 0;
              ++train.size;
            }
            if (++train.uses[t] > count[v]) fits = false;
          }
          if (fits) trains_.push_back(train);
        }
      }
    }
  }
}

bool IndexTrainFinder::RemainsWithout(double a2, double b2, double c2, double d2) const {
  const auto& index_of = box_->index_of;
  // at throws std::out_of_range for a tooth count not in the box.
  std::array<std::uint32_t, 4> taken{index_of.at(a2), index_of.at(b2), index_of.at(c2), index_of.at(d2)};
  std::sort(taken.begin(), taken.end());
  std::uint64_t key = 0;
  // Sorting makes the key ignore which gear played which role. At 16 bits per index, keys stay
  // distinct below 65536 distinct counts.
  for (const std::uint32_t v : taken) key = (key << 16) | v;
  if (const auto known = answered_.find(key); known != answered_.end()) return known->second;
  auto used = [&](std::uint32_t v) {
    return static_cast<std::uint32_t>(std::count(taken.begin(), taken.end(), v));
  };
  // A train remains when, for each of its values, its uses plus the gears taken stay within the
  // box's count.
  const bool remains = std::any_of(trains_.begin(), trains_.end(), [&](const ValueTrain& train) {
    for (std::uint8_t t = 0; t < train.size; ++t) {
      if (train.uses[t] + used(train.value[t]) > box_->count[train.value[t]]) return false;
    }
    return true;
  });
  answered_.emplace(key, remains);
  return remains;
}

}  // namespace kestrova
