/*
 * Reads a machine profile. ReadMachineProfile loads at most 1 MiB, and ParseMachineProfile decodes
 * it as UTF-8 or GB18030, parses the TOML and checks each key through ProfileReader. Every check
 * that fails throws a RunFailure naming the file, the line and the key. Unknown keys are checked
 * first and the rest are read in a fixed order, so only the first problem met is reported. FeedOf
 * and ChooseFeed use the feed constant, gear pairs and box pairs to pick the nearest feed.
 */
#include "setup/machine_profile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <iterator>
#include <optional>

#include <toml++/toml.h>

#include "base/number_chars.h"
#include "base/run_failure.h"
#include "base/utf.h"
#include "convert/field_text.h"
#include "convert/leading_number.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"
#include "setup/exact_constant.h"
#include "setup/index_train.h"
#include "setup/whole_setup.h"

namespace kestrova {

namespace {

// A profile is a few hundred bytes; anything much larger is another file.
constexpr std::uint64_t kProfileLimit = 1 << 20;

// The keys a profile may hold; any other is a typo that would be ignored.
constexpr std::string_view kKnownKeys[] = {"name",      "differential_constant", "index_constant", "index_ef",
                                           "clearance", "gear_module",           "library",        "buyable",
                                           "shaft_distance", "feed_constant", "feed_gears", "feed_box",
                                           "measuring_balls"};

class ProfileReader {
 public:
  // Holds references, so it must not outlive the table and path; ParseMachineProfile keeps both
  // alive while it reads.
  ProfileReader(const toml::table& table, const std::filesystem::path& file) : table_(table), file_(file) {}

  [[noreturn]] void Fail(std::string_view key, int line, std::u16string_view what) const {
    std::u16string detail = u"“" + platform::DisplayPath(file_) + u"”";
    if (line > 0) detail += u"第 " + AsciiText(std::to_string(line)) + u" 行，";
    detail += u"键 " + AsciiText(key) + u"：" + std::u16string(what);
    throw RunFailure(FailureKind::BadMachineProfile, detail, Field::Machine);
  }

  const toml::node& Need(std::string_view key) const {
    const toml::node* node = table_.get(key);
    if (node == nullptr) Fail(key, 0, u"缺少这个键");
    return *node;
  }

  static int Line(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

  std::u16string Text(std::string_view key) const {
    const toml::node& node = Need(key);
    const auto text = node.value<std::string>();
    if (!node.is_string() || !text) Fail(key, Line(node), u"须为文本（用双引号括起来）");
    if (text->empty()) Fail(key, Line(node), u"不能为空");
    const std::u16string value = FromUtf8(*text);
    if (HasControlCharacter(value)) Fail(key, Line(node), u"不能含有换行符、制表符等控制字符");
    return value;
  }

  // A number written as an integer or a float, at least `minimum` (or above it).
  double Number(std::string_view key, double minimum, bool above) const {
    const toml::node& node = Need(key);
    if (!node.is_integer() && !node.is_floating_point()) Fail(key, Line(node), u"须为数");
    // value<double> also converts an integer node, so 3 and 3.0 read alike.
    const double value = *node.value<double>();
    // The negated comparisons also catch NaN. gear_module 0 fails the strict test, while clearance
    // 0 passes the non-strict one.
    if (!std::isfinite(value) || (above ? !(value > minimum) : !(value >= minimum))) {
      Fail(key, Line(node), (above ? u"须为大于 " : u"须为不小于 ") + NumberText15(minimum) + u" 的数");
    }
    return value;
  }

  static bool IsWhole(const toml::node& node) {
    const auto value = node.value<std::int64_t>();
    // Only integer nodes count: 36.0 is refused even though its value is whole.
    return node.is_integer() && value && *value >= 1 && *value <= kMaxSetupNumber;
  }
  static std::int64_t WholeOf(const toml::node& node) { return *node.value<std::int64_t>(); }

  std::int64_t Whole(std::string_view key) const {
    const toml::node& node = Need(key);
    if (!IsWhole(node)) Fail(key, Line(node), kWholeWords);
    return WholeOf(node);
  }

  // [[e, f], ...]: one to kMaxPairs pairs of whole numbers.
  std::vector<std::pair<std::int64_t, std::int64_t>> Pairs(std::string_view key,
                                                           std::u16string_view example = u"[e, f] 数对，例如 [[36, 36], [48, 24]]") const {
    const toml::node& node = Need(key);
    const toml::array* list = node.as_array();
    if (list == nullptr || list->empty()) Fail(key, Line(node), u"须为一组 " + std::u16string(example));
    if (list->size() > kMaxPairs) {
      Fail(key, Line(node), u"最多 " + AsciiText(std::to_string(kMaxPairs)) + u" 对，这里有 " +
                                AsciiText(std::to_string(list->size())) + u" 对");
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    for (const toml::node& item : *list) {
      const toml::array* pair = item.as_array();
      // Reports the line of the offending item, not of the list.
      if (pair == nullptr || pair->size() != 2 || !IsWhole(*pair->get(0)) || !IsWhole(*pair->get(1))) {
        Fail(key, Line(item), u"每一项须为两个 1 到 1000000 的整数组成的数对");
      }
      pairs.emplace_back(WholeOf(*pair->get(0)), WholeOf(*pair->get(1)));
    }
    return pairs;
  }

  // [low, high]: tooth counts 1..kMaxSetupTeeth, low <= high.
  std::pair<std::int64_t, std::int64_t> Range(std::string_view key) const {
    const toml::node& node = Need(key);
    const toml::array* pair = node.as_array();
    // Each bound must lie in 1..1e6, low must not exceed high, and high must stay within
    // kMaxSetupTeeth.
    if (pair == nullptr || pair->size() != 2 || !IsWhole(*pair->get(0)) || !IsWhole(*pair->get(1)) ||
        WholeOf(*pair->get(0)) > WholeOf(*pair->get(1)) || WholeOf(*pair->get(1)) > kMaxSetupTeeth) {
      Fail(key, Line(node), u"须为 [最少齿数, 最多齿数]，两个 1 到 " + AsciiText(std::to_string(kMaxSetupTeeth)) +
                                u" 的整数，前一个不大于后一个");
    }
    return {WholeOf(*pair->get(0)), WholeOf(*pair->get(1))};
  }

  int LineOf(std::string_view key) const { return Line(Need(key)); }

  // A constant as the manual writes it: a TOML number, or a text of a
  // number or fraction, times π or over π where `pi` allows
  // (ConstantOfText). A float counts as the decimal it was typed as.
  // `written` gets the value as the file writes it.
  ExactConstant Constant(std::string_view key, bool pi, std::string& written) const {
    const toml::node& node = Need(key);
    std::optional<ExactConstant> constant;
    if (node.is_integer()) {
      const std::int64_t value = *node.value<std::int64_t>();
      // An integer of 0 or below leaves constant empty and fails below.
      if (value > 0) constant = ExactConstant{value, 1, 0};
      written = std::to_string(value);
    } else if (node.is_floating_point()) {
      const double value = *node.value<double>();
      written = ToChars(value);
      if (std::isfinite(value) && value > 0) constant = ConstantOfText(written);
    } else if (node.is_string()) {
      written = *node.value<std::string>();
      constant = ConstantOfText(written);
    }
    // Without pi, a constant with any π power is refused. Booleans, arrays and tables also end
    // here with nothing read.
    if (!constant || (!pi && constant->pi_power != 0)) {
      Fail(key, Line(node), pi ? u"须为大于 0 的数或分数，可乘以或除以 π，例如 9、\"63/8\"、\"0.4608π\"、\"25/π\""
                              : u"须为大于 0 的整数或分数（不带 π），例如 24 或 \"96/5\"");
    }
    return *constant;
  }

  // [3.0, 3.5, ...]: one to kMaxBalls diameters above 0, in mm.
  std::vector<double> Diameters(std::string_view key) const {
    const toml::node& node = Need(key);
    const toml::array* list = node.as_array();
    if (list == nullptr || list->empty() || list->size() > kMaxBalls) {
      Fail(key, Line(node), u"须为一组量球（量棒）直径，单位 mm，例如 [3.0, 3.5, 5.0]，最多 " +
                                AsciiText(std::to_string(kMaxBalls)) + u" 个");
    }
    std::vector<double> diameters;
    for (const toml::node& item : *list) {
      const std::optional<double> value = item.is_integer() || item.is_floating_point() ? item.value<double>() : std::nullopt;
      // A diameter must lie in (0, 1000] mm; a NaN fails the !(> 0) test.
      if (!value || !std::isfinite(*value) || !(*value > 0) || *value > 1000) {
        Fail(key, Line(item), u"每一项须为大于 0、不超过 1000 的数（mm）");
      }
      diameters.push_back(*value);
    }
    return diameters;
  }

  void RequireKnownKeys() const {
    for (const auto& [key, node] : table_) {
      if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key.str()) == std::end(kKnownKeys)) {
        Fail(key.str(), Line(node), u"没有这个键（是否拼错了？）");
      }
    }
  }

  // Beyond any real machine, and each pair multiplies the search.
  static constexpr std::size_t kMaxPairs = 20;
  static constexpr std::size_t kMaxBalls = 100;

 private:
  static constexpr const char16_t* kWholeWords = u"须为 1 到 1000000 的整数";
  const toml::table& table_;
  const std::filesystem::path& file_;
};

}  // namespace

MachineProfile ParseMachineProfile(std::string_view bytes, const std::filesystem::path& file) {
  const std::string text = platform::Utf8OrGb18030(bytes);
  toml::table table;
  try {
    // The display path becomes the source name the TOML parser records.
    table = toml::parse(text, ToUtf8(platform::DisplayPath(file)));
  } catch (const toml::parse_error& error) {
    throw RunFailure(FailureKind::BadMachineProfile,
                     u"“" + platform::DisplayPath(file) + u"”第 " +
                         AsciiText(std::to_string(error.source().begin.line)) + u" 行不是正确的 TOML（" +
                         FromUtf8(error.description()) + u"）",
                     Field::Machine);
  }
  const ProfileReader read(table, file);
  // Runs before any required key is read, so a misspelt key is reported as unknown rather than as
  // missing.
  read.RequireKnownKeys();
  MachineProfile profile;
  profile.file = file;
  profile.name = read.Text("name");
  profile.differential_exact = read.Constant("differential_constant", true, profile.differential_text);
  profile.differential_constant = profile.differential_exact.Value();
  std::string index_text;
  const ExactConstant index = read.Constant("index_constant", false, index_text);
  // Numerator and denominator must each stay within 1e6 like every set-up number, so the index
  // fractions stay exact in 128 bits.
  if (index.num > kMaxSetupNumber || index.den > kMaxSetupNumber) {
    read.Fail("index_constant", read.LineOf("index_constant"), u"分子、分母须在 1 到 1000000 之间");
  }
  profile.index_constant = index.num;
  profile.index_constant_den = index.den;
  profile.index_ef = read.Pairs("index_ef");
  profile.clearance = read.Number("clearance", 0, false);
  profile.gear_module = read.Number("gear_module", 0, true);
  profile.library_text = read.Text("library");
  profile.library_line = read.LineOf("library");
  const std::optional<std::filesystem::path> library = platform::PathFromText(profile.library_text);
  if (!library) read.Fail("library", profile.library_line, u"文件名含有系统无法表示的字符");
  // A relative library path resolves against the profile's own folder, not the working directory.
  profile.library = platform::AbsolutePath(file.parent_path() / *library);
  const std::filesystem::path library_name = library->filename();
  // A name ending in a separator has an empty filename, and "." or ".." name folders; each is
  // refused.
  if (library_name.empty() || library_name == "." || library_name == "..") {
    read.Fail("library", profile.library_line, u"须为挂轮库文件的名字，不是文件夹");
  }
  std::tie(profile.buyable_low, profile.buyable_high) = read.Range("buyable");
  if (table.contains("shaft_distance")) profile.shaft_distance = read.Number("shaft_distance", 0, true);
  // The feed chain: all three keys, or none.
  const char* const feed_keys[] = {"feed_constant", "feed_gears", "feed_box"};
  const int given = static_cast<int>(std::count_if(std::begin(feed_keys), std::end(feed_keys),
                                                   [&](const char* key) { return table.contains(key); }));
  // given counts the feed keys present, so any one without the others fails on the first missing
  // one.
  if (given > 0) {
    for (const char* key : feed_keys) {
      if (!table.contains(key)) read.Fail(key, 0, u"缺少这个键：进给的三个键 feed_constant、feed_gears、feed_box 须一起给出");
    }
    profile.feed_exact = read.Constant("feed_constant", true, profile.feed_text);
    profile.feed_constant = profile.feed_exact->Value();
    profile.feed_gears = read.Pairs("feed_gears", u"[a1, b1] 数对，例如 [[26, 52], [32, 46]]");
    profile.feed_box = read.Pairs("feed_box", u"[g1, g2] 数对，例如 [[30, 54], [39, 45]]");
  }
  if (table.contains("measuring_balls")) profile.measuring_balls = read.Diameters("measuring_balls");
  return profile;
}

// Needs profile.feed_constant set, since it is dereferenced.
FeedChoice FeedOf(const MachineProfile& profile, std::int64_t a1, std::int64_t b1, std::int64_t g1, std::int64_t g2) {
  // E.g. a constant of 3 with 26/52 and 30/54 gives 3·0.5·0.5556 ≈ 0.833 mm per turn.
  const double feed = *profile.feed_constant * (static_cast<double>(a1) / static_cast<double>(b1)) *
                      (static_cast<double>(g1) / static_cast<double>(g2));
  // All four value fields start as this feed; ChooseFeed then overwrites wanted, lowest and
  // highest.
  FeedChoice choice{a1, b1, g1, g2, feed, feed, feed, feed};
  // a1·g1 over b1·g2 keeps the exact form when the profile has one.
  if (profile.feed_exact) choice.exact = Times(*profile.feed_exact, a1 * g1, b1 * g2);
  return choice;
}

std::optional<FeedChoice> ChooseFeed(const MachineProfile& profile, double wanted) {
  if (!profile.feed_constant) return std::nullopt;
  std::optional<FeedChoice> best;
  // lowest and highest cover every combination, not only the one chosen.
  double lowest = INFINITY, highest = 0;
  for (const auto& [a1, b1] : profile.feed_gears) {
    for (const auto& [g1, g2] : profile.feed_box) {
      const FeedChoice candidate = FeedOf(profile, a1, b1, g1, g2);
      lowest = std::min(lowest, candidate.mm_per_turn);
      highest = std::max(highest, candidate.mm_per_turn);
      // The strict < keeps the first combination on ties, with gear pairs in the outer loop and
      // box pairs inside.
      if (!best || std::fabs(candidate.mm_per_turn - wanted) < std::fabs(best->mm_per_turn - wanted)) best = candidate;
    }
  }
  // For a parsed profile, Pairs demands at least one pair in each list, so best is set whenever a
  // feed constant exists.
  if (best) best->wanted = wanted, best->lowest = lowest, best->highest = highest;
  return best;
}

MachineProfile ReadMachineProfile(std::u16string_view file_name) {
  const std::optional<std::filesystem::path> path = platform::PathFromText(file_name);
  if (!path) {
    throw RunFailure(FailureKind::FileNotFound, u"机床文件名为空或含有无效字符", Field::Machine);
  }
  std::string bytes;
  const std::error_code error = platform::ReadWholeFile(*path, bytes, kProfileLimit);
  // A missing file gets its own failure; any other read error reports an excerpt of the name as
  // given.
  if (error == std::errc::no_such_file_or_directory) throw platform::MissingFile(*path).InField(Field::Machine, {});
  if (error) {
    throw platform::SystemFailure(FailureKind::BadMachineProfile, Excerpt(file_name, 260), error)
        .InField(Field::Machine, {});
  }
  // Passing the absolute path keeps messages and the library lookup independent of the working
  // directory.
  return ParseMachineProfile(bytes, platform::AbsolutePath(*path));
}

}  // namespace kestrova
