#include "platform/system_error.h"

#include <optional>

namespace kestrova::platform {

namespace {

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
    default: return std::nullopt;
  }
}

}  // namespace

std::u16string SystemErrorText(std::error_code error) {
  if (auto text = detail::NativeErrorText(error)) return *text;
  if (error.category() == std::generic_category()) {
    if (auto text = GenericErrorText(static_cast<std::errc>(error.value()))) return *text;
  }
  return u"系统错误 " + AsciiText(std::to_string(error.value()));
}

RunFailure SystemFailure(FailureKind kind, std::u16string_view subject, std::error_code error) {
  return RunFailure(kind, std::u16string(subject) + u"（" + SystemErrorText(error) + u"）");
}

}  // namespace kestrova::platform
