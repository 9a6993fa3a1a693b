// A CSV text split into rows and cells as Excel and LibreOffice read it,
// which no CSV library on hand does: after a quoted cell's closing quote the
// text up to the separator stays in the cell, where libcsv and the strict
// readers either fail or read on across lines.
//
//   "A型"齿轮,57     -> A型齿轮 | 57
//   "D""型",57       -> D"型 | 57
//   2" 泵轴,40       -> 2" 泵轴 | 40    (a quote inside a cell is text)
//   "a
//   b",57            -> a\nb | 57       (one row over two lines)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct CsvRow {
  int row = 0;         // the spreadsheet's row: 1 for the first, a blank line counts
  int first_line = 0;  // the text lines it spans, numbered from the text's `first_line`
  int last_line = 0;
  std::vector<std::string> cells;
  bool blank = false;  // a line with nothing on it, or blanks alone
};

struct CsvRows {
  std::vector<CsvRow> rows;
  int open_quote_line = 0;  // the line where a quoted cell that never closed opens, or 0
};

// Splits UTF-8 `text`, its lines ending in CR LF, LF or CR alone (the last
// may end without one), on `separator`:
// - a quote opens a quoted cell only as the cell's first character (blanks
//   before it aside, as libcsv read them before); there
//   "" is a quote and the separator and line breaks are text, and a line
//   break in it reads as LF;
// - blanks (space, and tab unless it is the separator) around an unquoted
//   cell, and after a quoted cell's closing quote, are dropped, as a
//   spreadsheet reads a number typed " 57 ";
// - at most `most` rows are read.
// An unclosed quote takes the text to its end into its cell, as Excel does;
// `open_quote_line` says so, for the caller to refuse.
CsvRows SplitCsv(std::string_view text, char separator, int first_line = 1, std::size_t most = static_cast<std::size_t>(-1));

}  // namespace kestrova
