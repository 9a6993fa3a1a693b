// kestrova-cli: the calculation of the window's button, from a terminal.
//
// Exit status: 0 on success; 1 when the run fails (the message on standard
// error, the report file untouched unless only the editor failed); 2 on a
// usage error.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "app/calculation_run.h"
#include "convert/run_failure.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION "0"
#endif

namespace {

using kestrova::platform::ToUtf8;

// An argument as parsed (UTF-8 on Windows, the locale's charset elsewhere),
// or the window's initial text.
std::u16string TextOr(const std::optional<std::string>& given, std::u16string_view initial) {
  if (!given) return std::u16string(initial);
#ifdef _WIN32
  return kestrova::platform::FromUtf8(*given);
#else
  return kestrova::platform::FromAnsi(*given);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  CLI::App app{
      "Finds the change gears a2/b2*c2/d2 = C*sin(beta)/mn/K of a hobbing machine's differential,\n"
      "appends the report to Marlune.txt and prints it. Each option defaults to the window's\n"
      "initial text.",
      "kestrova-cli"};
  std::optional<std::string> library, constant, angle, module, starts;
  bool open = false;
  app.add_option("--library", library, "change-gear library file (default 挂轮库.txt)");
  app.add_option("--constant", constant, "machine constant C (default 9)");
  app.add_option("--angle", angle, "helix angle, e.g. 9°9'9\" (default 9°9'9\")");
  app.add_option("--module", module, "normal module mn (default \"20 mm\")");
  app.add_option("--starts", starts, "number of hob starts K (default 1)");
  app.add_flag("--open", open, "open the report in the text editor afterwards");
  app.set_version_flag("--version", std::string("kestrova-cli ") + KESTROVA_VERSION);

  try {
#ifdef _WIN32
    // The wide command line keeps every character of a name or a text; the
    // ANSI argv would replace what the code page cannot hold.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = count - 1; i >= 1; --i) {  // CLI11 takes them last first
      const std::wstring_view word(wide[i]);
      arguments.push_back(ToUtf8(std::u16string(word.begin(), word.end())));
    }
    LocalFree(wide);
    SetConsoleOutputCP(CP_UTF8);
    app.parse(arguments);
#else
    app.parse(argc, argv);
#endif
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  const kestrova::FieldTexts texts{
      TextOr(library, u"挂轮库.txt"), TextOr(constant, u"9"), TextOr(angle, u"9°9'9\""),
      TextOr(module, u"20 mm"),       TextOr(starts, u"1"),
  };
  try {
    const kestrova::RunResult result = kestrova::CalculationRun(texts, {.open_viewer = open});
    for (const std::u16string& line : result.report_lines) std::cout << ToUtf8(line) << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
  } catch (const kestrova::RunFailure& failure) {
    std::cerr << "kestrova-cli: " << ToUtf8(failure.message()) << '\n';
    return 1;
  }
}
