// The set-up sheet (调整卡) to carry to the machine: one self-contained HTML5
// file, UTF-8, with inline CSS and SVG, no script and nothing from outside,
// printing on one A4 page, portrait.
#pragma once

#include <string>

#include "setup/setup_check.h"
#include "setup/setup_result.h"

namespace kestrova {

struct SheetMeta {
  std::string created;  // when it was made, e.g. "2026-12-13 06:10:00"
  std::string version;  // the program's version
  std::string job;      // the job's name (名称 of a job list), UTF-8; empty for none
};

// The sheet of `result` (UTF-8): the job, the machine, the set-up of rank 1
// with both trains drawn to scale and the hob's setting angle, ranks 2 and 3
// in a smaller table, and lines to sign. Every text from a user (the
// profile's name, file names, field texts) is escaped.
std::string SetupSheetHtml(const SetupResult& result, const SheetMeta& meta);

// The check's sheet (验算), laid out as the set-up sheet: the job, the
// machine and the gear's card, then what the mounted trains do, drawn as
// mounted, and the verdict. `feed` is the feed train typed, where it was.
std::string CheckSheetHtml(const SetupResult& job, const CheckProblem& problem, const CheckResult& check,
                           const std::optional<FeedChoice>& feed, const SheetMeta& meta);

// The check sheet's default name: 验算-<z>齿-<YYYYMMDD-HHMMSS>.html.
std::u16string DefaultCheckSheetName(std::int64_t teeth, std::string_view stamp);

// The sheet's default name: 调整卡-<z>齿-<YYYYMMDD-HHMMSS>.html, from the
// time as "YYYYMMDD-HHMMSS".
//   DefaultSheetName(57, "20261213-061000") -> u"调整卡-57齿-20261213-061000.html"
std::u16string DefaultSheetName(std::int64_t teeth, std::string_view stamp);

}  // namespace kestrova
