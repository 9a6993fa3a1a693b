// Small helpers shared by the tests.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace kestrova::testing {

// UTF-16 shown as UTF-8, so that failures print readable text.
inline std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }
inline std::u16string U16(std::string_view utf8) { return platform::FromUtf8(utf8); }

}  // namespace kestrova::testing
