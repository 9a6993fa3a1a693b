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
#include "platform/command_line.h"
#include "platform/signals.h"

namespace {

using kestrova::ToUtf8;

// An argument as parsed (UTF-8), or the window's initial text.
std::u16string TextOr(const std::optional<std::string>& given, const std::u16string& initial) {
  return given ? kestrova::FromUtf8(*given) : initial;
}

// " (default \"20 mm\")": an option's help ends with the window's initial text.
std::string Default(const std::u16string& initial) {
  const std::string text = ToUtf8(initial);
  return " (default " + (text.find(' ') == std::string::npos ? text : '"' + text + '"') + ")";
}

int Fail(const std::u16string& message) {
  std::cerr << "kestrova-cli: " << ToUtf8(message) << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  kestrova::platform::UseUtf8Terminal();
  const kestrova::FieldTexts initial = kestrova::InitialFieldTexts();
  CLI::App app{
      "Finds the change gears a2/b2*c2/d2 = C*sin(beta)/mn/K of a hobbing machine's differential,\n"
      "appends the report to Marlune.txt and prints it. Each option defaults to the window's\n"
      "initial text.",
      "kestrova-cli"};
  std::optional<std::string> library, constant, angle, module, starts;
  bool open = false;
  app.add_option("--library", library, "change-gear library file" + Default(initial.file_name));
  app.add_option("--constant", constant, "machine constant C" + Default(initial.constant));
  app.add_option("--angle", angle, "helix angle, e.g. 9°9'9\"" + Default(initial.angle));
  app.add_option("--module", module, "normal module mn" + Default(initial.module));
  app.add_option("--starts", starts, "number of hob starts K" + Default(initial.starts));
  app.add_flag("--open", open, "open the report in the text editor afterwards");
  app.set_version_flag("--version", "kestrova-cli " + std::string(kestrova::kVersion));

  try {
    std::vector<std::string> arguments = kestrova::platform::CommandLineArguments(argc, argv);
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
    const kestrova::RunResult result = kestrova::CalculationRun(texts, {.open_viewer = open});
    for (const std::u16string& line : result.report_lines) std::cout << ToUtf8(line) << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
  } catch (const kestrova::RunFailure& failure) {
    return Fail(failure.message());
  } catch (const std::exception& error) {
    return Fail(u"内部错误：" + kestrova::FromUtf8(error.what()));
  }
}
