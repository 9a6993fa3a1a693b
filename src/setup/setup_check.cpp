/*
 * Checks a set-up backwards, from the gears as mounted to what they cut. CheckSetup works the
 * index train's tooth count out exactly with IndexedTeeth and compares it with z to choose exact,
 * differential indexing or wrong. It then asks MountingReason about each train, rates the
 * differential train against the ratio the job needs, and has NotInBox look for the gears the box
 * lacks. Right() reads these results back. result.delta must be set before the differential is
 * rated, because the ratio it needs depends on it.
 */
#include "setup/setup_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "gears/mounting.h"
#include "gears/ratio_search.h"
#include "setup/figure_text.h"
#include "setup/train_layout.h"

namespace kestrova {

namespace {

// Products of up to five 64-bit factors are formed in 128 bits and only then reduced.
__extension__ typedef __int128 Wide;

// Euclid's algorithm. Numerators may be negative (Δ), so a is made non-negative; Gcd(0, d) is d,
// so Reduce(0, 5) gives 0/1.
Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

// Reduces num/den exactly. Only where a part still exceeds int64 does it fall back to the value
// rounded to millionths over 1000000.
Fraction Reduce(Wide num, Wide den) {
  const Wide g = Gcd(num, den);
  if (g > 1) num /= g, den /= g;
  constexpr Wide kMost = std::numeric_limits<std::int64_t>::max();
  if (num > kMost || den > kMost) {
    // No train of real gears gives it; near enough to say how far off it is.
    const double value = static_cast<double>(num) / static_cast<double>(den);
    return {static_cast<std::int64_t>(std::llround(value * 1e6)), 1'000'000};
  }
  return {static_cast<std::int64_t>(num), static_cast<std::int64_t>(den)};
}

double Value(const Fraction& f) { return static_cast<double>(f.num) / static_cast<double>(f.den); }

std::string Whole(std::int64_t n) { return std::to_string(n); }

}  // namespace

// Solves (e/f)·(a/b)·(c/d) = I·K/z_i for z_i with I = index_constant/index_constant_den, in 128
// bits.
Fraction IndexedTeeth(std::int64_t index_constant, std::int64_t index_constant_den, std::int64_t starts,
                      std::int64_t e, std::int64_t f, const std::array<std::int64_t, 4>& train) {
  const auto& [a, b, c, d] = train;
  // (e/f)·(a/b)·(c/d) = I·K/z_i
  return Reduce(Wide{index_constant} * starts * f * b * d, Wide{index_constant_den} * e * a * c);
}

// Tests in order, returning the first failure: c against the input shaft, b against the output
// shaft, then the shaft distance. For example, {40, 50, 30, 20} with clearance 15 passes the first
// test (90 ≥ 45) but fails the second, since 50 < 65.
std::optional<std::string> MountingReason(const std::array<std::int64_t, 4>& train, const MountRule& rule,
                                          const std::array<const char*, 4>& n) {
  const auto& [a, b, c, d] = train;
  const double clearance = rule.clearance;
  if (static_cast<double>(a + b) < static_cast<double>(c) + clearance) {
    return std::string(n[0]) + " + " + n[1] + " = " + Whole(a + b) + "，比 " + n[2] + " + 间隙 = " +
           ShortestText(static_cast<double>(c) + clearance) + " 小：" + n[2] + " 会碰到输入轴";
  }
  if (static_cast<double>(c + d) < static_cast<double>(b) + clearance) {
    return std::string(n[2]) + " + " + n[3] + " = " + Whole(c + d) + "，比 " + n[1] + " + 间隙 = " +
           ShortestText(static_cast<double>(b) + clearance) + " 小：" + n[1] + " 会碰到输出轴";
  }
  const std::array<double, 4> gears = {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c),
                                       static_cast<double>(d)};
  // Only a profile with a shaft distance is laid out. LayTrain gives nothing when the two centre
  // distances cannot span it.
  if (rule.shaft_distance && !LayTrain(gears, rule.module, rule.shaft_distance)) {
    return "两个中心距 m(" + std::string(n[0]) + "+" + n[1] + ")/2 和 m(" + n[2] + "+" + n[3] +
           ")/2 够不着输入轴到输出轴的距离 " + ShortestText(*rule.shaft_distance) + " mm";
  }
  return std::nullopt;
}

// Multiset difference: used {20, 20, 30} against box {20, 30} gives {20}. Box sizes are truncated
// to whole teeth.
std::vector<std::int64_t> NotInBox(const std::vector<std::int64_t>& used, const std::vector<double>& box) {
  std::map<std::int64_t, int> left;
  for (const double gear : box) ++left[static_cast<std::int64_t>(gear)];
  std::vector<std::int64_t> missing;
  for (const std::int64_t gear : used) {
    if (left[gear] > 0) {
      --left[gear];
    } else {
      missing.push_back(gear);
    }
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

std::string WrongIndexText(const Fraction& indexes, std::int64_t teeth) {
  const double value = Value(indexes);
  // As many decimals as tell it from z, up to six.
  int decimals = 2;
  while (decimals < 6 && FixedText(value, decimals) == FixedText(static_cast<double>(teeth), decimals)) ++decimals;
  return "这组分齿挂轮分的是 " + (indexes.den == 1 ? Whole(indexes.num) : FixedText(value, decimals)) +
         " 齿，不是 " + Whole(teeth) + " 齿";
}

bool CheckResult::Right() const {
  // A differential-indexing check that lacks its feed keeps method Wrong, so it is never right.
  if (method == CheckMethod::Wrong || index_first || index_mounting || differential_mounting || !not_in_box.empty()) return false;
  return !differential || (!differential->direction_wrong && !differential->warning);
}

CheckResult CheckSetup(const CheckProblem& p) {
  CheckResult result;
  const auto& [a, b, c, d] = p.index;
  const Fraction ratio = Reduce(Wide{a} * c, Wide{b} * d);
  result.ratio = {ratio.num, ratio.den};
  result.indexes = IndexedTeeth(p.index_constant, p.index_constant_den, p.starts, p.e, p.f, p.index);
  // Δ = (num − z·den)/den. For example, z_i = 1129/10 and z = 113 give −1/10, which is 0.1 of a
  // tooth off.
  const Fraction delta = Reduce(Wide{result.indexes.num} - Wide{p.teeth} * result.indexes.den, result.indexes.den);
  const double off = std::fabs(Value(delta));
  const double helix = p.indexing.helix_target;
  if (delta.num == 0) {
    // A helical gear needs its differential.
    result.method = helix == 0 || p.differential ? CheckMethod::Exact : CheckMethod::Wrong;
  } else if (off <= 1 && p.differential) {
    result.needs_feed = !(p.indexing.feed_mm > 0);
    if (!result.needs_feed) {
      result.method = CheckMethod::Differential;
      result.delta = delta;
    }
  }
  result.index_mounting = MountingReason(p.index, p.mount_rule, {"a", "b", "c", "d"});
  std::vector<std::int64_t> used(p.index.begin(), p.index.end());
  if (p.differential) {
    const auto& [a2, b2, c2, d2] = *p.differential;
    // The index gears come first in used, then the differential's, so the box check covers both
    // trains.
    used.insert(used.end(), p.differential->begin(), p.differential->end());
    result.differential_mounting = MountingReason(*p.differential, p.mount_rule, {"a2", "b2", "c2", "d2"});
    CheckedDifferential checked;
    checked.ratio = CandidateRatio(static_cast<double>(a2), static_cast<double>(b2), static_cast<double>(c2),
                                   static_cast<double>(d2));
    // What the job needs: the helix's share, and differential indexing's for Δ.
    const double helix_share = p.indexing.h * helix;
    // Under differential indexing, IndexingRatio adds Δ's share to the helix share; otherwise only
    // the helix share is needed.
    checked.needed = result.delta ? IndexingRatio(p.indexing, *result.delta, p.starts) : helix_share;
    // A needed ratio of 0 never counts as a wrong direction.
    checked.direction_wrong = checked.needed != 0 && (p.direction > 0) != (checked.needed > 0);
    checked.error = checked.direction_wrong ? std::fabs(p.direction * checked.ratio - checked.needed)
                                            : std::fabs(checked.ratio - std::fabs(checked.needed));
    // The helix the train cuts: its turn less what indexing takes.
    const double cut = std::fabs(p.direction * checked.ratio - (checked.needed - helix_share));
    // z/z_i under differential indexing, 1 otherwise; it scales the lead deviation.
    const double teeth_ratio = result.delta ? static_cast<double>(p.teeth) / Value(result.indexes) : 1;
    if (p.inputs.constant > 0) {
      checked.helix_angle_deg = HelixAngle(cut, helix, p.inputs, p.program_pi);
      const double sine = cut * p.inputs.module * p.inputs.starts / p.inputs.constant;
      // sin β′ = cut·mn·K/C. Only a value in (0, 1] gives a finite lead.
      if (sine > 0 && sine <= 1) checked.lead_mm = std::numbers::pi * p.inputs.module * static_cast<double>(p.teeth) / sine;
    }
    RankSetup rank;
    if (p.face_width_mm) {
      rank.helix_deviation_um = LeadDeviationUm(checked.error, *p.face_width_mm, p.inputs, p.program_pi, teeth_ratio);
    }
    FlagDifferential(rank, checked.error, p.face_width_mm, p.inputs, p.limit, teeth_ratio);
    checked.helix_deviation_um = rank.helix_deviation_um;
    checked.warning = rank.warning;
    checked.verdict = rank.verdict;
    checked.tolerance_share = rank.tolerance_share;
    result.differential = checked;
    // Only under differential indexing can a reversed or flagged differential point to the index
    // train instead.
    result.index_first = result.delta.has_value() && (checked.direction_wrong || checked.warning.has_value());
  }
  result.not_in_box = NotInBox(used, p.box);
  return result;
}

}  // namespace kestrova
