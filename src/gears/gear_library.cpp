#include "gears/gear_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "convert/leading_number.h"
#include "base/run_failure.h"
#include "convert/short_number_text.h"
#include "platform/text_encoding.h"

namespace kestrova {

namespace {

// Longer items are kept only in part: no tooth count needs more, and a
// runaway line must not take the memory with it.
constexpr std::size_t kItemKeep = 4096;

struct Item {
  std::string bytes;
  bool quoted = false;
  bool truncated = false;
};

// The source's bytes one at a time, through a buffer.
class ByteStream {
 public:
  explicit ByteStream(ByteSource& source) : source_(source) {}

  // The next byte, or EOF at the end.
  int Next() {
    if (position_ < filled_) return static_cast<unsigned char>(buffer_[position_++]);
    filled_ = source_.Read(buffer_);
    position_ = 0;
    if (filled_ == 0) return EOF;
    return static_cast<unsigned char>(buffer_[position_++]);
  }
  // The next byte without consuming it, or EOF.
  int Peek() {
    const int c = Next();
    if (c != EOF) --position_;
    return c;
  }

 private:
  ByteSource& source_;
  char buffer_[1 << 16];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

class LibraryReader {
 public:
  LibraryReader(ByteSource& source, std::u16string_view name) : bytes_(source), name_(name) {}

  // Drops one line, up to and including its line end. Deliberately LF alone
  // and CR alone end a line too, so a library saved on any system reads alike.
  void SkipLine(std::u16string_view what) {
    int c = bytes_.Next();
    if (c == EOF) PastEnd(what);
    for (; c != EOF; c = bytes_.Next()) {
      if (c == '\n') return;
      if (c == '\r') {
        if (bytes_.Peek() == '\n') bytes_.Next();
        return;
      }
    }
  }

  Item ReadItem(std::u16string_view what) {
    if (bytes_.Peek() == EOF) PastEnd(what);
    int c = bytes_.Next();
    while (c == ' ' || c == '\t') c = bytes_.Next();
    Item item;
    if (c == '"') {
      item.quoted = true;
      for (c = bytes_.Next(); c != EOF && c != '"'; c = bytes_.Next()) Keep(item, c);
      // What stands between the closing quote and the delimiter is dropped.
      if (c == '"') c = bytes_.Next();
      while (c != EOF && c != ',' && c != '\r' && c != '\n') c = bytes_.Next();
    } else {
      for (; c != EOF && c != ',' && c != '\r' && c != '\n'; c = bytes_.Next()) Keep(item, c);
      item.bytes.erase(item.bytes.find_last_not_of(" \t") + 1);
    }
    if (c == '\r' && bytes_.Peek() == '\n') bytes_.Next();
    return item;
  }

 private:
  static void Keep(Item& item, int c) {
    if (item.bytes.size() < kItemKeep) {
      item.bytes += static_cast<char>(c);
    } else {
      item.truncated = true;
    }
  }

  [[noreturn]] void PastEnd(std::u16string_view what) {
    throw RunFailure(FailureKind::InputPastEndOfFile,
                     u"挂轮库文件“" + Excerpt(name_, 260) + u"”在读到" + std::u16string(what) +
                         u"之前就结束了");
  }

  ByteStream bytes_;
  std::u16string_view name_;
};

// Bytes in memory as a source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t n = std::min(buffer.size(), bytes_.size());
    std::memcpy(buffer.data(), bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

// How an item that is too long to be a number is named after its start.
std::u16string TooLongText() {
  return u"”太长（超过 " + AsciiText(std::to_string(kItemKeep)) + u" 个字节），不是数字";
}

GearEntry ToEntry(const Item& item) {
  GearEntry entry;
  double value = 0;
  if (item.bytes.empty() && !item.quoted) {
    entry.kind = GearEntry::Kind::Empty;
  } else if (!item.truncated && ExactNumber(item.bytes, value)) {
    entry.kind = GearEntry::Kind::Number;
    entry.value = value;
    entry.text = Excerpt(platform::FromAnsi(item.bytes));
  } else {
    entry.kind = GearEntry::Kind::Text;
    entry.text = Excerpt(platform::FromAnsi(item.bytes));
    entry.too_long = item.truncated;
  }
  return entry;
}

}  // namespace

GearLibrary ParseGearLibrary(std::string_view bytes, std::u16string_view name) {
  MemorySource source(bytes);
  return ParseGearLibrary(source, name);
}

GearLibrary ParseGearLibrary(ByteSource& source, std::u16string_view name) {
  LibraryReader reader(source, name);
  GearLibrary library;
  reader.SkipLine(u"第一行（标题）");

  const GearEntry count = ToEntry(reader.ReadItem(u"齿轮个数"));
  if (count.kind == GearEntry::Kind::Text) {
    throw RunFailure(FailureKind::TypeMismatch,
                     u"挂轮库文件第二行的齿轮个数“" + count.text +
                         (count.too_long ? TooLongText() : u"”不是数字"));
  }
  library.declared_count = count.value;
  reader.SkipLine(u"齿轮个数后的那一行");

  const double last = library.declared_count - 1;
  for (std::size_t i = 0; static_cast<double>(i) <= last; ++i) {
    if (i >= library.slots.size()) {
      throw RunFailure(FailureKind::SubscriptOutOfRange,
                       u"挂轮库最多能放 100 个齿数，文件里声明了 " +
                           NumberText15(library.declared_count) + u" 个");
    }
    library.slots[i] = ToEntry(reader.ReadItem(u"第 " + SlotNumberText(i) + u" 个齿数"));
  }
  return library;
}

void RequireWholeToothCounts(const GearLibrary& library) {
  const double last = library.declared_count - 1;
  for (std::size_t i = 0; i < library.slots.size() && static_cast<double>(i) <= last; ++i) {
    const GearEntry& entry = library.slots[i];
    const std::u16string where = u"挂轮库第 " + SlotNumberText(i) + u" 项";
    switch (entry.kind) {
      case GearEntry::Kind::Text:
        // The same words as the search's, which meets such an entry first
        // where no run checks.
        throw RunFailure(FailureKind::TypeMismatch,
                         u"挂轮库第 " + SlotNumberText(i) + u" 个齿数“" + entry.text +
                             (entry.too_long ? u"”太长，不是数字" : u"”不是数字"));
      case GearEntry::Kind::Empty:
        throw RunFailure(FailureKind::InvalidToothCount, where + u"为空（读作 0），不是正整数齿数");
      case GearEntry::Kind::Number:
        if (!(entry.value >= 1 && entry.value == std::floor(entry.value) && std::isfinite(entry.value))) {
          throw RunFailure(FailureKind::InvalidToothCount, where + u"“" + entry.text + u"”不是正整数齿数");
        }
        break;
    }
  }
}

}  // namespace kestrova
