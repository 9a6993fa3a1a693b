#include "convert/field_text.h"

#include <algorithm>

namespace kestrova {

std::u16string HalfWidthNumberText(std::u16string_view typed) {
  std::u16string text(typed);
  for (char16_t& c : text) {
    if (c >= u'０' && c <= u'９') {
      c = static_cast<char16_t>(u'0' + (c - u'０'));
    } else {
      switch (c) {
        case u'．': c = u'.'; break;
        case u'－': c = u'-'; break;
        case u'＋': c = u'+'; break;
        case u'ｅ': c = u'e'; break;
        case u'Ｅ': c = u'E'; break;
        case u'\u3000': c = u' '; break;
        default: break;
      }
    }
  }
  return text;
}

bool HasControlCharacter(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

}  // namespace kestrova
