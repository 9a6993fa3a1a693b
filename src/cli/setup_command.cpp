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
#include "cli/job_options.h"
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
  JobOptions job;
  job.Add(app, language);
  std::optional<std::string> method;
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
  job.Check(language);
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
  job.Into(parsed.texts);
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
    const std::optional<RunFailure> browser_failure = OpenWrittenSheet(sheet, parsed.open_sheet);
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
