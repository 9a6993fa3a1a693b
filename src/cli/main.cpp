// kestrova-cli: the calculation of the window's button, and the machine's
// whole set-up, from a terminal.
//
//   kestrova-cli [options]        the window's calculation (run_command.cpp)
//   kestrova-cli setup [options]  index and differential trains (setup_command.cpp)
//   kestrova-cli check [options]  a mounted set-up checked backwards (check_command.cpp)
//   kestrova-cli jobs LIST.csv    every job of a list at once (jobs_command.cpp)
//
// Exit status: 0 on success; 1 when the run fails (the message on standard
// error, the report file untouched unless only the editor failed); 2 on a
// usage error.
#include <exception>
#include <string>
#include <vector>

#include "base/utf.h"
#include "cli/commands.h"
#include "cli/terminal.h"
#include "platform/command_line.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  using namespace kestrova::cli;
  kestrova::platform::IgnoreFileSizeSignal();
  kestrova::platform::UseUtf8Terminal();
  try {
    std::vector<std::string> arguments = Arguments(argc, argv);
    if (!arguments.empty() && arguments.front() == "setup") {
      arguments.erase(arguments.begin());
      return SetupCommand(std::move(arguments));
    }
    if (!arguments.empty() && arguments.front() == "check") {
      arguments.erase(arguments.begin());
      return CheckCommand(std::move(arguments));
    }
    if (!arguments.empty() && arguments.front() == "jobs") {
      arguments.erase(arguments.begin());
      return JobsCommand(std::move(arguments));
    }
    return RunCommand(std::move(arguments));
  } catch (const std::exception& error) {
    Complain(u"内部错误：" + kestrova::FromUtf8(error.what()));
    return kExitFailure;
  }
}
