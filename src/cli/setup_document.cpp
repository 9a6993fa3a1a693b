#include "cli/setup_document.h"

#include <optional>
#include <string>

#include "app/run_document.h"
#include "app/setup_run.h"
#include "base/utf.h"
#include "cli/terminal.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova::cli {

namespace {

using nlohmann::json;

std::string Text(const std::u16string& text) { return ToUtf8(text); }
std::string Path(const std::filesystem::path& path) { return PathText(path); }

std::string MountText(const std::optional<Arrangement>& mounting, const char* first, const char* second) {
  if (!mounting) return "挂不上";
  return GearsText(mounting->gears, "*") + SwapWords(mounting->swapped, first, second);
}

std::string FeedLine(const SetupResult& result) {
  const std::string direction = result.feed_up ? "向上" : "向下";
  if (!result.feed) return "进给：机床文件没有给出进给链（" + direction + "进给）";
  const FeedChoice& feed = *result.feed;
  return "进给：a1/b1=" + std::to_string(feed.a1) + "/" + std::to_string(feed.b1) + "  进给箱 g1/g2=" +
         std::to_string(feed.g1) + "/" + std::to_string(feed.g2) + "  f=" + ShortestText(feed.mm_per_turn) +
         " mm/r（要求 " + PlainText(feed.wanted) + FeedBeyondText(feed) + "，" + direction + "进给）";
}

}  // namespace

std::vector<std::string> GearCardLines(const GearCard& card, std::optional<double> face_width_mm) {
  std::vector<std::string> lines;
  const GearGeometry& g = card.geometry;
  const Measurement& m = card.measurement;
  lines.push_back("切削：全齿高 h = " + FixedText(g.whole_depth, 3) + " mm（αn " + ShortestText(card.form.pressure_deg) +
                  "°，x " + ShortestText(card.form.shift) + "，齿顶圆 da " + FixedText(g.tip_diameter, 3) +
                  "，齿根圆 df " + FixedText(g.root_diameter, 3) + " mm）");
  std::string line = "公法线：" + BaseTangentText(card);
  if (m.base_tangent_fits == false) line += "；齿宽 " + ShortestText(*face_width_mm) + " mm 量不了公法线，改量跨球距";
  lines.push_back(line);
  lines.push_back("跨球距：" + OverBallsText(card));
  for (const std::string& warning : ToothWarnings(card)) lines.push_back("齿形：" + warning);
  std::vector<std::string> infeed;
  if (m.infeed_per_base_tangent) infeed.push_back(InfeedText("公法线", *m.infeed_per_base_tangent));
  if (m.infeed_per_over_balls) infeed.push_back(InfeedText("跨球距", *m.infeed_per_over_balls));
  if (!infeed.empty()) lines.push_back("进刀：" + infeed.front() + (infeed.size() > 1 ? "；" + infeed.back() : ""));
  const Tolerances& t = card.accuracy;
  std::string accuracy = "精度：" + std::to_string(t.grade) + " 级（" + std::string(StandardName(t.standard)) + "）";
  if (!t.left_out.empty()) {
    accuracy += "：不给公差，" + t.left_out;
  } else {
    accuracy += " " + TolerancesText(t) + (t.helix_slope ? "" : "（给出齿宽 B 才有 Fβ、fHβ）");
  }
  lines.push_back(accuracy);
  return lines;
}

void PrintSetupTable(const SetupResult& result) {
  const MachineProfile& machine = result.profile;
  PrintLine("机床：" + Text(machine.name) + "（" + Path(machine.file) + "）");
  PrintLine("  差动常数 C=" + ConstantText(machine.differential_text, machine.differential_constant) + "  分齿常数 " +
            IndexConstantText(machine.index_constant, machine.index_constant_den) + "  挂轮间隙 " + ShortestText(machine.clearance) + " 齿  挂轮库 " +
            Path(result.library));
  std::string workpiece = "工件：z=" + std::to_string(result.teeth) + "  mn=" + ShortestText(result.inputs.module) +
                          "  β=" + DegreesMinutesSeconds(result.inputs.angle_deg) + "（" +
                          Text(std::u16string(HandText(result.hand))) + "旋）  K=" + ShortestText(result.inputs.starts) +
                          "  滚刀" + Text(std::u16string(HandText(result.hob_hand))) + "旋";
  if (result.lead_angle_deg) workpiece += "  λ=" + DegreesMinutesSeconds(*result.lead_angle_deg);
  if (result.face_width_mm) workpiece += "  B=" + ShortestText(*result.face_width_mm) + " mm";
  PrintLine(workpiece);
  PrintLine(FeedLine(result));
  for (const std::string& line : GearCardLines(result.card, result.face_width_mm)) PrintLine(line);
  const bool indexing = result.method == SetupMethod::Differential;
  if (result.exact_failure) {
    PrintLine("精确分齿不行：" + Text(result.exact_failure->detail()));
    if (result.exact_failure->gear_to_add()) {
      PrintLine("若添一个 " + std::to_string(*result.exact_failure->gear_to_add()) + " 齿的挂轮，可用精确分齿");
    }
  }
  PrintLine(indexing ? "分齿方法：差动分齿（分齿挂轮按替代齿数 z0 = z + Δ 调，差动挂轮补上差数）" : "分齿方法：精确分齿");
  if (result.differential_target) {
    PrintLine("差动传动比 C·sinβ/(mn·K) = " + ShortestText(*result.differential_target));
  } else if (!indexing) {
    PrintLine("直齿：不用差动挂轮");
  }
  const char* names[] = {"第一名", "第二名", "第三名"};
  for (const SetupChoice& setup : result.setups) {
    const IndexChoice& index = setup.index;
    const auto& g = index.train.gears;
    const auto index_mount = SetupArrangement(g[0], g[1], g[2], g[3], result.mount_rule);
    PrintLine(names[setup.rank - 1]);
    if (setup.indexing) {
      const Fraction& z0 = setup.indexing->z0;
      PrintLine("  差动分齿  Δ=" + FractionText(setup.indexing->delta.num, setup.indexing->delta.den, true) +
                "  z0=" + FractionText(z0.num, z0.den, false) + "（" +
                FixedText(static_cast<double>(z0.num) / static_cast<double>(z0.den), 4) + "）  u=" +
                ShortestText(setup.indexing->u));
    }
    PrintLine("  分齿挂轮  e/f=" + std::to_string(index.e) + "/" + std::to_string(index.f) + "  a/b·c/d=" +
              std::to_string(index.target.p) + "/" + std::to_string(index.target.q) + "（精确）  a/b*c/d=" +
              GearsText(g, "*") + "  挂法 " + MountText(index_mount, "a、c", "b、d"));
    if (!setup.differential) continue;
    const RankSetup& d = result.differential[static_cast<std::size_t>(setup.rank - 1)];
    std::string line = "  差动挂轮  a2/b2*c2/d2=" + GearsText({d.row.a2, d.row.b2, d.row.c2, d.row.d2}, "*") + "  传动比 " +
                       ShortestText(*d.ratio) + "  目标 " + ShortestText(setup.differential_target) + "  误差 " +
                       ShortestText(d.row.error);
    if (const int direction = Direction(result, setup)) line += "  " + DirectionWords(direction);
    PrintLine(line);
    std::string figures = "           ";
    if (!setup.indexing) {
      figures += " β′=" + (d.helix_angle_deg ? DegreesMinutesSeconds(*d.helix_angle_deg) : "—") +
                 "  Δβ=" + (d.helix_angle_error_arcsec ? FixedText(*d.helix_angle_error_arcsec, 2) + "″" : "—") + " ";
    }
    figures += " 螺旋线偏差 " + (d.helix_deviation_um ? FixedText(*d.helix_deviation_um, 2) + " µm" : "（给出齿宽 B）");
    if (d.verdict) figures += " " + VerdictText(*d.verdict, *d.tolerance_share);
    figures += "  挂法 " + MountText(d.mounting, "a2、c2", "b2、d2");
    PrintLine(figures);
    if (d.warning) PrintLine("            " + Red(*d.warning));
  }
  if (indexing) {
    for (const std::string_view caution : kIndexingCautions) PrintLine("注意：" + std::string(caution));
  }
  const std::string relation = RelationWords(result.setting);
  if (result.setting.angle_deg) {
    PrintLine("滚刀安装角：" + DegreesMinutesSeconds(*result.setting.angle_deg) + "（" + relation + "，" +
              (result.inputs.angle_deg == 0 ? "直齿取 λ" : result.setting.same_hand ? "β − λ" : "β + λ") +
              "；惰轮按机床说明书）");
  } else {
    PrintLine("滚刀安装角：给出 --hob-lead-angle 才能算（" + relation + "）");
  }
}

std::optional<RunFailure> OpenWrittenSheet(const std::optional<std::filesystem::path>& sheet, bool open) {
  if (!sheet || !open) return std::nullopt;
  try {
    OpenSetupSheet(*sheet);
  } catch (const RunFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace kestrova::cli
