// Conversions between the UTF-16 text the program works in and the system's
// ANSI code page of its files (library file, report file). UTF-8 needs no
// system and lives in base/utf.h.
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

// A shop's text file as UTF-8: as it is when it is valid UTF-8 (a BOM
// stays), else read as GB18030, the superset of GBK that Chinese Notepad,
// Excel and WPS save, whatever the locale of the system reading it.
//   Utf8OrGb18030("\xB3\xA3\xCA\xFD") -> "常数"
std::string Utf8OrGb18030(std::string_view bytes);

// Text in the ANSI code page, both ways.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);

}  // namespace kestrova::platform
