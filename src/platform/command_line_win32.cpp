/*
 * Gives the Windows side of the command-line layer: arguments come from the wide command line and
 * are turned to UTF-8, the language comes from the user interface language, and the terminal
 * checks ask for the console mode of the standard handles.
 */
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "base/utf.h"
#include "platform/command_line.h"

namespace kestrova::platform {

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  // Element 0 is the program's name, so the words start at 1.
  for (int i = 1; i < count; ++i) {
    const std::wstring_view word(wide[i]);
    // wchar_t is 16 bits on Windows, so each unit copies straight into the UTF-16 string.
    arguments.push_back(ToUtf8(std::u16string(word.begin(), word.end())));
  }
  LocalFree(wide);
  return arguments;
}

bool UserReadsChinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

void UseUtf8Terminal() { SetConsoleOutputCP(CP_UTF8); }

std::string TerminalText(std::u16string_view text) { return ToUtf8(text); }

bool ErrorIsTerminal() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return error != INVALID_HANDLE_VALUE && error != nullptr && GetConsoleMode(error, &mode) != 0;
}

bool TerminalShowsColour() {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;  // a pipe or a file
  // Colour needs virtual terminal processing turned on; a console that refuses it gets no colour.
  return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace kestrova::platform
