/*
 * Holds the parts of the file layer that are the same on every system: moving and closing a File,
 * path helpers that swallow filesystem errors, reading a whole file, and filling a user's folder
 * from the examples. These build on File::Open, Read and WriteNewFile, which each system supplies.
 */
#include "platform/file.h"
#include "platform/system_error.h"

#include <algorithm>

namespace kestrova::platform {

File::~File() { Close(); }

// Whatever this object held is closed first; the other object is left closed, so its destructor
// does nothing.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
    created_ = std::exchange(other.created_, false);
  }
  return *this;
}

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute;
}

std::optional<std::filesystem::path> MissingFolder(const std::filesystem::path& path) {
  const std::filesystem::path folder = AbsolutePath(path).parent_path();
  std::error_code ignored;
  if (folder.empty() || std::filesystem::is_directory(folder, ignored)) return std::nullopt;
  return folder;
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::uint64_t limit) {
  std::error_code error;
  File file = File::Open(path, File::Mode::Read, error);
  if (error) return error;
  std::uint64_t size = 0;
  if ((error = file.Size(size))) return error;
  // The size is checked before any byte is read; a file that grows after this check is still read
  // to its end.
  if (size > limit) return FileIssue::TooLarge;
  bytes.clear();
  char buffer[1 << 14];
  // got starts at 1 only to enter the loop; a read of 0 bytes ends it, and that last append adds
  // nothing.
  for (std::size_t got = 1; got > 0;) {
    if ((error = file.Read(buffer, got))) return error;
    bytes.append(buffer, got);
  }
  return {};
}

std::error_code PrepareUserFolder(const std::filesystem::path& folder, const std::filesystem::path& examples,
                                  const std::vector<std::filesystem::path>& names) {
  std::error_code first;
  std::filesystem::create_directories(folder, first);
  if (first) return first;
  std::error_code error;
  // Copied with the platform's own calls: std::filesystem::copy_file fails
  // under MinGW. A file already there is the user's and stays as it is.
  for (const auto& entry : std::filesystem::directory_iterator(examples, error)) {
    if (!entry.is_regular_file(error)) continue;
    if (!names.empty() && std::find(names.begin(), names.end(), entry.path().filename()) == names.end()) continue;
    const std::filesystem::path copy = folder / entry.path().filename();
    std::error_code step;
    if (std::filesystem::exists(copy, step)) continue;
    std::string bytes;
    step = ReadWholeFile(entry.path(), bytes);
    if (!step) step = WriteNewFile(copy, bytes);
    // A file that another run wrote under the same name in between counts as done, like one
    // already there.
    if (step == std::errc::file_exists) step.clear();
    if (step && !first) first = step;
  }
  // Only the first failed copy is kept; the directory iterator's own error is given only when no
  // copy failed.
  return first ? first : error;
}

}  // namespace kestrova::platform
