#include <csignal>

#include "platform/signals.h"

namespace kestrova::platform {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace kestrova::platform
