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
#include "cli/setup_document.h"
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
  std::optional<std::string> pressure_angle, shift, addendum, root_clearance, grade, standard, deviation, span, ball;
  app.add_option("--pressure-angle", pressure_angle, say("法向压力角 αn（默认 20°）", "normal pressure angle αn (default 20°)"));
  app.add_option("--shift", shift, say("变位系数 x，-1 到 1（默认 0）", "profile shift coefficient x, -1 to 1 (default 0)"))
      ->type_name("NUMBER");
  app.add_option("--addendum", addendum, say("齿顶高系数 ha*，0.5 到 1.5（默认 1）", "addendum coefficient ha*, 0.5 to 1.5 (default 1)"))
      ->type_name("NUMBER");
  app.add_option("--root-clearance", root_clearance,
                 say("顶隙系数 c*，0 到 0.5（默认 0.25）", "root clearance coefficient c*, 0 to 0.5 (default 0.25)"))
      ->type_name("NUMBER");
  app.add_option("--grade", grade, say("精度等级（默认 7）", "accuracy grade (default 7)"))->type_name("GRADE");
  app.add_option("--standard", standard,
                 say("精度标准：2008（GB/T 10095.1-2008，默认）或 2013（ISO 1328-1:2013）",
                     "tolerance standard: 2008 (GB/T 10095.1-2008, default) or 2013 (ISO 1328-1:2013)"))
      ->type_name("YEAR");
  app.add_option("--thickness-deviation", deviation,
                 say("图纸上的齿厚上、下偏差，µm，例如 --thickness-deviation=-80/-160",
                     "the drawing's upper/lower tooth thickness deviations in µm, e.g. --thickness-deviation=-80/-160"))
      ->type_name("UP/LOW");
  app.add_option("--span", span, say("公法线跨齿数 k，代替算出的", "the span k for W, instead of the computed one"))
      ->type_name("K");
  app.add_option("--ball", ball, say("量球（量棒）直径 dp，mm（默认取机床文件所列最接近 1.68·mn 的）",
                                     "ball or pin diameter dp in mm (default: the profile's nearest 1.68·mn)"))
      ->type_name("NUMBER");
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
                                     {"--hob-lead-angle", &lead}, {"--feed", &feed},
                                     {"--pressure-angle", &pressure_angle}, {"--shift", &shift},
                                     {"--addendum", &addendum}, {"--root-clearance", &root_clearance},
                                     {"--grade", &grade}, {"--thickness-deviation", &deviation}, {"--span", &span},
                                     {"--ball", &ball}}) {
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
  if (standard && *standard != "2008" && *standard != "2013") {
    throw UsageError(FromUtf8(std::string("--standard") + say(" 的值须为 2008 或 2013", " takes 2008 or 2013, not \"") +
                              (language.chinese ? "" : *standard + "\"")));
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
  take(texts.pressure_angle, pressure_angle);
  take(texts.shift, shift);
  take(texts.addendum, addendum);
  take(texts.root_clearance, root_clearance);
  take(texts.grade, grade);
  take(texts.standard, standard);
  take(texts.thickness_deviation, deviation);
  take(texts.span, span);
  take(texts.ball, ball);
  if (library) texts.library = FromUtf8(*library);
  RequireFieldText("--sheet", sheet, language);
  if (sheet) parsed.sheet = FromUtf8(*sheet);
  parsed.write_sheet = sheet.has_value() || parsed.open_sheet;
  return true;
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
          json document = SetupDocument(result);
          document["sheet"] = sheet ? json(PathText(*sheet)) : json(nullptr);
          return document;
        },
        [&] {
          PrintSetupTable(result);
          if (sheet) PrintLine("调整卡：" + PathText(*sheet));
        },
        browser_failure, u"无法输出结果（标准输出已关闭或已满）");
  } catch (const RunFailure& failure) {
    return ReportFailure(failure, parsed.as_json);
  }
}

}  // namespace kestrova::cli
