// The four plain nested loops, kept as the reference that the product search
// must match table for table, bit for bit.
#pragma once

#include <cmath>
#include <iomanip>
#include <optional>
#include <type_traits>
#include <ostream>
#include <vector>

#include "gears/ratio_search.h"

namespace kestrova {

inline void PrintTo(const RankRow& row, std::ostream* out) {
  *out << std::setprecision(17) << row.a2 << "/" << row.b2 << "*" << row.c2 << "/" << row.d2
       << " error " << row.error;
}

}  // namespace kestrova

namespace kestrova::testing {

// Calls visit(p, q, r, s) for each evaluated combination, in loop order. A
// visit that returns a bool stops the loops by returning false.
template <class Visit>
void ForEachCombination(std::size_t n, Visit&& visit) {
  for (std::size_t p = 0; p + 2 <= n; ++p)
    for (std::size_t q = 0; q + 2 <= n; ++q)
      for (std::size_t r = p + 1; r <= n - 1; ++r)
        for (std::size_t s = q + 1; s <= n - 1; ++s)
          if (p != q && p != s && q != r && r != s) {
            if constexpr (std::is_same_v<decltype(visit(p, q, r, s)), bool>) {
              if (!visit(p, q, r, s)) return;
            } else {
              visit(p, q, r, s);
            }
          }
}

inline bool SameABC(const RankRow& x, const RankRow& y) {
  return x.a2 == y.a2 && x.b2 == y.b2 && x.c2 == y.c2;
}

// A library whose first slots hold `counts`, declared count included.
inline GearLibrary LibraryOf(const std::vector<double>& counts) {
  GearLibrary library;
  library.declared_count = static_cast<double>(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    library.slots[i].kind = GearEntry::Kind::Number;
    library.slots[i].value = counts[i];
  }
  return library;
}

// The example shop library's 48 tooth counts, cycled to n entries.
inline std::vector<double> ShopCounts(std::size_t n) {
  static const std::vector<double> shop = {
      20, 20, 23, 24, 25, 25, 26, 30, 32, 33, 34, 35, 37, 40, 41, 43, 45, 46, 47, 48, 50, 52, 53, 55,
      57, 58, 59, 60, 60, 61, 62, 65, 67, 70, 71, 73, 75, 79, 80, 83, 85, 89, 90, 92, 95, 97, 98, 100};
  std::vector<double> counts;
  for (std::size_t i = 0; i < n; ++i) counts.push_back(shop[i % shop.size()]);
  return counts;
}

// n entries holding only three different tooth counts.
inline std::vector<double> TieCounts(std::size_t n) {
  std::vector<double> counts;
  for (std::size_t i = 0; i < n; ++i) counts.push_back(std::vector<double>{30, 45, 60}[i % 3]);
  return counts;
}

// The mounting rule written out plainly: some of the four arrangements fits.
inline bool PlainlyMountable(double a, double b, double c, double d, double n) {
  auto fits = [n](double a2, double b2, double c2, double d2) { return a2 + b2 >= c2 + n && c2 + d2 >= b2 + n; };
  return fits(a, b, c, d) || fits(c, b, a, d) || fits(a, d, c, b) || fits(c, d, a, b);
}

// The search written out plainly, with its own start table and ranking;
// with a clearance, over only the mountable combinations, rank 1 starting as
// the first of them. Nothing when none is mountable.
inline std::optional<TopThree> ReferenceSearch(const std::vector<double>& g, double target,
                                               std::optional<double> clearance = std::nullopt) {
  auto error_of = [&](double a, double b, double c, double d) {
    return std::fabs(((a / b) * c) / d - target);
  };
  auto accepted = [&](std::size_t p, std::size_t q, std::size_t r, std::size_t s) {
    return !clearance || PlainlyMountable(g[p], g[q], g[r], g[s], *clearance);
  };
  TopThree t;
  bool started = false;
  ForEachCombination(g.size(), [&](std::size_t p, std::size_t q, std::size_t r, std::size_t s) {
    if (!accepted(p, q, r, s)) return true;
    t.ranks[0] = {g[p], g[q], g[r], g[s], error_of(g[p], g[q], g[r], g[s]), true};
    started = true;
    return false;
  });
  if (!started) return std::nullopt;
  t.ranks[1] = {9, 9, 9, 9, 9, false};
  t.ranks[2] = {9, 9, 9, 9, 9, false};
  ForEachCombination(g.size(), [&](std::size_t p, std::size_t q, std::size_t r, std::size_t s) {
    if (!accepted(p, q, r, s)) return;
    const RankRow c{g[p], g[q], g[r], g[s], error_of(g[p], g[q], g[r], g[s]), true};
    if (c.error < t.ranks[0].error) {
      t.ranks[2] = t.ranks[1];
      t.ranks[1] = t.ranks[0];
      t.ranks[0] = c;
    } else if (c.error < t.ranks[1].error && !SameABC(c, t.ranks[0])) {
      t.ranks[2] = t.ranks[1];
      t.ranks[1] = c;
    } else if (c.error < t.ranks[2].error && !SameABC(c, t.ranks[1]) && !SameABC(c, t.ranks[0])) {
      t.ranks[2] = c;
    }
  });
  return t;
}

}  // namespace kestrova::testing
