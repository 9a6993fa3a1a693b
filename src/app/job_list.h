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
};
inline constexpr std::size_t kJobColumns = 11;

// The column's two names: JobColumnNames(JobColumn::Teeth) -> {"齿数", "teeth"}.
std::array<std::string_view, 2> JobColumnNames(JobColumn column);

struct JobRow {
  int line = 0;  // the row's first line in the file; the header is line 1
  // The cells of the columns the list has, as typed; none for the others.
  std::array<std::optional<std::u16string>, kJobColumns> cells;
  // Why the row cannot be read as a row of the table (too few cells), for
  // this row alone to fail.
  std::optional<std::u16string> problem;
};

struct JobList {
  std::array<bool, kJobColumns> present{};  // which columns the header names
  std::vector<JobRow> rows;
};

// Parses a list's bytes: UTF-8 (a BOM allowed), or else GB18030, as Excel's
// "CSV (逗号分隔)" saves it on a Chinese Windows. Cells may be quoted, with
// commas, doubled quotes and line breaks inside (RFC 4180); lines end in CR
// LF or LF, the last one may not. Blank lines are skipped. Throws
// RunFailure(BadJobList) naming `file` when the bytes are no such table: no
// 齿数/teeth column, a column named twice, a NUL byte, a quote never closed,
// no row below the header.
JobList ParseJobList(std::string_view bytes, std::u16string_view file);

// Reads the list named by the user's text. Throws RunFailure(FileNotFound)
// when it is missing, RunFailure(BadJobList) when it is over 1 MiB or not a
// table, as ParseJobList.
JobList ReadJobList(std::u16string_view file_name);

// A row's set-up texts: its cells, and the initial texts of 机床调整 for the
// columns the list does not have. An empty cell fails the row (RunFailure
// InvalidArgument naming the line and the column), except in 名称, 导程角
// and 齿宽, which may stay empty: a blank angle never becomes 9°9'9".
// A row that could not be read fails with its problem (RunFailure BadJobList).
SetupTexts JobSetupTexts(const JobRow& row, const std::u16string& machine_file,
                         const std::optional<std::u16string>& library);

}  // namespace kestrova
