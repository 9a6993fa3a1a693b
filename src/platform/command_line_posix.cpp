#include "base/utf.h"
#include "platform/command_line.h"
#include "platform/text_encoding.h"

namespace kestrova::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(FromAnsi(argv[i])));
  return arguments;
}

void UseUtf8Terminal() {}

}  // namespace kestrova::platform
