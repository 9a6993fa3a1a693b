#include <windows.h>

#include <stdexcept>

#include "platform/text_encoding.h"

namespace kestrova::platform {

namespace {

UINT CodePageOf(const std::string& charset) {
  if (charset == "UTF-8") return CP_UTF8;
  if (charset == "GBK" || charset == "CP936") return 936;
  if (charset == "GB18030") return 54936;
  if (charset.rfind("CP", 0) == 0) return static_cast<UINT>(std::stoul(charset.substr(2)));
  throw std::invalid_argument("unknown charset " + charset);
}

}  // namespace

std::string EncodeText(std::u16string_view text, const std::string& charset,
                       std::string_view replacement) {
  if (text.empty()) return {};
  const UINT cp = CodePageOf(charset);
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  std::string rep(replacement);
  const bool utf8 = cp == CP_UTF8;
  const char* default_char = utf8 || rep.size() != 1 ? nullptr : rep.c_str();
  const int size = WideCharToMultiByte(cp, 0, wide, length, nullptr, 0, default_char, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(cp, 0, wide, length, out.data(), size, default_char, nullptr);
  return out;
}

bool EncodeExactly(std::u16string_view text, const std::string& charset, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  const UINT cp = CodePageOf(charset);
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  BOOL replaced = FALSE;
  const DWORD flags = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
  const int size = WideCharToMultiByte(cp, flags, wide, length, nullptr, 0, nullptr,
                                       cp == CP_UTF8 ? nullptr : &replaced);
  if (size <= 0 || replaced) return false;
  out.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(cp, flags, wide, length, out.data(), size, nullptr, nullptr);
  return true;
}

std::u16string DecodeText(std::string_view bytes, const std::string& charset) {
  if (bytes.empty()) return {};
  const UINT cp = CodePageOf(charset);
  const int length = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(cp, 0, bytes.data(), length, nullptr, 0);
  // A system without GB18030 still reads its GBK part.
  if (size <= 0 && cp == 54936) return DecodeText(bytes, "GBK");
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}

std::string AnsiCharset() { return "CP" + std::to_string(GetACP()); }

}  // namespace kestrova::platform
