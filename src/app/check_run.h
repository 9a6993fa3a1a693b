// A set-up checked backwards (验算): the job's texts as a set-up reads them,
// and the gears mounted on the machine, typed as the sheet's 挂法 prints
// them. Nothing is searched and nothing written to the report file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/setup_run.h"
#include "setup/setup_check.h"

namespace kestrova {

struct CheckTexts {
  std::u16string index;         // a/b*c/d in mount order: "20/25*30/57"
  std::u16string ef;            // e/f; may be empty where the profile has one pair
  std::u16string differential;  // a2/b2*c2/d2; may be empty (a spur gear set exactly)
  std::u16string direction;     // the extra turn against the table: same/opposite, 同向/反向
  std::u16string feed_gears;    // a1/b1; with feed_box, or both empty
  std::u16string feed_box;      // g1/g2
};

struct CheckRunResult {
  SetupResult job;  // the job as read (no set-ups)
  CheckProblem problem;
  std::optional<FeedChoice> feed;  // from the feed gears and box typed
  CheckResult check;
};

// Reads the job (as SetupRun reads it) and the trains, each whole, and
// checks them. Throws RunFailure on the field at fault: the job's fields as
// SetupRun, Field::IndexTrain, EfPair, DifferentialTrain, Direction,
// FeedGears or FeedBox with InvalidArgument. A set-up that checks wrong is
// no failure: CheckRunResult::check says what is wrong.
CheckRunResult CheckRun(const SetupTexts& job, const CheckTexts& trains);

// What the window says over a check that is not right, its first fault:
//   "验算不对：这组分齿挂轮分的是 56 齿，不是 57 齿。验算单上有详情。"
// Nothing for a right one.
std::optional<std::u16string> CheckWarning(const CheckRunResult& run);

// 验算 in a window: the check of the texts, its sheet written where
// Marlune.txt goes and opened in the browser; gives CheckWarning's text.
std::optional<std::u16string> CheckAndOpenSheet(const SetupTexts& job, const CheckTexts& trains);

// The check's sheet as HTML, UTF-8, made at `now`.
std::string CheckSheetPage(const CheckRunResult& run, std::chrono::system_clock::time_point now);

// Writes the check's sheet as WriteSetupSheet writes the set-up sheet: to
// `file_name`, or as 验算-<z>齿-<YYYYMMDD-HHMMSS>.html where Marlune.txt goes.
std::filesystem::path WriteCheckSheet(const CheckRunResult& run, const std::optional<std::u16string>& file_name,
                                      std::chrono::system_clock::time_point now);

// "a/b*c/d" as four whole tooth counts, 1 to 1000; "*", "×" or "·" between
// the pairs, blanks allowed. Nothing for any other text.
//   TrainOfText(u"20/25*30/57") -> {20, 25, 30, 57}
std::optional<std::array<std::int64_t, 4>> TrainOfText(std::u16string_view text);

// "p/q" as two whole numbers 1 to 1000000.
std::optional<std::pair<std::int64_t, std::int64_t>> PairOfText(std::u16string_view text);

}  // namespace kestrova
