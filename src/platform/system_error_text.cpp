#include "platform/system_error_text.h"

#include "convert/run_failure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace kestrova::platform {

std::u16string SystemErrorText(int code) {
#ifdef _WIN32
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return u"不存在";
    case ERROR_PATH_NOT_FOUND: return u"路径不存在";
    case ERROR_ACCESS_DENIED: return u"没有访问权限";
    case ERROR_WRITE_PROTECT: return u"磁盘写保护";
    case ERROR_NOT_READY: return u"驱动器未就绪";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return u"磁盘已满";
    case ERROR_SHARING_VIOLATION: return u"文件正被其他程序使用";
    case ERROR_INVALID_NAME: return u"文件名无效";
    default: break;
  }
#else
  switch (code) {
    case ENOENT: return u"不存在";
    case ENOTDIR: return u"路径中有一部分不是文件夹";
    case EACCES:
    case EPERM: return u"没有访问权限";
    case EROFS: return u"文件系统只读";
    case EISDIR: return u"这是一个文件夹";
    case ENOSPC:
    case EDQUOT: return u"磁盘已满";
    case EFBIG: return u"文件太大";
    case EIO: return u"输入输出错误";
    case ENAMETOOLONG: return u"文件名太长";
    case EMFILE:
    case ENFILE: return u"打开的文件太多";
    case ENOEXEC: return u"不是可执行程序";
    default: break;
  }
#endif
  return u"系统错误 " + AsciiText(std::to_string(code));
}

}  // namespace kestrova::platform
