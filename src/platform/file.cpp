#include "platform/file.h"

namespace kestrova::platform {

File::~File() { Close(); }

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

std::error_code PrepareUserFolder(const std::filesystem::path& folder, const std::filesystem::path& examples) {
  std::error_code first;
  std::filesystem::create_directories(folder, first);
  if (first) return first;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(examples, error)) {
    if (!entry.is_regular_file(error)) continue;
    std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                               std::filesystem::copy_options::skip_existing, error);
    if (error && !first) first = error;
  }
  return first ? first : error;
}

}  // namespace kestrova::platform
