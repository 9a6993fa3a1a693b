// kestrova-cli jobs LIST.csv [options]: a shop's job list at once, every
// job's set-up on one machine, the summary and the gears worth buying.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/jobs_run.h"
#include "app/run_document.h"
#include "app/window_description.h"
#include "base/utf.h"
#include "cli/commands.h"
#include "cli/setup_document.h"
#include "cli/terminal.h"
#include "pages/job_overview.h"
#include "platform/command_line.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova::cli {

namespace {

using nlohmann::json;

struct JobsArguments {
  std::u16string list;
  std::u16string machine = InitialSetupTexts().machine_file;
  std::optional<std::u16string> library;
  std::optional<std::u16string> sheets;  // a folder
  bool overview = false;                 // --overview, with or without a file
  std::optional<std::u16string> overview_file;
  bool as_json = false;
};

bool Parse(std::vector<std::string> arguments, const Language& language, JobsArguments& parsed) {
  const auto& say = language;
  CLI::App app{say("一次算出工件清单（CSV）里每个工件的整套挂轮，并指出最值得添购的挂轮。",
                   "Sets up every job of a job list (CSV) at once, and names the gears most worth buying."),
               "kestrova-cli jobs"};
  UseHelpLanguage(app, language);
  app.set_help_flag("-h,--help", say("显示本帮助并退出", "print this help and exit"));
  std::optional<std::string> list, machine, library, sheets, overview;
  app.add_option("list", list, say("工件清单，CSV 文件（Excel 或 WPS 存的 GBK 或 UTF-8）", "the job list, a CSV file"))
      ->type_name("LIST.csv");
  app.add_option("--machine", machine, say("机床文件（默认 机床.toml）", "machine profile (default 机床.toml)"))
      ->type_name("FILE");
  app.add_option("--library", library, say("挂轮库文件，代替机床文件里的", "change-gear box, instead of the profile's"))
      ->type_name("FILE");
  app.add_option("--sheets", sheets, say("把每个工件的调整卡写到这个文件夹；已有的文件不覆盖",
                                         "write every job's set-up sheet into this folder, never over a file"))
      ->type_name("FOLDER");
  app.add_option("--overview", overview,
                 say("写出调整总表（HTML，A4 横向）到这个文件；不给文件名时写到 Marlune.txt 所在的文件夹",
                     "write the overview (HTML, A4 landscape) to this file; without one, where Marlune.txt goes"))
      ->type_name("[FILE]")
      ->expected(0, 1);
  app.add_flag("--json", parsed.as_json, say("输出一个 JSON 文档", "print one JSON document"));
  if (!ParseCommandLine(app, std::move(arguments), language)) return false;
  for (const auto& [option, text] : {std::pair{"--machine", &machine}, {"--library", &library}, {"--sheets", &sheets},
                                     {"--overview", &overview}}) {
    RequireFieldText(option, *text, language);
  }
  if (!list && overview && !overview->empty()) {
    // --overview takes the word after it as its file: the list went there.
    throw UsageError(FromUtf8(
        language.chinese ? "缺少工件清单：“" + *overview + "”跟在 --overview 后面，被当作调整总表的文件名；"
                           "请把工件清单写在 --overview 前面，例如 kestrova-cli jobs 清单.csv --overview"
                         : "the job list is required: \"" + *overview + "\" after --overview names the overview's "
                           "file; put the list first: kestrova-cli jobs LIST.csv --overview"));
  }
  if (!list) throw UsageError(FromUtf8(say("缺少工件清单：kestrova-cli jobs 清单.csv", "the job list is required")));
  parsed.list = FromUtf8(*list);
  if (machine) parsed.machine = FromUtf8(*machine);
  if (library) parsed.library = FromUtf8(*library);
  if (sheets) parsed.sheets = FromUtf8(*sheets);
  parsed.overview = app.count("--overview") > 0;
  if (overview && !overview->empty()) parsed.overview_file = FromUtf8(*overview);
  return true;
}

// DEL and the bidirectional controls, which would show a name in another
// order: dropped from names in file names and on the terminal.
bool IsHiddenControl(char16_t c) { return c == 0x7F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// A name for a file on Windows and Linux alike, of at most 60 UTF-16 units,
// cut at a whole character: the characters either system forbids, control
// characters and a half of a surrogate pair become "_"; hidden controls
// and trailing dots and blanks are dropped.
std::u16string SafeName(std::u16string_view text) {
  constexpr std::size_t kMost = 60;
  std::u16string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) {
      if (name.size() + 2 > kMost) break;
      name += text.substr(i, 2);
      ++i;
      continue;
    }
    if (IsHiddenControl(c)) continue;
    if (name.size() + 1 > kMost) break;
    const bool bad = c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) ||
                     std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
    name += bad ? u'_' : c;
  }
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name;
}

std::u16string SheetName(const JobOutcome& job) {
  return AsciiText(std::to_string(job.line)) + u"-" + (job.name.empty() ? u"工件" : SafeName(job.name)) + u"-" +
         AsciiText(std::to_string(job.result->teeth)) + u"齿.html";
}

std::string MethodWord(const JobOutcome& job) {
  if (!job.result) return "—";
  return job.result->method == SetupMethod::Differential ? "差动分齿" : "精确分齿";
}

// One line of the terminal, in order, however the cell was typed: control
// characters become blanks; hidden controls are dropped.
std::string OneLine(const std::u16string& text) {
  std::u16string line;
  for (const char16_t c : text) {
    if (IsHiddenControl(c)) continue;
    line += c < 0x20 ? u' ' : c;
  }
  return ToUtf8(line);
}

// k and W, with W's limits where the drawing gives deviations:
//   "7，39.9743（39.8992/39.8240）"
std::string SpanText(const Measurement& m) {
  if (!m.base_tangent) return "—";
  std::string text = std::to_string(*m.span) + "，" + FixedText(*m.base_tangent, 4);
  if (m.base_tangent_limits) {
    text += "（" + FixedText((*m.base_tangent_limits)[0], 4) + "/" + FixedText((*m.base_tangent_limits)[1], 4) + "）";
  }
  return text;
}

void PrintJobs(const JobsResult& run) {
  // The cells, then the columns lined up by terminal columns (CJK counts two).
  std::vector<std::vector<std::string>> table = {
      {"行", "名称", "齿数", "方法", "分齿挂轮", "差动挂轮", "误差", "螺旋线偏差", "公法线 k，W", "状态"}};
  for (const JobOutcome& job : run.jobs) {
    std::vector<std::string> row = {std::to_string(job.line), job.name.empty() ? "—" : OneLine(job.name),
                                    OneLine(job.teeth), MethodWord(job)};
    if (job.result) {
      const SetupChoice& first = job.result->setups.front();
      if (first.indexing) {
        row[3] += " Δ=" + FractionText(first.indexing->delta.num, first.indexing->delta.den, true);
      }
      row.push_back(GearsText(first.index.train.gears, "*"));
      if (first.differential) {
        const RankSetup& d = job.result->differential[0];
        row.push_back(GearsText({d.row.a2, d.row.b2, d.row.c2, d.row.d2}, "*"));
        row.push_back(SignificantText(d.row.error, 3));
        row.push_back((d.helix_deviation_um ? FixedText(*d.helix_deviation_um, 2) + " µm" : std::string("—")) +
                      (d.verdict ? " " + std::string(VerdictWord(*d.verdict)) : std::string()));
        row.push_back(SpanText(job.result->card.measurement));
        row.push_back(d.warning ? Red(ToUtf8(kUnusableWhy)) : "可用");
      } else {
        row.insert(row.end(), {"直齿，不挂", "—", "—", SpanText(job.result->card.measurement), "可用"});
      }
    } else {
      row.insert(row.end(), {"—", "—", "—", "—", "—", Red("失败：" + OneLine(job.failure->message()))});
    }
    table.push_back(std::move(row));
  }
  std::vector<std::size_t> width(table.front().size(), 0);
  for (const auto& row : table) {
    for (std::size_t c = 0; c + 1 < row.size(); ++c) width[c] = std::max(width[c], DisplayColumns(row[c]));
  }
  for (const auto& row : table) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(width[c] - DisplayColumns(row[c]) + 2, ' ');
    }
    PrintLine(line);
  }
  const JobsSummary& summary = run.summary;
  PrintLine("共 " + std::to_string(run.jobs.size()) + " 个工件：精确分齿 " + std::to_string(summary.exact) +
            "，差动分齿 " + std::to_string(summary.differential) + "，" + FailedText(summary.failed, summary.failed_why));
  if (summary.gears_to_buy.empty()) {
    PrintLine("添购挂轮：不用添购");
  } else {
    for (const GearForJobs& gear : summary.gears_to_buy) {
      PrintLine("添购挂轮：" + std::to_string(gear.teeth) + " 齿，可使第 " + LinesText(gear.lines) +
                " 行的工件精确分齿");
    }
  }
}

}  // namespace

int JobsCommand(std::vector<std::string> arguments) {
  const Language language = UserLanguage();
  JobsArguments parsed;
  try {
    if (!Parse(arguments, language, parsed)) return kExitSuccess;
  } catch (const UsageError& error) {
    return ReportUsageError(error, AsksForJson(arguments), language);
  }
  try {
    // The machine first: a fault of it fails once, before any job.
    const SetupMachine machine = ReadSetupMachine(parsed.machine, parsed.library);
    const JobList list = ReadJobList(parsed.list);
    // On a terminal, the jobs done so far on standard error; a pipe or a file gets none.
    JobsProgress progress;
    std::size_t shown = static_cast<std::size_t>(-1);
    if (platform::ErrorIsTerminal()) {
      progress.report = [&shown](std::size_t done, std::size_t total) {
        const std::size_t percent = total == 0 ? 100 : done * 100 / total;
        if (percent == shown) return;
        shown = percent;
        std::cerr << '\r' << platform::TerminalText(u"已算 " + AsciiText(std::to_string(done)) + u" / " +
                                                     AsciiText(std::to_string(total)) + u" 个工件")
                  << std::flush;
      };
    }
    const JobsResult run = JobsRun(list, machine, std::max(1u, std::thread::hardware_concurrency()), progress);
    if (progress.report) std::cerr << '\r' << std::string(40, ' ') << '\r' << std::flush;
    // Each job's sheet, named by its line, name and tooth count; a file
    // already there stays, and that job's sheet is not written.
    // A sheet that cannot be written fails that job alone, named.
    std::vector<std::optional<std::filesystem::path>> sheets(run.jobs.size());
    std::vector<std::optional<RunFailure>> sheet_failures(run.jobs.size());
    std::optional<RunFailure> late;
    if (parsed.sheets) {
      const std::optional<std::filesystem::path> folder = platform::PathFromText(*parsed.sheets);
      const std::filesystem::path absolute = folder ? platform::AbsolutePath(*folder) : std::filesystem::path();
      if (!folder || !platform::IsFolder(absolute)) {
        std::error_code error;
        const bool is_file = folder && std::filesystem::exists(absolute, error);
        throw RunFailure(FailureKind::SheetNotWritten,
                         u"“" + *parsed.sheets + (is_file ? u"”是文件，不是文件夹：--sheets 要一个文件夹" : u"”：找不到这个文件夹"));
      }
      for (std::size_t i = 0; i < run.jobs.size(); ++i) {
        if (!run.jobs[i].result) continue;
        const std::u16string name = platform::DisplayPath(absolute) + u"/" + SheetName(run.jobs[i]);
        try {
          sheets[i] = WriteSetupSheet(*run.jobs[i].result, name, std::chrono::system_clock::now(), run.jobs[i].name);
        } catch (const RunFailure& failure) {
          sheet_failures[i] = failure;
        }
      }
    }
    std::optional<std::filesystem::path> overview;
    if (parsed.overview) {
      try {
        overview = WriteJobOverview(run, parsed.list, machine.profile, parsed.overview_file, std::chrono::system_clock::now());
      } catch (const RunFailure& failure) {
        if (!late) late = failure;
      }
    }
    const int failed = run.summary.failed;
    const int status = Deliver(
        parsed.as_json,
        [&] {
          json document = JobsDocument(run, sheets, sheet_failures);
          document["overview"] = overview ? json(PathText(*overview)) : json(nullptr);
          return document;
        },
        [&] {
          PrintJobs(run);
          for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (sheets[i]) PrintLine("调整卡：" + PathText(*sheets[i]));
          }
          if (overview) PrintLine("调整总表：" + PathText(*overview));
        },
        late, u"无法输出结果（标准输出已关闭或已满）");
    int unwritten = 0;
    for (std::size_t i = 0; i < run.jobs.size(); ++i) {
      if (!sheet_failures[i]) continue;
      ++unwritten;
      const JobOutcome& job = run.jobs[i];
      if (!parsed.as_json) {
        Complain(JobLabel(job.line, job.name, job.teeth) + u"的调整卡没有写出：" + sheet_failures[i]->message());
      }
    }
    if (status != kExitSuccess) return status;
    if (failed > 0) Complain(AsciiText(std::to_string(failed)) + u" 个工件没有配出挂轮（见上）");
    return failed > 0 || unwritten > 0 ? kExitFailure : kExitSuccess;
  } catch (const RunFailure& failure) {
    return ReportFailure(failure, parsed.as_json);
  }
}

}  // namespace kestrova::cli
