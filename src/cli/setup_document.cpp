#include "cli/setup_document.h"

#include <optional>
#include <string>

#include "base/utf.h"
#include "cli/terminal.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova::cli {

namespace {

using nlohmann::json;

std::string Text(const std::u16string& text) { return ToUtf8(text); }
std::string Path(const std::filesystem::path& path) { return ToUtf8(platform::DisplayPath(path)); }

std::string MountText(const std::optional<Arrangement>& mounting, const char* first, const char* second) {
  if (!mounting) return "挂不上";
  return GearsText(mounting->gears, "*") + SwapWords(mounting->swapped, first, second);
}

std::string RelationText(const HobSetting& setting) { return setting.same_hand ? "同旋向" : "异旋向"; }

std::string FeedLine(const SetupResult& result) {
  const std::string direction = result.feed_up ? "向上" : "向下";
  if (!result.feed) return "进给：机床文件没有给出进给链（" + direction + "进给）";
  const FeedChoice& feed = *result.feed;
  return "进给：a1/b1=" + std::to_string(feed.a1) + "/" + std::to_string(feed.b1) + "  进给箱 g1/g2=" +
         std::to_string(feed.g1) + "/" + std::to_string(feed.g2) + "  f=" + ShortestText(feed.mm_per_turn) +
         " mm/r（要求 " + PlainText(feed.wanted) + FeedBeyondText(feed) + "，" + direction + "进给）";
}

}  // namespace

void PrintSetupTable(const SetupResult& result) {
  const MachineProfile& machine = result.profile;
  PrintLine("机床：" + Text(machine.name) + "（" + Path(machine.file) + "）");
  PrintLine("  差动常数 C=" + ShortestText(machine.differential_constant) + "  分齿常数 " +
            std::to_string(machine.index_constant) + "  挂轮间隙 " + ShortestText(machine.clearance) + " 齿  挂轮库 " +
            Path(result.library));
  std::string workpiece = "工件：z=" + std::to_string(result.teeth) + "  mn=" + ShortestText(result.inputs.module) +
                          "  β=" + DegreesMinutesSeconds(result.inputs.angle_deg) + "（" +
                          Text(std::u16string(HandText(result.hand))) + "旋）  K=" + ShortestText(result.inputs.starts) +
                          "  滚刀" + Text(std::u16string(HandText(result.hob_hand))) + "旋";
  if (result.lead_angle_deg) workpiece += "  λ=" + DegreesMinutesSeconds(*result.lead_angle_deg);
  if (result.face_width_mm) workpiece += "  B=" + ShortestText(*result.face_width_mm) + " mm";
  PrintLine(workpiece);
  PrintLine(FeedLine(result));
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
    figures += "  挂法 " + MountText(d.mounting, "a2、c2", "b2、d2");
    PrintLine(figures);
    if (d.warning) PrintLine("            " + Red(*d.warning));
  }
  if (indexing) {
    for (const std::string_view caution : kIndexingCautions) PrintLine("注意：" + std::string(caution));
  }
  const std::string relation = RelationText(result.setting);
  if (result.setting.angle_deg) {
    PrintLine("滚刀安装角：" + DegreesMinutesSeconds(*result.setting.angle_deg) + "（" + relation + "，" +
              (result.inputs.angle_deg == 0 ? "直齿取 λ" : result.setting.same_hand ? "β − λ" : "β + λ") +
              "；惰轮按机床说明书）");
  } else {
    PrintLine("滚刀安装角：给出 --hob-lead-angle 才能算（" + relation + "）");
  }
}

namespace {

json OrNull(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

json SetupDocument(const SetupResult& result) {
  const MachineProfile& machine = result.profile;
  json ef = json::array();
  for (const auto& [e, f] : machine.index_ef) ef.push_back({e, f});
  json document;
  document["machine"] = {{"name", Text(machine.name)},
                         {"file", Path(machine.file)},
                         {"differential_constant", machine.differential_constant},
                         {"index_constant", machine.index_constant},
                         {"index_ef", ef},
                         {"clearance", machine.clearance},
                         {"gear_module", machine.gear_module},
                         {"library", Path(result.library)},
                         {"buyable", {machine.buyable_low, machine.buyable_high}},
                         {"shaft_distance", OrNull(machine.shaft_distance)}};
  const json hands = {{"workpiece", Text(std::u16string(HandText(result.hand)))},
                      {"hob", Text(std::u16string(HandText(result.hob_hand)))}};
  document["workpiece"] = {{"teeth", result.teeth},       {"module", result.inputs.module},
                           {"angle_deg", result.inputs.angle_deg}, {"starts", result.inputs.starts},
                           {"hands", hands},             {"face_width", OrNull(result.face_width_mm)},
                           {"hob_lead_angle_deg", OrNull(result.lead_angle_deg)}};
  document["differential_target"] = OrNull(result.differential_target);
  document["method"] = result.method == SetupMethod::Differential ? "differential" : "exact";
  document["feed"] = nullptr;
  if (result.feed) {
    const FeedChoice& feed = *result.feed;
    document["feed"] = {{"gears", {feed.a1, feed.b1}},
                        {"box", {feed.g1, feed.g2}},
                        {"mm_per_turn", feed.mm_per_turn},
                        {"wanted", feed.wanted},
                        {"direction", result.feed_up ? "向上" : "向下"}};
  }
  if (result.exact_failure) {
    const RunFailure& failure = *result.exact_failure;
    document["exact_failure"] = {{"kind", std::string(KindId(failure.kind()))},
                                 {"message", Text(failure.message())},
                                 {"add_gear", failure.gear_to_add() ? json(*failure.gear_to_add()) : json(nullptr)}};
  }
  json setups = json::array();
  for (const SetupChoice& setup : result.setups) {
    const IndexChoice& index = setup.index;
    const auto& g = index.train.gears;
    const auto index_mount = *SetupArrangement(g[0], g[1], g[2], g[3], result.mount_rule);
    json entry = {{"rank", setup.rank},
                  {"index",
                   {{"e", index.e},
                    {"f", index.f},
                    {"target", {index.target.p, index.target.q}},
                    {"gears", g},
                    {"mount", index_mount.gears},
                    {"swapped", std::string(index_mount.swapped)}}},
                  {"differential", nullptr},
                  {"delta", nullptr},
                  {"z0", nullptr},
                  {"direction", nullptr}};
    if (setup.indexing) {
      entry["delta"] = {setup.indexing->delta.num, setup.indexing->delta.den};
      entry["z0"] = {setup.indexing->z0.num, setup.indexing->z0.den};
      entry["u"] = setup.indexing->u;
    }
    if (const int direction = Direction(result, setup)) entry["direction"] = direction > 0 ? "same" : "opposite";
    if (setup.differential) {
      const RankSetup& d = result.differential[static_cast<std::size_t>(setup.rank - 1)];
      entry["differential"] = {{"gears", {d.row.a2, d.row.b2, d.row.c2, d.row.d2}},
                               {"mount", d.mounting->gears},
                               {"swapped", std::string(d.mounting->swapped)},
                               {"ratio", *d.ratio},
                               {"error", d.row.error},
                               {"target", setup.differential_target},
                               {"helix_angle_deg", OrNull(d.helix_angle_deg)},
                               {"helix_angle_error_arcsec", OrNull(d.helix_angle_error_arcsec)},
                               {"helix_deviation_um", OrNull(d.helix_deviation_um)},
                               {"warning", d.warning ? json(*d.warning) : json(nullptr)}};
    }
    setups.push_back(entry);
  }
  document["setups"] = setups;
  document["setting_angle_deg"] = OrNull(result.setting.angle_deg);
  document["hands"] = {{"workpiece", hands["workpiece"]}, {"hob", hands["hob"]}, {"relation", RelationText(result.setting)}};
  return document;
}


std::string PathText(const std::filesystem::path& path) { return Path(path); }

}  // namespace kestrova::cli
