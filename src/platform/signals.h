// Signals the front ends set up at start.
#pragma once

namespace kestrova::platform {

// Lets a write beyond the process's file size limit fail with an error the
// report writer can undo, instead of ending the program half way (SIGXFSZ).
// Windows has no such signal.
void IgnoreFileSizeSignal();

}  // namespace kestrova::platform
