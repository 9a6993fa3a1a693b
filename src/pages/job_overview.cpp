#include "pages/job_overview.h"

#include <algorithm>

#include "base/utf.h"
#include "pages/train_drawing.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova {

namespace {

std::string Html(std::u16string_view text) { return EscapeMarkup(ToUtf8(text)); }

constexpr const char* kStyle = R"(
@page {
  size: A4 landscape; margin: 9mm 9mm 11mm;
  @bottom-center { content: "第 " counter(page) " 页 / 共 " counter(pages) " 页"; font-size: 8pt; }
}
* { box-sizing: border-box; }
body { margin: 0; font-family: "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "SimSun", sans-serif;
       font-size: 7pt; color: #000; }
.page { width: 279mm; margin: 0 auto; }
h1 { font-size: 14pt; margin: 0 0 1mm; }
h2 { font-size: 10pt; margin: 2.5mm 0 1mm; border-bottom: 0.3mm solid #000; }
.meta { margin: 0 0 1mm; color: #333; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
thead { display: table-header-group; }
th, td { border: 0.2mm solid #666; padding: 0.4mm 0.8mm; text-align: left; vertical-align: top;
         overflow-wrap: anywhere; }
th { background: #eee; font-weight: normal; }
td.line, td.figure { white-space: nowrap; overflow-wrap: normal; }
tr { break-inside: avoid; }
.warning, .failed { color: #c00; }
.indexing { background: #fff4d6; }
.note { margin: 1mm 0 1.5mm; padding: 0.8mm 2mm; border: 0.3mm solid #c00; }
.note p { margin: 0; }
.cautions { margin: 0.5mm 0 0; padding-left: 5mm; }
@media print { .page { width: auto; padding-right: 0.5mm; } }
)";

// Which way the differential's extra turn goes, short for a table cell.
std::string TurnText(int turn) { return turn > 0 ? "同向" : turn < 0 ? "反向" : "—"; }

// A train in the order it is mounted, the swaps marked as the sheet marks them.
std::string MountedText(const std::array<double, 4>& gears, const std::optional<Arrangement>& mounting,
                        const char* first, const char* second) {
  if (!mounting) return GearsText(gears, "×");
  return GearsText(mounting->gears, "×") + SwapWords(mounting->swapped, first, second);
}

}  // namespace

std::u16string DefaultOverviewName(std::string_view stamp) {
  return u"调整总表-" + AsciiText(stamp) + u".html";
}

std::string LinesText(const std::vector<int>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(lines[i]);
    if (j > i) text += "–" + std::to_string(lines[j]);
    i = j + 1;
  }
  return text;
}

std::string JobOverviewHtml(const Overview& overview, const SheetMeta& meta) {
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<title>调整总表 " + Html(overview.list_file) + "</title>\n";
  html += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<div class=\"page\">\n";
  html += "<h1>调整总表</h1>\n";
  html += "<p class=\"meta\">工件清单 " + Html(overview.list_file) + "　·　编制时间 " + EscapeMarkup(meta.created) +
          "　·　Kestrova " + EscapeMarkup(meta.version) + "</p>\n";
  const MachineProfile& machine = overview.machine;
  html += "<p class=\"meta\">机床 " + Html(machine.name) + "（" + Html(platform::DisplayPath(machine.file)) +
          "）：差动 C = " + EscapeMarkup(ConstantText(machine.differential_text, machine.differential_constant)) +
          "，分齿 " + IndexConstantText(machine.index_constant, machine.index_constant_den) + "·K/z，挂轮模数 " + ShortestText(machine.gear_module) +
          " mm，间隙 " + ShortestText(machine.clearance) + " 齿　·　挂轮库 " +
          Html(platform::DisplayPath(overview.box)) + "</p>\n";
  if (!overview.defaults.empty()) {
    html += "<p class=\"meta\">清单里没有的列按默认：" + Html(overview.defaults) + "</p>\n";
  }
  const bool any_indexing = std::any_of(overview.rows.begin(), overview.rows.end(), [](const OverviewRow& row) {
    return row.result != nullptr && row.result->method == SetupMethod::Differential;
  });
  if (any_indexing) {
    html += "<div class=\"note\"><p><b>注意</b>：差动分齿的工件（底色标出）切削时：</p>\n<ul class=\"cautions\">\n";
    for (const std::string_view caution : kIndexingCautions) html += "<li>" + EscapeMarkup(caution) + "</li>\n";
    html += "</ul></div>\n";
  }
  // 277 mm across: the line keeps to one line up to 99999.
  html += "<table>\n<colgroup><col style=\"width:9mm\"><col style=\"width:22mm\"><col style=\"width:8mm\">"
          "<col style=\"width:16mm\"><col style=\"width:7mm\"><col style=\"width:23mm\"><col style=\"width:36mm\">"
          "<col style=\"width:36mm\"><col style=\"width:8mm\"><col style=\"width:28mm\"><col style=\"width:16mm\">"
          "<col style=\"width:18mm\"><col style=\"width:24mm\"><col></colgroup>\n";
  html += "<thead><tr><th>行</th><th>名称</th><th>齿数</th><th>螺旋角 β</th><th>模数</th><th>方法</th>"
          "<th>分齿挂轮 e/f，挂法 a/b × c/d</th><th>差动挂轮 挂法 a2/b2 × c2/d2</th><th>附加转动</th>"
          "<th>进给 a1/b1，g1/g2，f</th><th>误差</th><th>螺旋线偏差</th><th>公法线 k，W mm</th><th>状态</th></tr>"
          "</thead>\n<tbody>\n";
  for (const OverviewRow& row : overview.rows) {
    const SetupResult* result = row.result;
    const bool indexing = result != nullptr && result->method == SetupMethod::Differential;
    html += indexing ? "<tr class=\"indexing\">" : "<tr>";
    html += "<td class=\"line\">" + std::to_string(row.line) + "</td><td>" + Html(row.name) + "</td><td>" +
            Html(row.teeth) + "</td>";
    if (result == nullptr) {
      html += "<td colspan=\"10\">—</td><td class=\"failed\">失败：" + Html(row.failure) + "</td></tr>\n";
      continue;
    }
    const SetupChoice& first = result->setups.front();
    const bool helical = result->differential_target.has_value();
    html += "<td>" + (helical ? Html(result->angle_text) + " " + ToUtf8(HandText(result->hand))
                              : std::string("0（直齿）")) +
            "</td><td>" + Html(result->module_text) + "</td>";
    std::string method = indexing ? "<b>差动分齿</b>" : "精确分齿";
    if (first.indexing) {
      method += " Δ = " + FractionText(first.indexing->delta.num, first.indexing->delta.den, true);
    }
    const auto& g = first.index.train.gears;
    html += "<td>" + method + "</td><td>" + std::to_string(first.index.e) + "/" + std::to_string(first.index.f) +
            "，" + MountedText(g, SetupArrangement(g[0], g[1], g[2], g[3], result->mount_rule), "a、c", "b、d") +
            "</td>";
    std::string status = "可用";
    std::string error = "—", deviation = "—";
    if (first.differential) {
      const RankSetup& d = result->differential[0];
      html += "<td>" + MountedText({d.row.a2, d.row.b2, d.row.c2, d.row.d2}, d.mounting, "a2、c2", "b2、d2") + "</td>";
      error = SignificantText(d.row.error, 3);
      if (d.helix_deviation_um) deviation = FixedText(*d.helix_deviation_um, 2) + " µm";
      if (d.verdict) {
        const std::string word(VerdictWord(*d.verdict));
        deviation += " " + (*d.verdict == LeadVerdict::Out ? "<span class=\"warning\">" + word + "</span>" : word);
      }
      if (d.warning) status = "<span class=\"warning\">" + EscapeMarkup(*d.warning) + "</span>";
    } else {
      html += "<td>直齿，不挂</td>";
    }
    html += "<td>" + TurnText(Direction(*result, first)) + "</td>";
    html += "<td>" + (result->feed ? std::to_string(result->feed->a1) + "/" + std::to_string(result->feed->b1) + "，" +
                                         std::to_string(result->feed->g1) + "/" + std::to_string(result->feed->g2) +
                                         "，" + FixedText(result->feed->mm_per_turn, 4)
                                   : std::string("—")) +
            "</td>";
    html += "<td class=\"figure\">" + error + "</td><td class=\"figure\">" + deviation + "</td>";
    const Measurement& m = result->card.measurement;
    std::string span = "—";
    if (m.base_tangent) {
      span = std::to_string(*m.span) + "，" + FixedText(*m.base_tangent, 4);
      if (m.base_tangent_limits) {
        span += "<br>" + FixedText((*m.base_tangent_limits)[0], 4) + "/" + FixedText((*m.base_tangent_limits)[1], 4);
      }
    }
    html += "<td class=\"figure\">" + span + "</td>";
    if (indexing) status += "；<span class=\"warning\">差动分齿：见表前注意</span>";
    html += "<td>" + status + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";
  html += "<h2>汇总</h2>\n<p>共 " + std::to_string(overview.rows.size()) + " 个工件：精确分齿 " +
          std::to_string(overview.exact) + "，差动分齿 " + std::to_string(overview.differential) + "，" +
          EscapeMarkup(FailedText(overview.failed, overview.failed_why)) + "。</p>\n";
  if (overview.gears_to_buy.empty()) {
    html += "<p>添购挂轮：不用添购。</p>\n";
  } else {
    html += "<table>\n<thead><tr><th style=\"width:30mm\">添购挂轮</th><th>可使精确分齿的工件（行）</th></tr></thead>\n";
    for (const OverviewGear& gear : overview.gears_to_buy) {
      html += "<tr><td>" + std::to_string(gear.teeth) + " 齿</td><td>" + LinesText(gear.lines) + "</td></tr>\n";
    }
    html += "</table>\n";
  }
  html += "</div>\n</body>\n</html>\n";
  return html;
}

std::string FailedText(int failed, const std::vector<std::pair<std::u16string, int>>& why) {
  std::string text = "失败 " + std::to_string(failed);
  std::string kinds;
  for (const auto& [kind, count] : why) kinds += (kinds.empty() ? "" : "，") + ToUtf8(kind) + " " + std::to_string(count);
  return kinds.empty() ? text : text + "（" + kinds + "）";
}

}  // namespace kestrova
