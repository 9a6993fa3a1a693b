#include "convert/slices.h"

#include <algorithm>
#include <string>

#include "base/run_failure.h"

namespace kestrova {

namespace {

std::size_t CheckedCount(std::int64_t n) {
  if (n < 0) {
    throw RunFailure(FailureKind::InvalidArgument,
                     u"截取文本的长度为负数（" + AsciiText(std::to_string(n)) + u"）");
  }
  return static_cast<std::size_t>(n);
}

}  // namespace

std::int64_t FindText(std::u16string_view text, std::u16string_view what) {
  const std::size_t at = text.find(what);
  return at == std::u16string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

std::u16string_view LeftSlice(std::u16string_view text, std::int64_t n) {
  return text.substr(0, CheckedCount(n));
}

std::u16string_view MidSlice(std::u16string_view text, std::int64_t p, std::int64_t n) {
  const std::size_t count = CheckedCount(n);
  if (p < 1) throw RunFailure(FailureKind::InvalidArgument, u"截取文本的起始位置小于 1");
  const auto start = static_cast<std::size_t>(p - 1);
  if (start >= text.size()) return {};
  return text.substr(start, count);
}

std::u16string_view RightSlice(std::u16string_view text, std::int64_t n) {
  const std::size_t count = std::min(CheckedCount(n), text.size());
  return text.substr(text.size() - count);
}

std::int64_t TextLength(std::u16string_view text) { return static_cast<std::int64_t>(text.size()); }

}  // namespace kestrova
