// A shop's whole job list at once: every job's set-up on one machine, in
// parallel, in the list's order, and the few gears worth buying.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/job_list.h"
#include "app/setup_run.h"

namespace kestrova {

struct JobOutcome {
  int line = 0;
  std::u16string name;   // the 名称 cell, or empty
  std::u16string teeth;  // the 齿数 cell as typed
  std::optional<SetupResult> result;  // the set-up, auto method
  std::optional<RunFailure> failure;  // or why there is none
  // Rank 1's differential carries the unusable-train warning (SetupWarning):
  // the set-up is shown, but the job counts as failed.
  bool unusable = false;
  // The exact method could not index it (no index train or whole set-up):
  // a gear bought may make it exact. Its problem, for trying gears.
  std::optional<SetupProblem> exact_problem;
};

// A gear to buy, and the jobs (by line) it makes exact.
struct GearForJobs {
  std::int64_t teeth = 0;
  std::vector<int> lines;
};

// The kind a job with an unusable differential counts under among the failures.
inline constexpr std::u16string_view kUnusableWhy = u"差动挂轮误差过大";

struct JobsSummary {
  int exact = 0;         // usable set-ups by either method
  int differential = 0;
  int failed = 0;        // no set-up, or an unusable one
  // The failures' kinds (KindName) with their counts, in the order first met.
  std::vector<std::pair<std::u16string, int>> failed_why;
  std::vector<GearForJobs> gears_to_buy;
};

struct JobsResult {
  std::vector<JobOutcome> jobs;  // in the list's order
  JobsSummary summary;
  std::filesystem::path box;  // the box every job was set up from
  std::u16string defaults;    // JobDefaultsText of the list
};

// How a long run shows its progress and can be stopped: `report` is called
// with the jobs done so far and all of them, one call at a time, from
// whichever thread did the job; `cancel`, when it turns true, stops the run
// between jobs with RunFailure(Cancelled).
struct JobsProgress {
  std::function<void(std::size_t done, std::size_t total)> report;
  const std::atomic<bool>* cancel = nullptr;

  bool Stopped() const { return cancel != nullptr && cancel->load(); }
};

// Runs every row of `list` as kestrova-cli setup runs it (auto method), on
// `threads` threads (at least 1), on `machine`, read once before any job
// (ReadSetupMachine) so that a fault of it fails once instead of every job
// with the same words. Never throws for a job: each keeps its failure. Then
// chooses up to three gears from the profile's buyable
// range, one at a time: each time the tooth count that lets the most jobs
// the exact method could not do be done exactly, with the box and the gears
// chosen before; ties to the smaller; until none helps.
JobsResult JobsRun(const JobList& list, const SetupMachine& machine, unsigned threads,
                   const JobsProgress& progress = {});

// Up to three gears for these problems, as JobsRun chooses them, on
// `threads` threads; `lines` names each problem in the result.
std::vector<GearForJobs> ChooseGearsToBuy(const std::vector<SetupProblem>& problems, const std::vector<int>& lines,
                                          std::int64_t low, std::int64_t high, unsigned threads,
                                          const std::atomic<bool>* cancel = nullptr);

// The overview of `run` (调整总表) as HTML, UTF-8, made at `now`.
std::string JobOverviewPage(const JobsResult& run, const std::u16string& list_file, const MachineProfile& machine,
                            std::chrono::system_clock::time_point now);

// Writes the overview of `run` (调整总表, one HTML page, A4 landscape) as
// WritePage writes: to `file_name`, or as 调整总表-<stamp>.html beside
// Marlune.txt. `list_file` is shown as given; `machine` is the jobs'.
// Throws RunFailure(OverviewNotWritten).
std::filesystem::path WriteJobOverview(const JobsResult& run, const std::u16string& list_file,
                                       const MachineProfile& machine,
                                       const std::optional<std::u16string>& file_name,
                                       std::chrono::system_clock::time_point now);

// The texts of 调整总表's two fields.
struct JobsTexts {
  std::u16string machine_file;  // the profile, relative to the current folder
  std::u16string list_file;     // the job list (CSV)
};

struct JobsOverviewResult {
  JobsResult run;
  std::filesystem::path overview;  // the page written
};

// The machine, its box (`library` instead of the profile's, where given) and
// the list, read in that order so that a fault of any fails before a job,
// on its field (Field::Machine, Field::Library or Field::JobList).
struct JobsInput {
  SetupMachine machine;
  JobList list;
};
JobsInput ReadJobsInput(const JobsTexts& texts, const std::optional<std::u16string>& library);

// What 调整总表's button runs: the machine and its box are read first
// (ReadSetupMachine) and the list next, so that a fault of either fails
// before any job, on its field (Field::Machine or Field::JobList); then every job
// as JobsRun runs it, and the overview beside Marlune.txt.
// A cancelled run writes nothing.
JobsOverviewResult JobsOverviewRun(const JobsTexts& texts, unsigned threads,
                                   std::chrono::system_clock::time_point now, const JobsProgress& progress = {});

// What the window says over an overview with jobs that failed:
//   "共 12 个工件，其中 2 个没有配出挂轮：原因见调整总表。"
std::optional<std::u16string> JobsWarning(const JobsResult& run);

// What 生成总表 does in either front end, in two parts so that the window
// stays responsive: the work (every core, now), off the
// window's thread, never throwing (its failure, RunFailure(Cancelled) for a
// run stopped by 取消, is kept)...
struct JobsButtonOutcome {
  std::optional<JobsOverviewResult> done;
  std::optional<RunFailure> failure;
};
JobsButtonOutcome JobsButtonWork(const JobsTexts& texts, const JobsProgress& progress);
// ...then, on the window's thread, the overview opened in the browser and the
// warning to show over it. Throws RunFailure(BrowserNotStarted).
std::optional<std::u16string> JobsButtonFinish(const JobsOverviewResult& done);

}  // namespace kestrova
