// One set-up of a gear on a machine: from the texts of a terminal's options
// or a window's fields to the index and differential trains. Nothing is
// written to the report file.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/setup_result.h"

namespace kestrova {

// The texts of a set-up; InitialSetupTexts() (app/window_description.h)
// gives those 机床调整 starts with.
struct SetupTexts {
  std::u16string machine_file;            // the profile, relative to the current folder
  std::u16string teeth;                   // z, a whole number
  std::u16string module;                  // mn, read as Form6 reads it
  std::u16string angle;                   // β
  std::u16string starts;                  // K, a whole number here
  std::u16string hand;                    // the workpiece's hand: 左 or 右
  std::u16string hob_hand;                // the hob's hand
  std::u16string lead_angle;              // λ, an angle text; may be empty
  std::u16string face_width;              // B in mm; may be empty
  std::u16string feed;                    // the wanted feed, mm per table turn
  std::u16string feed_direction;          // 向下 or 向上
  // The tooth form, the grade and how the gear is measured.
  std::u16string pressure_angle = u"20";  // αn, an angle text
  std::u16string shift = u"0";            // x
  std::u16string addendum = u"1";         // ha*
  std::u16string root_clearance = u"0.25";  // c*
  std::u16string grade = u"7";            // the accuracy grade, a whole number
  std::u16string standard = u"2008";      // 2008 (GB/T 10095.1-2008) or 2013 (ISO 1328-1:2013)
  std::u16string thickness_deviation;     // upper/lower in µm, "-80/-160"; may be empty
  std::u16string span;                    // k instead of the computed one; may be empty
  std::u16string ball;                    // dp in mm instead of the shop's; may be empty
  std::optional<std::u16string> library;  // instead of the profile's box

  // Over every field, so that jobs alike only where all their texts are
  // equal share one set-up, whatever field is added later.
  bool operator==(const SetupTexts&) const = default;
};

// A hash over every field of SetupTexts, for its derived equality.
struct SetupTextsHash {
  std::size_t operator()(const SetupTexts& texts) const;
};

// How the set-up indexes: exactly (an index train for z itself), by
// differential indexing (for a substitute z0, the differential making up the
// difference), or exactly where the box can and differentially where not.
enum class MethodChoice { Auto, Exact, Differential };

// The tooth counts of the box, each whole and at most kMaxSetupTeeth: of
// `library` when given (failing on its field), else of the profile's own
// (failing on the machine's: a box that is missing is the profile's fault,
// BadMachineProfile naming the key's line).
std::vector<double> SetupBox(const MachineProfile& profile, const std::optional<std::u16string>& library);

// Reads the profile and the box, every field whole, and finds the set-ups
// by `method`. Throws RunFailure, each on its field: BadMachineProfile,
// FileNotFound, InvalidToothCount (z or an entry of the box),
// InvalidArgument (mn, β, K, a hand, λ, B, the feed or its direction),
// NoIndexTrain or NoWholeSetup with the gear to buy (exact),
// NoDifferentialIndexing (differential, or auto when neither method works).
// With `problem`, the search's problem (the box, the machine's numbers, z,
// K and the helix's target) is kept there as soon as the texts are read,
// for a caller that tries more gears when the set-up fails.
SetupResult SetupRun(const SetupTexts& texts, MethodChoice method = MethodChoice::Auto,
                     SetupProblem* problem = nullptr);

// A job as a set-up reads it, before any search: every field read whole
// (SetupResult without set-ups), the machine and its box as the search's
// problem, and differential indexing's inputs. Throws as SetupRun does
// before it searches.
struct SetupJob {
  SetupResult result;
  SetupProblem problem;
  IndexingInputs indexing;
};
SetupJob ReadSetupJob(const SetupTexts& texts);

// A machine as a set-up reads it: the profile and the box, the profile's
// own or the library named instead.
struct SetupMachine {
  MachineProfile profile;
  std::vector<double> box;        // the tooth counts, as SetupBox gives them
  std::filesystem::path library;  // the box's file, absolute
  std::shared_ptr<const IndexTrainFinder::Box> box_index;  // of `box`, for every job on it
};

// Reads the profile, then the box (SetupBox). Throws RunFailure on
// Field::Machine or Field::Library.
SetupMachine ReadSetupMachine(const std::u16string& machine_file, const std::optional<std::u16string>& library);

// SetupRun on a machine read before, as for every job of a list: the texts'
// machine file and library, which named it, are not read again.
SetupResult SetupRun(const SetupTexts& texts, const SetupMachine& machine, MethodChoice method,
                     SetupProblem* problem = nullptr);

// What the window says over a set-up it gave: the warning of rank 1's
// differential, where it has one (DifferentialWarning), e.g.
//   "差动挂轮误差过大：齿宽 40 mm 上螺旋线偏差 4.59×10⁴ µm，超过 20 µm。调整卡上有详情。"
std::optional<std::u16string> SetupWarning(const SetupResult& result);

// Writes the set-up sheet of `result`, whole or not at all, and never over
// another file: to `file_name` (the user's text, relative to the current
// folder), or by default as 调整卡-<z>齿-<YYYYMMDD-HHMMSS>.html in the folder
// where Marlune.txt goes (with -2, -3 ... where that name is taken in the
// same second). Gives the file's absolute path. Throws
// RunFailure(SheetNotWritten) naming the file and the reason. `job`, a job
// list's 名称 for the job, heads the sheet's job table when not empty.
std::filesystem::path WriteSetupSheet(const SetupResult& result, const std::optional<std::u16string>& file_name,
                                      std::chrono::system_clock::time_point now, const std::u16string& job = {});

// Writes a page (HTML, UTF-8) as WriteSetupSheet writes the sheet: to
// `file_name`, or as `default_name` (ending ".html") where Marlune.txt goes.
// Its failures are of `kind`: SheetNotWritten, or OverviewNotWritten for
// the job list's overview.
std::filesystem::path WritePage(const std::string& html, const std::optional<std::u16string>& file_name,
                                const std::u16string& default_name,
                                FailureKind kind = FailureKind::SheetNotWritten);

// `now` in local time for a page, "2026-12-13 06:10:00", and for a file
// name, "20261213-061000".
std::string CreatedText(std::chrono::system_clock::time_point now);
std::string StampText(std::chrono::system_clock::time_point now);

// Opens the sheet in the browser; throws RunFailure(BrowserNotStarted).
void OpenSetupSheet(const std::filesystem::path& sheet);

// 生成调整卡 in a window: the set-up of the texts, its sheet written where
// Marlune.txt goes and opened in the browser; gives SetupWarning's text.
std::optional<std::u16string> SetupAndOpenSheet(const SetupTexts& texts);

}  // namespace kestrova
