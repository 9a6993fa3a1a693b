#include "gears/ratio_search.h"

#include <cmath>
#include <string>

#include "convert/leading_number.h"
#include "convert/run_failure.h"

namespace kestrova {

namespace {

std::u16string Ordinal(std::size_t index) { return AsciiText(std::to_string(index + 1)); }

bool DiffersInABC(const RankRow& x, const RankRow& y) {
  return x.a2 != y.a2 || x.b2 != y.b2 || x.c2 != y.c2;
}

}  // namespace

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
        throw RunFailure(FailureKind::DivisionByZero, u"挂轮库第 " + Ordinal(i) + u" 个齿数为空");
      case GearEntry::Kind::Text:
        throw RunFailure(FailureKind::TypeMismatch,
                         u"挂轮库第 " + Ordinal(i) + u" 个齿数“" + entry.text + u"”不是数字");
      case GearEntry::Kind::Number:
        if (entry.value == 0) {
          throw RunFailure(FailureKind::DivisionByZero, u"挂轮库第 " + Ordinal(i) + u" 个齿数为 0");
        }
        gears[i] = entry.value;
        break;
    }
  }
  return gears;
}

TopThree StartTable(const std::vector<double>& gears, double target_ratio) {
  TopThree table;
  RankRow& first = table.ranks[0];
  first = {gears[0], gears[1], gears[2], gears[3], 0};
  first.error = std::fabs(CandidateRatio(first.a2, first.b2, first.c2, first.d2) - target_ratio);
  return table;
}

void RankCandidate(TopThree& table, const RankRow& candidate) {
  auto& [rank1, rank2, rank3] = table.ranks;
  if (candidate.error < rank1.error) {
    rank3 = rank2;
    rank2 = rank1;
    rank1 = candidate;
    return;
  }
  if (candidate.error < rank2.error && DiffersInABC(candidate, rank1)) {
    rank3 = rank2;
    rank2 = candidate;
    return;
  }
  if (candidate.error < rank3.error && DiffersInABC(candidate, rank2) &&
      DiffersInABC(candidate, rank1)) {
    rank3 = candidate;
  }
}

TopThree SearchTopThree(const GearLibrary& library, double target_ratio) {
  const std::vector<double> gears = SearchableGears(library);
  TopThree table = StartTable(gears, target_ratio);
  const std::size_t n = gears.size();
  for (std::size_t p = 0; p + 1 < n; ++p) {
    for (std::size_t q = 0; q + 1 < n; ++q) {
      if (p == q) continue;
      for (std::size_t r = p + 1; r < n; ++r) {
        if (r == q) continue;
        for (std::size_t s = q + 1; s < n; ++s) {
          if (s == p || s == r) continue;
          RankRow candidate{gears[p], gears[q], gears[r], gears[s], 0};
          candidate.error =
              std::fabs(CandidateRatio(candidate.a2, candidate.b2, candidate.c2, candidate.d2) -
                        target_ratio);
          RankCandidate(table, candidate);
        }
      }
    }
  }
  return table;
}

}  // namespace kestrova
