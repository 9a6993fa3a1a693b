// kestrova-cli setup [options]: the whole set-up of a gear on one machine,
// the exact index train and the differential train from the machine's one
// box of change gears. Nothing is written to Marlune.txt.
#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/setup_run.h"
#include "app/window_description.h"
#include "base/utf.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/engineering.h"
#include "cli/terminal.h"
#include "setup/figure_text.h"
#include "platform/file.h"

namespace kestrova::cli {

namespace {

using nlohmann::json;

struct SetupArguments {
  SetupTexts texts = InitialSetupTexts();
  MethodChoice method = MethodChoice::Auto;
  bool as_json = false;
  std::optional<std::u16string> sheet;  // a named sheet
  bool write_sheet = false;             // --sheet or --open-sheet
  bool open_sheet = false;
};

// Parses the arguments; false when --help answered already. Throws UsageError.
bool Parse(std::vector<std::string> arguments, const Language& language, SetupArguments& parsed) {
  const auto& say = language;
  CLI::App app{say("找出一台滚齿机加工一个齿轮的整套挂轮：精确的分齿挂轮 a/b·c/d 和差动挂轮\n"
                   "a2/b2·c2/d2，都取自机床的同一箱挂轮，每个挂轮只用一次，而且都挂得上。\n"
                   "挂轮箱配不出时，指出添购哪一个挂轮。不写 Marlune.txt。",
                   "Finds the whole set-up of a gear on a hobbing machine: the exact index train\n"
                   "a/b*c/d and the differential train a2/b2*c2/d2, all from the machine's one box\n"
                   "of change gears, each gear used once, both mountable. When the box cannot do it,\n"
                   "names the one gear to buy. Writes nothing to Marlune.txt."),
               "kestrova-cli setup"};
  UseHelpLanguage(app, language);
  app.set_help_flag("-h,--help", say("显示本帮助并退出", "print this help and exit"));
  std::optional<std::string> machine, teeth, module, angle, starts, library, hand, hob_hand, lead, face_width,
      feed, feed_direction, method;
  app.add_option("--machine", machine, say("机床文件（默认 机床.toml）", "machine profile (default 机床.toml)"))
      ->type_name("FILE");
  app.add_option("--teeth", teeth, say("工件齿数 z，正整数（必须给出）", "the workpiece's tooth count z (required)"))
      ->type_name("TEETH");
  app.add_option("--module", module, say("工件法向模数 mn（默认 \"20 mm\"）", "normal module mn (default \"20 mm\")"));
  app.add_option("--angle", angle, say("工件螺旋角 β（默认 9°9'9\"；0 为直齿）", "helix angle β (default 9°9'9\"; 0 for spur)"));
  app.add_option("--starts", starts, say("滚刀头数 K，正整数（默认 1）", "hob starts K, a whole number (default 1)"));
  app.add_option("--library", library, say("挂轮库文件，代替机床文件里的", "change-gear box, instead of the profile's"))
      ->type_name("FILE");
  app.add_option("--hand", hand, say("工件旋向：左 或 右（默认 右）", "the workpiece's hand: 左 or 右 (default 右)"))
      ->type_name("HAND");
  app.add_option("--hob-hand", hob_hand, say("滚刀旋向：左 或 右（默认 右）", "the hob's hand: 左 or 右 (default 右)"))
      ->type_name("HAND");
  app.add_option("--hob-lead-angle", lead, say("滚刀导程角 λ，用于滚刀安装角", "the hob's lead angle λ, for the setting angle"));
  app.add_option("--face-width", face_width, say("齿宽 B，单位 mm，大于 0，用于螺旋线偏差", "face width B in mm, above 0"))
      ->type_name("NUMBER");
  app.add_option("--feed", feed, say("进给量 f，每转毫米数，大于 0（默认 1）", "the wanted feed f, mm per table turn (default 1)"))
      ->type_name("NUMBER");
  app.add_option("--feed-direction", feed_direction,
                 say("进给方向：向下 或 向上（默认 向下）", "the feed's direction: 向下 (down) or 向上 (up; default 向下)"))
      ->type_name("DIR");
  app.add_option("--method", method,
                 say("分齿方法：auto（默认：配不出精确分齿时差动分齿）、exact 或 differential",
                     "indexing: auto (default: differential where exact cannot), exact or differential"))
      ->type_name("METHOD");
  std::optional<std::string> sheet;
  app.add_option("--sheet", sheet, say("把调整卡（HTML）写到这个文件；文件已存在时不覆盖",
                                       "write the set-up sheet (HTML) to this file, never over another"))
      ->type_name("FILE");
  app.add_flag("--open-sheet", parsed.open_sheet,
               say("写出调整卡并用浏览器打开（不给 --sheet 时写到 Marlune.txt 所在的文件夹）",
                   "write the sheet and open it in the browser (by default where Marlune.txt goes)"));
  app.add_flag("--json", parsed.as_json, say("输出一个 JSON 文档", "print one JSON document"));
  if (!ParseCommandLine(app, std::move(arguments), language)) return false;
  for (const auto& [option, text] : {std::pair{"--machine", &machine}, {"--teeth", &teeth}, {"--module", &module},
                                     {"--angle", &angle}, {"--starts", &starts}, {"--library", &library},
                                     {"--hob-lead-angle", &lead}, {"--feed", &feed}}) {
    RequireFieldText(option, *text, language);
  }
  if (feed_direction && *feed_direction != "向下" && *feed_direction != "向上") {
    throw UsageError(FromUtf8(std::string("--feed-direction") +
                              say(" 的值须为“向下”或“向上”", " takes 向下 or 向上, not \"") +
                              (language.chinese ? "" : *feed_direction + "\"")));
  }
  if (method) {
    if (*method == "auto") {
      parsed.method = MethodChoice::Auto;
    } else if (*method == "exact") {
      parsed.method = MethodChoice::Exact;
    } else if (*method == "differential") {
      parsed.method = MethodChoice::Differential;
    } else {
      throw UsageError(FromUtf8(std::string("--method") +
                                say(" 的值须为 auto、exact 或 differential", " takes auto, exact or differential, not \"") +
                                (language.chinese ? "" : *method + "\"")));
    }
  }
  if (!teeth) throw UsageError(FromUtf8(say("缺少 --teeth：工件齿数 z 必须给出", "--teeth is required")));
  for (const auto& [option, text] : {std::pair{"--hand", &hand}, {"--hob-hand", &hob_hand}}) {
    if (*text && **text != "左" && **text != "右") {
      throw UsageError(FromUtf8(std::string(option) + say(" 的值须为“左”或“右”", " takes 左 or 右, not \"") +
                                (language.chinese ? "" : **text + "\"")));
    }
  }
  if (face_width) StrictNumber("--face-width", *face_width, 0, true, language);
  SetupTexts& texts = parsed.texts;
  auto take = [](std::u16string& field, const std::optional<std::string>& given) {
    if (given) field = FromUtf8(*given);
  };
  take(texts.machine_file, machine);
  take(texts.teeth, teeth);
  take(texts.module, module);
  take(texts.angle, angle);
  take(texts.starts, starts);
  take(texts.hand, hand);
  take(texts.hob_hand, hob_hand);
  take(texts.lead_angle, lead);
  take(texts.face_width, face_width);
  take(texts.feed, feed);
  take(texts.feed_direction, feed_direction);
  if (library) texts.library = FromUtf8(*library);
  RequireFieldText("--sheet", sheet, language);
  if (sheet) parsed.sheet = FromUtf8(*sheet);
  parsed.write_sheet = sheet.has_value() || parsed.open_sheet;
  return true;
}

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
         " mm/r（要求 " + ShortestText(feed.wanted) + "，" + direction + "进给）";
}

void PrintTable(const SetupResult& result) {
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

json OrNull(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

json Document(const SetupResult& result) {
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

}  // namespace

int SetupCommand(std::vector<std::string> arguments) {
  const Language language = UserLanguage();
  SetupArguments parsed;
  try {
    if (!Parse(arguments, language, parsed)) return kExitSuccess;
  } catch (const UsageError& error) {
    return ReportUsageError(error, AsksForJson(arguments), language);
  }
  try {
    const SetupResult result = SetupRun(parsed.texts, parsed.method);
    std::optional<std::filesystem::path> sheet;
    if (parsed.write_sheet) sheet = WriteSetupSheet(result, parsed.sheet, std::chrono::system_clock::now());
    // The sheet is written: a browser that does not start must not hide it.
    std::optional<RunFailure> browser_failure;
    if (sheet && parsed.open_sheet) {
      try {
        OpenSetupSheet(*sheet);
      } catch (const RunFailure& failure) {
        browser_failure = failure;
      }
    }
    return Deliver(
        parsed.as_json,
        [&] {
          json document = Document(result);
          document["sheet"] = sheet ? json(Path(*sheet)) : json(nullptr);
          return document;
        },
        [&] {
          PrintTable(result);
          if (sheet) PrintLine("调整卡：" + Path(*sheet));
        },
        browser_failure, u"无法输出结果（标准输出已关闭或已满）");
  } catch (const RunFailure& failure) {
    return ReportFailure(failure, parsed.as_json);
  }
}

}  // namespace kestrova::cli
