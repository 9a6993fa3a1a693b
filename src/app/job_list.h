// A shop's job list: a table saved as CSV by Excel or WPS, one job a row,
// the columns named in the first row in Chinese or English, in any order.
//
//   名称,齿数,模数,螺旋角,旋向
//   "A-113, 输出轴",113,3,0,右
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup_run.h"

namespace kestrova {

// The columns a list may have; any other is ignored.
enum class JobColumn {
  Name, Teeth, Module, Angle, Starts, Hand, HobHand, LeadAngle, FaceWidth, Feed, FeedDirection,
  PressureAngle, Shift, Grade, ThicknessDeviation,
};
inline constexpr std::size_t kJobColumns = 15;

// The column's two names: JobColumnNames(JobColumn::Teeth) -> {"齿数", "teeth"}.
std::array<std::string_view, 2> JobColumnNames(JobColumn column);

struct JobRow {
  int line = 0;  // the spreadsheet's row: the header is row 1, a sep= line is none
  int first_line = 0;  // the text lines of the file it spans (a quoted line break makes two)
  int last_line = 0;
  // The cells of the columns the list has, as typed; none for the others.
  std::array<std::optional<std::u16string>, kJobColumns> cells;
  // Why the row cannot be read as a row of the table (too few cells), for
  // this row alone to fail.
  std::optional<std::u16string> problem;
};

struct JobList {
  std::array<bool, kJobColumns> present{};  // which columns the header names
  std::vector<JobRow> rows;
  char separator = ',';  // as the file has it: , ; or a tab (or what sep= names)
  int header_line = 1;
};

// The column a header cell names, as a shop writes it: the Chinese or the
// English name (without case, blanks trimmed), a few other words for it
// (法向模数, 工件旋向, 滚刀头数, 滚刀导程角: the window's own labels), and
// after the name a unit or symbol starting with a blank or a bracket, or a
// closing ： or =.
//   JobColumnOfHeader(u"模数(mm)")     -> JobColumn::Module
//   JobColumnOfHeader(u" Teeth ")     -> JobColumn::Teeth
//   JobColumnOfHeader(u"法向模数 mn=") -> JobColumn::Module
//   JobColumnOfHeader(u"备注")         -> nothing
std::optional<JobColumn> JobColumnOfHeader(std::u16string_view cell);

// Parses a list's bytes as Excel reads them:
// - the text: UTF-8 (a BOM allowed), UTF-16 with its BOM (Excel's "Unicode
//   文本"), or else GB18030 (Excel's "CSV (逗号分隔)" on a Chinese Windows);
// - lines end in CR LF, LF or CR alone; the last one may not; blank lines
//   are no job, but count as rows, as Excel shows them;
// - the separator: the one a first line "sep=X" names, or else whichever of
//   comma, semicolon and tab makes the header name the most columns;
// - a quote opens a quoted cell only as a cell's first character; there
//   "" is a quote, and the separator and line breaks are text, and what
//   follows the closing quote up to the separator stays in the cell
//   ("A型"齿轮 is A型齿轮). Elsewhere a quote is a character like any
//   other: 2" 泵轴齿轮, 9°9'9" (SplitCsv);
// - a row is numbered as the spreadsheet shows it (JobRow::line).
// Throws RunFailure(BadJobList) naming `file` when the bytes are no such
// table: a NUL byte, a column named twice, no 齿数, 模数 or 螺旋角 column,
// a quote never closed, no row below the header.
JobList ParseJobList(std::string_view bytes, std::u16string_view file);

// Reads the list named by the user's text. Throws RunFailure(FileNotFound)
// when it is missing, RunFailure(BadJobList) when it is over the limit
// (1 MiB) or not a table, as ParseJobList.
JobList ReadJobList(std::u16string_view file_name);

// The texts a column the list does not have takes: 头数 1, 滚刀旋向 右,
// 进给量 1, 进给方向 向下; 旋向, 导程角 and 齿宽 empty (the hand then
// follows the helix angle's sign: 右, or 左 for a negative angle). 齿数, 模数
// and 螺旋角 have none: a list without them is refused.
std::u16string JobColumnDefault(JobColumn column);

// What the columns the list lacks took, for the overview, or empty:
//   "头数 1，旋向 右（螺旋角为负时左），滚刀旋向 右，进给量 1，进给方向 向下，导程角 不给，齿宽 不给"
std::u16string JobDefaultsText(const JobList& list);

// How a job is named in a message, with what it has of its 名称 and 齿数:
//   JobLabel(4, u"JX-203", u"113") -> "第 4 行（JX-203，z = 113）"
//   JobLabel(4, u"", u"")          -> "第 4 行"
std::u16string JobLabel(int line, std::u16string_view name, std::u16string_view teeth);
// JobLabel of a row, from its cells.
std::u16string JobRowLabel(const JobRow& row);

// A row's set-up texts: its cells, and JobColumnDefault for the columns the
// list does not have. An empty cell fails the row (RunFailure
// InvalidArgument naming the row and the column), except in 名称, 旋向,
// 导程角 and 齿宽, which may stay empty: a blank angle never becomes 9°9'9".
// A row that could not be read fails with its problem (RunFailure BadJobList).
SetupTexts JobSetupTexts(const JobRow& row, const std::u16string& machine_file,
                         const std::optional<std::u16string>& library);

}  // namespace kestrova
