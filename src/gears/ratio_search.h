// The exhaustive search for the change gears and its top-three table.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <vector>

#include "gears/gear_library.h"
#include "gears/mounting.h"

namespace kestrova {

// One rank of the table: the four gears and the error of their ratio.
struct RankRow {
  double a2 = 9;
  double b2 = 9;
  double c2 = 9;
  double d2 = 9;
  double error = 9;
  // Whether a combination took this row. A placeholder reads 9/9/9/9 with
  // error 9, but so can a real train of four 9-tooth gears: the values
  // alone cannot tell them apart.
  bool taken = false;
  // The slots of a2, b2, c2, d2 of the combination that took the row.
  std::array<std::uint8_t, 4> slots{};

  // Rows are equal when their five values are; `taken` and `slots` follow
  // from how the table was filled.
  friend bool operator==(const RankRow& x, const RankRow& y) {
    return x.a2 == y.a2 && x.b2 == y.b2 && x.c2 == y.c2 && x.d2 == y.d2 && x.error == y.error;
  }
};

// Ranks 1 to 3 in ranks[0] to ranks[2]. A row that no combination took
// (taken false) is a placeholder: 9/9/9/9 with error 9.
struct TopThree {
  std::array<RankRow, 3> ranks{};

  friend bool operator==(const TopThree&, const TopThree&) = default;
};

// ((a2 / b2) * c2) / d2, in exactly this order: another order changes the
// last bits, and with them ties and ranks.
inline double CandidateRatio(double a2, double b2, double c2, double d2) {
  return ((a2 / b2) * c2) / d2;
}

// |CandidateRatio - target_ratio|: the error by which candidates are ranked.
inline double CandidateError(double a2, double b2, double c2, double d2, double target_ratio) {
  return std::fabs(CandidateRatio(a2, b2, c2, d2) - target_ratio);
}

// Which combinations the search ranks: all of them, or with a clearance only
// those that can be mounted in some arrangement (see MountingArrangement),
// and with a further test only those it passes. Both look at the four values
// alone, whatever slots they come from.
struct SearchFilter {
  std::optional<double> clearance{};
  std::function<bool(double, double, double, double)> also{};

  bool Accepts(double a2, double b2, double c2, double d2) const {
    return (!clearance || Mountable(a2, b2, c2, d2, *clearance)) && (!also || also(a2, b2, c2, d2));
  }
};

// Every assignment of four different library slots p, q, r, s to a2, b2,
// c2, d2 with p < r and q < s, in the loop order p, q, r, s, ranked into the
// start table. The result is exactly that of the four plain nested loops,
// ties and placeholder rows included. With a filter, the same loops over only
// the combinations it accepts, rank 1 starting as the first of them. Throws
// as SearchableGears and StartTable do.
TopThree SearchTopThree(const GearLibrary& library, double target_ratio,
                        const SearchFilter& filter = {});

// The same search over `gears` themselves (at least 4, each a nonzero number,
// at most kMaxSearchGears), for callers that hold gears beyond a library's
// 100 slots: a box and one gear more.
inline constexpr std::size_t kMaxSearchGears = 255;
TopThree SearchGears(const std::vector<double>& gears, double target_ratio, const SearchFilter& filter = {});

// The search's steps, public for the tests that check each of them.
namespace detail {

// The tooth counts the search runs over: slots 0 to n - 1 of the library,
// for the declared count n (a fraction acts as its whole part).
//
// Every one of them stands as b2 or d2 in some combination, so an entry that
// is empty or 0 would end the search in a division by zero, and one that is
// not a number in a type mismatch. They are found here, before any
// combination is formed, and named:
//   RunFailure(DivisionByZero)  fewer than 4 entries, or an entry empty or 0;
//   RunFailure(TypeMismatch)    an entry that is not a number.
std::vector<double> SearchableGears(const GearLibrary& library);

// The table before the search: rank 1 holds the first combination the search
// forms (slots 0, 1, 2, 3 as a2, b2, c2, d2) with its error; ranks 2 and 3
// hold the placeholder 9/9/9/9 with error 9. Deliberately rank 1 holds those
// real gears, not 9/9/9/9 beside their error, so that no row shows a train
// whose error it does not have.
// With a filter, rank 1 holds the first combination in loop order that the
// filter accepts; RunFailure(NothingMountable) when it accepts none.
TopThree StartTable(const std::vector<double>& gears, double target_ratio,
                    const SearchFilter& filter = {});

// Places one candidate in the table by the ranking rules:
//  - an error below rank 1's moves ranks 1 and 2 down and takes rank 1;
//  - else an error below rank 2's takes rank 2 (moving rank 2 down) when its
//    a2, b2 or c2 differs from rank 1's;
//  - else an error below rank 3's takes rank 3 when its a2, b2 or c2 differs
//    from rank 2's and from rank 1's.
// "Below" is strict, so of equal errors the earlier candidate stays ahead.
// d2 takes no part in the comparisons.
void RankCandidate(TopThree& table, const RankRow& candidate);

// The row of the combination of slots p, q, r, s, with its error.
RankRow Combination(const std::vector<double>& gears, std::size_t p, std::size_t q, std::size_t r,
                    std::size_t s, double target_ratio);

}  // namespace detail

}  // namespace kestrova
