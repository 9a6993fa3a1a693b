#include <windows.h>
#include <shellapi.h>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/system_error.h"

namespace kestrova::platform {

void StartProgram(const std::u16string& program, const std::filesystem::path& file) {
  // The command line "notepad d:\Marlune.txt": the file quoted only where it
  // holds a blank.
  const std::wstring& native = file.native();
  const std::u16string argument(native.begin(), native.end());
  const bool quote = argument.find_first_of(u" \t") != std::u16string::npos;
  std::u16string command = program + u" ";
  if (quote) command += u'"';
  command += argument;
  if (quote) command += u'"';
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::wstring line(command.begin(), command.end());
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    throw SystemFailure(FailureKind::EditorNotStarted, program, LastError());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void SetWhileWaiting(void (*)()) {}

void OpenInBrowser(const std::filesystem::path& file) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW gives a value above 32 on success, an error code otherwise.
  if (result <= 32) {
    const DWORD code = result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : static_cast<DWORD>(result);
    throw SystemFailure(FailureKind::BrowserNotStarted, DisplayPath(file),
                        std::error_code(static_cast<int>(code), std::system_category()));
  }
}

}  // namespace kestrova::platform
