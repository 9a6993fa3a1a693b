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

}  // namespace kestrova::platform
