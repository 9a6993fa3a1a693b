/*
 * Pins down how a gear library file is read. ParseGearLibrary takes raw bytes: a title line, a
 * count, then a heading line unless the count line ends with a comma, then entries that fill slots
 * as numbers, empty entries or text. ReadGearLibrary opens a named file and reports names it
 * cannot use and files it cannot read. Layout tables compare each slot with an expected Slot;
 * failure tables give the FailureKind and a message fragment.
 */
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_failure.h"
#include "gears/gear_library.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;
using testing::WriteBytes;

// An expected slot: a number, empty (nullopt), or a text entry.
using Slot = std::variant<std::optional<double>, std::string>;

// Ends every line with eol, the last one included; cases without a final line end are written out
// by hand.
std::string Join(const std::vector<std::string>& lines, std::string_view eol) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(eol);
  return text;
}

struct LayoutCase {
  std::string name;
  std::string bytes;
  double declared;
  std::vector<Slot> slots;  // slots 0.. that must hold these; the rest empty
};

// The count line "4" makes the next line a heading, whereas "4," lets entries start on the next
// line. A fractional count reads its whole part of entries while declared_count keeps 4.5. An
// empty or negative count reads none, and the title line may hold any bytes.
TEST(ParseGearLibrary, Layouts) {
  const std::string crlf = "\r\n";
  const std::vector<LayoutCase> cases = {
      {"heading, two per line", Join({"a title", "4", "齿数", "20,30", "40,50"}, crlf), 4,
       {20.0, 30.0, 40.0, 50.0}},
      {"count with comma", Join({"a title", "4,", "20,30,40,50"}, crlf), 4, {20.0, 30.0, 40.0, 50.0}},
      {"three of four", Join({"a title", "3", "齿数", "20", "30", "40", "50"}, crlf), 3,
       {20.0, 30.0, 40.0, Slot{std::nullopt}}},
      {"empty line is an empty entry", Join({"a title", "4", "齿数", "20", "", "40", "50"}, crlf), 4,
       {20.0, Slot{std::nullopt}, 40.0, 50.0}},
      {"line feeds alone", Join({"a title", "4", "齿数", "20", "30", "40", "50"}, "\n"), 4,
       {20.0, 30.0, 40.0, 50.0}},
      {"carriage returns alone", Join({"a title", "4", "齿数", "20", "30", "40", "50"}, "\r"), 4,
       {20.0, 30.0, 40.0, 50.0}},
      {"no line end after the last entry", "t\r\n4\r\nh\r\n20\r\n30\r\n40\r\n50", 4,
       {20.0, 30.0, 40.0, 50.0}},
      {"blanks, quotes, signs, fractions",
       Join({"t", " 5 ", "h", "  20 ,\"30\", -7.5 ,\"x\"y,1e1"}, crlf), 5,
       {20.0, 30.0, -7.5, std::string("x"), 10.0}},
      {"text entries are kept for the search to name",
       Join({"t", "4", "h", "20 mm", "abc", "\"\"", "50"}, crlf), 4,
       {std::string("20 mm"), std::string("abc"), std::string(""), 50.0}},
      {"a fractional count acts as its whole part", Join({"t", "4.5", "h", "1", "2", "3", "4", "5"}, crlf),
       4.5, {1.0, 2.0, 3.0, 4.0, Slot{std::nullopt}}},
      {"quoted count", Join({"t", "\"4\"", "h", "1", "2", "3", "4"}, crlf), 4, {1.0, 2.0, 3.0, 4.0}},
      {"empty count reads nothing", Join({"t", "", "h"}, crlf), 0, {Slot{std::nullopt}}},
      {"negative count reads nothing", Join({"t", "-3", "h"}, crlf), -3, {Slot{std::nullopt}}},
      {"title in any encoding, BOM included",
       "\xEF\xBB\xBF\xFF\xFE,\"\x01\r\n4\r\nh\r\n1,2,3,4\r\n", 4, {1.0, 2.0, 3.0, 4.0}},
      {"whatever follows is not read", Join({"t", "4", "h", "1,2,3,4,oops", "\xFF\xFF"}, crlf), 4,
       {1.0, 2.0, 3.0, 4.0, Slot{std::nullopt}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GearLibrary library = ParseGearLibrary(c.bytes, u"lib.txt");
    EXPECT_EQ(library.declared_count, c.declared);
    for (std::size_t i = 0; i < library.slots.size(); ++i) {
      const GearEntry& entry = library.slots[i];
      // Slots past the case's list must be empty, which also checks that no entry beyond the count
      // was stored.
      const Slot expected = i < c.slots.size() ? c.slots[i] : Slot{std::nullopt};
      // A number alternative holding a value means a Number slot and an empty one means an Empty
      // slot; the string alternative means a Text slot with that text.
      if (const auto* number = std::get_if<std::optional<double>>(&expected)) {
        if (*number) {
          EXPECT_EQ(entry.kind, GearEntry::Kind::Number) << "slot " << i;
          EXPECT_EQ(entry.value, **number) << "slot " << i;
        } else {
          EXPECT_EQ(entry.kind, GearEntry::Kind::Empty) << "slot " << i;
        }
      } else {
        EXPECT_EQ(entry.kind, GearEntry::Kind::Text) << "slot " << i;
        EXPECT_EQ(U8(entry.text), std::get<std::string>(expected)) << "slot " << i;
      }
    }
  }
}

TEST(ParseGearLibrary, Failures) {
  struct Case {
    std::string name;
    std::string bytes;
    FailureKind kind;
    std::string message_part;
  };
  // One entry per line, one more than the hundred slots the other test fills; a count of 101 is
  // expected to fail with SubscriptOutOfRange.
  std::string hundred_and_one = "t\r\n101\r\nh\r\n";
  for (int i = 1; i <= 101; ++i) hundred_and_one += std::to_string(i) + "\r\n";
  // Running out of lines names the item being read. Without a comma, "4" turns the entries line
  // into the heading, so the first entry is missing.
  const std::vector<Case> cases = {
      {"count line drops the entries", Join({"a title", "4", "20,30,40,50"}, "\r\n"),
       FailureKind::InputPastEndOfFile, "第 1 个齿数"},
      {"empty file", "", FailureKind::InputPastEndOfFile, "第一行"},
      {"title only", "t\r\n", FailureKind::InputPastEndOfFile, "齿轮个数"},
      {"no line after the count", "t\r\n4", FailureKind::InputPastEndOfFile, "齿轮个数后"},
      {"ends before the 4th entry", Join({"t", "4", "h", "1", "2", "3"}, "\r\n"),
       FailureKind::InputPastEndOfFile, "第 4 个齿数"},
      {"count of 101", hundred_and_one, FailureKind::SubscriptOutOfRange, "101"},
      {"count not a number", Join({"t", "four", "h", "1"}, "\r\n"), FailureKind::TypeMismatch, "four"},
      {"entry beyond the 64-bit range", Join({"t", "4", "h", "1e999"}, "\r\n"), FailureKind::Overflow,
       "1e999"},
  };
  for (const Case& c : cases) {
    EXPECT_RUN_FAILURE(ParseGearLibrary(c.bytes, u"lib.txt"), c.kind, c.message_part) << c.name;
  }
}

TEST(ParseGearLibrary, HundredEntriesFillEverySlot) {
  std::string bytes = "t\r\n100\r\nh\r\n";
  // Ten numbers per line separated by commas, with CRLF after each tenth (where i % 10 is 0),
  // giving 1 to 100 in order.
  for (int i = 1; i <= 100; ++i) bytes += std::to_string(i) + (i % 10 ? "," : "\r\n");
  const GearLibrary library = ParseGearLibrary(bytes, u"lib.txt");
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(library.slots[i].value, static_cast<double>(i + 1));
}

TEST(ReadGearLibrary, FilesThatCannotBeReadAreNamedWithTheirCause) {
  TempFolder temp;
  WriteBytes(temp / "lib.txt", "t\r\n4\r\nh\r\n1,2,3,4\r\n");
#ifndef _WIN32  // no "?" in a Windows file name
  WriteBytes(temp / "l?b.txt", "t\r\n4\r\nh\r\n1,2,3,4\r\n");
#endif
  // Valid content plus kLibraryFileLimit spaces puts the file over the size limit.
  WriteBytes(temp / "big.txt", "t\r\n4\r\nh\r\n1,2,3,4\r\n" + std::string(kLibraryFileLimit, ' '));
  struct Case {
    std::u16string name;
    FailureKind kind;
    std::string part;
  };
  // The folder in UTF-8, as the expected not-found message quotes it.
  const std::string folder = U8(temp.path().u16string());
  const std::vector<Case> cases = {
      {(temp / "absent.txt").u16string(), FailureKind::FileNotFound,
       "文件未找到：在文件夹“" + folder + "”中找不到“absent.txt”"},
      {(temp / "no-folder" / "lib.txt").u16string(), FailureKind::FileNotFound, "找不到文件夹“"},
      {temp.path().u16string(), FailureKind::LibraryNotReadable, "这是一个文件夹"},
      {(temp / "big.txt").u16string(), FailureKind::LibraryNotReadable, "挂轮库文件过大"},
      // A NUL, or a lone surrogate that would become "?", must not name lib.txt or l?b.txt.
      {u"", FailureKind::FileNotFound, "文件名为空"},
      {(temp / "lib.txt").u16string() + u'\0' + u"x", FailureKind::FileNotFound, "文件名为空或含有无效字符"},
      {temp.path().u16string() + u"/l\xD800" u"b.txt", FailureKind::FileNotFound, "文件未找到："},
  };
  for (const Case& c : cases) EXPECT_RUN_FAILURE(ReadGearLibrary(c.name), c.kind, c.part) << U8(c.name);
}

// The current folder is switched to the temporary one and restored right after the read, so later
// code sees the original folder.
TEST(ReadGearLibrary, NameIsRelativeToTheCurrentFolder) {
  TempFolder temp;
  WriteBytes(temp.path() / std::filesystem::path(u8"挂轮库.txt"), "t\r\n4\r\nh\r\n1,2,3,4\r\n");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  const GearLibrary library = ReadGearLibrary(u"挂轮库.txt");
  std::filesystem::current_path(before);
  EXPECT_EQ(library.slots[3].value, 4);
}

}  // namespace
}  // namespace kestrova
