#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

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

}  // namespace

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
  // Reap the editor whenever it ends; the run itself does not wait for it.
  // Without a thread to spare the editor still runs, and the zombie it leaves
  // goes with this process.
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
