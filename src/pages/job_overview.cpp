#include "pages/job_overview.h"

#include "base/utf.h"
#include "pages/train_drawing.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova {

namespace {

std::string Html(std::u16string_view text) { return EscapeMarkup(ToUtf8(text)); }

constexpr const char* kStyle = R"(
@page { size: A4 landscape; margin: 10mm; }
* { box-sizing: border-box; }
body { margin: 0; font-family: "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "SimSun", sans-serif;
       font-size: 8.5pt; color: #000; }
.page { width: 277mm; margin: 0 auto; }
h1 { font-size: 14pt; margin: 0 0 1mm; }
h2 { font-size: 10pt; margin: 2.5mm 0 1mm; border-bottom: 0.3mm solid #000; }
.meta { margin: 0 0 1mm; color: #333; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
th, td { border: 0.2mm solid #666; padding: 0.5mm 1.2mm; text-align: left; vertical-align: top;
         overflow-wrap: anywhere; }
th { background: #eee; font-weight: normal; }
tr { break-inside: avoid; }
.warning, .failed { color: #c00; }
.indexing { background: #fff4d6; }
.cautions { margin: 1mm 0; padding-left: 5mm; }
@media print { .page { width: auto; padding-right: 0.5mm; } }
)";

}  // namespace

std::u16string DefaultOverviewName(std::string_view stamp) {
  return u"调整总表-" + AsciiText(stamp) + u".html";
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
          "）：差动 C = " + ShortestText(machine.differential_constant) + "，分齿 " +
          std::to_string(machine.index_constant) + "·K/z，挂轮模数 " + ShortestText(machine.gear_module) +
          " mm，间隙 " + ShortestText(machine.clearance) + " 齿</p>\n";
  html += "<table>\n<colgroup><col style=\"width:9mm\"><col style=\"width:38mm\"><col style=\"width:10mm\">"
          "<col style=\"width:22mm\"><col style=\"width:34mm\"><col style=\"width:32mm\"><col style=\"width:18mm\">"
          "<col style=\"width:20mm\"><col></colgroup>\n";
  html += "<tr><th>行</th><th>名称</th><th>齿数</th><th>方法</th><th>分齿挂轮 e/f，a/b × c/d</th>"
          "<th>差动挂轮 a2/b2 × c2/d2</th><th>误差</th><th>螺旋线偏差</th><th>状态</th></tr>\n";
  bool any_indexing = false;
  for (const OverviewRow& row : overview.rows) {
    const SetupResult* result = row.result;
    const bool indexing = result != nullptr && result->method == SetupMethod::Differential;
    any_indexing = any_indexing || indexing;
    html += indexing ? "<tr class=\"indexing\">" : "<tr>";
    html += "<td>" + std::to_string(row.line) + "</td><td>" + Html(row.name) + "</td><td>" + Html(row.teeth) + "</td>";
    if (result == nullptr) {
      html += "<td>—</td><td colspan=\"4\"></td><td class=\"failed\">失败：" + Html(row.failure) + "</td></tr>\n";
      continue;
    }
    const SetupChoice& first = result->setups.front();
    std::string method = indexing ? "<b>差动分齿</b>" : "精确分齿";
    if (first.indexing) {
      method += "<br>Δ = " + FractionText(first.indexing->delta.num, first.indexing->delta.den, true);
    }
    html += "<td>" + method + "</td><td>" + std::to_string(first.index.e) + "/" + std::to_string(first.index.f) +
            "，" + GearsText(first.index.train.gears, " × ") + "</td>";
    std::string status = "可用";
    if (first.differential) {
      const RankSetup& d = result->differential[0];
      html += "<td>" + GearsText({d.row.a2, d.row.b2, d.row.c2, d.row.d2}, " × ") + "</td><td>" +
              SignificantText(d.row.error, 3) + "</td><td>" +
              (d.helix_deviation_um ? FixedText(*d.helix_deviation_um, 2) + " µm" : std::string("—")) + "</td>";
      if (d.warning) status = "<span class=\"warning\">" + EscapeMarkup(*d.warning) + "</span>";
    } else {
      html += "<td>直齿，不挂</td><td>—</td><td>—</td>";
    }
    if (indexing) status += "；<span class=\"warning\">差动分齿：见下方注意</span>";
    html += "<td>" + status + "</td></tr>\n";
  }
  html += "</table>\n";
  if (any_indexing) {
    html += "<p>差动分齿的工件（底色标出）切削时注意：</p>\n<ul class=\"cautions\">\n";
    for (const std::string_view caution : kIndexingCautions) html += "<li>" + EscapeMarkup(caution) + "</li>\n";
    html += "</ul>\n";
  }
  html += "<h2>汇总</h2>\n<p>共 " + std::to_string(overview.rows.size()) + " 个工件：精确分齿 " +
          std::to_string(overview.exact) + "，差动分齿 " + std::to_string(overview.differential) + "，" +
          EscapeMarkup(FailedText(overview.failed, overview.failed_why)) + "。</p>\n";
  if (overview.gears_to_buy.empty()) {
    html += "<p>添购挂轮：不用添购。</p>\n";
  } else {
    html += "<table>\n<tr><th style=\"width:30mm\">添购挂轮</th><th>可使精确分齿的工件（行）</th></tr>\n";
    for (const OverviewGear& gear : overview.gears_to_buy) {
      std::string lines;
      for (const int line : gear.lines) lines += (lines.empty() ? "" : "、") + std::to_string(line);
      html += "<tr><td>" + std::to_string(gear.teeth) + " 齿</td><td>" + lines + "</td></tr>\n";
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
