#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/text_encoding.h"

namespace kestrova::platform {

namespace {

const char* NativeUtf16() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// RAII owner of one iconv conversion descriptor.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::invalid_argument("no conversion from " + from + " to " + to);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts as much as it can; returns false on a unit that cannot be
  // converted (EILSEQ) or an incomplete one at the end (EINVAL), leaving
  // `in` at that unit.
  bool Convert(const char*& in, std::size_t& in_left, std::string& out) {
    char buffer[4096];
    while (in_left > 0) {
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      const std::size_t rc = iconv(cd_, const_cast<char**>(&in), &in_left, &dst, &dst_left);
      out.append(buffer, sizeof buffer - dst_left);
      if (rc == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) continue;
        Reset();
        return false;
      }
    }
    // Flush any shift state.
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, sizeof buffer - dst_left);
    return true;
  }

  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string EncodeText(std::u16string_view text, const std::string& charset,
                       std::string_view replacement) {
  Iconv cd(charset, NativeUtf16());
  std::string out;
  out.reserve(text.size() * 2);
  const char* in = reinterpret_cast<const char*>(text.data());
  std::size_t in_left = text.size() * sizeof(char16_t);
  while (!cd.Convert(in, in_left, out)) {
    // Skip the one character (a surrogate pair counts as one) that failed.
    const std::size_t at = text.size() - in_left / sizeof(char16_t);
    std::size_t units = 1;
    if (IsHigh(text[at]) && at + 1 < text.size() && IsLow(text[at + 1])) units = 2;
    out += replacement;
    in += units * sizeof(char16_t);
    in_left -= units * sizeof(char16_t);
  }
  return out;
}

bool EncodeExactly(std::u16string_view text, const std::string& charset, std::string& out) {
  Iconv cd(charset, NativeUtf16());
  out.clear();
  const char* in = reinterpret_cast<const char*>(text.data());
  std::size_t in_left = text.size() * sizeof(char16_t);
  return cd.Convert(in, in_left, out);
}

std::u16string DecodeText(std::string_view bytes, const std::string& charset) {
  Iconv cd(NativeUtf16(), charset);
  std::string raw;
  raw.reserve(bytes.size() * 2);
  const char* in = bytes.data();
  std::size_t in_left = bytes.size();
  static constexpr char16_t kReplacement = u'\uFFFD';
  while (!cd.Convert(in, in_left, raw)) {
    raw.append(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement);
    ++in;
    --in_left;
  }
  std::u16string out(raw.size() / sizeof(char16_t), u'\0');
  std::memcpy(out.data(), raw.data(), out.size() * sizeof(char16_t));
  return out;
}

namespace {

std::string CharsetOfLocale() {
  std::string charset = "UTF-8";
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    charset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
  }
  // The report's Chinese must survive; a charset that cannot hold it (ASCII
  // of the C locale, Latin-1, ...) gives way to UTF-8.
  try {
    std::string probe;
    if (!EncodeExactly(u"常数=工件螺旋角β误差为：", charset, probe)) return "UTF-8";
  } catch (const std::invalid_argument&) {
    return "UTF-8";
  }
  return charset;
}

}  // namespace

std::string AnsiCharset() {
  // newlocale and the probe's iconv_open map files and take glibc's locks; a
  // job list converts every path of every job, on every core at once. The
  // charset depends only on these variables, so it is found once for each
  // setting of them.
  std::string key;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) {
    const char* value = std::getenv(name);
    key += value != nullptr ? value : "\x01";
    key += '\0';
  }
  static std::mutex mutex;
  static std::map<std::string, std::string> known;
  {
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(key); found != known.end()) return found->second;
  }
  std::string charset = CharsetOfLocale();
  const std::lock_guard lock(mutex);
  known.emplace(std::move(key), charset);
  return charset;
}

}  // namespace kestrova::platform
