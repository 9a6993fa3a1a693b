// kestrova-cli check [options]: a mounted set-up checked backwards (验算).
// The trains as the sheet's 挂法 prints them give the tooth count the index
// train divides, the differential's ratio against what the job needs, the
// feed, whether each train mounts and whether the box holds the gears.
// Exit status 0 when the set-up is right, 1 when it is not (the result is
// still printed) or the run fails, 2 on a usage error.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/check_run.h"
#include "app/setup_run.h"
#include "app/window_description.h"
#include "base/utf.h"
#include "cli/commands.h"
#include "cli/job_options.h"
#include "cli/setup_document.h"
#include "cli/terminal.h"
#include "platform/file.h"
#include "setup/figure_text.h"

namespace kestrova::cli {

namespace {

using nlohmann::json;

struct CheckArguments {
  SetupTexts texts = InitialSetupTexts();
  CheckTexts trains;
  bool as_json = false;
  std::optional<std::u16string> sheet;
  bool write_sheet = false;
  bool open_sheet = false;
};

bool Parse(std::vector<std::string> arguments, const Language& language, CheckArguments& parsed) {
  const auto& say = language;
  CLI::App app{say("验算一套已挂好的挂轮：分齿挂轮分的是几齿，差动挂轮的传动比比起本工件需要的差多少，\n"
                   "进给多少，挂不挂得上，挂轮库里有没有。挂轮按调整卡的挂法写。不写 Marlune.txt。",
                   "Checks a mounted set-up backwards: the tooth count the index train divides, the\n"
                   "differential's ratio against what the job needs, the feed, whether the trains\n"
                   "mount and whether the box holds the gears. Trains in mount order, as the sheet's\n"
                   "挂法 prints them. Writes nothing to Marlune.txt."),
               "kestrova-cli check"};
  UseHelpLanguage(app, language);
  app.set_help_flag("-h,--help", say("显示本帮助并退出", "print this help and exit"));
  std::optional<std::string> index, ef, differential, direction, feed_gears, feed_box;
  app.add_option("--index", index, say("分齿挂轮 a/b*c/d，按挂法（必须给出）", "the index train a/b*c/d as mounted (required)"))
      ->type_name("A/B*C/D");
  app.add_option("--ef", ef, say("e/f 挂轮（机床只有一对时可不给）", "the e/f pair (may be left out where the machine has one)"))
      ->type_name("E/F");
  app.add_option("--differential", differential, say("差动挂轮 a2/b2*c2/d2，按挂法", "the differential train as mounted"))
      ->type_name("A2/B2*C2/D2");
  app.add_option("--direction", direction,
                 say("附加转动与工作台转向：same（同向）或 opposite（反向）",
                     "the differential's extra turn against the table: same or opposite (同向/反向)"))
      ->type_name("DIR");
  app.add_option("--feed-gears", feed_gears, say("进给挂轮 a1/b1（差动分齿要给）", "the feed change gears a1/b1"))
      ->type_name("A1/B1");
  app.add_option("--feed-box", feed_box, say("进给箱一档 g1/g2（差动分齿要给）", "the feed box position g1/g2"))
      ->type_name("G1/G2");
  JobOptions job;
  job.Add(app, language);
  std::optional<std::string> sheet;
  app.add_option("--sheet", sheet, say("把验算单（HTML）写到这个文件；文件已存在时不覆盖",
                                       "write the check's sheet (HTML) to this file, never over another"))
      ->type_name("FILE");
  app.add_flag("--open-sheet", parsed.open_sheet,
               say("写出验算单并用浏览器打开（不给 --sheet 时写到 Marlune.txt 所在的文件夹）",
                   "write the check's sheet and open it in the browser (by default where Marlune.txt goes)"));
  app.add_flag("--json", parsed.as_json, say("输出一个 JSON 文档", "print one JSON document"));
  if (!ParseCommandLine(app, std::move(arguments), language)) return false;
  RequireFieldText("--sheet", sheet, language);
  if (sheet) parsed.sheet = FromUtf8(*sheet);
  parsed.write_sheet = sheet.has_value() || parsed.open_sheet;
  for (const auto& [option, text] : {std::pair{"--index", &index}, {"--ef", &ef}, {"--differential", &differential},
                                     {"--direction", &direction}, {"--feed-gears", &feed_gears},
                                     {"--feed-box", &feed_box}}) {
    RequireFieldText(option, *text, language);
  }
  if (!index) throw UsageError(FromUtf8(say("缺少 --index：按挂法写出分齿挂轮 a/b*c/d", "--index is required")));
  if (differential.has_value() != direction.has_value()) {
    throw UsageError(FromUtf8(say("--differential 和 --direction 须一起给出",
                                  "--differential and --direction go together")));
  }

  job.Check(language);
  job.Into(parsed.texts);
  auto take = [](std::u16string& field, const std::optional<std::string>& given) {
    if (given) field = FromUtf8(*given);
  };
  take(parsed.trains.index, index);
  take(parsed.trains.ef, ef);
  take(parsed.trains.differential, differential);
  take(parsed.trains.direction, direction);
  take(parsed.trains.feed_gears, feed_gears);
  take(parsed.trains.feed_box, feed_box);
  return true;
}

std::string Train(const std::array<std::int64_t, 4>& g) {
  return std::to_string(g[0]) + "/" + std::to_string(g[1]) + "*" + std::to_string(g[2]) + "/" + std::to_string(g[3]);
}

void PrintCheck(const CheckRunResult& run) {
  const CheckProblem& p = run.problem;
  const CheckResult& c = run.check;
  const SetupResult& job = run.job;
  PrintLine("验算");
  PrintLine("机床：" + ToUtf8(job.profile.name) + "（" + PathText(job.profile.file) + "）  挂轮库 " +
            PathText(job.library));
  std::string workpiece = "工件：z=" + std::to_string(job.teeth) + "  mn=" + ShortestText(job.inputs.module) +
                          "  β=" + DegreesMinutesSeconds(job.inputs.angle_deg) + "（" +
                          ToUtf8(HandText(job.hand)) + "旋）  K=" + ShortestText(job.inputs.starts) + "  滚刀" +
                          ToUtf8(HandText(job.hob_hand)) + "旋  " + (job.feed_up ? "向上" : "向下") + "进给";
  if (job.face_width_mm) workpiece += "  B=" + ShortestText(*job.face_width_mm) + " mm";
  PrintLine(workpiece);
  const double indexes = static_cast<double>(c.indexes.num) / static_cast<double>(c.indexes.den);
  PrintLine("分齿挂轮  e/f=" + std::to_string(p.e) + "/" + std::to_string(p.f) + "  a/b*c/d=" + Train(p.index) +
            "  a/b·c/d=" + FractionText(c.ratio.p, c.ratio.q, false) + "  分的是 " +
            FractionText(c.indexes.num, c.indexes.den, false) + " 齿" +
            (c.indexes.den == 1 ? "" : "（" + FixedText(indexes, 4) + "）"));
  if (c.index_first) {
    PrintLine(Red("不对：" + WrongIndexText(c.indexes, job.teeth)));
    PrintLine("若按差动分齿看：Δ=" + FractionText(c.delta->num, c.delta->den, true) + "，差动挂轮如下");
  } else if (c.method == CheckMethod::Exact) {
    PrintLine("分齿方法：精确分齿");
  } else if (c.method == CheckMethod::Differential) {
    PrintLine("分齿方法：差动分齿  Δ=" + FractionText(c.delta->num, c.delta->den, true));
  } else if (c.indexes.num == job.teeth * c.indexes.den) {
    PrintLine(Red("不对：螺旋齿轮要挂差动挂轮（给出 --differential 和 --direction）"));
  } else {
    PrintLine(Red("不对：" + WrongIndexText(c.indexes, job.teeth)));
  }
  if (run.feed) {
    PrintLine("进给：a1/b1=" + std::to_string(run.feed->a1) + "/" + std::to_string(run.feed->b1) + "  进给箱 g1/g2=" +
              std::to_string(run.feed->g1) + "/" + std::to_string(run.feed->g2) + "  f=" +
              ShortestText(run.feed->mm_per_turn) + " mm/r");
  }
  if (c.differential) {
    const CheckedDifferential& d = *c.differential;
    PrintLine("差动挂轮  a2/b2*c2/d2=" + Train(*p.differential) + "  " + DirectionWords(p.direction) + "  传动比 " +
              ShortestText(d.ratio) + "  需要 " + ShortestText(d.needed) + "  误差 " + ShortestText(d.error));
    std::string figures = "          β′=" + (d.helix_angle_deg ? DegreesMinutesSeconds(*d.helix_angle_deg) : "—") +
                          "  导程 " + (d.lead_mm ? FixedText(*d.lead_mm, 3) + " mm" : "—（直齿）") + "  螺旋线偏差 " +
                          (d.helix_deviation_um ? FixedText(*d.helix_deviation_um, 2) + " µm" : "（给出齿宽 B）");
    if (d.verdict) figures += " " + VerdictText(*d.verdict, *d.tolerance_share);
    PrintLine(figures);
    if (d.direction_wrong) {
      PrintLine("          " + Red(std::string("附加转动方向反了：应与工作台转向") + (d.needed > 0 ? "相同" : "相反")));
    }
    if (d.warning) PrintLine("          " + Red(*d.warning));
  }
  std::string mounting = "挂法：分齿挂轮" + (c.index_mounting ? "挂不上（" + *c.index_mounting + "）" : "挂得上");
  if (c.differential) {
    mounting += "；差动挂轮" + (c.differential_mounting ? "挂不上（" + *c.differential_mounting + "）" : "挂得上");
  }
  PrintLine(c.index_mounting || c.differential_mounting ? Red(mounting) : mounting);
  if (c.not_in_box.empty()) {
    PrintLine("挂轮库：都在库里");
  } else {
    std::string missing;
    for (const std::int64_t gear : c.not_in_box) missing += (missing.empty() ? "" : "、") + std::to_string(gear);
    PrintLine(Red("挂轮库里没有（或不够）：" + missing));
  }
  PrintLine(c.Right() ? "结论：对，挂得上，挂轮都在库里" : Red("结论：不对，见上"));
}

}  // namespace

int CheckCommand(std::vector<std::string> arguments) {
  const Language language = UserLanguage();
  CheckArguments parsed;
  try {
    if (!Parse(arguments, language, parsed)) return kExitSuccess;
  } catch (const UsageError& error) {
    return ReportUsageError(error, AsksForJson(arguments), language);
  }
  try {
    const CheckRunResult run = CheckRun(parsed.texts, parsed.trains);
    std::optional<std::filesystem::path> sheet;
    if (parsed.write_sheet) sheet = WriteCheckSheet(run, parsed.sheet, std::chrono::system_clock::now());
    const std::optional<RunFailure> browser_failure = OpenWrittenSheet(sheet, parsed.open_sheet);
    const int status = Deliver(
        parsed.as_json,
        [&] {
          json document = CheckDocument(run);
          document["sheet"] = sheet ? json(PathText(*sheet)) : json(nullptr);
          return document;
        },
        [&] {
          PrintCheck(run);
          if (sheet) PrintLine("验算单：" + PathText(*sheet));
        },
        browser_failure, u"无法输出结果（标准输出已关闭或已满）");
    return status == kExitSuccess && !run.check.Right() ? kExitFailure : status;
  } catch (const RunFailure& failure) {
    return ReportFailure(failure, parsed.as_json);
  }
}

}  // namespace kestrova::cli
