// The report appended after every run, and the editor that shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gears/ratio_search.h"

namespace kestrova {

// The four field texts the report repeats, exactly as typed.
struct ReportTexts {
  std::u16string constant;  // Text2
  std::u16string angle;     // Text3
  std::u16string module;    // Text4
  std::u16string starts;    // Text5
};

// Columns a text takes in a print zone: 1 for an ASCII character, 2 for any
// other (a Chinese character is two bytes in GBK, and two columns wide in a
// monospace editor). A surrogate pair is one character.
//   PrintColumns(u"常数=9") -> 6
std::size_t PrintColumns(std::u16string_view text);

// Blanks up to the start of the next 14-column print zone (columns 1, 15,
// 29, ...) after `line`. A line that ends exactly on a zone boundary is
// followed directly by the next item: no further zone of blanks.
//   PadToNextZone(u"常数=9")          -> u"常数=9" + 8 blanks (next item at column 15)
//   PadToNextZone(u"12345678901234") -> unchanged
std::u16string PadToNextZone(std::u16string line);

// The rank line of rank `rank` (1, 2 or 3):
//   第一名a2/b2*c2/d2=30/50*40/60=0.4000000误差为：0.1000000
// with the ratio computed again from the four stored gears.
// Throws RunFailure(Overflow) when a number is beyond what FormatFixed writes.
std::u16string RankLine(int rank, const RankRow& row);

// The eight report lines, without line ends: hyphens, the inputs, the
// target ratio, the three ranks, hyphens. Every number is formatted here,
// so a formatting failure throws before any file is touched.
std::vector<std::u16string> BuildReport(const ReportTexts& texts, double target_ratio,
                                        const TopThree& table);

// Builds the report and appends it to the report file (ReportPath()) in the
// system's ANSI code page, every line ending in CR LF, in one write: the file
// gains the whole report or, on failure, nothing. Gives the lines written.
// Throws RunFailure(ReportNotWritable) naming the file, or Overflow as
// BuildReport does.
std::vector<std::u16string> AppendReport(const ReportTexts& texts, double target_ratio,
                                         const TopThree& table);

// Starts the system's text editor on the report file and returns at once.
// Throws RunFailure(EditorNotStarted) when it cannot be started, naming the
// program and the report file's absolute path.
void OpenReportViewer();

}  // namespace kestrova
