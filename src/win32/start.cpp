#include "win32/start.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file.h"

namespace kestrova::win32 {

void EnterUserFolderIfAsked() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  bool asked = false;
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    asked = asked || std::wstring_view(arguments[i]) == L"--user-folder";
  }
  LocalFree(arguments);
  const std::optional<std::filesystem::path> folder = platform::UserWorkFolder();
  if (!asked || !folder) return;
  // The examples beside the program; a folder that cannot be made or filled
  // still leaves the window working where it can.
  platform::PrepareUserFolder(*folder, platform::ProgramFolder(), {L"挂轮库.txt", L"机床.toml", L"工件清单.csv"});
  SetCurrentDirectoryW(folder->c_str());
}

}  // namespace kestrova::win32
