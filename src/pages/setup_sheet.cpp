/*
 * Builds two printable, self-contained HTML pages for a hobbing job, plus their default file
 * names: the set-up sheet (调整卡) from a SetupResult, and the check sheet (验算) for trains already
 * mounted. Both pages share one stylesheet, the job-and-machine tables and the
 * cutting-and-measuring card. Text from the job or the user goes through Html, which converts
 * UTF-16 to UTF-8 where needed and escapes markup. SetupSheetHtml estimates in millimetres the
 * height its text takes, so the scale drawings of the trains fill what is left of one A4 portrait
 * page; when even the smallest drawings do not fit, it switches the body to a tighter type.
 * CheckSheetHtml draws a train only where it mounts, at a fixed height.
 */
#include "pages/setup_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/run_failure.h"
#include "base/utf.h"
#include "platform/file.h"
#include "setup/figure_text.h"
#include "pages/train_drawing.h"

namespace kestrova {

namespace {

// The UTF-16 overload converts to UTF-8 first; the string_view overload takes its text as UTF-8
// already and only escapes it.
std::string Html(std::u16string_view text) { return EscapeMarkup(ToUtf8(text)); }
std::string Html(std::string_view text) { return EscapeMarkup(text); }

// Neither argument is escaped: the heading is a literal and the value is markup already built by
// the caller, so any user text in it must have gone through Html first.
std::string Row(std::string_view heading, const std::string& value) {
  return "<tr><th>" + std::string(heading) + "</th><td>" + value + "</td></tr>\n";
}

// An absent angle prints as an em dash.
std::string Dms(const std::optional<double>& degrees) {
  return degrees ? Html(DegreesMinutesSeconds(*degrees)) : "—";
}

// Indexed by rank − 1, so ranks are expected to run from 1 to 3.
const char* const kRankNames[] = {"第一名", "第二名", "第三名"};

// How many lines `words` take in a cell `width_mm` wide, at `em_mm` per CJK
// character (LabelEms' measure); at least one.
int TextLines(std::string_view words, double width_mm, double em_mm) {
  // Example: 30 ems at 2.9 mm in a 74 mm cell is 87 / 74 ≈ 1.18, so ceil gives 2 lines; the max
  // keeps the count at one even when the measure rounds to zero.
  return std::max(1, static_cast<int>(std::ceil(LabelEms(words) * em_mm / width_mm)));
}

// Shared by both sheets; the body.tight rules take effect only when SetupSheetHtml adds the tight
// class to the body.
constexpr const char* kStyle = R"(
@page { size: A4 portrait; margin: 10mm; }
* { box-sizing: border-box; }
body { margin: 0; font-family: "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "SimSun", sans-serif;
       font-size: 9pt; color: #000; }
.page { width: 190mm; margin: 0 auto; }
h1 { font-size: 15pt; margin: 0 0 1mm; }
h2 { font-size: 10.5pt; margin: 2.5mm 0 1mm; border-bottom: 0.3mm solid #000; }
.meta { margin: 0 0 1mm; color: #333; }
.job { font-size: 11pt; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
th, td { border: 0.2mm solid #666; padding: 0.6mm 1.5mm; text-align: left; vertical-align: top;
         overflow-wrap: anywhere; }
th { background: #eee; font-weight: normal; white-space: nowrap; width: 26mm; }
.two { display: flex; gap: 3mm; }
.two > div { flex: 1; min-width: 0; }
.card th { width: auto; }
.warning { color: #c00; font-weight: bold; }
.drawings { display: flex; gap: 3mm; justify-content: space-between; margin-top: 1.5mm; }
.drawings figure { margin: 0; flex: 1; text-align: center; }
.drawings figcaption { font-weight: bold; margin-bottom: 0.5mm; }
.setting { font-size: 11pt; font-weight: bold; margin: 1.5mm 0; }
.small th, .small td { font-size: 8pt; }
.files { margin-top: 2mm; }
.method { margin-top: 2mm; }
.cautions { margin: 0 0 1mm; padding-left: 5mm; color: #c00; }
.sign { display: flex; justify-content: space-between; margin-top: 3mm; }
.sign span { flex: 1; }
body.tight { font-size: 8pt; }
.tight h2 { margin: 1.5mm 0 0.5mm; }
.tight .small th, .tight .small td { font-size: 7.5pt; }
.tight th, .tight td { padding: 0.4mm 1.5mm; }
/* The right-hand tables' right border falls on the page's edge: keep it inside. */
@media print { .page { width: auto; padding-right: 0.5mm; } }
)";

// The cut, its checks and the grade, two figures to a row: how deep, what
// W and M must read, how far to feed in after a trial cut, the tolerances.
// Gives the block and the height it takes on paper, mm.
std::pair<std::string, double> GearCardHtml(const SetupResult& result) {
  const GearCard& card = result.card;
  const GearGeometry& g = card.geometry;
  const Measurement& m = card.measurement;
  std::string rows;
  // The heading and the table frame are counted as 8 mm before any row is added.
  double height_mm = 8;  // the title
  // A row of one or two cells, each of lines; its height as the longer
  // wraps (a cell is about 74 mm wide, across the page about 170).
  using Lines = std::vector<std::string>;
  // Each call appends one table row and adds its estimated height. A row with a single cell spans
  // three columns and wraps at about 170 mm; a row with two cells takes the taller of its two
  // halves. For example, one line in each cell adds 1 + 4.3 = 5.3 mm, and three lines against one
  // adds 1 + 4.3 × 3 = 13.9 mm.
  auto row = [&](std::string_view heading, const Lines& lines, std::string_view second = {},
                 const Lines& second_lines = {}) {
    // Lines are already markup and are joined with <br>; no lines gives an empty cell.
    auto cell = [](const Lines& cell_lines) {
      std::string html;
      for (const std::string& line : cell_lines) html += (html.empty() ? "" : "<br>") + line;
      return html;
    };
    auto count = [](const Lines& cell_lines, double width_mm) {
      int n = 0;
      // Each line wraps on its own, measured at 2.9 mm per em for the small type.
      for (const std::string& line : cell_lines) n += TextLines(line, width_mm, 2.9);
      return n;
    };
    if (second.empty()) {
      rows += "<tr><th>" + std::string(heading) + "</th><td colspan=\"3\">" + cell(lines) + "</td></tr>\n";
      height_mm += 1 + 4.3 * count(lines, 170);
      return;
    }
    rows += "<tr><th>" + std::string(heading) + "</th><td>" + cell(lines) + "</td><th>" + std::string(second) +
            "</th><td>" + cell(second_lines) + "</td></tr>\n";
    height_mm += 1 + 4.3 * std::max(count(lines, 74), count(second_lines, 74));
  };
  row("切深", {"全齿高 h = " + FixedText(g.whole_depth, 3) + " mm（ha* " + ShortestText(card.form.addendum) + "，c* " +
                 ShortestText(card.form.root_clearance) + "）"},
      "齿形", {"αn " + ShortestText(card.form.pressure_deg) + "°，x " + ShortestText(card.form.shift) + "；d " +
                 FixedText(g.reference_diameter, 3) + "，da " + FixedText(g.tip_diameter, 3) + "，df " +
                 FixedText(g.root_diameter, 3)});
  Lines w = {Html(BaseTangentText(card))};
  // The warning is added only when the fit is reported as false. It dereferences face_width_mm, so
  // a false fit is taken to come with a face width.
  if (m.base_tangent_fits == false) {
    w.push_back("<span class=\"warning\">齿宽 " + ShortestText(*result.face_width_mm) +
                " mm 放不下公法线千分尺，改量跨球距</span>");
  }
  // With no base tangent value, the cell becomes just its first line, shown in red; any fit
  // warning pushed above is dropped by this replacement.
  if (!m.base_tangent) w = {"<span class=\"warning\">" + w.front() + "</span>"};
  const std::string balls = Html(OverBallsText(card));
  // The over-balls text is shown in red when there is no over-balls value.
  row("公法线", w, "跨球距", {m.over_balls ? balls : "<span class=\"warning\">" + balls + "</span>"});
  const std::vector<std::string> tooth = ToothWarnings(card);
  // Tooth-form warnings, where there are any, get their own full-width row.
  if (!tooth.empty()) {
    Lines lines;
    for (const std::string& warning : tooth) lines.push_back("<span class=\"warning\">" + Html(warning) + "</span>");
    row("齿形", lines);
  }
  std::string infeed;
  if (m.infeed_per_base_tangent) infeed = InfeedText("公法线", *m.infeed_per_base_tangent);
  // Where both infeeds exist they are joined with "；". The row appears only if at least one
  // exists.
  if (m.infeed_per_over_balls) infeed += (infeed.empty() ? "" : "；") + InfeedText("跨球距", *m.infeed_per_over_balls);
  if (!infeed.empty()) row("试切后", {infeed});
  const Tolerances& t = card.accuracy;
  std::string grade = "<b>" + std::to_string(t.grade) + " 级</b>，" + std::string(StandardName(t.standard)) + "：";
  // A non-empty left_out means no tolerances are given, and its reason is shown instead. Otherwise
  // the tolerances are listed, with a note when the helix slope is missing.
  if (!t.left_out.empty()) {
    grade += "不给公差，" + Html(t.left_out);
  } else {
    grade += TolerancesText(t) + (t.helix_slope ? "" : "（未给出齿宽，不给 Fβ、fHβ）");
  }
  row("精度", {grade});
  // The colgroup fixes both heading columns at 16 mm, which leaves the two value columns of about
  // 74 mm that row assumes.
  const std::string html =
      "<h2>切削与测量</h2>\n<table class=\"small card\">\n<colgroup><col style=\"width: 16mm\"><col>"
      "<col style=\"width: 16mm\"><col></colgroup>\n" + rows + "</table>\n";
  // SetupSheetHtml subtracts this height from the drawings' room; CheckSheetHtml discards it.
  return {html, height_mm};
}

// The job and the machine, side by side.
std::string JobAndMachineHtml(const SetupResult& result) {
  const MachineProfile& machine = result.profile;
  // Here helical is judged by the input angle being non-zero, whereas SetupSheetHtml judges it by
  // the presence of a differential target.
  const bool helical = result.inputs.angle_deg != 0;
  const std::string hand = Html(HandText(result.hand));
  const std::string hob_hand = Html(HandText(result.hob_hand));
  std::string html;
  html += "<div class=\"two\">\n<div>\n<h2>工件</h2>\n<table>\n";
  html += Row("齿数 z", std::to_string(result.teeth));
  html += Row("法向模数 mn", Html(result.module_text) + "（" + ShortestText(result.inputs.module) + " mm）");
  // β is shown in degrees, minutes and seconds with its hand, followed by the angle as it was
  // typed.
  html += Row("螺旋角 β", helical ? Dms(result.inputs.angle_deg) + "，" + hand + "旋（输入 " + Html(result.angle_text) + "）"
                                  : "0（直齿）");
  html += Row("滚刀头数 K", Html(result.starts_text));
  html += Row("滚刀", hob_hand + "旋，导程角 λ " +
                          (result.lead_angle_deg ? Dms(result.lead_angle_deg) + "（输入 " + Html(result.lead_angle_text) + "）"
                                                 : std::string("未给出")));
  html += Row("齿宽 B", result.face_width_mm ? ShortestText(*result.face_width_mm) + " mm" : std::string("未给出"));
  html += "</table>\n</div>\n<div>\n<h2>机床</h2>\n<table>\n";
  html += Row("机床", Html(machine.name));
  std::string ef;
  // The machine's e/f pairs are joined with 、; for example, pairs (1, 1) and (2, 1) give
  // "1/1、2/1".
  for (const auto& [e, f] : machine.index_ef) ef += (ef.empty() ? "" : "、") + std::to_string(e) + "/" + std::to_string(f);
  html += Row("常数", "差动 C = " + Html(ConstantText(machine.differential_text, machine.differential_constant)) +
                          "；分齿 " + IndexConstantText(machine.index_constant, machine.index_constant_den) +
                          "·K/z；e/f " + ef);
  // The shaft distance is appended only where the machine gives one.
  html += Row("挂轮", "模数 " + ShortestText(machine.gear_module) + " mm，间隙 " + ShortestText(machine.clearance) + " 齿" +
                          (machine.shaft_distance ? "，输入轴到输出轴 " + ShortestText(*machine.shaft_distance) + " mm"
                                                  : std::string()));
  html += "</table>\n</div>\n</div>\n";
  return html;
}

// A differential's lead deviation with its verdict, red where 超差.
std::string VerdictHtml(const std::optional<LeadVerdict>& verdict, const std::optional<double>& share) {
  // Gives an empty string unless both the verdict and the tolerance share are present.
  if (!verdict || !share) return "";
  const std::string text = VerdictText(*verdict, *share);
  return *verdict == LeadVerdict::Out ? "<span class=\"warning\">" + text + "</span>" : text;
}

}  // namespace

std::u16string DefaultSheetName(std::int64_t teeth, std::string_view stamp) {
  // For example, 37 teeth gives 调整卡-37齿-<stamp>.html, with the stamp taken as given.
  return u"调整卡-" + AsciiText(std::to_string(teeth)) + u"齿-" + AsciiText(stamp) + u".html";
}

std::string SetupSheetHtml(const SetupResult& result, const SheetMeta& meta) {
  const MachineProfile& machine = result.profile;
  // A differential target is taken to mark a helical job.
  const bool helical = result.differential_target.has_value();
  // A differential is set for a helical gear, and for any under differential indexing.
  const bool indexing = result.method == SetupMethod::Differential;
  const bool with_differential = helical || indexing;
  const std::string hand = Html(HandText(result.hand));
  const std::string hob_hand = Html(HandText(result.hob_hand));
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The job's name goes into the title only when there is one.
  html += "<title>调整卡 " + (meta.job.empty() ? "" : Html(meta.job) + " ") + "z=" + std::to_string(result.teeth) +
          " " + Html(machine.name) + "</title>\n";
  html += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<div class=\"page\">\n";
  // A job list's sheets are printed together; each names its job, beside
  // the title, where a short drawing number takes no room of its own.
  html += "<h1>滚齿机调整卡" +
          (meta.job.empty() ? std::string() : "<span class=\"job\">　名称：" + Html(meta.job) + "</span>") + "</h1>\n";
  html += "<p class=\"meta\">编制时间 " + Html(meta.created) + "　·　Kestrova " + Html(meta.version) + "</p>\n";

  html += JobAndMachineHtml(result);
  // The card's height is kept for the drawings' room, estimated further down.
  const auto [card_html, card_mm] = GearCardHtml(result);
  html += card_html;

  // How the gear is indexed, and the feed it is cut with.
  const std::string direction = result.feed_up ? "向上" : "向下";
  // This text is used when the machine has no feed chain; the direction of feed is appended in
  // either case.
  std::string feed = "未给出（机床文件没有进给链），" + direction + "进给";
  if (result.feed) {
    feed = "a1/b1 = " + std::to_string(result.feed->a1) + "/" + std::to_string(result.feed->b1) + "，进给箱 g1/g2 = " +
           std::to_string(result.feed->g1) + "/" + std::to_string(result.feed->g2) + "，f = " +
           FixedText(result.feed->mm_per_turn, 4) + " mm/r（要求 " + PlainText(result.feed->wanted) + FeedBeyondText(*result.feed) + "），" +
           direction + "进给";
  }
  html += "<table class=\"method\">\n";
  html += Row("分齿方法", indexing ? "<b>差动分齿</b>：分齿挂轮按替代齿数 z0 = z + Δ 调，差动挂轮补上差数"
                                   : std::string("精确分齿"));
  // When exact indexing failed, its reason is shown, followed by the one gear whose addition would
  // allow exact indexing, if there is one.
  if (result.exact_failure) {
    html += Row("精确分齿", Html(result.exact_failure->detail()) +
                               (result.exact_failure->gear_to_add()
                                    ? "（若添一个 " + std::to_string(*result.exact_failure->gear_to_add()) +
                                          " 齿的挂轮，可用精确分齿）"
                                    : std::string()));
  }
  html += Row("进给", feed);
  html += "</table>\n";

  // Rank 1 in full.
  const SetupChoice& first = result.setups.front();
  const IndexChoice& index = first.index;
  // The index train is reordered into its mounting order under the machine's mount rule. The
  // result is used both for the 挂法 row and for the drawing.
  const auto index_mount = SetupArrangement(index.train.gears[0], index.train.gears[1], index.train.gears[2],
                                            index.train.gears[3], result.mount_rule);
  html += "<h2>第一名的调整</h2>\n<div class=\"two\">\n<div>\n<table>\n";
  if (first.indexing) {
    const Fraction& z0 = first.indexing->z0;
    // z0 is also shown as a decimal to four places; for example, 201/2 gives 100.5000.
    html += Row("差动分齿", "Δ = " + FractionText(first.indexing->delta.num, first.indexing->delta.den, true) +
                                "，z0 = " + FractionText(z0.num, z0.den, false) + "（" +
                                FixedText(static_cast<double>(z0.num) / static_cast<double>(z0.den), 4) + "）");
  }
  html += Row("分齿挂轮", "e/f = " + std::to_string(index.e) + "/" + std::to_string(index.f) + "，a/b × c/d = " +
                              std::to_string(index.target.p) + "/" + std::to_string(index.target.q) + "（精确）");
  // 算出 gives the train in the order it was computed, and 挂法 gives it in mounting order, naming the
  // pairs that were swapped.
  html += Row("算出", "a/b × c/d = " + GearsText(index.train.gears, " × "));
  html += Row("挂法", "a/b × c/d = " + GearsText(index_mount->gears, " × ") + SwapWords(index_mount->swapped, "a、c", "b、d"));
  html += "</table>\n</div>\n<div>\n<table>\n";
  std::optional<Arrangement> differential_mount;
  if (with_differential) {
    // Entry 0 of differential holds rank 1's train.
    const RankSetup& d = result.differential[0];
    differential_mount = d.mounting;
    html += Row("差动挂轮", "目标 " + ShortestText(first.differential_target) + "，算出 a2/b2 × c2/d2 = " +
                                GearsText({d.row.a2, d.row.b2, d.row.c2, d.row.d2}, " × "));
    html += Row("挂法", "a2/b2 × c2/d2 = " + GearsText(d.mounting->gears, " × ") + SwapWords(d.mounting->swapped, "a2、c2", "b2、d2"));
    html += Row("传动比", ShortestText(*d.ratio) + "，误差 " + SignificantText(d.row.error, 3));
    // The direction row appears only when Direction gives a non-zero turn.
    if (const int turn = Direction(result, first)) html += Row("方向", DirectionWords(turn) + "（惰轮按机床说明书）");
    const std::string deviation = d.helix_deviation_um
                                      ? FixedText(*d.helix_deviation_um, 2) + " µm（齿宽 B 上）" + VerdictHtml(d.verdict, d.tolerance_share)
                                      : std::string("—（未给出齿宽）");
    // Under differential indexing only the helix deviation is shown; a helical gear also gets the
    // cut angle β′ and its error Δβ.
    if (indexing) {
      html += Row("螺旋线偏差", deviation);
    } else {
      html += Row("螺旋角", "β′ = " + Dms(d.helix_angle_deg) + "，Δβ = " +
                              (d.helix_angle_error_arcsec ? FixedText(*d.helix_angle_error_arcsec, 2) + "″"
                                                          : std::string("—")) +
                              "，螺旋线偏差 " + deviation);
    }
    if (d.warning) html += Row("警告", "<span class=\"warning\">" + Html(*d.warning) + "</span>");
  } else {
    html += Row("差动挂轮", "直齿，不挂差动挂轮");
  }
  html += "</table>\n</div>\n</div>\n";
  const std::string relation = result.setting.same_hand ? "同旋向" : "异旋向";
  // The formula shown depends on the job: λ for a straight gear, β − λ for the same hand, and β +
  // λ for opposite hands.
  html += "<p class=\"setting\">滚刀安装角：" +
          (result.setting.angle_deg
               ? Html(DegreesMinutesSeconds(*result.setting.angle_deg)) + "（" + relation + "，" +
                     (!helical ? "直齿取 λ" : result.setting.same_hand ? "β − λ" : "β + λ") + "）"
               : "未给出滚刀导程角（" + relation + "）") +
          "　惰轮按机床说明书</p>\n";
  if (indexing) {
    html += "<ul class=\"cautions\">\n";
    for (const std::string_view caution : kIndexingCautions) html += "<li>" + Html(caution) + "</li>\n";
    html += "</ul>\n";
  }

  // The trains drawn to scale, as tall as the page leaves room for: a long
  // machine name wraps in its half-page cell (about 64 mm), the files'
  // paths across the page (about 160 mm, in the smaller type).
  const double extra_mm = (TextLines(ToUtf8(machine.name), 64, 3.2) - 1) * 4.6 +
                          (TextLines(ToUtf8(platform::DisplayPath(machine.file)), 160, 2.9) - 1) * 4.1 +
                          (TextLines(ToUtf8(platform::DisplayPath(result.library)), 160, 2.9) - 1) * 4.1 +
                          // a job's name: what the title's line (about 150 mm left) cannot hold
                          (meta.job.empty() ? 0 : std::ceil(std::max(0.0, (LabelEms(meta.job) + 4) * 3.9 - 150) / 190) * 5.2);
  // Differential indexing adds its feed and method rows, the exact method's
  // failure and the three cautions.
  const double indexing_mm =
      indexing ? 48 + (result.exact_failure ? TextLines(ToUtf8(result.exact_failure->detail()), 160, 3.2) * 4.6 : 0)
               : (result.feed ? 20 : 10);
  // The warnings of far-off differentials: rank 1's row (about 64 mm wide)
  // and the lines they add to ranks 2 and 3's error cells (30 or 35 mm).
  double warnings_mm = 0;
  // Each rank's differential is found at index rank − 1. Only ranks that use a differential and
  // carry a warning add height, with narrower cells under indexing because of the extra Δ column.
  for (const SetupChoice& setup : result.setups) {
    const RankSetup& d = result.differential[static_cast<std::size_t>(setup.rank - 1)];
    if (!setup.differential || !d.warning) continue;
    warnings_mm += setup.rank == 1 ? TextLines(*d.warning, 64, 3.2) * 4.8 + 1
                                   : TextLines(*d.warning, indexing ? 28 : 33, 2.9) * 4.3;
  }
  // The drawings get 110 mm less everything estimated above. For example, 20 mm for the method
  // rows and a 50 mm card leave 40 mm; if the total leaves 20 mm, the page goes tight and the
  // drawings are held at 28 mm.
  const double room = 100 - extra_mm - indexing_mm - card_mm - warnings_mm + 10;
  // Where even the smallest drawings leave too little room, the text takes
  // a smaller type (about 20 mm over the page) rather than a second page.
  const bool tight = room < 28;
  // Drawings are never drawn shorter than 28 mm or taller than 100 mm.
  const double drawing_height = std::clamp(room, 28.0, 100.0);
  html += "<div class=\"drawings\">\n";
  // A train that LayTrain cannot lay out gets no figure, and the other drawing still goes in.
  if (const auto layout = LayTrain(index_mount->gears, machine.gear_module, machine.shaft_distance)) {
    html += "<figure><figcaption>分齿挂轮（按比例）</figcaption>\n" + TrainSvg(*layout, {"a", "b", "c", "d"}, 92, drawing_height) +
            "</figure>\n";
  }
  if (differential_mount) {
    if (const auto layout = LayTrain(differential_mount->gears, machine.gear_module, machine.shaft_distance)) {
      html += "<figure><figcaption>差动挂轮（按比例）</figcaption>\n" +
              TrainSvg(*layout, {"a2", "b2", "c2", "d2"}, 92, drawing_height) + "</figure>\n";
    }
  }
  html += "</div>\n";

  // Ranks 2 and 3.
  if (result.setups.size() > 1) {
    // The trains' columns wide enough for a train on one line: a row that
    // wraps takes the room of the drawings.
    const char* columns = indexing            ? "12 44 34 40 30 30"
                          : with_differential ? "12 54 54 35 35"
                                              : "12 178";
    html += "<h2>第二名、第三名</h2>\n<table class=\"small\">\n<colgroup>";
    // Splits the width list at each space and writes one col element per number.
    for (std::string_view widths = columns; !widths.empty();) {
      const std::size_t blank = widths.find(' ');
      html += "<col style=\"width: " + std::string(widths.substr(0, blank)) + "mm\">";
      widths = blank == std::string_view::npos ? std::string_view{} : widths.substr(blank + 1);
    }
    html += "</colgroup>\n<tr><th>名次</th><th>分齿挂轮 e/f，a/b × c/d</th>";
    html += indexing ? "<th>Δ，z0</th>" : "";
    html += with_differential ? std::string("<th>差动挂轮 a2/b2 × c2/d2</th><th>误差</th><th>") +
                                    (indexing ? "螺旋线偏差 µm" : "Δβ″") + "</th></tr>\n"
                              : "</tr>\n";
    // Starts at index 1 because rank 1 is shown in full above. Each row is named from its own rank
    // field.
    for (std::size_t i = 1; i < result.setups.size(); ++i) {
      const SetupChoice& setup = result.setups[i];
      html += "<tr><td>" + std::string(kRankNames[setup.rank - 1]) + "</td><td>" + std::to_string(setup.index.e) +
              "/" + std::to_string(setup.index.f) + "，" + GearsText(setup.index.train.gears, " × ") + "</td>";
      if (setup.indexing) {
        html += "<td>" + FractionText(setup.indexing->delta.num, setup.indexing->delta.den, true) + "，" +
                FractionText(setup.indexing->z0.num, setup.indexing->z0.den, false) + "</td>";
      }
      if (with_differential) {
        const RankSetup& d = result.differential[static_cast<std::size_t>(setup.rank - 1)];
        // The error cell carries any warning under the number. The last cell shows the helix
        // deviation under indexing and Δβ otherwise, followed by the verdict word where there is
        // one.
        html += "<td>" + GearsText({d.row.a2, d.row.b2, d.row.c2, d.row.d2}, " × ") + "</td><td>" + SignificantText(d.row.error, 3) +
                (d.warning ? "<br><span class=\"warning\">" + Html(*d.warning) + "</span>" : std::string()) +
                "</td><td>" +
                (indexing ? (d.helix_deviation_um ? FixedText(*d.helix_deviation_um, 2) : std::string("—"))
                          : (d.helix_angle_error_arcsec ? FixedText(*d.helix_angle_error_arcsec, 2) : std::string("—"))) +
                (d.verdict ? " " + std::string(VerdictWord(*d.verdict)) : std::string()) + "</td>";
      }
      html += "</tr>\n";
    }
    html += "</table>\n";
  }
  // The files, across the page: a path may be as long as Windows allows.
  const std::u16string machine_file = platform::DisplayPath(machine.file);
  const std::u16string library_file = platform::DisplayPath(result.library);
  html += "<table class=\"small files\">\n";
  html += Row("机床文件", Html(machine_file));
  html += Row("挂轮库", Html(library_file));
  html += "</table>\n";
  html += "<div class=\"sign\"><span>编制：________________</span><span>审核：________________</span>"
          "<span>操作者：________________</span></div>\n";
  html += "</div>\n</body>\n</html>\n";
  // Tight type is applied after the page is built by replacing the first "<body>" (6 characters).
  // Escaping of user text means the first match found is the tag itself.
  if (tight) html.replace(html.find("<body>"), 6, "<body class=\"tight\">");
  return html;
}

std::u16string DefaultCheckSheetName(std::int64_t teeth, std::string_view stamp) {
  // Named like the set-up sheet but with the prefix 验算.
  return u"验算-" + AsciiText(std::to_string(teeth)) + u"齿-" + AsciiText(stamp) + u".html";
}

std::string CheckSheetHtml(const SetupResult& job, const CheckProblem& p, const CheckResult& c,
                           const std::optional<FeedChoice>& feed, const SheetMeta& meta) {
  const MachineProfile& machine = job.profile;
  // Formats four gears as "a/b × c/d".
  auto train = [](const std::array<std::int64_t, 4>& g) {
    return std::to_string(g[0]) + "/" + std::to_string(g[1]) + " × " + std::to_string(g[2]) + "/" + std::to_string(g[3]);
  };
  auto red = [](const std::string& text) { return "<span class=\"warning\">" + text + "</span>"; };
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<title>验算 z=" + std::to_string(job.teeth) + " " + Html(machine.name) + "</title>\n";
  html += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<div class=\"page\">\n";
  html += "<h1>滚齿机调整验算" +
          (meta.job.empty() ? std::string() : "<span class=\"job\">　名称：" + Html(meta.job) + "</span>") + "</h1>\n";
  html += "<p class=\"meta\">编制时间 " + Html(meta.created) + "　·　Kestrova " + Html(meta.version) + "</p>\n";
  html += JobAndMachineHtml(job);
  // The check sheet has no drawing room to size, so the card's height is ignored.
  html += GearCardHtml(job).first;

  html += "<h2>挂好的挂轮</h2>\n<div class=\"two\">\n<div>\n<table>\n";
  const double indexes = static_cast<double>(c.indexes.num) / static_cast<double>(c.indexes.den);
  html += Row("分齿挂轮", "e/f = " + std::to_string(p.e) + "/" + std::to_string(p.f) + "，a/b × c/d = " + train(p.index));
  // A whole number of teeth is shown without the decimal.
  html += Row("分的是", FractionText(c.indexes.num, c.indexes.den, false) + " 齿" +
                            (c.indexes.den == 1 ? "" : "（" + FixedText(indexes, 4) + "）"));
  // The cases are tried in order. First, indexing done first is flagged as wrong, with Δ shown as
  // if for differential indexing. Then come exact indexing and differential indexing with its Δ.
  // Next, a count that equals z exactly (num = z × den) yet matches neither method means a helical
  // gear is missing its differential. Any other count is wrong indexing.
  std::string method = c.index_first ? red(WrongIndexText(c.indexes, job.teeth)) + "；若按差动分齿看，Δ = " +
                                           FractionText(c.delta->num, c.delta->den, true) + "，差动挂轮见右"
                       : c.method == CheckMethod::Exact          ? "精确分齿"
                       : c.method == CheckMethod::Differential ? "差动分齿，Δ = " + FractionText(c.delta->num, c.delta->den, true)
                       : c.indexes.num == job.teeth * c.indexes.den ? red("螺旋齿轮要挂差动挂轮")
                                                                   : red(WrongIndexText(c.indexes, job.teeth));
  html += Row("分齿方法", method);
  if (feed) {
    html += Row("进给", "a1/b1 = " + std::to_string(feed->a1) + "/" + std::to_string(feed->b1) + "，进给箱 g1/g2 = " +
                           std::to_string(feed->g1) + "/" + std::to_string(feed->g2) + "，f = " +
                           FixedText(feed->mm_per_turn, 4) + " mm/r，" + (job.feed_up ? "向上" : "向下") + "进给");
  }
  // A present index_mounting holds the reason the train cannot be mounted.
  html += Row("挂法", c.index_mounting ? red("挂不上：" + *c.index_mounting) : std::string("挂得上"));
  html += "</table>\n</div>\n<div>\n<table>\n";
  if (c.differential) {
    const CheckedDifferential& d = *c.differential;
    // A checked differential is taken to come with the mounted differential train.
    html += Row("差动挂轮", "a2/b2 × c2/d2 = " + train(*p.differential) + "，" + DirectionWords(p.direction));
    html += Row("传动比", ShortestText(d.ratio) + "，需要 " + ShortestText(d.needed) + "，误差 " + SignificantText(d.error, 3));
    if (d.direction_wrong) {
      // The correct extra turn is the same as the table's turn when the needed ratio is positive,
      // and opposite when it is not.
      html += Row("方向", red(std::string("附加转动方向反了：应与工作台转向") + (d.needed > 0 ? "相同" : "相反")));
    }
    html += Row("切出", "β′ = " + Dms(d.helix_angle_deg) + "，导程 " +
                            (d.lead_mm ? FixedText(*d.lead_mm, 3) + " mm" : std::string("—")));
    html += Row("螺旋线偏差", (d.helix_deviation_um ? FixedText(*d.helix_deviation_um, 2) + " µm（齿宽 B 上）"
                                                   : std::string("—（未给出齿宽）")) +
                                  VerdictHtml(d.verdict, d.tolerance_share));
    if (d.warning) html += Row("警告", red(Html(*d.warning)));
    html += Row("挂法", c.differential_mounting ? red("挂不上：" + *c.differential_mounting) : std::string("挂得上"));
  } else {
    html += Row("差动挂轮", "未挂");
  }
  std::string missing;
  // Gears missing from the box, or short in number, are listed with 、 between them.
  for (const std::int64_t gear : c.not_in_box) missing += (missing.empty() ? "" : "、") + std::to_string(gear);
  html += Row("挂轮库", missing.empty() ? std::string("都在库里") : red("库里没有（或不够）：" + missing));
  html += "</table>\n</div>\n</div>\n";
  // The verdict rests entirely on c.Right().
  html += "<p class=\"setting\">结论：" +
          (c.Right() ? std::string("对，挂得上，挂轮都在库里") : red("不对，见上")) + "</p>\n";

  // The trains as mounted, where they mount.
  auto as_doubles = [](const std::array<std::int64_t, 4>& g) {
    return std::array<double, 4>{static_cast<double>(g[0]), static_cast<double>(g[1]), static_cast<double>(g[2]),
                                 static_cast<double>(g[3])};
  };
  html += "<div class=\"drawings\">\n";
  // A train is drawn only if it mounts, at a fixed 60 mm height, since no height is estimated for
  // this page.
  if (!c.index_mounting) {
    if (const auto layout = LayTrain(as_doubles(p.index), machine.gear_module, machine.shaft_distance)) {
      html += "<figure><figcaption>分齿挂轮（按比例）</figcaption>\n" + TrainSvg(*layout, {"a", "b", "c", "d"}, 92, 60) +
              "</figure>\n";
    }
  }
  if (p.differential && !c.differential_mounting) {
    if (const auto layout = LayTrain(as_doubles(*p.differential), machine.gear_module, machine.shaft_distance)) {
      html += "<figure><figcaption>差动挂轮（按比例）</figcaption>\n" +
              TrainSvg(*layout, {"a2", "b2", "c2", "d2"}, 92, 60) + "</figure>\n";
    }
  }
  html += "</div>\n";
  html += "<table class=\"small files\">\n";
  html += Row("机床文件", Html(platform::DisplayPath(machine.file)));
  html += Row("挂轮库", Html(platform::DisplayPath(job.library)));
  html += "</table>\n";
  html += "<div class=\"sign\"><span>挂轮：________________</span><span>验算：________________</span>"
          "<span>日期：________________</span></div>\n";
  html += "</div>\n</body>\n</html>\n";
  return html;
}

}  // namespace kestrova
