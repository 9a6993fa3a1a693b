#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/file.h"
#include "platform/system_error.h"

namespace kestrova::platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

File File::Open(const std::filesystem::path& path, Mode mode, std::error_code& error) {
  error.clear();
  const bool read = mode == Mode::Read;
  // Shared for writing too: appending runs take turns through TryLock, and
  // refusing the open would fail a run that could simply wait.
  HANDLE handle = CreateFileW(path.c_str(), read ? GENERIC_READ : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              read ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastError();
    // Windows refuses to open a folder as a file with "access denied".
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error = std::make_error_code(std::errc::is_a_directory);
    }
    return {};
  }
  const bool created = !read && GetLastError() != ERROR_ALREADY_EXISTS;
  File file(reinterpret_cast<std::intptr_t>(handle), created);
  // Pipes, consoles and devices open as files too; only disk files count.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    error = FileIssue::NotRegularFile;
    return {};
  }
  return file;
}

std::error_code File::TryLock(bool& locked) {
  locked = false;
  // One byte far beyond any report: the lock binds the runs that ask for it
  // and leaves the text itself readable (Windows' locks are mandatory).
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  if (LockFileEx(Handle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    locked = true;
    return {};
  }
  const std::error_code error = LastError();
  if (error.value() == ERROR_LOCK_VIOLATION || error.value() == ERROR_IO_PENDING) return {};
  return error;
}

std::error_code File::Reserve(std::uint64_t size, std::uint64_t length) {
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size + length);
  if (!SetFileInformationByHandle(Handle(handle_), FileAllocationInfo, &allocation, sizeof allocation)) {
    const std::error_code error = LastError();
    // A file system that cannot reserve leaves the writer's rollback to act.
    if (error.value() == ERROR_INVALID_PARAMETER || error.value() == ERROR_NOT_SUPPORTED ||
        error.value() == ERROR_INVALID_FUNCTION || error.value() == ERROR_CALL_NOT_IMPLEMENTED) {
      return {};
    }
    return error;
  }
  return {};
}

std::error_code File::Size(std::uint64_t& size) const {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(Handle(handle_), &value)) return LastError();
  size = static_cast<std::uint64_t>(value.QuadPart);
  return {};
}

std::error_code File::Read(std::span<char> buffer, std::size_t& got) {
  DWORD n = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  got = 0;
  if (!ReadFile(Handle(handle_), buffer.data(), chunk, &n, nullptr)) return LastError();
  got = n;
  return {};
}

std::error_code File::Write(std::string_view bytes, std::size_t& written) {
  written = 0;
  // An append handle of its own does not exist with truncation allowed, so
  // each write goes to the end explicitly.
  if (!SetFilePointerEx(Handle(handle_), LARGE_INTEGER{}, nullptr, FILE_END)) return LastError();
  while (written < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    if (!WriteFile(Handle(handle_), bytes.data() + written, chunk, &n, nullptr)) return LastError();
    written += n;
  }
  return {};
}

std::error_code File::Sync() {
  if (!FlushFileBuffers(Handle(handle_))) return LastError();
  return {};
}

std::error_code File::Truncate(std::uint64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(handle_))) {
    return LastError();
  }
  return {};
}

std::error_code File::Close() {
  if (!is_open()) return {};
  return CloseHandle(Handle(std::exchange(handle_, kClosed))) ? std::error_code() : LastError();
}

std::error_code File::Removed(bool& removed) const {
  // RemoveCreated removes only a file that no other run holds open.
  removed = false;
  return {};
}

std::error_code File::RemoveCreated(const std::filesystem::path& path) {
  if (const std::error_code closed = Close()) return closed;
  // Alone or not at all: without sharing, the open fails while any other run
  // (or an editor) holds the file, and then the file stays for it.
  HANDLE alone = CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (alone == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error;
  LARGE_INTEGER size{};
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  if (!GetFileSizeEx(alone, &size)) {
    error = LastError();
  } else if (size.QuadPart == 0 &&
             !SetFileInformationByHandle(alone, FileDispositionInfo, &remove, sizeof remove)) {
    error = LastError();
  }
  CloseHandle(alone);
  return error;
}

std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  static int counter = 0;
  const std::filesystem::path temporary =
      path.parent_path() / (L"~" + path.filename().wstring() + L".tmp-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(++counter));
  HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  File file(reinterpret_cast<std::intptr_t>(handle));
  std::size_t written = 0;
  std::error_code error = file.Write(bytes, written);
  if (!error) error = file.Sync();
  const std::error_code closed = file.Close();
  if (!error) error = closed;
  // Without MOVEFILE_REPLACE_EXISTING the move fails where the name is taken.
  if (!error && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = LastError();
    if (error.value() == ERROR_ALREADY_EXISTS || error.value() == ERROR_FILE_EXISTS) {
      error = std::make_error_code(std::errc::file_exists);
    }
  }
  DeleteFileW(temporary.c_str());
  return error;
}

std::optional<std::filesystem::path> PathFromText(std::u16string_view text) {
  if (text.empty() || text.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

// The wide name unit for unit: path::u16string() would throw on a lone surrogate.
std::optional<std::filesystem::path> UserWorkFolder() {
  PWSTR documents = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents))) {
    CoTaskMemFree(documents);
    return std::nullopt;
  }
  std::filesystem::path folder = std::filesystem::path(documents) / L"Kestrova";
  CoTaskMemFree(documents);
  return folder;
}

std::filesystem::path ProgramFolder() {
  std::wstring name(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  if (length == 0 || length >= name.size()) return {};
  name.resize(length);
  return std::filesystem::path(name).parent_path();
}

std::u16string DisplayPath(const std::filesystem::path& path) {
  const std::wstring native = path.lexically_normal().native();
  return std::u16string(native.begin(), native.end());
}

}  // namespace kestrova::platform
