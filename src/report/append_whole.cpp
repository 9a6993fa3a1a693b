#include "report/append_whole.h"

#include "platform/file.h"
#include "platform/system_error.h"

namespace kestrova {

namespace {

[[noreturn]] void ThrowCannotWrite(const std::filesystem::path& path, std::error_code error) {
  throw platform::SystemFailure(FailureKind::ReportNotWritable, platform::DisplayPath(path), error);
}

}  // namespace

void AppendWhole(const std::filesystem::path& path, std::string_view bytes) {
  using platform::File;
  std::error_code error;
  File file = File::Open(path, File::Mode::Append, error);
  if (error) ThrowCannotWrite(path, error);
  std::uint64_t original = 0;
  if ((error = file.Size(original))) ThrowCannotWrite(path, error);

  std::size_t written = 0;
  error = file.Write(bytes, written);
  if (!error) error = file.Sync();
  if (error) {
    // Deliberately whole report or none: take back what part of it reached
    // the file, rather than leave a torn report for the next one to follow.
    (void)file.Truncate(original);
    ThrowCannotWrite(path, error);
  }
  if ((error = file.Close())) ThrowCannotWrite(path, error);
}

}  // namespace kestrova
