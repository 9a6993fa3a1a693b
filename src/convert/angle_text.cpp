#include "convert/angle_text.h"

#include <string>

#include "convert/leading_number.h"
#include "base/run_failure.h"
#include "convert/slices.h"

namespace kestrova {

double ParseAngleText(std::u16string_view text) {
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
                       u"角度“" + Excerpt(text) + u"”中分的符号（'）在度的符号（°）之前");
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
