// UTF-16 <-> UTF-8, the program's own text and the bytes of terminals, Qt-free
// messages and the command line. Pure: no locale, no system call.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD:
//   ToUtf8(u"常数=9")    -> "\xE5\xB8\xB8\xE6\x95\xB0=9"
//   ToUtf8(u"a\xD800b")  -> "a\xEF\xBF\xBDb"
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Each byte that does not start a well-formed sequence
// (overlong forms and encoded surrogates included) becomes one U+FFFD:
//   FromUtf8("\xE5\xB8\xB8") -> u"常"
//   FromUtf8("a\xFF")        -> u"a\uFFFD"
std::u16string FromUtf8(std::string_view text);

}  // namespace kestrova
