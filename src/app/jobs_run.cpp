/*
 * Runs a whole job list on one machine. Each row's cells become set-up texts, and rows with
 * identical texts are set up once, in parallel through InParallel. Each outcome is then copied
 * back to every row that shares it. From the outcomes JobsRun counts exact, differential and
 * failed jobs, keeping the failure kinds in the order first met. It also gathers the exact-method
 * problems that a bought gear might solve, and ChooseGearsToBuy searches those greedily. The
 * remaining functions build and write the overview page from a JobsResult, and split the window's
 * button into off-thread work and an on-thread finish.
 */
#include "app/jobs_run.h"

#include <algorithm>
#include <functional>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "app/calculation_run.h"
#include "base/utf.h"
#include "base/version.h"
#include "pages/job_overview.h"
#include "platform/file.h"
#include "setup/whole_setup.h"

namespace kestrova {

namespace {

// The set-up of one row's texts; the row's line and name are filled in by the caller.
JobOutcome RunJob(const SetupTexts& texts, const SetupMachine& machine) {
  JobOutcome job;
  SetupProblem problem;  // its z stays 0 until the texts are read
  try {
    // SetupRun fills `problem` as it works. After a success the problem is kept only when the
    // result records an exact failure, so that gear choosing can retry it with an added gear.
    job.result = SetupRun(texts, machine, MethodChoice::Auto, &problem);
    if (job.result->exact_failure) job.exact_problem = problem;
    // A result that carries a warning is still kept as the set-up, but JobsRun counts the job as
    // failed.
    job.unusable = SetupWarning(*job.result).has_value();
  } catch (const RunFailure& failure) {
    job.failure = failure;
    // teeth > 0 shows that SetupRun filled the problem before it threw. Without that there is
    // nothing to try gears on.
    const bool have_problem = problem.teeth > 0;
    // A problem is kept only for failures a bought gear might cure: no index train, no whole
    // set-up, or a differential-indexing failure that names a gear to add.
    const bool box_cannot = failure.kind() == FailureKind::NoIndexTrain ||
                            failure.kind() == FailureKind::NoWholeSetup ||
                            (failure.kind() == FailureKind::NoDifferentialIndexing && failure.gear_to_add().has_value());
    if (have_problem && box_cannot) job.exact_problem = problem;
  } catch (const std::exception& error) {
    // Any other exception becomes an InvalidArgument failure carrying its what() text, so one
    // job's fault does not stop the batch.
    job.failure = RunFailure(FailureKind::InvalidArgument, u"内部错误：" + FromUtf8(error.what()));
  }
  return job;
}

// Runs work(i) for i in 0..count on `threads` threads.
void InParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  // Each fetch-and-increment claims one index no other worker holds, so each i below count goes to
  // exactly one worker without a lock. work must tolerate concurrent calls for different i.
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> workers;
  // The calling thread is itself a worker, so only threads-1 extra threads start, and a threads
  // value of 0 is treated as 1. For example, threads 3 starts 2 threads plus the caller.
  for (unsigned t = 1; t < std::max(1u, threads); ++t) workers.emplace_back(worker);
  worker();
  // Every thread is joined before returning, so all work(i) calls have finished when InParallel
  // returns.
  for (std::thread& thread : workers) thread.join();
}

}  // namespace

// Greedy rounds, at most three. Each round finds, for every open problem, the candidate tooth
// counts that give a whole set-up, and picks the count that helps the most problems. It closes
// those problems and adds the chosen gear to every problem still open. `lines` runs parallel to
// `problems`, and cancel is checked only at the start of a round.
std::vector<GearForJobs> ChooseGearsToBuy(const std::vector<SetupProblem>& problems, const std::vector<int>& lines,
                                          std::int64_t low, std::int64_t high, unsigned threads,
                                          const std::atomic<bool>* cancel) {
  std::vector<GearForJobs> chosen;
  std::vector<SetupProblem> open = problems;  // with the gears chosen so far
  std::vector<int> open_lines = lines;
  while (chosen.size() < 3 && !open.empty()) {
    if (cancel != nullptr && *cancel) throw RunFailure(FailureKind::Cancelled);
    // For each tooth count, the open jobs it makes exact; each job tries
    // only the counts that may help it.
    std::vector<std::vector<std::int64_t>> helps(open.size());  // by job, the counts that make it exact
    // The same problem again (the same part in another batch) is tried once.
    std::vector<std::size_t> first_of(open.size());
    std::vector<std::size_t> firsts;
    // A quadratic equality scan: first_of[j] is the earliest equal problem, so each distinct
    // problem is tested once. For example, problems A, B, A give firsts {0,1} and first_of
    // {0,1,0}.
    for (std::size_t j = 0; j < open.size(); ++j) {
      first_of[j] = j;
      for (const std::size_t k : firsts) {
        if (open[k] == open[j]) {
          first_of[j] = k;
          break;
        }
      }
      if (first_of[j] == j) firsts.push_back(j);
    }
    // Each task writes only helps[j] for its own j, so the tasks need no lock.
    InParallel(firsts.size(), threads, [&](std::size_t f) {
      const std::size_t j = firsts[f];
      SetupProblem more = open[j];
      // A placeholder slot for the candidate gear, overwritten by each tooth count in turn.
      more.gears.push_back(0);
      for (const std::int64_t t : GearsThatMayHelp(open[j], low, high)) {
        more.gears.back() = static_cast<double>(t);
        if (HasWholeSetup(more)) helps[j].push_back(t);
      }
    });
    // Duplicates copy the list of their first occurrence; each first occurrence copies itself.
    for (std::size_t j = 0; j < open.size(); ++j) helps[j] = helps[first_of[j]];
    // The ordered map iterates by ascending tooth count. max_element keeps the first maximum, so
    // the smaller count wins a tie: if 35 and 40 each help two jobs, 35 is chosen.
    std::map<std::int64_t, std::vector<std::size_t>> helped;
    for (std::size_t j = 0; j < open.size(); ++j) {
      for (const std::int64_t t : helps[j]) helped[t].push_back(j);
    }
    const auto best = std::max_element(helped.begin(), helped.end(), [](const auto& x, const auto& y) {
      return x.second.size() < y.second.size();  // the first, the smallest t, on a tie
    });
    // No candidate helps any open problem, and further rounds could not change that, so the search
    // stops.
    if (best == helped.end()) break;
    GearForJobs gear{best->first, {}};
    std::set<std::size_t> done(best->second.begin(), best->second.end());
    std::vector<SetupProblem> still;
    std::vector<int> still_lines;
    for (std::size_t j = 0; j < open.size(); ++j) {
      if (done.count(j) != 0) {
        gear.lines.push_back(open_lines[j]);
      } else {
        still.push_back(open[j]);
        // The chosen gear joins the box for later rounds, so the next gear is judged together with
        // this one.
        still.back().gears.push_back(static_cast<double>(best->first));
        still_lines.push_back(open_lines[j]);
      }
    }
    chosen.push_back(gear);
    open = std::move(still);
    open_lines = std::move(still_lines);
  }
  return chosen;
}

JobsResult JobsRun(const JobList& list, const SetupMachine& machine, unsigned threads,
                   const JobsProgress& progress) {
  JobsResult result;
  result.box = machine.library;
  result.defaults = JobDefaultsText(list);
  result.jobs.resize(list.rows.size());
  // Each row's texts; rows with the same texts, every one of them (the same
  // part again in another batch), are set up once.
  std::vector<SetupTexts> unique;
  // Left empty for a row whose cells could not become texts; that row keeps its failure and is
  // never run.
  std::vector<std::optional<std::size_t>> unique_of(list.rows.size());
  std::unordered_map<SetupTexts, std::size_t, SetupTextsHash> seen;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const JobRow& row = list.rows[i];
    JobOutcome& job = result.jobs[i];
    job.line = row.line;
    if (const auto& name = row.cells[static_cast<std::size_t>(JobColumn::Name)]) job.name = *name;
    if (const auto& teeth = row.cells[static_cast<std::size_t>(JobColumn::Teeth)]) job.teeth = *teeth;
    try {
      SetupTexts texts = JobSetupTexts(row, machine.profile.file.u16string(), std::nullopt);
      // For texts already seen, emplace returns the existing index, so a repeated row points at
      // the first row's unique entry.
      const auto [at, added] = seen.emplace(texts, unique.size());
      if (added) unique.push_back(std::move(texts));
      unique_of[i] = at->second;
    } catch (const RunFailure& failure) {
      job.failure = failure;
    }
  }
  // The progress counts rows: a set-up done once for several rows does them all.
  std::vector<std::size_t> rows_of(unique.size(), 0);
  std::size_t finished = 0;
  // Example: in rows 0..4, row 4 repeats row 1 and row 2 fails its cells. Then unique holds 3
  // set-ups, rows_of is {1,2,1}, and the first report is 1 of 5.
  for (const auto& u : unique_of) u ? ++rows_of[*u] : ++finished;  // a row that failed its cells is done
  // Serialises updates of `finished` and the report calls across workers, so report is called one
  // call at a time.
  std::mutex reporting;
  if (progress.report) progress.report(finished, list.rows.size());
  std::vector<JobOutcome> done(unique.size());
  InParallel(unique.size(), threads, [&](std::size_t u) {
    // After a cancel, the remaining set-ups are skipped and leave empty outcomes; the throw below
    // discards them.
    if (progress.Stopped()) return;
    done[u] = RunJob(unique[u], machine);
    if (progress.report) {
      const std::lock_guard lock(reporting);
      finished += rows_of[u];
      progress.report(finished, list.rows.size());
    }
  });
  if (progress.Stopped()) throw RunFailure(FailureKind::Cancelled);
  // Only the set-up fields are copied, so each row keeps its own line, name and teeth.
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    if (!unique_of[i]) continue;
    JobOutcome& job = result.jobs[i];
    const JobOutcome& same = done[*unique_of[i]];
    job.result = same.result;
    job.failure = same.failure;
    job.exact_problem = same.exact_problem;
    job.unusable = same.unusable;
  }

  std::vector<SetupProblem> problems;
  std::vector<int> lines;
  for (const JobOutcome& job : result.jobs) {
    // An unusable result counts as failed under kUnusableWhy. A row with no result counts under
    // its failure's kind name.
    if (job.result && !job.unusable) {
      ++(job.result->method == SetupMethod::Exact ? result.summary.exact : result.summary.differential);
    } else {
      ++result.summary.failed;
      const std::u16string kind(job.result ? kUnusableWhy : KindName(job.failure->kind()));
      auto& why = result.summary.failed_why;
      // The linear search keeps failed_why in first-met order, each kind counted once.
      const auto known = std::find_if(why.begin(), why.end(), [&](const auto& entry) { return entry.first == kind; });
      if (known == why.end()) {
        why.emplace_back(kind, 1);
      } else {
        ++known->second;
      }
    }
    // Kept problems are gathered together with their lines, so the chosen gears can name the jobs
    // they help.
    if (job.exact_problem) {
      problems.push_back(*job.exact_problem);
      lines.push_back(job.line);
    }
  }
  // Gear choosing runs only when some job kept a problem. It uses the run's thread count and
  // cancel flag.
  if (!problems.empty()) {
    result.summary.gears_to_buy = ChooseGearsToBuy(problems, lines, machine.profile.buyable_low,
                                                   machine.profile.buyable_high, threads, progress.cancel);
  }
  return result;
}

std::string JobOverviewPage(const JobsResult& run, const std::u16string& list_file, const MachineProfile& machine,
                            std::chrono::system_clock::time_point now) {
  Overview overview;
  overview.list_file = list_file;
  overview.machine = machine;
  overview.box = run.box;
  overview.defaults = run.defaults;
  for (const JobOutcome& job : run.jobs) {
    // The row points at the result inside run.jobs; the pointer stays valid because the page is
    // built within this call.
    OverviewRow row{job.line, job.name, job.teeth, job.result ? &*job.result : nullptr, {}};
    if (job.failure) row.failure = job.failure->message();
    overview.rows.push_back(row);
  }
  overview.exact = run.summary.exact;
  overview.differential = run.summary.differential;
  overview.failed = run.summary.failed;
  overview.failed_why = run.summary.failed_why;
  for (const GearForJobs& gear : run.summary.gears_to_buy) overview.gears_to_buy.push_back({gear.teeth, gear.lines});
  return JobOverviewHtml(overview, {CreatedText(now), std::string(kVersion), {}});
}

std::filesystem::path WriteJobOverview(const JobsResult& run, const std::u16string& list_file,
                                       const MachineProfile& machine,
                                       const std::optional<std::u16string>& file_name,
                                       std::chrono::system_clock::time_point now) {
  // The default file name comes from a stamp of `now`. A write failure is reported as
  // OverviewNotWritten.
  return WritePage(JobOverviewPage(run, list_file, machine, now), file_name, DefaultOverviewName(StampText(now)),
                   FailureKind::OverviewNotWritten);
}

JobsInput ReadJobsInput(const JobsTexts& texts, const std::optional<std::u16string>& library) {
  // Both paths are checked for control characters before anything is read, each failing on its own
  // field.
  RequireNoControlCharacter(texts.machine_file, Field::Machine, u"机床文件");
  RequireNoControlCharacter(texts.list_file, Field::JobList, u"工件清单");
  // The machine is read outside the try, so its failures keep their own field; only list failures
  // are relabelled to Field::JobList.
  SetupMachine machine = ReadSetupMachine(texts.machine_file, library);
  try {
    return {std::move(machine), ReadJobList(texts.list_file)};
  } catch (const RunFailure& failure) {
    throw failure.InField(Field::JobList, {});
  }
}

JobsOverviewResult JobsOverviewRun(const JobsTexts& texts, unsigned threads,
                                   std::chrono::system_clock::time_point now, const JobsProgress& progress) {
  // No library is passed, so the box named by the machine profile is used.
  const JobsInput input = ReadJobsInput(texts, std::nullopt);
  JobsOverviewResult result;
  result.run = JobsRun(input.list, input.machine, threads, progress);
  // This second check means a cancel that arrives late in the run still writes no overview.
  if (progress.Stopped()) throw RunFailure(FailureKind::Cancelled);
  result.overview = WriteJobOverview(result.run, texts.list_file, input.machine.profile, std::nullopt, now);
  return result;
}

std::optional<std::u16string> JobsWarning(const JobsResult& run) {
  // No failed job means no warning. Otherwise the message gives the total job count and the failed
  // count.
  if (run.summary.failed == 0) return std::nullopt;
  return u"共 " + AsciiText(std::to_string(run.jobs.size())) + u" 个工件，其中 " +
         AsciiText(std::to_string(run.summary.failed)) + u" 个没有配出挂轮：原因见调整总表。";
}

JobsButtonOutcome JobsButtonWork(const JobsTexts& texts, const JobsProgress& progress) {
  JobsButtonOutcome outcome;
  try {
    // hardware_concurrency may report 0, so at least one thread is used.
    outcome.done = JobsOverviewRun(texts, std::max(1u, std::thread::hardware_concurrency()),
                                   std::chrono::system_clock::now(), progress);
  } catch (const RunFailure& failure) {
    outcome.failure = failure;
  } catch (const std::exception& error) {
    outcome.failure = RunFailure(FailureKind::InvalidArgument, u"内部错误：" + FromUtf8(error.what()));
  }
  return outcome;
}

std::optional<std::u16string> JobsButtonFinish(const JobsOverviewResult& done) {
  // The page is opened before the warning is built, so if the browser throw happens, no warning is
  // returned.
  OpenSetupSheet(done.overview);
  return JobsWarning(done.run);
}

}  // namespace kestrova
