// System errors as std::error_code, and their Chinese wording in messages.
//
// errno values travel in std::generic_category(), Windows' GetLastError()
// values in std::system_category(); nothing else is passed around as a bare
// number.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/run_failure.h"

namespace kestrova::platform {

// What the program itself finds wrong with a file, beside the system's errors.
enum class FileIssue {
  NotRegularFile = 1,  // a device, a pipe, a socket: never read or written as a file
  TooLarge,            // larger than the file may be for its use
  Locked,              // another run holds it for longer than one waits
};
std::error_code make_error_code(FileIssue issue);

// The error of the system call that just failed: errno, or GetLastError() on
// Windows.
std::error_code LastError();

// The Chinese reason for `error`:
//   SystemErrorText(std::make_error_code(std::errc::no_such_file_or_directory)) -> u"不存在"
// A code without a wording gives u"系统错误 <value>".
std::u16string SystemErrorText(std::error_code error);

// The failure of `kind` about `subject` (a file, a program), with the reason:
//   SystemFailure(FailureKind::FileNotFound, u"a.txt", ENOENT).message()
//     -> u"文件未找到：a.txt（不存在）"
RunFailure SystemFailure(FailureKind kind, std::u16string_view subject, std::error_code error);

// A file that is not there, named by the folder that was searched and what
// was sought in it, or by the folder itself where that is missing:
//   文件未找到：在文件夹“/home/op”中找不到“挂轮库.txt”
//   文件未找到：找不到文件夹“/home/op/nowhere”
RunFailure MissingFile(const std::filesystem::path& path);

namespace detail {
// The wording of codes that only one system has (each system's half of this
// file defines it); nothing for the rest.
std::optional<std::u16string> NativeErrorText(std::error_code error);
}  // namespace detail

}  // namespace kestrova::platform

template <>
struct std::is_error_code_enum<kestrova::platform::FileIssue> : std::true_type {};
