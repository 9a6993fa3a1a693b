/*
 * Gives the POSIX side of the command-line layer: arguments are read in the locale's charset and
 * turned to UTF-8, the language comes from the environment, and the terminal checks use isatty and
 * the environment. Nothing here keeps state, so the calls may come in any order.
 */
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "base/utf.h"
#include "platform/command_line.h"
#include "platform/text_encoding.h"

namespace kestrova::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(FromAnsi(argv[i])));
  return arguments;
}

bool UserReadsChinese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides, as it does for the locale itself:
    // LC_ALL=C with LANG=zh_CN gives false.
    if (value != nullptr && *value != '\0') return std::string_view(value).substr(0, 2) == "zh";
  }
  return false;
}

void UseUtf8Terminal() {}

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string TerminalText(std::u16string_view text) { return ToAnsi(text); }

bool TerminalShowsColour() {
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && (no_colour == nullptr || *no_colour == '\0') &&
         !(term != nullptr && std::string_view(term) == "dumb");
}

}  // namespace kestrova::platform
