// Conversions between the UTF-16 text the program works in and the byte
// encodings at its edges: UTF-8 (terminal, messages, Qt-free logs) and the
// system's ANSI code page (library file, report file).
#pragma once

#include <string>
#include <string_view>

namespace kestrova::platform {

// Encodes UTF-16 text in `charset` (an iconv name such as "GBK" or "UTF-8").
// A character the charset cannot hold, or a lone surrogate, becomes
// `replacement`, as Windows does with its default character:
//   EncodeText(u"常数=", "GBK") -> "\xB3\xA3\xCA\xFD="
//   EncodeText(u"a😀", "GBK")   -> "a?"
// Throws std::invalid_argument when the charset is unknown.
std::string EncodeText(std::u16string_view text, const std::string& charset,
                       std::string_view replacement = "?");

// Like EncodeText, but gives false instead of replacing: for names, where a
// replaced character would name another file.
bool EncodeExactly(std::u16string_view text, const std::string& charset, std::string& out);

// Decodes bytes in `charset` to UTF-16. Bytes that do not form a character
// become U+FFFD, one per byte.
std::u16string DecodeText(std::string_view bytes, const std::string& charset);

// The ANSI code page of this system, as a charset name: on Windows the code
// page of CP_ACP ("CP936" on a Chinese system); elsewhere the charset of the
// user's LC_CTYPE locale, or "UTF-8" where that charset cannot hold the
// report's Chinese (the C locale, for one).
std::string AnsiCharset();

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Text in the ANSI code page, both ways.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);

}  // namespace kestrova::platform
