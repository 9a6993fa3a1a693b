/*
 * Implements File and the file helpers with POSIX calls on a file descriptor kept in handle_. Open
 * checks the kind of the file it actually opened before blocking mode returns. The lock, Removed
 * and RemoveCreated together let runs that append to one file hand it over when a run takes back a
 * file it made. WriteNewFile writes and syncs a temporary file, then links it under its name so
 * that nothing is overwritten.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"

namespace kestrova::platform {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

File File::Open(const std::filesystem::path& path, Mode mode, std::error_code& error) {
  error.clear();
  // Without blocking: opening a pipe would otherwise wait for its other end.
  const int common = O_CLOEXEC | O_NONBLOCK;
  int fd = -1;
  bool created = false;
  if (mode == Mode::Read) {
    fd = ::open(path.c_str(), O_RDONLY | common);
  } else {
    // Made here or found: a run that made the file may take it back.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      // O_EXCL tells whether this run made the file; on EEXIST the existing file is opened without
      // O_CREAT, and the loop runs again, up to 100 times, only if the name vanished between the
      // two opens.
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | common, 0666);
      created = fd >= 0;
      if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | common);
      if (fd < 0 && errno != ENOENT) break;  // ENOENT: removed in between; again
    }
  }
  if (fd < 0) {
    error = LastError();
    return {};
  }
  // From here the File owns the descriptor, so each early return below closes it through the
  // destructor.
  File file(fd, created);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = LastError();
    return {};
  }
  // fstat asks the open descriptor, so the kind checked is that of the file actually opened, not
  // of a name that may change.
  if (S_ISDIR(info.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    error = FileIssue::NotRegularFile;
    return {};
  }
  // Blocking mode comes back once the file is known to be regular, so later reads and writes wait
  // as usual.
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = LastError();
    return {};
  }
  return file;
}

std::error_code File::Size(std::uint64_t& size) const {
  struct stat info {};
  if (fstat(Fd(handle_), &info) != 0) return LastError();
  size = static_cast<std::uint64_t>(info.st_size);
  return {};
}

std::error_code File::TryLock(bool& locked) {
  locked = false;
  // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK, which gives success with
  // locked false; a signal (EINTR) just tries again.
  while (::flock(Fd(handle_), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return {};
    if (errno != EINTR) return LastError();
  }
  locked = true;
  return {};
}

std::error_code File::Reserve(std::uint64_t size, std::uint64_t length) {
  rlimit limit{};
  // The file size limit is checked here: size 900 plus length 200 under a limit of 1000 fails with
  // file_too_large now, not partway through a later write.
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size + length > limit.rlim_cur) {
    return std::make_error_code(std::errc::file_too_large);
  }
  if (length == 0) return {};
#ifdef __EMSCRIPTEN__
  // Node's and the browser's file systems reserve nothing: the writer's
  // rollback acts, as on any file system that cannot.
  return {};
#else
  for (;;) {
    if (::fallocate(Fd(handle_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size),
                    static_cast<off_t>(length)) == 0) {
      return {};
    }
    if (errno == EINTR) continue;
    // A file system that cannot reserve leaves the writer's rollback to act.
    if (errno == EOPNOTSUPP || errno == ENOSYS) return {};
    return LastError();
  }
#endif
}

std::error_code File::Read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(Fd(handle_), buffer.data(), buffer.size());
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return LastError();
  }
}

std::error_code File::Write(std::string_view bytes, std::size_t& written) {
  written = 0;
  // write may take only some of the bytes; the loop goes on from `written`, so a failure still
  // tells how many landed.
  while (written < bytes.size()) {
    const ssize_t n = ::write(Fd(handle_), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    written += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code File::Sync() {
  // EINVAL and EROFS come from descriptors that cannot be synced, which count as synced.
  if (::fsync(Fd(handle_)) != 0 && errno != EINVAL && errno != EROFS) return LastError();
  return {};
}

std::error_code File::Truncate(std::uint64_t size) {
  if (::ftruncate(Fd(handle_), static_cast<off_t>(size)) != 0) return LastError();
  return {};
}

std::error_code File::Close() {
  if (!is_open()) return {};
  // The handle is marked closed before close runs, so even when close fails the descriptor is
  // never closed twice.
  const int rc = ::close(Fd(std::exchange(handle_, kClosed)));
  return rc == 0 ? std::error_code() : LastError();
}

std::error_code File::Removed(bool& removed) const {
  struct stat info {};
  if (fstat(Fd(handle_), &info) != 0) return LastError();
  // A link count of 0 means every name of the file was removed while this run held it open.
  removed = info.st_nlink == 0;
  return {};
}

std::error_code File::RemoveCreated(const std::filesystem::path& path) {
  // With the lock still held: a run waiting for it sees the name gone
  // (Removed) and opens the path again.
  std::error_code error;
  // Close runs even when unlink failed; the unlink error, being the first cause, is the one given.
  if (::unlink(path.c_str()) != 0) error = LastError();
  const std::error_code closed = Close();
  return error ? error : closed;
}

std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  // The process id and this counter make each temporary name differ within the run; O_EXCL below
  // refuses a name already in use.
  static int counter = 0;
  const std::filesystem::path temporary =
      path.parent_path() / ("." + path.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                            std::to_string(++counter));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  File file(fd);
  std::size_t written = 0;
  std::error_code error = file.Write(bytes, written);
  if (!error) error = file.Sync();
  const std::error_code closed = file.Close();
  if (!error) error = closed;
  // A link fails where the name is taken: the new file never replaces one.
  if (!error && ::link(temporary.c_str(), path.c_str()) != 0) {
    error = LastError();
    if (error == std::errc::operation_not_permitted || error == std::errc::operation_not_supported ||
        error == std::errc::function_not_supported) {
      // A file system without links (vfat): take the name if it is free.
      error.clear();
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0) {
        error = std::make_error_code(std::errc::file_exists);
      } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = LastError();
      }
    }
  }
  ::unlink(temporary.c_str());
  // The temporary name has been unlinked on every path by here: after a link the file lives on
  // under `path`, after a rename the unlink finds nothing, and after a failure no file is left.
  return error;
}

std::optional<std::filesystem::path> PathFromText(std::u16string_view text) {
  if (text.empty() || text.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  std::string native;
  if (!EncodeExactly(text, AnsiCharset(), native)) return std::nullopt;
  return std::filesystem::path(native);
}

std::optional<std::filesystem::path> UserWorkFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home) / "Kestrova";
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

std::u16string DisplayPath(const std::filesystem::path& path) {
  return FromAnsi(path.lexically_normal().native());
}

}  // namespace kestrova::platform
