#include "platform/system_error.h"

#include "platform/file.h"

#include <optional>

namespace kestrova::platform {

namespace {

class FileIssueCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "kestrova-file"; }
  std::string message(int value) const override {
    switch (static_cast<FileIssue>(value)) {
      case FileIssue::NotRegularFile: return "not a regular file";
      case FileIssue::TooLarge: return "file too large";
      case FileIssue::Locked: return "file locked by another run";
    }
    return "unknown";
  }
};

const FileIssueCategory kFileIssues;

std::optional<std::u16string> FileIssueText(FileIssue issue) {
  switch (issue) {
    case FileIssue::NotRegularFile: return u"不是普通文件";
    case FileIssue::TooLarge: return u"文件过大";
    case FileIssue::Locked: return u"正被另一次计算占用";
  }
  return std::nullopt;
}

std::optional<std::u16string> GenericErrorText(std::errc error) {
  switch (error) {
    case std::errc::no_such_file_or_directory: return u"不存在";
    case std::errc::not_a_directory: return u"路径中有一部分不是文件夹";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted: return u"没有访问权限";
    case std::errc::read_only_file_system: return u"文件系统只读";
    case std::errc::is_a_directory: return u"这是一个文件夹";
    case std::errc::no_space_on_device: return u"磁盘已满";
    case std::errc::file_too_large: return u"文件太大";
    case std::errc::io_error: return u"输入输出错误";
    case std::errc::filename_too_long: return u"文件名太长";
    case std::errc::too_many_files_open:
    case std::errc::too_many_files_open_in_system: return u"打开的文件太多";
    case std::errc::executable_format_error: return u"不是可执行程序";
    case std::errc::no_such_device_or_address:
    case std::errc::no_such_device: return u"不是普通文件";
    case std::errc::resource_unavailable_try_again: return u"资源暂时不可用";
    case std::errc::device_or_resource_busy: return u"设备或资源忙";
    case std::errc::text_file_busy: return u"文件正被执行";
    case std::errc::too_many_symbolic_link_levels: return u"符号链接太多层";
    case std::errc::invalid_argument: return u"参数无效";
    case std::errc::bad_file_descriptor: return u"文件句柄无效";
    case std::errc::broken_pipe: return u"管道已断开";
    case std::errc::not_enough_memory: return u"内存不足";
    case std::errc::interrupted: return u"操作被中断";
    case std::errc::operation_not_supported: return u"不支持该操作";
    case std::errc::function_not_supported: return u"系统不支持该功能";
    case std::errc::invalid_seek: return u"无法定位";
    case std::errc::file_exists: return u"文件已存在";
    case std::errc::directory_not_empty: return u"文件夹不是空的";
    case std::errc::timed_out: return u"超时";
    case std::errc::no_lock_available: return u"无法加锁";
    case std::errc::resource_deadlock_would_occur: return u"会造成死锁";
    case std::errc::argument_list_too_long: return u"参数太长";
    default: return std::nullopt;
  }
}

}  // namespace

std::error_code make_error_code(FileIssue issue) { return {static_cast<int>(issue), kFileIssues}; }

std::u16string SystemErrorText(std::error_code error) {
  if (error.category() == kFileIssues) {
    if (auto text = FileIssueText(static_cast<FileIssue>(error.value()))) return *text;
  }
  if (auto text = detail::NativeErrorText(error)) return *text;
  if (error.category() == std::generic_category()) {
    if (auto text = GenericErrorText(static_cast<std::errc>(error.value()))) return *text;
  }
  return u"系统错误 " + AsciiText(std::to_string(error.value()));
}

RunFailure SystemFailure(FailureKind kind, std::u16string_view subject, std::error_code error) {
  return RunFailure(kind, std::u16string(subject) + u"（" + SystemErrorText(error) + u"）");
}

RunFailure MissingFile(const std::filesystem::path& path) {
  if (const auto folder = MissingFolder(path)) {
    return RunFailure(FailureKind::FileNotFound, u"找不到文件夹“" + Excerpt(DisplayPath(*folder), 260) + u"”");
  }
  const std::filesystem::path absolute = AbsolutePath(path);
  return RunFailure(FailureKind::FileNotFound,
                    u"在文件夹“" + Excerpt(DisplayPath(absolute.parent_path()), 260) + u"”中找不到“" +
                        Excerpt(DisplayPath(absolute.filename()), 260) + u"”");
}

}  // namespace kestrova::platform
