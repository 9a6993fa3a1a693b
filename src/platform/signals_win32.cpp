#include "platform/signals.h"

namespace kestrova::platform {

void IgnoreFileSizeSignal() {}

}  // namespace kestrova::platform
