#include <cerrno>
#include <optional>

#include "platform/system_error.h"

namespace kestrova::platform {

std::error_code LastError() { return {errno, std::generic_category()}; }

std::optional<std::u16string> detail::NativeErrorText(std::error_code error) {
  // Disk quota exceeded has no portable name.
  if (error.category() == std::generic_category() && error.value() == EDQUOT) return u"磁盘已满";
  return std::nullopt;
}

}  // namespace kestrova::platform
