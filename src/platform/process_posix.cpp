#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "base/run_failure.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"

extern char** environ;

namespace kestrova::platform {

namespace {

void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// xdg-open hands the file over and returns at once, with its verdict; a set-up
// whose browser or editor runs in the foreground is still running after this.
constexpr auto kVerdictWait = std::chrono::seconds(2);

void (*g_while_waiting)() = nullptr;

}  // namespace

void SetWhileWaiting(void (*hook)()) { g_while_waiting = hook; }

void StartProgram(const std::u16string& program, const std::filesystem::path& file) {
  std::string name = ToAnsi(program);
  std::string argument = file.native();
  char* argv[] = {name.data(), argument.data(), nullptr};

  // posix_spawnp reports a program that cannot be executed as its own error.
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  if (rc != 0) {
    throw SystemFailure(FailureKind::EditorNotStarted, program, {rc, std::generic_category()});
  }
  // Wait a little for the program's verdict: an xdg-open that finds no
  // application exits with an error at once.
  const auto until = std::chrono::steady_clock::now() + kVerdictWait;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended < 0 && errno == EINTR) continue;
    if (ended < 0) return;  // reaped elsewhere: nothing to tell
    if (ended == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
      const std::u16string how = WIFEXITED(status)
                                     ? u"退出码 " + AsciiText(std::to_string(WEXITSTATUS(status)))
                                     : u"被信号 " + AsciiText(std::to_string(WTERMSIG(status))) + u" 终止";
      throw RunFailure(FailureKind::EditorNotStarted, program + u" 报告失败（" + how + u"）");
    }
    if (g_while_waiting != nullptr) g_while_waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still running: it counts as started. Reap it whenever it ends; without a
  // thread to spare the zombie it leaves goes with this process.
  try {
    std::thread(Reap, pid).detach();
  } catch (const std::system_error&) {
  }
}

void OpenInBrowser(const std::filesystem::path& file) {
  try {
    StartProgram(u"xdg-open", file);
  } catch (const RunFailure& failure) {
    throw RunFailure(FailureKind::BrowserNotStarted, failure.detail());
  }
}

}  // namespace kestrova::platform
