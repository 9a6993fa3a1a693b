#include "gears/gear_library.h"

#include <cstdio>
#include <string>

#include "convert/leading_number.h"
#include "convert/run_failure.h"
#include "convert/short_number_text.h"
#include "platform/files.h"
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

class LibraryReader {
 public:
  explicit LibraryReader(std::u16string_view name) : file_(name) {}

  // Drops one line, up to and including its line end.
  void SkipLine(std::u16string_view what) {
    int c = file_.Next();
    if (c == EOF) PastEnd(what);
    for (; c != EOF; c = file_.Next()) {
      if (c == '\n') return;
      if (c == '\r') {
        if (file_.Peek() == '\n') file_.Next();
        return;
      }
    }
  }

  Item ReadItem(std::u16string_view what) {
    if (file_.Peek() == EOF) PastEnd(what);
    int c = file_.Next();
    while (c == ' ' || c == '\t') c = file_.Next();
    Item item;
    if (c == '"') {
      item.quoted = true;
      for (c = file_.Next(); c != EOF && c != '"'; c = file_.Next()) Keep(item, c);
      // What stands between the closing quote and the delimiter is dropped.
      if (c == '"') c = file_.Next();
      while (c != EOF && c != ',' && c != '\r' && c != '\n') c = file_.Next();
    } else {
      for (; c != EOF && c != ',' && c != '\r' && c != '\n'; c = file_.Next()) Keep(item, c);
      item.bytes.erase(item.bytes.find_last_not_of(" \t") + 1);
    }
    if (c == '\r' && file_.Peek() == '\n') file_.Next();
    return item;
  }

  const std::u16string& name() const { return file_.name(); }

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
                     u"挂轮库文件“" + Excerpt(file_.name(), 260) + u"”在读到" + std::u16string(what) +
                         u"之前就结束了");
  }

  platform::InputFile file_;
};

GearEntry ToEntry(const Item& item) {
  GearEntry entry;
  double value = 0;
  if (item.bytes.empty() && !item.quoted) {
    entry.kind = GearEntry::Kind::Empty;
  } else if (!item.truncated && ExactNumber(item.bytes, value)) {
    entry.kind = GearEntry::Kind::Number;
    entry.value = value;
  } else {
    entry.kind = GearEntry::Kind::Text;
    entry.text = Excerpt(platform::FromAnsi(item.bytes));
  }
  return entry;
}

}  // namespace

GearLibrary ReadGearLibrary(std::u16string_view file_name) {
  LibraryReader reader(file_name);
  GearLibrary library;
  reader.SkipLine(u"第一行（标题）");

  const GearEntry count = ToEntry(reader.ReadItem(u"齿轮个数"));
  if (count.kind == GearEntry::Kind::Text) {
    throw RunFailure(FailureKind::TypeMismatch,
                     u"挂轮库文件第二行的齿轮个数“" + count.text + u"”不是数字");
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

}  // namespace kestrova
