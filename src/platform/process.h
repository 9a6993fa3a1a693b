// Starting another program without waiting for it.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::platform {

// Starts `program`, found through the system's search for programs, with
// `file` as its one argument, directly (no shell, so no character of the
// file's name can change the command). It waits up to 2 seconds for the
// program's exit status (xdg-open returns once it has handed the file over);
// one still running then counts as started. No zombie is left behind. Throws
// RunFailure(EditorNotStarted) naming the program when it cannot be started
// or exits with an error.
void StartProgram(const std::u16string& program, const std::filesystem::path& file);

// Opens `file` (a page) in the user's browser, without waiting: through
// xdg-open, started as StartProgram starts it, or Windows' association for
// the file's type. Throws RunFailure(BrowserNotStarted) naming the cause.
void OpenInBrowser(const std::filesystem::path& file);

// `hook` is called every few milliseconds while StartProgram waits, so that a
// window can repaint; none by default. (Windows starts without waiting.)
void SetWhileWaiting(void (*hook)());

}  // namespace kestrova::platform
