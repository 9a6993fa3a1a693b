// Starting another program without waiting for it.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::platform {

// Starts `program`, found through the system's search for programs, with
// `file` as its one argument, directly (no shell, so no character of the
// file's name can change the command) and without waiting for it. No zombie
// is left behind. Throws RunFailure(EditorNotStarted) naming the program when
// it cannot be started.
void StartProgram(const std::u16string& program, const std::filesystem::path& file);

// Opens `file` (a page) in the user's browser, without waiting: through
// xdg-open, started as StartProgram starts it, or Windows' association for
// the file's type. Throws RunFailure(BrowserNotStarted) naming the cause.
void OpenInBrowser(const std::filesystem::path& file);

}  // namespace kestrova::platform
