#include "app/job_list.h"

#define CSV_IO_NO_THREAD  // one small list: no reader thread
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"  // the parser copies its file name with strncpy
#include <csv.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/window_description.h"
#include "base/run_failure.h"
#include "base/utf.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"

namespace kestrova {

namespace {

// A list is a few hundred rows; anything much larger is another file.
constexpr std::uint64_t kJobListLimit = 1 << 20;

// Stands for a line break inside a quoted cell while the parser, which reads
// line by line, takes the row: the record separator, never in a text file.
constexpr char kBreak = '\x1E';

constexpr std::array<std::array<std::string_view, 2>, kJobColumns> kNames = {{
    {"名称", "name"},          {"齿数", "teeth"},        {"模数", "module"},
    {"螺旋角", "angle"},       {"头数", "starts"},       {"旋向", "hand"},
    {"滚刀旋向", "hob_hand"},  {"导程角", "hob_lead_angle"}, {"齿宽", "face_width"},
    {"进给量", "feed"},        {"进给方向", "feed_direction"},
}};

[[noreturn]] void Bad(std::u16string_view file, std::u16string_view what) {
  throw RunFailure(FailureKind::BadJobList, u"“" + std::u16string(file) + u"”" + std::u16string(what));
}

std::u16string LineText(int line) { return u"第 " + AsciiText(std::to_string(line)) + u" 行"; }

// The logical lines of the text, each with the file line it starts on: a
// line whose quotes are not all closed goes on in the next (in RFC 4180 a
// quote inside a quoted cell is doubled, so an odd count leaves one open).
struct Lines {
  std::string joined;          // the logical lines, each ended by '\n'
  std::vector<int> first_line; // by logical line
  bool open_at_end = false;
};
Lines LogicalLines(std::string_view text) {
  Lines lines;
  int line = 0;
  bool open = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view piece = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (piece.ends_with('\r')) piece.remove_suffix(1);
    ++line;
    // A blank line is no row (Excel leaves none; a hand-edited list may).
    if (!open && piece.find_first_not_of(" \t,") == std::string_view::npos) continue;
    if (!open) lines.first_line.push_back(line);
    lines.joined += piece;
    if (std::count(piece.begin(), piece.end(), '"') % 2 == 1) open = !open;
    lines.joined += open ? kBreak : '\n';
  }
  lines.open_at_end = open;
  return lines;
}

}  // namespace

std::array<std::string_view, 2> JobColumnNames(JobColumn column) { return kNames[static_cast<std::size_t>(column)]; }

JobList ParseJobList(std::string_view bytes, std::u16string_view file) {
  if (bytes.find('\0') != std::string_view::npos) Bad(file, u"不是 CSV 文本文件（含有 NUL 字节）");
  // UTF-8 as it is, else the GB18030 of Excel's "CSV (逗号分隔)" on a Chinese Windows.
  std::string text = platform::Utf8OrGb18030(bytes);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (text.find(kBreak) != std::string::npos) Bad(file, u"不是 CSV 文本文件（含有控制字符）");
  const Lines lines = LogicalLines(text);
  if (lines.open_at_end) Bad(file, LineText(lines.first_line.back()) + u"的引号没有配对");

  JobList list;
  using Reader = io::CSVReader<2 * kJobColumns, io::trim_chars<' ', '\t'>, io::double_quote_escape<',', '"'>>;
  Reader reader("list", lines.joined.data(), lines.joined.data() + lines.joined.size());
  try {
    // Both names of every column, Chinese then English: cell 2c or 2c + 1.
    [&]<std::size_t... name>(std::index_sequence<name...>) {
      reader.read_header(io::ignore_extra_column | io::ignore_missing_column,
                         std::string(kNames[name / 2][name % 2])...);
    }(std::make_index_sequence<2 * kJobColumns>{});
  } catch (const io::error::duplicated_column_in_header&) {
    Bad(file, u"第 1 行有两列同名");
  } catch (const io::error::base&) {
    Bad(file, u"第 1 行不是列名");
  }
  std::array<std::size_t, kJobColumns> cell_of{};  // which of the two names the header uses
  for (std::size_t c = 0; c < kJobColumns; ++c) {
    const bool chinese = reader.has_column(std::string(kNames[c][0]));
    const bool english = reader.has_column(std::string(kNames[c][1]));
    if (chinese && english) {
      Bad(file, u"第 1 行“" + FromUtf8(kNames[c][0]) + u"”和“" + FromUtf8(kNames[c][1]) + u"”是同一列");
    }
    list.present[c] = chinese || english;
    cell_of[c] = chinese ? 2 * c : 2 * c + 1;
  }
  if (!list.present[static_cast<std::size_t>(JobColumn::Teeth)]) {
    Bad(file, u"不是工件清单：第 1 行没有“齿数”（teeth）这一列");
  }

  std::array<std::string, 2 * kJobColumns> cell;
  for (std::size_t logical = 1;; ++logical) {
    for (std::string& c : cell) c.clear();
    bool got = false;
    const int line = logical < lines.first_line.size() ? lines.first_line[logical] : 0;
    std::optional<std::u16string> problem;
    try {
      got = std::apply([&](auto&... c) { return reader.read_row(c...); }, cell);
    } catch (const io::error::too_few_columns&) {
      got = true, problem = u"列数比第 1 行少";
    } catch (const io::error::too_many_columns&) {
      got = true, problem = u"列数比第 1 行多";
    } catch (const io::error::base& error) {
      got = true, problem = u"读不出（" + FromUtf8(error.what()) + u"）";
    }
    if (!got) break;
    if (problem) {
      // The row fails alone; the others go on.
      JobRow row;
      row.line = line;
      row.problem = LineText(line) + *problem;
      list.rows.push_back(std::move(row));
      continue;
    }
    if (std::all_of(cell.begin(), cell.end(), [](const std::string& c) { return c.empty(); })) continue;
    JobRow row;
    row.line = line;
    for (std::size_t c = 0; c < kJobColumns; ++c) {
      if (!list.present[c]) continue;
      std::string value = cell[cell_of[c]];
      std::replace(value.begin(), value.end(), kBreak, '\n');
      row.cells[c] = FromUtf8(value);
    }
    list.rows.push_back(std::move(row));
  }
  // A header alone would give an empty overview that looks like a success.
  if (list.rows.empty()) Bad(file, u"里没有工件：第 1 行的表头之下没有一行");
  return list;
}

JobList ReadJobList(std::u16string_view file_name) {
  const std::optional<std::filesystem::path> path = platform::PathFromText(file_name);
  if (!path) throw RunFailure(FailureKind::FileNotFound, u"工件清单的文件名为空或含有无效字符");
  const std::u16string shown = platform::DisplayPath(platform::AbsolutePath(*path));
  std::string bytes;
  const std::error_code error = platform::ReadWholeFile(*path, bytes, kJobListLimit);
  if (error == std::errc::no_such_file_or_directory) throw platform::MissingFile(*path);
  if (error) throw platform::SystemFailure(FailureKind::BadJobList, shown, error);
  return ParseJobList(bytes, shown);
}

SetupTexts JobSetupTexts(const JobRow& row, const std::u16string& machine_file,
                         const std::optional<std::u16string>& library) {
  if (row.problem) throw RunFailure(FailureKind::BadJobList, *row.problem);
  SetupTexts texts = InitialSetupTexts();
  texts.machine_file = machine_file;
  texts.library = library;
  texts.lead_angle.clear();
  texts.face_width.clear();
  struct Take {
    JobColumn column;
    std::u16string SetupTexts::*field;
    bool may_be_empty;
  };
  for (const Take& take : {Take{JobColumn::Teeth, &SetupTexts::teeth, false},
                           Take{JobColumn::Module, &SetupTexts::module, false},
                           Take{JobColumn::Angle, &SetupTexts::angle, false},
                           Take{JobColumn::Starts, &SetupTexts::starts, false},
                           Take{JobColumn::Hand, &SetupTexts::hand, false},
                           Take{JobColumn::HobHand, &SetupTexts::hob_hand, false},
                           Take{JobColumn::LeadAngle, &SetupTexts::lead_angle, true},
                           Take{JobColumn::FaceWidth, &SetupTexts::face_width, true},
                           Take{JobColumn::Feed, &SetupTexts::feed, false},
                           Take{JobColumn::FeedDirection, &SetupTexts::feed_direction, false}}) {
    const std::optional<std::u16string>& cell = row.cells[static_cast<std::size_t>(take.column)];
    if (!cell) continue;
    if (cell->empty() && !take.may_be_empty) {
      const auto names = JobColumnNames(take.column);
      throw RunFailure(FailureKind::InvalidArgument, LineText(row.line) + u"，列“" + FromUtf8(names[0]) + u"”（" +
                                                         FromUtf8(names[1]) + u"）为空");
    }
    texts.*take.field = *cell;
  }
  return texts;
}

}  // namespace kestrova
