// The overview of a job list (调整总表) to print: one self-contained HTML5
// page, UTF-8, A4 landscape, no script and nothing from outside.
#pragma once

#include <cstdint>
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
  std::vector<OverviewRow> rows;
  int exact = 0, differential = 0, failed = 0;
  std::vector<std::pair<std::u16string, int>> failed_why;  // the failures' kinds, counted
  std::vector<OverviewGear> gears_to_buy;
};

// The summary's word on the failures, UTF-8:
//   FailedText(2, {{u"齿数无效", 1}, {u"配不出差动分齿", 1}}) -> "失败 2（齿数无效 1，配不出差动分齿 1）"
//   FailedText(0, {}) -> "失败 0"
std::string FailedText(int failed, const std::vector<std::pair<std::u16string, int>>& why);

// The page: the machine, the table of all jobs (rank 1 of each: the method,
// the index train, the differential with its error and lead deviation, a
// flagged differential and the cautions of differential indexing marked),
// and the summary with the gears to buy. Every text from a user is escaped.
std::string JobOverviewHtml(const Overview& overview, const SheetMeta& meta);

// The overview's default name: 调整总表-<YYYYMMDD-HHMMSS>.html.
std::u16string DefaultOverviewName(std::string_view stamp);

}  // namespace kestrova
