#include "platform/report_path.h"

#include <cerrno>
#include <cstdlib>

#include "convert/run_failure.h"
#include "platform/system_error_text.h"
#include "platform/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;
#endif

namespace kestrova::platform {

#ifdef _WIN32

std::filesystem::path ReportPath() { return std::filesystem::path(L"d:\\Marlune.txt"); }

std::u16string TextEditorProgram() { return u"notepad"; }

void StartProgram(const std::u16string& program, const std::filesystem::path& file) {
  // The command line "notepad d:\Marlune.txt": the file quoted only where it
  // holds a blank.
  const std::u16string argument = file.u16string();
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
    throw RunFailure(FailureKind::EditorNotStarted,
                     program + u"（" + SystemErrorText(static_cast<int>(GetLastError())) + u"）");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

#else

std::filesystem::path ReportPath() {
  std::filesystem::path drive;
  if (const char* folder = std::getenv("KESTROVA_DRIVE_D"); folder != nullptr && *folder != '\0') {
    drive = folder;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    drive = home;
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr) {
    drive = user->pw_dir;
  } else {
    drive = ".";
  }
  return drive / "Marlune.txt";
}

std::u16string TextEditorProgram() { return u"xdg-open"; }

void StartProgram(const std::u16string& program, const std::filesystem::path& file) {
  std::string name = ToAnsi(program);
  std::string argument = file.native();
  char* argv[] = {name.data(), argument.data(), nullptr};

  // posix_spawnp reports a program that cannot be executed as its own error.
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  if (rc != 0) {
    throw RunFailure(FailureKind::EditorNotStarted, program + u"（" + SystemErrorText(rc) + u"）");
  }
  // Reap the editor whenever it ends, so that no zombie stays behind; the
  // run itself does not wait for it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

#endif

}  // namespace kestrova::platform
