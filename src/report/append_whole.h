// Appending to a file so that it gains the whole text or nothing.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrova {

// Appends `bytes` to the file at `path`, creating it when missing, in one
// write, then syncs it. If anything fails after the file was opened, the file
// is cut back to its length before the call: it gains the whole of `bytes` or
// nothing. Throws RunFailure(ReportNotWritable) naming the path and the first
// cause: a failed write is reported as such, even when the cut back fails too.
void AppendWhole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kestrova
