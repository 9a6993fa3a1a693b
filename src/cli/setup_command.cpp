#include "cli/commands.h"
#include "cli/terminal.h"

namespace kestrova::cli {

int SetupCommand(std::vector<std::string>) {
  Complain(u"setup 尚未实现");
  return kExitUsage;
}

}  // namespace kestrova::cli
