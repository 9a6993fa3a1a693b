#include <windows.h>
#include <shellapi.h>

#include "base/utf.h"
#include "platform/command_line.h"

namespace kestrova::platform {

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view word(wide[i]);
    arguments.push_back(ToUtf8(std::u16string(word.begin(), word.end())));
  }
  LocalFree(wide);
  return arguments;
}

bool UserReadsChinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

void UseUtf8Terminal() { SetConsoleOutputCP(CP_UTF8); }

std::string TerminalText(std::u16string_view text) { return ToUtf8(text); }

}  // namespace kestrova::platform
