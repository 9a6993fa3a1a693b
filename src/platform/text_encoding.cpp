#include "platform/text_encoding.h"

namespace kestrova::platform {

std::string ToAnsi(std::u16string_view text) { return EncodeText(text, AnsiCharset()); }
std::u16string FromAnsi(std::string_view bytes) { return DecodeText(bytes, AnsiCharset()); }

}  // namespace kestrova::platform
