// Appending to a file so that it gains the whole text or nothing.
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace kestrova {

// Appends `bytes` to the regular file at `path`, creating it when missing, in
// one write, then syncs it. The file gains the whole of `bytes` or nothing:
//  - runs append one at a time: each holds the file's lock from reading its
//    length to the end of any undoing, waiting up to `wait` for another;
//  - the disk space is reserved first, so that a full disk or a file size
//    limit fails before any byte lands;
//  - if writing fails all the same, the file is cut back to its length
//    before the call, which with the lock held removes only these bytes;
//  - a file this call created is removed again when it fails, so a failed
//    first run leaves no empty file.
// Throws RunFailure(ReportNotWritable) naming the path and the first cause: a
// failed write is reported as such, even when the cut back fails too.
void AppendWhole(const std::filesystem::path& path, std::string_view bytes,
                 std::chrono::milliseconds wait = std::chrono::seconds(10));

}  // namespace kestrova
