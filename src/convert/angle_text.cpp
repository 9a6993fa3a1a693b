#include "convert/angle_text.h"

#include <string>

#include "convert/leading_number.h"
#include "base/run_failure.h"
#include "convert/slices.h"

namespace kestrova {

namespace {

// Deliberately wider than the three ASCII marks: a Chinese input method's
// punctuation gives ’ ” or ′ ″ (or full-width ＇ ＂) for ' and ", and º or ˚
// stand for °. Read as their twins, or the seconds would vanish unseen.
// Each is one UTF-16 unit, so every position stays where it was.
std::u16string WithAsciiMarks(std::u16string_view typed) {
  std::u16string text(typed);
  for (char16_t& c : text) {
    switch (c) {
      case u'’': case u'′': case u'＇': c = u'\''; break;
      case u'”': case u'″': case u'＂': c = u'"'; break;
      case u'º': case u'˚': c = u'°'; break;
      default: break;
    }
  }
  return text;
}

}  // namespace

double ParseAngleText(std::u16string_view typed) {
  const std::u16string marked = WithAsciiMarks(typed);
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
