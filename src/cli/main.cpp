// kestrova-cli: the calculation of the window's button, from a terminal.
//
// Exit status: 0 on success; 1 when the run fails (the message on standard
// error, the report file untouched unless only the editor failed); 2 on a
// usage error.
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
#include "cli/engineering.h"
#include "platform/command_line.h"
#include "platform/file.h"
#include "platform/signals.h"

namespace {

using kestrova::ToUtf8;

// An argument as parsed (UTF-8), or the window's initial text.
std::u16string TextOr(const std::optional<std::string>& given, const std::u16string& initial) {
  return given ? kestrova::FromUtf8(*given) : initial;
}

int Fail(const std::u16string& message) {
  std::cerr << "kestrova-cli: " << ToUtf8(message) << '\n';
  return 1;
}

// A failure under --json: the document on standard output, and exit 1.
int FailAsJson(kestrova::FailureKind kind, const std::u16string& message) {
  std::cout << kestrova::cli::FailureDocument(kind, message).dump(2) << '\n';
  std::cout.flush();
  return 1;
}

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
  const char* options;
  const char* usage;
  const char* text;
  const char* default_word;
};

constexpr HelpTexts kEnglish{
    "Finds the change gears a2/b2*c2/d2 = C*sin(beta)/mn/K of a hobbing machine's differential,\n"
    "appends the report to Marlune.txt and prints it. Each option defaults to the window's\n"
    "initial text.",
    "change-gear library file", "machine constant C", "helix angle, e.g. 9°9'9\"", "normal module mn",
    "number of hob starts K", "open the report in the text editor afterwards",
    "after the report, a table of the ranks: ratio, relative error, helix angle, helix deviation, mounting",
    "print one JSON document instead of the report lines",
    "rank only the combinations that can be mounted with the clearance",
    "clearance between the gears on the quadrant, in teeth (default 15)",
    "face width B in mm, for the helix deviation",
    "print this help and exit", "print the version and exit", "Options", "Usage", "TEXT", "default"};

constexpr HelpTexts kChinese{
    "计算滚齿机差动挂轮 a2/b2*c2/d2 = C*sin(β)/mn/K，把报告追加到 Marlune.txt 并显示出来。\n"
    "各选项的默认值就是窗口里的初始内容。",
    "挂轮库文件", "机床差动常数 C", "工件螺旋角，例如 9°9'9\"", "工件法向模数 mn", "滚刀头数 K",
    "算完后用文本编辑器打开报告",
    "报告之后列出各名次的传动比、相对误差、实际螺旋角、螺旋线偏差和挂法",
    "输出一个 JSON 文档，代替报告各行",
    "只在能挂上的组合里选（按挂轮间隙）",
    "挂轮架上挂轮之间的间隙，单位为齿（默认 15）",
    "齿宽 B，单位 mm，用于计算螺旋线偏差",
    "显示本帮助并退出", "显示版本并退出", "选项", "用法", "文本", "默认"};

// " (default \"20 mm\")": an option's help ends with the window's initial text.
std::string Default(const HelpTexts& words, const std::u16string& initial) {
  const std::string text = ToUtf8(initial);
  return std::string(" (") + words.default_word + " " +
         (text.find(' ') == std::string::npos ? text : '"' + text + '"') + ")";
}

// "--constant=" is the empty text, as an empty field is; CLI11 alone would
// take the next argument as the value instead.
void SplitEmptyValues(std::vector<std::string>& arguments) {
  std::vector<std::string> split;
  for (std::string& argument : arguments) {
    if (argument.size() > 3 && argument.starts_with("--") && argument.back() == '=' &&
        argument.find('=') == argument.size() - 1) {
      split.push_back(argument.substr(0, argument.size() - 1));
      split.emplace_back();
    } else {
      split.push_back(std::move(argument));
    }
  }
  arguments = std::move(split);
}

}  // namespace

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  kestrova::platform::UseUtf8Terminal();
  const kestrova::FieldTexts initial = kestrova::InitialFieldTexts();
  const HelpTexts& words = kestrova::platform::UserReadsChinese() ? kChinese : kEnglish;
  CLI::App app{words.about, "kestrova-cli"};
  app.get_formatter()->label("Usage", words.usage);
  app.get_formatter()->label("OPTIONS", words.options);
  app.get_formatter()->label("TEXT", words.text);
  app.option_defaults()->group(words.options);
  app.set_help_flag("-h,--help", words.help);
  std::optional<std::string> library, constant, angle, module, starts;
  bool open = false;
  app.add_option("--library", library, words.library + Default(words, initial.file_name));
  app.add_option("--constant", constant, words.constant + Default(words, initial.constant));
  app.add_option("--angle", angle, words.angle + Default(words, initial.angle));
  app.add_option("--module", module, words.module + Default(words, initial.module));
  app.add_option("--starts", starts, words.starts + Default(words, initial.starts));
  app.add_flag("--open", open, words.open);
  bool details = false;
  bool as_json = false;
  bool mountable = false;
  double clearance = kestrova::kDefaultClearance;
  std::optional<double> face_width;
  app.add_flag("--details", details, words.details);
  app.add_flag("--json", as_json, words.json);
  app.add_flag("--mountable", mountable, words.mountable);
  app.add_option("--clearance", clearance, words.clearance);
  app.add_option("--face-width", face_width, words.face_width);
  app.set_version_flag("--version", "kestrova-cli " + std::string(kestrova::kVersion), words.version);

  try {
    std::vector<std::string> arguments = kestrova::platform::CommandLineArguments(argc, argv);
    SplitEmptyValues(arguments);
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
    app.parse(arguments);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  } catch (const std::exception& error) {
    return Fail(u"内部错误：" + kestrova::FromUtf8(error.what()));
  }

  try {
    const kestrova::FieldTexts texts{
        TextOr(library, initial.file_name), TextOr(constant, initial.constant),
        TextOr(angle, initial.angle),       TextOr(module, initial.module),
        TextOr(starts, initial.starts),
    };
    kestrova::RunOptions options{.open_viewer = open};
    if (mountable) options.filter.clearance = clearance;
    const kestrova::RunResult result = kestrova::CalculationRun(texts, options);
    const auto ranks = kestrova::AnalyseRanks(result.table, result.target_ratio, result.inputs, options.pi,
                                              clearance, face_width);
    if (as_json) {
      std::cout << kestrova::cli::RunDocument(texts, result, ranks, clearance, face_width).dump(2) << '\n';
    } else {
      for (const std::u16string& line : result.report_lines) std::cout << ToUtf8(line) << '\n';
      if (details) {
        for (const std::string& line : kestrova::cli::DetailsTable(ranks, face_width.has_value())) {
          std::cout << line << '\n';
        }
      }
    }
    std::cout.flush();
    if (!std::cout) {
      return Fail(u"无法输出结果（标准输出已关闭或已满），报告已追加到 " +
                  kestrova::platform::DisplayPath(result.report_file));
    }
    return 0;
  } catch (const kestrova::RunFailure& failure) {
    if (as_json) return FailAsJson(failure.kind(), failure.message());
    return Fail(failure.message());
  } catch (const std::exception& error) {
    const std::u16string message = u"内部错误：" + kestrova::FromUtf8(error.what());
    if (as_json) return FailAsJson(kestrova::FailureKind::InvalidArgument, message);
    return Fail(message);
  }
}
