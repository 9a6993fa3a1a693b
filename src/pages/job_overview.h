// The overview of a job list (调整总表) to print: one self-contained HTML5
// page, UTF-8, A4 landscape, no script and nothing from outside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pages/setup_sheet.h"
#include "setup/setup_result.h"

namespace kestrova {

struct OverviewRow {
  int line = 0;
  std::u16string name;
  std::u16string teeth;                  // as typed
  const SetupResult* result = nullptr;   // the set-up, or
  std::u16string failure;                // why there is none
};

struct OverviewGear {
  std::int64_t teeth = 0;
  std::vector<int> lines;  // the jobs it makes exact
};

struct Overview {
  std::u16string list_file;                // shown as given
  MachineProfile machine;                  // the jobs' machine
  std::filesystem::path box;               // the box the jobs were set up from
  std::u16string defaults;                 // the columns the list lacks and what they took, or empty
  std::vector<OverviewRow> rows;
  int exact = 0, differential = 0, failed = 0;
  std::vector<std::pair<std::u16string, int>> failed_why;  // the failures' kinds, counted
  std::vector<OverviewGear> gears_to_buy;
};

// The summary's word on the failures, UTF-8:
//   FailedText(2, {{u"齿数无效", 1}, {u"配不出差动分齿", 1}}) -> "失败 2（齿数无效 1，配不出差动分齿 1）"
//   FailedText(0, {}) -> "失败 0"
std::string FailedText(int failed, const std::vector<std::pair<std::u16string, int>>& why);

// The job lines a gear serves, runs of consecutive lines joined:
//   LinesText({4, 5, 6, 7, 8, 9, 12}) -> "4–9, 12"
std::string LinesText(const std::vector<int>& lines);

// The page to print on A4 landscape, as many pages as the list needs, each
// with the table's heads and 第 n 页 / 共 m 页: the machine and the box, the
// defaults the list's missing columns took, the cautions of differential
// indexing first where a job uses it, the table of all jobs (rank 1 of each:
// β, mn, the method, both trains in the order they are mounted with the
// swaps marked, the direction of the extra turn, the feed train, the error
// and lead deviation, the status), and the summary with the gears to buy.
// Every text from a user is escaped.
std::string JobOverviewHtml(const Overview& overview, const SheetMeta& meta);

// The overview's default name: 调整总表-<YYYYMMDD-HHMMSS>.html.
std::u16string DefaultOverviewName(std::string_view stamp);

}  // namespace kestrova
