/*
 * Turns the setup's numbers and results into the UTF-8 text the operator reads: numbers in
 * shortest, fixed or significant form, fractions, gear trains, tolerances and the card's measuring
 * lines. The card helpers only format finished GearCard and Measurement values, picking each
 * wording from which optional fields are filled. The number helpers underneath go through ToChars,
 * and the card lines build on FixedText and ShortestText.
 */
#include "setup/figure_text.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include "base/number_chars.h"
#include "setup/accuracy.h"
#include "setup/machine_profile.h"
#include "setup/setup_result.h"

namespace kestrova {

// Below 1e15 every whole double is exact, so fixed with no decimals prints all its digits: 1e6
// gives "1000000". Other values take ToChars with no format given.
std::string ShortestText(double value) {
  // A whole number reads as one (1000000, not 1e+06), as long as it is exact.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) return ToChars(value, std::chars_format::fixed, 0);
  return ToChars(value);
}

std::string PlainText(double value) { return ToChars(value, std::chars_format::fixed); }

// The note on a wanted feed the machine has not got: "，超出本机床的进给 0.08–3.2，用最近的".
std::string FeedBeyondText(const FeedChoice& feed) {
  if (!feed.Beyond()) return "";
  return "，超出本机床的进给 " + FixedText(feed.lowest, 4) + "–" + FixedText(feed.highest, 4) + " mm/r，用最近的";
}

std::string FixedText(double value, int decimals) {
  const std::string text = ToChars(value, std::chars_format::fixed, decimals);
  // Only a negative value that rounds to all zeros loses its sign. -0.001 at 2 decimals prints
  // "-0.00", which holds nothing but '-', '0' and '.', so "0.00" is returned; -0.01 keeps "-0.01".
  return text.find_first_not_of("-0.") == std::string::npos && text[0] == '-' ? text.substr(1) : text;
}

std::string SignificantText(double value, int digits) {
  // Zero and non-finite values skip the exponent split. Since -0.0 == 0, negative zero is passed
  // on as 0.0 and prints without a sign.
  if (value == 0 || !std::isfinite(value)) return ShortestText(value == 0 ? 0.0 : value);
  // digits − 1 decimals in scientific form give exactly `digits` significant digits, and the
  // exponent after 'e' decides the layout: 45.937 at 3 digits is "4.59e+01", exponent 1.
  const std::string scientific = ToChars(value, std::chars_format::scientific, digits - 1);
  const std::size_t e = scientific.find('e');
  const int exponent = std::stoi(scientific.substr(e + 1));
  // Exponents −3 to 2 stay plain, with the decimals that keep the same significant count. Exponent
  // 1 gives 3 − 1 − 1 = 1 decimal, "45.9"; 0.001234 has exponent −3 and takes 5, "0.00123".
  if (exponent >= -3 && exponent < 3) {
    return ToChars(value, std::chars_format::fixed, std::max(0, digits - 1 - exponent));
  }
  static const char* const kSuperscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string power = exponent < 0 ? "⁻" : "";
  // Each decimal digit of the exponent's magnitude maps to its superscript, after a superscript
  // minus for negatives: −6 gives "⁻⁶".
  for (const char c : std::to_string(std::abs(exponent))) power += kSuperscripts[c - '0'];
  return scientific.substr(0, e) + "×10" + power;
}

std::string FractionText(std::int64_t num, std::int64_t den, bool with_sign) {
  // std::gcd works on magnitudes, so the sign stays in num: 10/20 becomes 1/2, and a zero
  // numerator reduces to 0/1 and prints "0".
  const std::int64_t common = std::gcd(num < 0 ? -num : num, den);
  if (common > 1) {
    num /= common;
    den /= common;
  }
  // Only a positive numerator gets '+'; a negative one carries its own '-', and zero gets none.
  std::string text = (with_sign && num > 0 ? "+" : "") + std::to_string(num);
  if (den != 1) text += "/" + std::to_string(den);
  return text;
}

std::string DirectionWords(int direction) {
  if (direction > 0) return "附加转动与工作台转向相同";
  if (direction < 0) return "附加转动与工作台转向相反";
  return "";
}

// llround takes halves away from zero: 56.5 gives 57.
std::string WholeText(double value) { return std::to_string(static_cast<long long>(std::llround(value))); }

std::string GearsText(const std::array<double, 4>& gears, std::string_view between) {
  return WholeText(gears[0]) + "/" + WholeText(gears[1]) + std::string(between) + WholeText(gears[2]) + "/" +
         WholeText(gears[3]);
}

std::string SwapWords(std::string_view swapped, std::string_view first, std::string_view second) {
  const std::string a(first), b(second);
  if (swapped == "a2-c2") return "（" + a + " 对调）";
  if (swapped == "b2-d2") return "（" + b + " 对调）";
  if (swapped == "both") return "（" + a + " 和 " + b + " 都对调）";
  return "";
}

std::string InfeedText(std::string_view measured, double infeed_per_mm) {
  // The infeed per mm over 100 is the infeed per 0.01 mm: 1.4619 gives 0.014619, shown as
  // "0.0146".
  return std::string(measured) + "每大 0.01 mm，再进刀 " + FixedText(infeed_per_mm / 100, 4) + " mm";
}

std::string SizeText(double size, const std::optional<std::array<double, 2>>& limits) {
  std::string text = FixedText(size, 4) + " mm";
  if (limits) text += "（上限 " + FixedText((*limits)[0], 4) + "，下限 " + FixedText((*limits)[1], 4) + "）";
  return text;
}

std::string TolerancesText(const Tolerances& t) {
  std::string text;
  for (const auto& [name, value] : {std::pair{"fpt", t.single_pitch}, {"Fp", t.total_pitch}, {"Fα", t.profile},
                                    {"Fβ", t.helix}, {"fHβ", t.helix_slope}}) {
    if (value) text += (text.empty() ? "" : "、") + std::string(name) + " " + ShortestText(*value);
  }
  // With no tolerance given the text stays empty rather than a bare unit.
  return text.empty() ? text : text + " µm";
}

std::string VerdictText(LeadVerdict verdict, double share) {
  return std::string(VerdictWord(verdict)) + "（占 fHβ 的 " + std::to_string(std::lround(share * 100)) + "%）";
}

std::string_view BallSourceWords(BallSource source) {
  switch (source) {
    case BallSource::Given: return "";
    case BallSource::Shop: return "（本车间的量球）";
    case BallSource::Rule: return "（按 1.68mn，机床文件未列量球）";
    default: return "（按 1.68mn，所列量球都不合适）";
  }
}

std::string InvoluteSpanText(const GearGeometry& g) {
  // With no form diameter the span starts at the base circle, marked as undercut; an involute end
  // below da, a pointed tooth, replaces the tip.
  const std::string from = g.form_diameter ? "d_Nf " + FixedText(*g.form_diameter, 2)
                                           : "基圆 db " + FixedText(g.base_diameter, 2) + "（根切）";
  const std::string to = g.involute_end < g.tip_diameter ? "齿尖 " + FixedText(g.involute_end, 2) + "（齿顶变尖）"
                                                         : "da " + FixedText(g.tip_diameter, 2);
  return "渐开线从 " + from + " 到 " + to + " mm";
}

std::string BaseTangentText(const GearCard& card) {
  const Measurement& m = card.measurement;
  // W is empty only without a span: under 3 teeth there is none, otherwise no span's contact lies
  // on the involute.
  if (!m.base_tangent) {
    if (card.form.teeth < 3) return "齿数少于 3，没有公法线，只量跨球距";
    return "没有跨齿数：各 k 的量点都不在渐开线上（" + InvoluteSpanText(card.geometry) + "），只量跨球距";
  }
  return "k = " + std::to_string(*m.span) + (card.span_given ? "（给定）" : "") + "，W = " +
         SizeText(*m.base_tangent, m.base_tangent_limits) + "，量点 d " + FixedText(*m.base_tangent_contact, 2) + " mm";
}

std::string OverBallsText(const GearCard& card) {
  const Measurement& m = card.measurement;
  if (!card.ball || !m.over_balls) {
    // The suffix is added only where both the shop's balls and the 1.68mn rule were rejected.
    const std::string why = card.ball_source == BallSource::NoShopBallFits ? "（所列量球和 1.68mn 都不合适）" : "";
    // With no range of fitting balls only W is left to measure; otherwise the range a ball must
    // fall in is given.
    if (!card.balls_that_fit) return "没有量球能量到渐开线上" + why + "，只量公法线";
    return "没有合适的量球" + why + "：dp 须在 " + FixedText((*card.balls_that_fit)[0], 2) + " 到 " +
           FixedText((*card.balls_that_fit)[1], 2) + " mm 之间";
  }
  return "dp = " + ShortestText(*card.ball) + " mm" + std::string(BallSourceWords(card.ball_source)) + "，M = " +
         SizeText(*m.over_balls, m.over_balls_limits) + "，量点 d " + FixedText(*m.over_balls_contact, 2) + " mm";
}

std::vector<std::string> ToothWarnings(const GearCard& card) {
  const GearGeometry& g = card.geometry;
  std::vector<std::string> warnings;
  // Undercut comes before a thin tip; a tooth with neither gives an empty list.
  if (g.undercut) warnings.push_back("根切：变位系数须不小于 " + FixedText(g.least_shift, 3));
  if (g.tip_too_thin) {
    warnings.push_back("齿顶变尖：法向齿顶厚 " + FixedText(g.tip_land, 2) + " mm，不足 0.25·mn = " +
                       FixedText(0.25 * card.form.module, 2) + " mm");
  }
  return warnings;
}

std::string ConstantText(std::string_view written, double value) {
  const std::string shortest = ShortestText(value);
  // With no written form, or one identical to the value's shortest text, only the value shows, "9"
  // for 9. Otherwise the value follows at 6 significant digits: "25/π = 7.95775".
  if (written.empty() || written == shortest) return shortest;
  return std::string(written) + " = " + SignificantText(value, 6);
}

std::string IndexConstantText(std::int64_t num, std::int64_t den) {
  return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

}  // namespace kestrova
