// How the engineer's figures are written, the same in the terminal and on the
// set-up sheet (UTF-8).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace kestrova {

// The shortest text that reads back as the value, whole numbers in full:
//   ShortestText(20) -> "20", ShortestText(1000000) -> "1000000", ShortestText(0.1) -> "0.1"
std::string ShortestText(double value);

// The shortest text that reads back as the value, never as a power of ten:
//   PlainText(0.0001) -> "0.0001", PlainText(1.5) -> "1.5"
std::string PlainText(double value);

struct FeedChoice;
// The note on a wanted feed beyond the machine's feeds, or nothing:
//   "，超出本机床的进给 0.0800–3.2000 mm/r，用最近的"
std::string FeedBeyondText(const FeedChoice& feed);

// `decimals` decimals; a value that rounds to zero shows no sign:
//   FixedText(-0.001, 2) -> "0.00"
std::string FixedText(double value, int decimals);

// `digits` significant digits, as a person reads them: plain from 0.001 up
// to 1000, else as a power of ten with superscript digits (UTF-8).
//   SignificantText(1.1708605389681992e-06, 3) -> "1.17×10⁻⁶"
//   SignificantText(45.937, 3)                 -> "45.9"
//   SignificantText(45937, 3)                  -> "4.59×10⁴"
//   SignificantText(0, 3)                      -> "0"
std::string SignificantText(double value, int digits);

// A tooth count: WholeText(57) -> "57".
std::string WholeText(double value);

// Four tooth counts as a train: GearsText({20, 25, 30, 57}, "*") -> "20/25*30/57".
std::string GearsText(const std::array<double, 4>& gears, std::string_view between);

// Which gears an arrangement swapped (MountingArrangement's "none", "a2-c2",
// "b2-d2", "both"), with the names of the two pairs:
//   SwapWords("both", "a、c", "b、d") -> "（a、c 和 b、d 都对调）"; "none" -> ""
std::string SwapWords(std::string_view swapped, std::string_view first, std::string_view second);

// A fraction as the operator reads it, reduced, the sign written when asked:
//   FractionText(1, 20, true) -> "+1/20"; FractionText(2261, 20, false) -> "2261/20";
//   FractionText(-3, 1, true) -> "-3"
std::string FractionText(std::int64_t num, std::int64_t den, bool with_sign);

// Which way the differential's extra turn goes: +1 "附加转动与工作台转向相同",
// -1 "附加转动与工作台转向相反", 0 "".
std::string DirectionWords(int direction);

// What a trial cut tells the operator: "公法线每大 0.01 mm，再进刀 0.0146 mm"
// for InfeedText("公法线", 1.4619).
std::string InfeedText(std::string_view measured, double infeed_per_mm);

// A measured size and its limits at the drawing's deviations, mm:
//   SizeText(39.97434, {{39.89916, 39.82399}}) -> "39.9743 mm（上限 39.8992，下限 39.8240）"
std::string SizeText(double size, const std::optional<std::array<double, 2>>& limits);

struct Tolerances;
// The grade's tolerances as the card lists them, µm:
//   "fpt 11、Fp 37、Fα 12、Fβ 17、fHβ 12 µm"; Fβ and fHβ only where given.
std::string TolerancesText(const Tolerances& tolerances);

// A lead deviation's verdict with the share of fHβ it uses:
//   VerdictText(LeadVerdict::Caution, 0.75) -> "注意（占 fHβ 的 75%）"
enum class LeadVerdict;
std::string VerdictText(LeadVerdict verdict, double share);

// Where the ball for M came from, after its diameter: "" for one typed,
// "（本车间的量球）", "（按 1.68mn，机床文件未列量球）" or
// "（按 1.68mn，所列量球都不合适）".
enum class BallSource;
std::string_view BallSourceWords(BallSource source);

struct GearGeometry;
struct GearCard;
// Where the flank's involute runs, for a contact off it:
//   "渐开线从 d_Nf 109.90 到 da 118.00 mm", or from db where undercut.
std::string InvoluteSpanText(const GearGeometry& geometry);

// The card's W and M as the operator reads them, with where each touches,
// or why there is none:
//   "k = 7，W = 39.9743 mm，量点 d 115.57 mm"
//   "没有跨齿数：各 k 的量点都不在渐开线上（渐开线从 …），只量跨球距"
//   "dp = 3.36 mm（本车间的量球），M = 118.4665 mm，量点 d 116.06 mm"
//   "没有合适的量球：dp 须在 2.51 到 5.43 mm 之间"
std::string BaseTangentText(const GearCard& card);
std::string OverBallsText(const GearCard& card);

// What is wrong with the tooth itself, each a warning for the card:
//   "根切：变位系数须不小于 0.415"
//   "齿顶变尖：法向齿顶厚 0.12 mm，不足 0.25·mn = 0.50 mm"
std::vector<std::string> ToothWarnings(const GearCard& card);

// A machine constant as written, with its value where the text is not the
// value itself: ConstantText("25/π", 7.957747154594767) -> "25/π = 7.95775";
// ConstantText("9", 9) -> "9".
std::string ConstantText(std::string_view written, double value);

// The index constant I, whole or a fraction: IndexConstantText(96, 5) -> "96/5".
std::string IndexConstantText(std::int64_t num, std::int64_t den);

// What the operator must keep to under differential indexing.
inline constexpr std::array<std::string_view, 3> kIndexingCautions = {
    "切削中不得改变进给量（差动分齿按这个进给量算出）",
    "切削中不得用快速移动刀架：工作台会不随滚刀转动，分齿相位就乱了；退回时用机动进给",
    "第一刀切完先检查齿数和齿形，再继续",
};

}  // namespace kestrova
