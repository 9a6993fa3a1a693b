#include "report/append_whole.h"

#include <thread>

#include "platform/file.h"
#include "platform/system_error.h"

namespace kestrova {

namespace {

[[noreturn]] void ThrowCannotWrite(const std::filesystem::path& path, std::error_code error) {
  throw platform::SystemFailure(FailureKind::ReportNotWritable, platform::DisplayPath(path), error);
}

// A missing folder is named as a folder, not as the file that would be in it.
[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& path, std::error_code error) {
  if (error == std::errc::no_such_file_or_directory) {
    if (const auto folder = platform::MissingFolder(path)) {
      throw RunFailure(FailureKind::ReportNotWritable, u"找不到文件夹“" + platform::DisplayPath(*folder) + u"”");
    }
  }
  ThrowCannotWrite(path, error);
}

void Lock(platform::File& file, const std::filesystem::path& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool locked = false;
    if (const std::error_code error = file.TryLock(locked)) ThrowCannotWrite(path, error);
    if (locked) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      throw RunFailure(FailureKind::ReportNotWritable,
                       u"报告文件正被另一次计算占用：" + platform::DisplayPath(path));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

void AppendWhole(const std::filesystem::path& path, std::string_view bytes,
                 std::chrono::milliseconds wait) {
  using platform::File;
  std::error_code error;
  File file;
  for (;;) {
    file = File::Open(path, File::Mode::Append, error);
    if (error) ThrowCannotOpen(path, error);
    Lock(file, path, wait);
    // A failed first run took back the file it had made while this one
    // waited: the name now leads to no file or to a new one.
    bool removed = false;
    if ((error = file.Removed(removed))) ThrowCannotWrite(path, error);
    if (!removed) break;
  }
  std::uint64_t original = 0;
  // Deliberately untouched means no file either: a failed run takes back
  // the empty file it made.
  auto fail = [&](std::error_code cause) {
    if (file.created() && original == 0) (void)file.RemoveCreated(path);
    ThrowCannotWrite(path, cause);
  };
  if ((error = file.Size(original))) fail(error);
  if ((error = file.Reserve(original, bytes.size()))) fail(error);

  std::size_t written = 0;
  error = file.Write(bytes, written);
  if (!error) error = file.Sync();
  if (error) {
    // Deliberately whole report or none: take back what part of it reached
    // the file, rather than leave a torn report for the next one to follow.
    (void)file.Truncate(original);
    fail(error);
  }
  if ((error = file.Close())) ThrowCannotWrite(path, error);
}

}  // namespace kestrova
