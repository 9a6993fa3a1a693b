#include <windows.h>

#include <optional>

#include "platform/system_error.h"

namespace kestrova::platform {

std::error_code LastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

std::optional<std::u16string> detail::NativeErrorText(std::error_code error) {
  if (error.category() != std::system_category()) return std::nullopt;
  switch (static_cast<DWORD>(error.value())) {
    case ERROR_FILE_NOT_FOUND: return u"不存在";
    case ERROR_PATH_NOT_FOUND: return u"路径不存在";
    case ERROR_ACCESS_DENIED: return u"没有访问权限";
    case ERROR_WRITE_PROTECT: return u"磁盘写保护";
    case ERROR_NOT_READY: return u"驱动器未就绪";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return u"磁盘已满";
    case ERROR_SHARING_VIOLATION: return u"文件正被其他程序使用";
    case ERROR_INVALID_NAME: return u"文件名无效";
    case ERROR_LOCK_VIOLATION: return u"文件已被锁定";
    case ERROR_INVALID_HANDLE: return u"文件句柄无效";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return u"内存不足";
    case ERROR_BAD_NETPATH: return u"网络路径不存在";
    case ERROR_BAD_PATHNAME: return u"路径无效";
    case ERROR_DIRECTORY: return u"文件夹名无效";
    case ERROR_FILE_TOO_LARGE: return u"文件太大";
    case ERROR_INVALID_PARAMETER: return u"参数无效";
    case ERROR_NOT_SUPPORTED: return u"不支持该操作";
    case ERROR_CALL_NOT_IMPLEMENTED: return u"系统不支持该功能";
    case ERROR_BAD_EXE_FORMAT: return u"不是可执行程序";
    default: return std::nullopt;
  }
}

}  // namespace kestrova::platform
