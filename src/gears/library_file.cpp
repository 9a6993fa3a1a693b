// The library parser fed from the file the operator named.
#include "gears/gear_library.h"
#include "platform/file.h"
#include "platform/system_error.h"

namespace kestrova {

namespace {

class FileSource : public ByteSource {
 public:
  FileSource(platform::File file, std::u16string_view name) : file_(std::move(file)), name_(name) {}

  std::size_t Read(std::span<char> buffer) override {
    std::size_t got = 0;
    if (const std::error_code error = file_.Read(buffer, got)) {
      throw platform::SystemFailure(FailureKind::LibraryNotReadable, Excerpt(name_, 260), error);
    }
    return got;
  }

 private:
  platform::File file_;
  std::u16string_view name_;
};

}  // namespace

GearLibrary ReadGearLibrary(std::u16string_view file_name) {
  const std::optional<std::filesystem::path> path = platform::PathFromText(file_name);
  if (!path) {
    throw RunFailure(FailureKind::FileNotFound,
                     file_name.empty() || file_name.find(u'\0') != std::u16string_view::npos
                         ? u"文件名为空或含有无效字符"
                         : Excerpt(file_name, 260) + u"（文件名含有系统无法表示的字符）");
  }
  std::error_code error;
  platform::File file = platform::File::Open(*path, platform::File::Mode::Read, error);
  if (error == std::errc::no_such_file_or_directory) throw platform::MissingFile(*path);
  if (error) throw platform::SystemFailure(FailureKind::LibraryNotReadable, Excerpt(file_name, 260), error);
  // A library of 100 tooth counts is a few hundred bytes; a huge file is
  // some other file, and reading it through would only keep the operator waiting.
  std::uint64_t size = 0;
  if ((error = file.Size(size))) {
    throw platform::SystemFailure(FailureKind::LibraryNotReadable, Excerpt(file_name, 260), error);
  }
  if (size > kLibraryFileLimit) {
    throw RunFailure(FailureKind::LibraryNotReadable,
                     u"挂轮库文件过大：“" + Excerpt(file_name, 260) + u"”有 " + AsciiText(std::to_string(size)) +
                         u" 个字节，最多 1 MiB");
  }
  FileSource source(std::move(file), file_name);
  return ParseGearLibrary(source, file_name);
}

}  // namespace kestrova
