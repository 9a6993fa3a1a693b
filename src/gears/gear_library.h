// The change-gear library file: the tooth counts the shop has at hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/run_failure.h"

namespace kestrova {

// One slot of the library.
struct GearEntry {
  enum class Kind {
    Empty,   // never filled, or an empty item: counts as 0
    Number,  // a tooth count
    Text,    // an item that is not a number; the search fails on it
  };
  Kind kind = Kind::Empty;
  double value = 0;
  std::u16string text;    // what the file held, for messages (Text and Number)
  bool too_long = false;  // longer than any number is read (Text only)
};

inline constexpr int kLibraryCapacity = 100;

// The largest library file that is read: 1 MiB, thousands of times what 100
// tooth counts take.
inline constexpr std::uint64_t kLibraryFileLimit = 1 << 20;

// How messages number the entries, from 1: SlotNumberText(0) -> u"1".
inline std::u16string SlotNumberText(std::size_t slot) { return AsciiText(std::to_string(slot + 1)); }

struct GearLibrary {
  double declared_count = 0;  // n, as read; normally a whole number
  std::array<GearEntry, kLibraryCapacity> slots{};
};

// Where the library's bytes come from: a file, or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to buffer.size() bytes and gives how many; 0 only at the end.
  // A read error throws RunFailure naming the source.
  virtual std::size_t Read(std::span<char> buffer) = 0;
};

// Parses a library from `source`; `name` (the file's name as the operator
// typed it) goes into messages.
//
// Layout: one line (a title, dropped); one item, the declared count n; the
// rest of that line (dropped); then items into slots 0, 1, ... while the slot
// number is at most n - 1. Whatever follows is not read.
//
// A line ends at CR LF, CR or LF, and the line end is consumed. An item skips
// leading blanks and runs to the next comma or line end, which it consumes;
// an item in double quotes gives the text between them. An empty item counts
// as 0. So a file of the lines
//   挂轮库 / 4 / 齿数 / 20,30 / 40,50
// gives slots 20, 30, 40, 50, and
//   挂轮库 / 4, / 20,30,40,50
// gives the same, the comma after 4 leaving the dropped line empty.
//
// Throws RunFailure:
//   InputPastEndOfFile  the bytes end before the title line, the count, the
//                       dropped line or the n-th entry has been read;
//   TypeMismatch        the count is not a number;
//   SubscriptOutOfRange n is above 100, once 100 entries have been read;
//   Overflow            a number beyond the 64-bit range;
// and what the source throws.
GearLibrary ParseGearLibrary(ByteSource& source, std::u16string_view name);

// The same on bytes in memory:
//   ParseGearLibrary("t\r\n4\r\nh\r\n20,30,40,50\r\n", u"lib.txt").slots[3].value -> 50
GearLibrary ParseGearLibrary(std::string_view bytes, std::u16string_view name);

// Reads the library file named `file_name` (the operator's text, exactly as
// typed; relative to the current directory) and parses it as above. Throws
// RunFailure(FileNotFound) naming the folder searched and the file sought
// when it is missing; RunFailure(LibraryNotReadable) naming the file and the
// cause when it is a folder, not a regular file, larger than
// kLibraryFileLimit, or cannot be read.
GearLibrary ReadGearLibrary(std::u16string_view file_name);

// Checks that every entry a run reads (slots 0 to n - 1) is a tooth count a
// shop can own: a positive whole number. Deliberately stricter than the
// reader, which takes any number: a fraction or a sign is always a typo, and
// the train printed could not be mounted as printed. In slot order:
//   RunFailure(TypeMismatch)       an entry that is not a number;
//   RunFailure(InvalidToothCount)  an empty entry (it reads as 0), or a number
//                                  that is not a positive whole one:
//     "齿数无效：挂轮库第 5 项“60.4”不是正整数齿数"
void RequireWholeToothCounts(const GearLibrary& library);

}  // namespace kestrova
