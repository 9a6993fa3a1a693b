// Chinese wording of the system errors a run can meet while opening, reading
// or writing a file, or starting a program.
#pragma once

#include <string>

namespace kestrova::platform {

// SystemErrorText(ENOENT) -> u"不存在"; an unknown code gives u"系统错误 <code>".
// On Windows the codes are GetLastError() values.
std::u16string SystemErrorText(int code);

}  // namespace kestrova::platform
