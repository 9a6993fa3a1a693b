// kestrova-cli [options]: the calculation of the window's button. Each option
// defaults to the window's initial text; the report is appended to
// Marlune.txt and printed, and with --details, --json or --mountable the
// engineer's view of the ranks goes with it.
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/calculation_run.h"
#include "app/window_description.h"
#include "base/run_failure.h"
#include "base/utf.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/engineering.h"
#include "cli/terminal.h"
#include "platform/file.h"
#include "report/report.h"

namespace kestrova::cli {

namespace {

// The help's words, in Chinese for a Chinese user and in English otherwise.
struct HelpTexts {
  const char* about;
  const char* library;
  const char* constant;
  const char* angle;
  const char* module;
  const char* starts;
  const char* open;
  const char* details;
  const char* json;
  const char* mountable;
  const char* clearance;
  const char* face_width;
  const char* help;
  const char* version;
  const char* default_word;
};

constexpr HelpTexts kEnglish{
    "Finds the change gears a2/b2*c2/d2 = C*sin(beta)/mn/K of a hobbing machine's differential,\n"
    "appends the report to Marlune.txt and prints it. Each option defaults to the window's\n"
    "initial text. 'kestrova-cli setup --help' tells of the machine's whole set-up.",
    "change-gear library file", "machine constant C", "helix angle, e.g. 9°9'9\"", "normal module mn",
    "number of hob starts K", "open the report in the text editor afterwards",
    "after the report, a table of the ranks: ratio, relative error, helix angle, helix deviation, mounting",
    "print one JSON document instead of the report lines",
    "rank only the combinations that can be mounted with the clearance",
    "clearance between the gears on the quadrant, in teeth, at least 0 (default 15)",
    "face width B in mm, above 0, for the helix deviation",
    "print this help and exit", "print the version and exit", "default"};

constexpr HelpTexts kChinese{
    "计算滚齿机差动挂轮 a2/b2*c2/d2 = C*sin(β)/mn/K，把报告追加到 Marlune.txt 并显示出来。\n"
    "各选项的默认值就是窗口里的初始内容。整台机床的调整见 kestrova-cli setup --help。",
    "挂轮库文件", "机床差动常数 C", "工件螺旋角，例如 9°9'9\"", "工件法向模数 mn", "滚刀头数 K",
    "算完后用文本编辑器打开报告",
    "报告之后列出各名次的传动比、相对误差、实际螺旋角、螺旋线偏差和挂法",
    "输出一个 JSON 文档，代替报告各行",
    "只在能挂上的组合里选（按挂轮间隙）",
    "挂轮架上挂轮之间的间隙，单位为齿，不小于 0（默认 15）",
    "齿宽 B，单位 mm，大于 0，用于计算螺旋线偏差",
    "显示本帮助并退出", "显示版本并退出", "默认"};

// " (default \"20 mm\")": an option's help ends with the window's initial text.
std::string Default(const HelpTexts& words, const std::u16string& initial) {
  const std::string text = ToUtf8(initial);
  return std::string(" (") + words.default_word + " " +
         (text.find(' ') == std::string::npos ? text : '"' + text + '"') + ")";
}

// An argument as parsed (UTF-8), or the window's initial text.
std::u16string TextOr(const std::optional<std::string>& given, const std::u16string& initial) {
  return given ? FromUtf8(*given) : initial;
}

struct RunArguments {
  FieldTexts texts;
  bool open = false;
  bool details = false;
  bool as_json = false;
  bool mountable = false;
  double clearance = kDefaultClearance;
  std::optional<double> face_width;
};

// Parses the arguments; false when --help or --version answered already.
// Throws UsageError.
bool Parse(std::vector<std::string> arguments, const Language& language, RunArguments& parsed) {
  const FieldTexts initial = InitialFieldTexts();
  const HelpTexts& words = language.chinese ? kChinese : kEnglish;
  CLI::App app{words.about, "kestrova-cli"};
  UseHelpLanguage(app, language);
  app.set_help_flag("-h,--help", words.help);
  std::optional<std::string> library, constant, angle, module, starts, clearance, face_width;
  app.add_option("--library", library, words.library + Default(words, initial.file_name))->type_name("FILE");
  app.add_option("--constant", constant, words.constant + Default(words, initial.constant));
  app.add_option("--angle", angle, words.angle + Default(words, initial.angle));
  app.add_option("--module", module, words.module + Default(words, initial.module));
  app.add_option("--starts", starts, words.starts + Default(words, initial.starts));
  app.add_flag("--open", parsed.open, words.open);
  app.add_flag("--details", parsed.details, words.details);
  app.add_flag("--json", parsed.as_json, words.json);
  app.add_flag("--mountable", parsed.mountable, words.mountable);
  app.add_option("--clearance", clearance, words.clearance)->type_name("NUMBER");
  app.add_option("--face-width", face_width, words.face_width)->type_name("NUMBER");
  app.set_version_flag("--version", "kestrova-cli " + std::string(kVersion), words.version);
  if (!ParseCommandLine(app, std::move(arguments), language)) return false;
  RequireFieldText("--library", library, language);
  RequireFieldText("--constant", constant, language);
  RequireFieldText("--angle", angle, language);
  RequireFieldText("--module", module, language);
  RequireFieldText("--starts", starts, language);
  parsed.texts = {TextOr(library, initial.file_name), TextOr(constant, initial.constant),
                  TextOr(angle, initial.angle), TextOr(module, initial.module), TextOr(starts, initial.starts)};
  if (clearance) parsed.clearance = StrictNumber("--clearance", *clearance, 0, false, language);
  if (face_width) parsed.face_width = StrictNumber("--face-width", *face_width, 0, true, language);
  return true;
}

}  // namespace

int RunCommand(std::vector<std::string> arguments) {
  const Language language = UserLanguage();
  RunArguments parsed;
  try {
    if (!Parse(arguments, language, parsed)) return kExitSuccess;
  } catch (const UsageError& error) {
    return ReportUsageError(error, AsksForJson(arguments), language);
  }

  std::optional<RunResult> result;
  try {
    RunOptions options{.open_viewer = false};
    if (parsed.mountable) options.filter.clearance = parsed.clearance;
    result = CalculationRun(parsed.texts, options);
  } catch (const RunFailure& failure) {
    return ReportFailure(failure, parsed.as_json);
  }

  // The report is appended: from here on a failure must not hide the ranks.
  const auto ranks = AnalyseRanks(result->table, result->target_ratio, result->inputs, kProgramPi,
                                  parsed.clearance, parsed.face_width);
  std::optional<RunFailure> editor_failure;
  if (parsed.open) {
    try {
      OpenReportViewer();
    } catch (const RunFailure& failure) {
      editor_failure = failure;
    }
  }
  return Deliver(
      parsed.as_json, [&] { return RunDocument(parsed.texts, *result, ranks, parsed.clearance, parsed.face_width); },
      [&] {
        for (const std::u16string& line : result->report_lines) PrintLine(ToUtf8(line));
        if (parsed.details) {
          for (const std::string& line : DetailsTable(ranks, parsed.face_width.has_value())) PrintLine(line);
        }
      },
      editor_failure,
      u"无法输出结果（标准输出已关闭或已满），报告已追加到 " + platform::DisplayPath(result->report_file));
}

}  // namespace kestrova::cli
