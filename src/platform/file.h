// One open file, closed when the object goes: the library read in sequence,
// the report appended to. Each system has its half (file_posix.cpp,
// file_win32.cpp); what the program builds on files lives above this layer.
//
// Every call gives the system's error as a std::error_code, empty on success,
// so that a caller can undo a step and still report the first cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace kestrova::platform {

class File {
 public:
  // Only regular files are opened: a folder gives std::errc::is_a_directory,
  // anything else (a pipe, a device, a socket) FileIssue::NotRegularFile, at
  // once, without waiting for a pipe's other end.
  enum class Mode {
    Read,    // an existing file, read from the start
    Append,  // created when missing; every write lands at the end
  };

  File() = default;
  ~File();
  File(File&& other) noexcept
      : handle_(std::exchange(other.handle_, kClosed)), created_(std::exchange(other.created_, false)) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path`; on failure `error` is set and the file stays closed.
  static File Open(const std::filesystem::path& path, Mode mode, std::error_code& error);

  bool is_open() const { return handle_ != kClosed; }
  // Whether Open(Append) made the file, rather than finding it.
  bool created() const { return created_; }

  std::error_code Size(std::uint64_t& size) const;
  // Takes the exclusive lock that appending runs share, without waiting:
  // `locked` is false while another holds it. The lock goes with Close().
  // It binds only the runs that ask for it; an editor can still read.
  std::error_code TryLock(bool& locked);
  // Reserves the disk space for `length` more bytes after `size` without
  // changing the file's length, so that writing them cannot run out of
  // space; a file size limit that they would pass fails here too. Where the
  // file system cannot reserve, nothing happens and no error is given.
  std::error_code Reserve(std::uint64_t size, std::uint64_t length);
  // Reads up to buffer.size() bytes; `got` is 0 at the end of the file.
  std::error_code Read(std::span<char> buffer, std::size_t& got);
  // Writes all of `bytes` (in as many calls as the system needs); `written`
  // tells how many reached the file, also on failure.
  std::error_code Write(std::string_view bytes, std::size_t& written);
  // Waits until what was written is on the disk. File systems that cannot
  // sync (pipes, some network shares) count as synced.
  std::error_code Sync();
  std::error_code Truncate(std::uint64_t size);
  // Closes now and gives close's error, which may be the first sign of a
  // failed write. Closing a closed file does nothing.
  std::error_code Close();

  // Whether the file's name was taken away from it (by RemoveCreated of
  // another run) while this run waited for the lock: it must then open
  // `path` again, or its text would land in a file no one sees.
  std::error_code Removed(bool& removed) const;
  // For a file this run created and left empty, with the lock held: removes
  // it and closes, so that a failed first run leaves no file behind. Where
  // another program holds the file open too (Windows), it stays.
  std::error_code RemoveCreated(const std::filesystem::path& path);

 private:
  friend std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes);
  static constexpr std::intptr_t kClosed = -1;  // no fd and INVALID_HANDLE_VALUE alike
  explicit File(std::intptr_t handle, bool created = false) : handle_(handle), created_(created) {}

  std::intptr_t handle_ = kClosed;  // a file descriptor, or a Windows HANDLE
  bool created_ = false;
};

// The path of a file named by the operator's text (deliberately exact: a
// name is never shortened or altered to fit), relative names against the
// current folder. Nothing when the text cannot name a file exactly: empty, a
// NUL (which would cut the name short), or a character the system's file
// names cannot hold (which would be replaced, naming another file).
std::optional<std::filesystem::path> PathFromText(std::u16string_view text);

// `path` made absolute against the current folder; `path` itself where that
// cannot be done.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// The folder that should hold `path`, made absolute, when it does not exist:
// a missing file is then named by its missing folder.
std::optional<std::filesystem::path> MissingFolder(const std::filesystem::path& path);

// Reads the whole of the file `path` into `bytes`; a file of more than
// `limit` bytes is not read but gives FileIssue::TooLarge.
std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                              std::uint64_t limit = UINT64_MAX);

// Whether `path` names an existing folder.
bool IsFolder(const std::filesystem::path& path);

// Writes `bytes` as the new file `path`, whole or not at all, and never over
// another: into a temporary file beside it, synced, then given its name,
// which fails with std::errc::file_exists when a file of that name is there.
// On any failure no file is left behind.
std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

// Makes `folder` (with its parents) when missing and copies into it each
// regular file of `examples` (only those named in `names`, when any are)
// that it does not hold yet; a file already there is never overwritten.
// Gives the first error, having done what it could.
std::error_code PrepareUserFolder(const std::filesystem::path& folder, const std::filesystem::path& examples,
                                  const std::vector<std::filesystem::path>& names = {});

// The folder a user works in when the menu starts a program, with copies of
// the examples to edit: the user's Documents\Kestrova on Windows (from the
// Known Folder API), ~/Kestrova elsewhere. Nothing when it cannot be told.
std::optional<std::filesystem::path> UserWorkFolder();

// The folder that holds the running program's file.
std::filesystem::path ProgramFolder();

// The path for messages and the terminal, without "." and ".." steps:
//   DisplayPath("/srv/a/../机床.toml") -> u"/srv/机床.toml"
std::u16string DisplayPath(const std::filesystem::path& path);

}  // namespace kestrova::platform
