#include "convert/angle_text.h"

#include <charconv>
#include <string>

#include "base/number_chars.h"
#include "convert/field_text.h"

#include "convert/leading_number.h"
#include "base/run_failure.h"
#include "convert/slices.h"

namespace kestrova {

// Deliberately wider than the three ASCII marks: a Chinese input method's
// punctuation gives ’ ” or ′ ″ (or full-width ＇ ＂) for ' and ", º or ˚
// stand for °, and a Chinese operator writes 9度9分9秒. Read as their twins,
// or the minutes and seconds would vanish unseen.
std::u16string AsciiAngleMarks(std::u16string_view typed) {
  std::u16string text(typed);
  for (char16_t& c : text) {
    switch (c) {
      case u'’': case u'′': case u'＇': case u'分': c = u'\''; break;
      case u'”': case u'″': case u'＂': case u'秒': c = u'"'; break;
      case u'º': case u'˚': case u'度': c = u'°'; break;
      default: break;
    }
  }
  return text;
}

std::optional<double> AngleOfWholeText(std::u16string_view typed) {
  const std::u16string text = AsciiAngleMarks(HalfWidthNumberText(typed));
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  };
  skip_blanks();
  double sign = 1;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    sign = text[i] == u'-' ? -1 : 1;
    ++i;
    skip_blanks();
  }
  double parts[3] = {0, 0, 0};  // degrees, minutes, seconds
  int next = 0;                 // the first part still free
  bool any = false;
  bool unmarked = false;  // a number without its mark ends the angle
  while (true) {
    skip_blanks();
    if (i == text.size()) break;
    if (unmarked || next > 2) return std::nullopt;
    std::string digits;
    while (i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.')) {
      digits += static_cast<char>(text[i++]);
    }
    double value = 0;
    const auto [end, error] = FromChars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::fixed);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    skip_blanks();
    int part = -1;
    if (i < text.size()) {
      if (text[i] == u'°') part = 0;
      else if (text[i] == u'\'') part = 1;
      else if (text[i] == u'"') part = 2;
    }
    if (part >= 0) {
      if (part < next) return std::nullopt;
      ++i;
    } else {
      // Unmarked: degrees alone, or the part after the last mark as
      // ParseAngleText reads it (minutes after °, seconds after ').
      if (next == 0 || next == 3) {
        if (any) return std::nullopt;
        part = 0;
      } else {
        part = next;
      }
      unmarked = true;
    }
    parts[part] = value;
    next = part + 1;
    any = true;
  }
  if (!any) return std::nullopt;
  return sign * ((parts[0] + parts[1] / 60) + parts[2] / 3600);
}

double ParseAngleText(std::u16string_view typed) {
  const std::u16string marked = AsciiAngleMarks(typed);
  const std::u16string_view text = marked;
  const std::int64_t d = FindText(text, u"°");
  const std::int64_t m = FindText(text, u"'");
  const std::int64_t s = FindText(text, u"\"");
  double degrees = 0;
  double minutes = 0;
  double seconds = 0;
  if (d > 0 && m > 0) {
    if (m < d) {
      // The slice between the marks would have a negative length.
      throw RunFailure(FailureKind::InvalidArgument,
                       u"角度“" + Excerpt(typed) + u"”中分的符号（'）在度的符号（°）之前");
    }
    degrees = LeadingNumber(LeftSlice(text, d));
    minutes = LeadingNumber(MidSlice(text, d + 1, m - d - 1));
    seconds = LeadingNumber(MidSlice(text, m + 1, 9));
  } else if (m > 0) {
    minutes = LeadingNumber(LeftSlice(text, m));
    seconds = LeadingNumber(MidSlice(text, m + 1, 9));
  } else if (d > 0 && s > 0) {
    degrees = LeadingNumber(LeftSlice(text, d));
    seconds = LeadingNumber(MidSlice(text, d + 1, 9));
  } else if (d > 0) {
    degrees = LeadingNumber(LeftSlice(text, d));
    minutes = LeadingNumber(MidSlice(text, d + 1, 9));
  } else if (s > 0) {
    seconds = LeadingNumber(text);
  } else {
    degrees = LeadingNumber(text);
  }
  return (degrees + minutes / 60) + seconds / 3600;
}

}  // namespace kestrova
