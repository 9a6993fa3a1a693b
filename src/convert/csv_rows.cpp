#include "convert/csv_rows.h"

namespace kestrova {

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Past the line break at `at` (CR LF, LF or CR alone).
std::size_t PastBreak(std::string_view text, std::size_t at) {
  return at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
}

}  // namespace

CsvRows SplitCsv(std::string_view text, char separator, int first_line, std::size_t most) {
  const auto blank = [separator](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
  const auto trim = [&](std::string& cell) {
    std::size_t end = cell.size();
    while (end > 0 && blank(cell[end - 1])) --end;
    cell.erase(end);
  };
  CsvRows out;
  std::size_t at = 0;
  int line = first_line;
  int row_number = 0;
  while (at < text.size() && out.rows.size() < most) {
    CsvRow row;
    row.row = ++row_number;
    row.first_line = line;
    bool row_done = false;
    bool any_text = false;
    while (!row_done) {
      std::string cell;
      std::size_t start = at;
      while (start < text.size() && blank(text[start])) ++start;
      if (start < text.size() && text[start] == '"') {
        // A quoted cell: to the quote that is not doubled.
        any_text = true;
        at = start + 1;
        bool closed = false;
        while (at < text.size()) {
          const char c = text[at];
          if (c == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              cell += '"';
              at += 2;
              continue;
            }
            ++at;
            closed = true;
            break;
          }
          if (IsBreak(c)) {
            cell += '\n';
            at = PastBreak(text, at);
            ++line;
            continue;
          }
          cell += c;
          ++at;
        }
        if (!closed) {
          out.open_quote_line = row.first_line;
          row.cells.push_back(std::move(cell));
          row.last_line = line;
          out.rows.push_back(std::move(row));
          return out;
        }
        // What follows the closing quote up to the separator is text of the cell.
        std::string rest;
        while (at < text.size() && text[at] != separator && !IsBreak(text[at])) rest += text[at++];
        trim(rest);
        cell += rest;
      } else {
        at = start;
        while (at < text.size() && text[at] != separator && !IsBreak(text[at])) cell += text[at++];
        trim(cell);
        if (!cell.empty()) any_text = true;
      }
      row.cells.push_back(std::move(cell));
      if (at >= text.size()) {
        row_done = true;
      } else if (text[at] == separator) {
        ++at;
        any_text = true;  // a separator is something on the line
      } else {
        at = PastBreak(text, at);
        row_done = true;
      }
    }
    row.last_line = line;
    row.blank = !any_text;
    if (row.blank) row.cells.clear();
    ++line;
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace kestrova
