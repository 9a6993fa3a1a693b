#include "platform/text_encoding.h"

#include "base/utf.h"

namespace kestrova::platform {

std::string ToAnsi(std::u16string_view text) { return EncodeText(text, AnsiCharset()); }
std::u16string FromAnsi(std::string_view bytes) { return DecodeText(bytes, AnsiCharset()); }

std::string Utf8OrGb18030(std::string_view bytes) {
  if (ToUtf8(FromUtf8(bytes)) == bytes) return std::string(bytes);
  return ToUtf8(DecodeText(bytes, "GB18030"));
}

}  // namespace kestrova::platform
