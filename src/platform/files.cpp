#include "platform/files.h"

#include <cerrno>
#include <csignal>

#include "convert/run_failure.h"
#include "platform/system_error_text.h"
#include "platform/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrova::platform {

namespace {

[[noreturn]] void ThrowCannotRead(const std::u16string& name, int code) {
  throw RunFailure(FailureKind::FileNotFound,
                   Excerpt(name, 260) + u"（" + SystemErrorText(code) + u"）");
}

}  // namespace

InputFile::InputFile(std::u16string_view name) : name_(name) {
  // A NUL would silently cut the name short and open another file.
  if (name_.empty() || name_.find(u'\0') != std::u16string::npos) {
    throw RunFailure(FailureKind::FileNotFound, u"文件名为空或含有无效字符");
  }
#ifdef _WIN32
  file_ = _wfopen(reinterpret_cast<const wchar_t*>(name_.c_str()), L"rb");
  if (file_ == nullptr) ThrowCannotRead(name_, static_cast<int>(GetLastError()));
  if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(name_.c_str())) & FILE_ATTRIBUTE_DIRECTORY) {
    std::fclose(file_);
    ThrowCannotRead(name_, ERROR_ACCESS_DENIED);
  }
#else
  // A character the code page cannot hold would be replaced, naming another file.
  std::string native;
  if (!EncodeExactly(name_, AnsiCharset(), native)) {
    throw RunFailure(FailureKind::FileNotFound,
                     Excerpt(name_, 260) + u"（文件名含有系统无法表示的字符）");
  }
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowCannotRead(name_, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    ThrowCannotRead(name_, code);
  }
  file_ = fdopen(fd, "rb");
  if (file_ == nullptr) {
    const int code = errno;
    ::close(fd);
    ThrowCannotRead(name_, code);
  }
#endif
}

InputFile::~InputFile() { std::fclose(file_); }

int InputFile::Refill() {
  filled_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  position_ = 0;
  if (filled_ == 0) {
    if (std::ferror(file_)) ThrowCannotRead(name_, errno);
    return EOF;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::u16string DisplayPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u16string();
#else
  return FromAnsi(path.native());
#endif
}

#ifndef _WIN32

namespace {

[[noreturn]] void ThrowCannotWrite(const std::filesystem::path& path, int code) {
  throw RunFailure(FailureKind::ReportNotWritable,
                   DisplayPath(path) + u"（" + SystemErrorText(code) + u"）");
}

// Owns a file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error close() gives, which may be the first
  // sign of a failed write.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

void AppendWhole(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (file.get() < 0) ThrowCannotWrite(path, errno);
  struct stat info {};
  if (fstat(file.get(), &info) != 0) ThrowCannotWrite(path, errno);
  if (S_ISDIR(info.st_mode)) ThrowCannotWrite(path, EISDIR);
  const off_t original = info.st_size;

  int failure = 0;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (failure == 0 && ::fsync(file.get()) != 0 && errno != EINVAL && errno != EROFS) failure = errno;
  if (failure != 0) {
    // Whole report or none: take back what part of it reached the file.
    if (::ftruncate(file.get(), original) != 0) failure = errno;
    ThrowCannotWrite(path, failure);
  }
  if (const int code = file.Close(); code != 0) ThrowCannotWrite(path, code);
}

#else  // _WIN32

namespace {

[[noreturn]] void ThrowCannotWrite(const std::filesystem::path& path, DWORD code) {
  throw RunFailure(FailureKind::ReportNotWritable,
                   DisplayPath(path) + u"（" + SystemErrorText(static_cast<int>(code)) + u"）");
}

}  // namespace

void AppendWhole(const std::filesystem::path& path, std::string_view bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowCannotWrite(path, GetLastError());
  LARGE_INTEGER original{};
  DWORD failure = 0;
  if (!GetFileSizeEx(file, &original) || !SetFilePointerEx(file, original, nullptr, FILE_BEGIN)) {
    failure = GetLastError();
  }
  std::size_t written = 0;
  while (failure == 0 && written < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr)) {
      failure = GetLastError();
    }
    written += n;
  }
  if (failure == 0 && !FlushFileBuffers(file)) failure = GetLastError();
  if (failure != 0) {
    SetFilePointerEx(file, original, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    ThrowCannotWrite(path, failure);
  }
  if (!CloseHandle(file)) ThrowCannotWrite(path, GetLastError());
}

#endif

}  // namespace kestrova::platform
