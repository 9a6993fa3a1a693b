// A hobbing machine as data: its constants, the e/f pairs of its index chain,
// the mounting clearance and the box of change gears it has, from a TOML file.
//
//   name = "Y3150E"
//   differential_constant = 9      # a2/b2·c2/d2 = C·sin β/(mn·K); also "63/8", "25/π"
//   index_constant = 24            # (e/f)·(a/b)·(c/d) = 24·K/z; a whole number or fraction
//   index_ef = [[36, 36], [48, 24], [24, 48]]
//   clearance = 15                 # teeth
//   gear_module = 2                # mm
//   library = "挂轮库.txt"          # relative to this file
//   buyable = [20, 120]
//   shaft_distance = 180           # optional, mm
//   feed_constant = "0.4608π"      # optional, with the next two: f = F·(a1/b1)·(g1/g2) mm
//   feed_gears = [[26, 52], [32, 46]]   # the feed change gears a1/b1
//   feed_box = [[30, 54], [39, 45]]     # the feed box's positions g1/g2
//   measuring_balls = [3.0, 3.5, 5.0]   # optional: the balls or pins the shop measures M with, mm
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup/exact_constant.h"

namespace kestrova {

struct MachineProfile {
  std::filesystem::path file;  // absolute
  std::u16string name;
  double differential_constant = 0;  // > 0: differential_exact's value
  ExactConstant differential_exact;   // as written: 9, "63/8", "25/π"
  std::string differential_text;      // the value as the file writes it (UTF-8): "25/π"
  // The index constant I = index_constant/index_constant_den, rational
  // (the index chain is exact), each part 1..1000000.
  std::int64_t index_constant = 0;
  std::int64_t index_constant_den = 1;
  std::vector<std::pair<std::int64_t, std::int64_t>> index_ef;  // (e, f), in the order to try
  double clearance = 0;              // teeth, >= 0
  double gear_module = 0;            // mm, > 0
  std::u16string library_text;       // as written in the file
  std::filesystem::path library;     // absolute: relative to the profile's folder
  int library_line = 0;              // where the key stands, for messages
  std::int64_t buyable_low = 0;      // the tooth counts a shop can buy, low..high
  std::int64_t buyable_high = 0;
  // mm between the input and output shafts where the quadrant fixes it;
  // none: the stud is laid at a right angle.
  std::optional<double> shaft_distance;
  // The feed chain, where the profile gives it (all three keys or none): the
  // feed per table turn is feed_constant·(a1/b1)·(g1/g2) mm. Differential
  // indexing needs it.
  std::optional<double> feed_constant;  // mm: feed_exact's value
  std::optional<ExactConstant> feed_exact;  // as written: "0.4608π"
  std::string feed_text;                    // the value as the file writes it
  std::vector<std::pair<std::int64_t, std::int64_t>> feed_gears;  // (a1, b1), in profile order
  std::vector<std::pair<std::int64_t, std::int64_t>> feed_box;    // (g1, g2), in profile order
  std::vector<double> measuring_balls;  // mm, as listed; empty where not given
  bool HasFeed() const { return feed_constant.has_value(); }
};

// The feed train: the machine's feed change gears a1/b1 and feed box
// position g1/g2, and the feed they give, f = F·(a1/b1)·(g1/g2) mm per
// table turn.
struct FeedChoice {
  std::int64_t a1 = 0, b1 = 0, g1 = 0, g2 = 0;
  double mm_per_turn = 0;
  double wanted = 0;  // what was asked for
  double lowest = 0, highest = 0;  // the machine's smallest and largest feed
  std::optional<ExactConstant> exact = std::nullopt;  // F·(a1/b1)·(g1/g2) as written, where it fits
  // The wanted feed lies beyond the machine's feeds: the nearest is used.
  bool Beyond() const { return wanted < lowest || wanted > highest; }
};

// The feed of one feed train, F·(a1/b1)·(g1/g2) mm per table turn, and
// exactly where the profile writes F exactly; `wanted`, `lowest` and
// `highest` left at the feed itself.
FeedChoice FeedOf(const MachineProfile& profile, std::int64_t a1, std::int64_t b1, std::int64_t g1, std::int64_t g2);

// The machine's feed nearest to `wanted` mm per table turn, over every
// (a1/b1, g1/g2), feed_gears outer and feed_box inner; ties go to the first.
// Nothing when the profile gives no feed chain.
//   feed_constant 0.4608π, a1/b1 = 32/46, g1/g2 = 49/35, wanted 1
//     -> 0.4608π·(32/46)·(49/35) = 1.4099 (if nearest)
std::optional<FeedChoice> ChooseFeed(const MachineProfile& profile, double wanted);

// Parses the profile's bytes: UTF-8, or, where they are not valid UTF-8 (a
// profile saved by an old Notepad), the ANSI code page. `file` is the
// profile's absolute path, for the library's folder and for messages.
// Throws RunFailure(BadMachineProfile) naming the file, the line and the key:
// bad TOML, a missing key, a value of the wrong type, a number out of range.
//   "机床文件有误：“/srv/机床.toml”第 3 行，键 index_constant：须为 1 到 1000000 的整数"
MachineProfile ParseMachineProfile(std::string_view bytes, const std::filesystem::path& file);

// Reads the profile named by `file_name` (the user's text; relative to the
// current folder). Throws RunFailure(FileNotFound) when it is missing, and
// as ParseMachineProfile.
MachineProfile ReadMachineProfile(std::u16string_view file_name);

}  // namespace kestrova
