#include "app/job_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/window_description.h"
#include "base/run_failure.h"
#include "base/utf.h"
#include "convert/csv_rows.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"

namespace kestrova {

namespace {

// A list is a few hundred rows; anything much larger is another file.
constexpr std::uint64_t kJobListLimit = 1 << 20;

constexpr std::array<std::array<std::string_view, 2>, kJobColumns> kNames = {{
    {"名称", "name"},          {"齿数", "teeth"},        {"模数", "module"},
    {"螺旋角", "angle"},       {"头数", "starts"},       {"旋向", "hand"},
    {"滚刀旋向", "hob_hand"},  {"导程角", "hob_lead_angle"}, {"齿宽", "face_width"},
    {"进给量", "feed"},        {"进给方向", "feed_direction"}, {"压力角", "pressure_angle"},
    {"变位系数", "shift"},     {"精度等级", "grade"},    {"齿厚偏差", "thickness_deviation"},
}};

// Other words for a column: the window's labels where they differ.
struct Alias {
  std::u16string_view name;
  JobColumn column;
};
constexpr std::array<Alias, 4> kAliases = {{
    {u"法向模数", JobColumn::Module},
    {u"工件旋向", JobColumn::Hand},
    {u"滚刀头数", JobColumn::Starts},
    {u"滚刀导程角", JobColumn::LeadAngle},
}};

constexpr std::array<JobColumn, 3> kRequired = {JobColumn::Teeth, JobColumn::Module, JobColumn::Angle};

std::size_t Index(JobColumn column) { return static_cast<std::size_t>(column); }

[[noreturn]] void Bad(std::u16string_view file, std::u16string_view what) {
  throw RunFailure(FailureKind::BadJobList, u"“" + std::u16string(file) + u"”" + std::u16string(what));
}

std::u16string LineText(int line) { return u"第 " + AsciiText(std::to_string(line)) + u" 行"; }

// The text lines of a row: "文件第 4 行", "文件第 3 到 4 行".
std::u16string FileLinesText(int first, int last) {
  return u"文件第 " + AsciiText(std::to_string(first)) +
         (first == last ? u"" : u" 到 " + AsciiText(std::to_string(last))) + u" 行";
}

// Where the first line of `text` ends: its content's end, and where the
// next line starts (past CR LF, LF or CR alone).
struct LineEnd {
  std::size_t content = 0;
  std::size_t next = 0;
};
LineEnd FirstLineEnd(std::string_view text) {
  const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
  std::size_t next = std::min(end + 1, text.size());
  if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++next;
  return {end, next};
}

// The list's text as UTF-8: UTF-16 with its BOM, UTF-8, or else GB18030.
std::string ListText(std::string_view bytes, std::u16string_view file) {
  const bool little = bytes.starts_with("\xFF\xFE");
  if (little || bytes.starts_with("\xFE\xFF")) {
    if (bytes.size() % 2 != 0) Bad(file, u"不是完整的 UTF-16 文本（字节数为奇数）");
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
      const auto low = static_cast<unsigned char>(bytes[little ? i : i + 1]);
      const auto high = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
      text += static_cast<char16_t>(high << 8 | low);
    }
    return ToUtf8(text);
  }
  std::string text = platform::Utf8OrGb18030(bytes);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

// Excel's first line "sep=;" names the separator.
std::optional<char> NamedSeparator(std::string_view text) {
  const std::string_view first = text.substr(0, FirstLineEnd(text).content);
  if (first.size() < 5 || first.find_first_not_of(" \t", 5) != std::string_view::npos) return std::nullopt;
  std::string head(first.substr(0, 4));
  std::transform(head.begin(), head.end(), head.begin(), [](char c) { return static_cast<char>(c | 0x20); });
  if (head != "sep=" || first[4] == '"') return std::nullopt;
  return first[4];
}

std::size_t KnownColumns(const CsvRow& header) {
  return static_cast<std::size_t>(std::count_if(header.cells.begin(), header.cells.end(), [](const std::string& c) {
    return JobColumnOfHeader(FromUtf8(c)).has_value();
  }));
}

}  // namespace

std::array<std::string_view, 2> JobColumnNames(JobColumn column) { return kNames[Index(column)]; }

std::optional<JobColumn> JobColumnOfHeader(std::u16string_view cell) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; };
  while (!cell.empty() && blank(cell.front())) cell.remove_prefix(1);
  // The name ends where its unit or symbol starts: 模数(mm), 齿数 z=, 旋向：
  const std::size_t end = cell.find_first_of(u" \t\u3000(（[【：:=");
  std::u16string name(cell.substr(0, end));
  for (char16_t& c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  for (std::size_t c = 0; c < kJobColumns; ++c) {
    if (name == FromUtf8(kNames[c][0]) || name == FromUtf8(kNames[c][1])) return static_cast<JobColumn>(c);
  }
  for (const Alias& alias : kAliases) {
    if (name == alias.name) return alias.column;
  }
  return std::nullopt;
}

JobList ParseJobList(std::string_view bytes, std::u16string_view file) {
  std::string text = ListText(bytes, file);
  if (text.find('\0') != std::string::npos) Bad(file, u"不是 CSV 文本文件（含有 NUL 字节）");

  JobList list;
  int first_line = 1;
  if (const std::optional<char> named = NamedSeparator(text)) {
    // Excel hides the line: the header is still its row 1.
    list.separator = *named;
    text.erase(0, FirstLineEnd(text).next);
    first_line = 2;
  } else {
    // The separator that makes the header name the most columns; comma first on a tie.
    std::size_t best = 0;
    for (const char candidate : {',', ';', '\t'}) {
      const CsvRows rows = SplitCsv(text, candidate, 1, 64);
      const auto header = std::find_if(rows.rows.begin(), rows.rows.end(), [](const CsvRow& r) { return !r.blank; });
      const std::size_t known = header == rows.rows.end() ? 0 : KnownColumns(*header);
      if (known > best) best = known, list.separator = candidate;
    }
  }
  CsvRows csv = SplitCsv(text, list.separator, first_line);
  if (csv.open_quote_line != 0) {
    const CsvRow& open = csv.rows.back();
    const std::u16string where = open.first_line == open.row ? u"" : u"（" + FileLinesText(open.first_line, open.first_line) + u"）";
    Bad(file, LineText(open.row) + where + u"的引号没有配对：它之后的内容都会并进这一格");
  }
  const auto header_at =
      std::find_if(csv.rows.begin(), csv.rows.end(), [](const CsvRow& r) { return !r.blank; });
  if (header_at == csv.rows.end()) Bad(file, u"里没有表头：文件是空的");
  const CsvRow& header = *header_at;
  list.header_line = header.row;
  const std::u16string header_text = LineText(header.row);

  std::array<std::optional<std::size_t>, kJobColumns> cell_of{};  // each column's cell in a row
  for (std::size_t i = 0; i < header.cells.size(); ++i) {
    const std::optional<JobColumn> column = JobColumnOfHeader(FromUtf8(header.cells[i]));
    if (!column) continue;
    std::optional<std::size_t>& cell = cell_of[Index(*column)];
    if (cell) {
      Bad(file, header_text + u"“" + FromUtf8(header.cells[*cell]) + u"”和“" + FromUtf8(header.cells[i]) +
                    u"”是同一列");
    }
    cell = i;
  }
  for (std::size_t c = 0; c < kJobColumns; ++c) list.present[c] = cell_of[c].has_value();
  for (const JobColumn column : kRequired) {
    if (!list.present[Index(column)]) {
      Bad(file, u"：工件清单缺少“" + FromUtf8(kNames[Index(column)][0]) + u"”一列" +
                    (column == JobColumn::Angle ? u"（直齿填 0）" : u""));
    }
  }

  for (auto r = header_at + 1; r != csv.rows.end(); ++r) {
    const CsvRow& csv_row = *r;
    if (std::all_of(csv_row.cells.begin(), csv_row.cells.end(), [](const std::string& c) { return c.empty(); })) {
      continue;  // a blank line, or a row of separators alone: no job
    }
    JobRow row;
    row.line = csv_row.row;
    row.first_line = csv_row.first_line;
    row.last_line = csv_row.last_line;
    for (std::size_t c = 0; c < kJobColumns; ++c) {
      if (cell_of[c] && *cell_of[c] < csv_row.cells.size()) row.cells[c] = FromUtf8(csv_row.cells[*cell_of[c]]);
    }
    // Cells past the header's are fine when empty (a trailing separator);
    // a row short of cells or with more text may have its cells shifted,
    // so it fails alone, and the others go on. Where a quoted cell's line
    // break made the row, both its lines are named.
    const std::vector<std::string>& cells = csv_row.cells;
    const std::u16string where =
        row.first_line == row.last_line ? u"" : u"（" + FileLinesText(row.first_line, row.last_line) + u"）";
    if (cells.size() < header.cells.size()) {
      row.problem = JobRowLabel(row) + where + u"列数比表头少";
    } else if (std::any_of(cells.begin() + static_cast<std::ptrdiff_t>(header.cells.size()), cells.end(),
                           [](const std::string& c) { return !c.empty(); })) {
      row.problem = JobRowLabel(row) + where + u"列数比表头多";
    }
    list.rows.push_back(std::move(row));
  }
  // A header alone would give an empty overview that looks like a success.
  if (list.rows.empty()) Bad(file, u"里没有工件：" + header_text + u"的表头之下没有一行");
  return list;
}

JobList ReadJobList(std::u16string_view file_name) {
  const std::optional<std::filesystem::path> path = platform::PathFromText(file_name);
  if (!path) throw RunFailure(FailureKind::FileNotFound, u"工件清单的文件名为空或含有无效字符");
  const std::u16string shown = platform::DisplayPath(platform::AbsolutePath(*path));
  std::string bytes;
  const std::error_code error = platform::ReadWholeFile(*path, bytes, kJobListLimit);
  if (error == std::errc::no_such_file_or_directory) throw platform::MissingFile(*path);
  if (error == platform::FileIssue::TooLarge) Bad(shown, u"超过 1 MiB：工件清单不会这么大");
  if (error) throw platform::SystemFailure(FailureKind::BadJobList, shown, error);
  return ParseJobList(bytes, shown);
}

std::u16string JobColumnDefault(JobColumn column) {
  switch (column) {
    case JobColumn::Starts: return u"1";
    case JobColumn::HobHand: return u"右";
    case JobColumn::Feed: return u"1";
    case JobColumn::FeedDirection: return u"向下";
    case JobColumn::PressureAngle: return u"20°";
    case JobColumn::Shift: return u"0";
    case JobColumn::Grade: return u"7";
    default: return {};
  }
}

std::u16string JobDefaultsText(const JobList& list) {
  std::u16string text;
  for (std::size_t c = 0; c < kJobColumns; ++c) {
    const auto column = static_cast<JobColumn>(c);
    if (list.present[c] || column == JobColumn::Name) continue;
    const std::u16string value = column == JobColumn::Hand ? u"右（螺旋角为负时左）" : JobColumnDefault(column);
    text += (text.empty() ? u"" : u"，") + FromUtf8(kNames[c][0]) + u" " + (value.empty() ? u"不给" : value);
  }
  return text;
}

std::u16string JobLabel(int line, std::u16string_view name, std::u16string_view teeth) {
  std::u16string what(name);
  if (!teeth.empty()) what += (what.empty() ? u"" : u"，") + (u"z = " + std::u16string(teeth));
  // One line, however the cell was typed.
  std::replace(what.begin(), what.end(), u'\n', u' ');
  return LineText(line) + (what.empty() ? u"" : u"（" + what + u"）");
}

std::u16string JobRowLabel(const JobRow& row) {
  const auto& name = row.cells[Index(JobColumn::Name)];
  const auto& teeth = row.cells[Index(JobColumn::Teeth)];
  return JobLabel(row.line, name.value_or(u""), teeth.value_or(u""));
}

SetupTexts JobSetupTexts(const JobRow& row, const std::u16string& machine_file,
                         const std::optional<std::u16string>& library) {
  if (row.problem) throw RunFailure(FailureKind::BadJobList, *row.problem);
  SetupTexts texts;
  texts.machine_file = machine_file;
  texts.library = library;
  struct Take {
    JobColumn column;
    std::u16string SetupTexts::*field;
    bool may_be_empty;
  };
  for (const Take& take : {Take{JobColumn::Teeth, &SetupTexts::teeth, false},
                           Take{JobColumn::Module, &SetupTexts::module, false},
                           Take{JobColumn::Angle, &SetupTexts::angle, false},
                           Take{JobColumn::Starts, &SetupTexts::starts, false},
                           Take{JobColumn::Hand, &SetupTexts::hand, true},
                           Take{JobColumn::HobHand, &SetupTexts::hob_hand, false},
                           Take{JobColumn::LeadAngle, &SetupTexts::lead_angle, true},
                           Take{JobColumn::FaceWidth, &SetupTexts::face_width, true},
                           Take{JobColumn::Feed, &SetupTexts::feed, false},
                           Take{JobColumn::FeedDirection, &SetupTexts::feed_direction, false},
                           Take{JobColumn::PressureAngle, &SetupTexts::pressure_angle, false},
                           Take{JobColumn::Shift, &SetupTexts::shift, false},
                           Take{JobColumn::Grade, &SetupTexts::grade, false},
                           Take{JobColumn::ThicknessDeviation, &SetupTexts::thickness_deviation, true}}) {
    const std::optional<std::u16string>& cell = row.cells[Index(take.column)];
    if (!cell) {
      texts.*take.field = JobColumnDefault(take.column);
      continue;
    }
    if (cell->empty() && !take.may_be_empty) {
      const auto names = JobColumnNames(take.column);
      throw RunFailure(FailureKind::InvalidArgument, JobRowLabel(row) + u"，列“" + FromUtf8(names[0]) + u"”（" +
                                                         FromUtf8(names[1]) + u"）为空");
    }
    texts.*take.field = *cell;
  }
  return texts;
}

}  // namespace kestrova
