#include "app/check_run.h"

#include <algorithm>
#include <cmath>

#include "app/calculation_run.h"
#include "base/utf.h"
#include "convert/conversions.h"
#include "base/version.h"
#include "pages/setup_sheet.h"
#include "setup/figure_text.h"

namespace kestrova {

namespace {

[[noreturn]] void Invalid(Field field, std::u16string_view label, std::u16string_view text, std::u16string_view rule) {
  throw RunFailure(FailureKind::InvalidArgument,
                   std::u16string(label) + u"“" + Excerpt(text) + u"”" + std::u16string(rule), field);
}

std::optional<std::int64_t> Whole(std::u16string_view text, std::int64_t most) {
  const std::optional<double> value = NumberOfWholeText(TrimBlanks(text));
  if (!value || *value < 1 || *value > static_cast<double>(most) || *value != std::floor(*value)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*value);
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> PairOfText(std::u16string_view text) {
  const std::u16string half = HalfWidthNumberText(text);
  const std::size_t slash = half.find_first_of(u"/／");
  if (slash == std::u16string::npos) return std::nullopt;
  const std::u16string_view all = half;
  const auto top = Whole(all.substr(0, slash), kMaxSetupNumber);
  const auto bottom = Whole(all.substr(slash + 1), kMaxSetupNumber);
  if (!top || !bottom) return std::nullopt;
  return std::pair{*top, *bottom};
}

std::optional<std::array<std::int64_t, 4>> TrainOfText(std::u16string_view text) {
  const std::u16string half = HalfWidthNumberText(text);
  const std::size_t times = half.find_first_of(u"*×·xX");
  if (times == std::u16string::npos) return std::nullopt;
  const std::u16string_view all = half;
  const auto first = PairOfText(all.substr(0, times));
  const auto second = PairOfText(all.substr(times + 1));
  if (!first || !second) return std::nullopt;
  const std::array<std::int64_t, 4> train = {first->first, first->second, second->first, second->second};
  if (std::any_of(train.begin(), train.end(), [](std::int64_t t) { return t > kMaxSetupTeeth; })) return std::nullopt;
  return train;
}

CheckRunResult CheckRun(const SetupTexts& job_texts, const CheckTexts& texts) {
  for (const auto& [text, field, label] :
       {std::tuple{&texts.index, Field::IndexTrain, u"分齿挂轮"}, {&texts.ef, Field::EfPair, u"e/f"},
        {&texts.differential, Field::DifferentialTrain, u"差动挂轮"}, {&texts.direction, Field::Direction, u"附加转动"},
        {&texts.feed_gears, Field::FeedGears, u"进给挂轮"}, {&texts.feed_box, Field::FeedBox, u"进给箱"}}) {
    RequireNoControlCharacter(*text, field, label);
  }
  SetupJob job = ReadSetupJob(job_texts);
  CheckRunResult run;
  run.job = job.result;
  const MachineProfile& profile = job.result.profile;
  CheckProblem& p = run.problem;
  p.teeth = job.result.teeth;
  p.starts = job.problem.starts;
  p.index_constant = profile.index_constant;
  p.index_constant_den = profile.index_constant_den;
  p.inputs = job.result.inputs;
  p.face_width_mm = job.result.face_width_mm;
  p.limit = {job.result.card.accuracy.helix_slope.value_or(0), job.result.card.accuracy.grade};
  p.box = job.problem.gears;
  p.mount_rule = job.result.mount_rule;
  p.program_pi = kProgramPi;
  p.indexing = job.indexing;
  p.indexing.feed_mm = 0;
  p.indexing.feed_exact.reset();

  if (texts.index.empty()) Invalid(Field::IndexTrain, u"分齿挂轮", texts.index, u"须给出，按挂法写 a/b*c/d，例如 20/25*30/57");
  const auto index = TrainOfText(texts.index);
  if (!index) Invalid(Field::IndexTrain, u"分齿挂轮", texts.index, u"须按挂法写成 a/b*c/d，四个 1 到 1000 的整数");
  p.index = *index;
  if (texts.ef.empty()) {
    if (profile.index_ef.size() != 1) {
      Invalid(Field::EfPair, u"e/f", texts.ef, u"须给出：本机床有 " + AsciiText(std::to_string(profile.index_ef.size())) +
                                                   u" 对 e/f 挂轮");
    }
    std::tie(p.e, p.f) = profile.index_ef.front();
  } else {
    const auto ef = PairOfText(texts.ef);
    if (!ef) Invalid(Field::EfPair, u"e/f", texts.ef, u"须写成 e/f，例如 36/36");
    if (std::find(profile.index_ef.begin(), profile.index_ef.end(), *ef) == profile.index_ef.end()) {
      Invalid(Field::EfPair, u"e/f", texts.ef, u"不是本机床的 e/f 挂轮（机床文件的 index_ef）");
    }
    std::tie(p.e, p.f) = *ef;
  }
  if (!texts.differential.empty()) {
    const auto differential = TrainOfText(texts.differential);
    if (!differential) {
      Invalid(Field::DifferentialTrain, u"差动挂轮", texts.differential, u"须按挂法写成 a2/b2*c2/d2，四个 1 到 1000 的整数");
    }
    p.differential = differential;
    const std::u16string_view direction = TrimBlanks(texts.direction);
    if (direction == u"same" || direction == u"同向" || direction == u"相同") {
      p.direction = 1;
    } else if (direction == u"opposite" || direction == u"反向" || direction == u"相反") {
      p.direction = -1;
    } else {
      Invalid(Field::Direction, u"附加转动", texts.direction, u"须为“同向”或“反向”（也可写相同、相反、same、opposite；与工作台转向相比）");
    }
  }
  if (texts.feed_gears.empty() != texts.feed_box.empty()) {
    const bool gears = texts.feed_gears.empty();
    Invalid(gears ? Field::FeedGears : Field::FeedBox, gears ? u"进给挂轮" : u"进给箱", u"",
            u"须与" + std::u16string(gears ? u"进给箱" : u"进给挂轮") + u"一起给出");
  }
  if (!texts.feed_gears.empty()) {
    if (!profile.feed_exact) {
      throw RunFailure(FailureKind::InvalidArgument, u"机床文件没有给出进给链（feed_constant、feed_gears、feed_box）",
                       Field::FeedGears);
    }
    const auto gears = PairOfText(texts.feed_gears);
    if (!gears) Invalid(Field::FeedGears, u"进给挂轮", texts.feed_gears, u"须写成 a1/b1，例如 26/52");
    if (std::find(profile.feed_gears.begin(), profile.feed_gears.end(), *gears) == profile.feed_gears.end()) {
      Invalid(Field::FeedGears, u"进给挂轮", texts.feed_gears, u"不是本机床的进给挂轮（机床文件的 feed_gears）");
    }
    const auto box = PairOfText(texts.feed_box);
    if (!box) Invalid(Field::FeedBox, u"进给箱", texts.feed_box, u"须写成 g1/g2，例如 49/35");
    if (std::find(profile.feed_box.begin(), profile.feed_box.end(), *box) == profile.feed_box.end()) {
      Invalid(Field::FeedBox, u"进给箱", texts.feed_box, u"不是本机床进给箱的一档（机床文件的 feed_box）");
    }
    const FeedChoice feed = FeedOf(profile, gears->first, gears->second, box->first, box->second);
    run.feed = feed;
    p.indexing.feed_mm = feed.mm_per_turn;
    p.indexing.feed_exact = feed.exact;
  }
  run.check = CheckSetup(p);
  // Differential indexing's share depends on the feed. The index train's
  // tooth count comes first: one tooth off is the likelier fault.
  if (run.check.needs_feed) {
    throw RunFailure(FailureKind::InvalidArgument,
                     FromUtf8(WrongIndexText(run.check.indexes, p.teeth)) +
                         u"；若这是差动分齿，验算它须给出进给挂轮 a1/b1 和进给箱 g1/g2（命令行 --feed-gears、--feed-box）",
                     Field::FeedGears);
  }
  // The hob's setting, as the set-up gives it, where λ is given.
  run.job.setting = SettingAngle(run.job.inputs.angle_deg, run.job.lead_angle_deg, run.job.hand, run.job.hob_hand);
  return run;
}

std::string CheckSheetPage(const CheckRunResult& run, std::chrono::system_clock::time_point now) {
  return CheckSheetHtml(run.job, run.problem, run.check, run.feed, {CreatedText(now), std::string(kVersion), {}});
}

std::filesystem::path WriteCheckSheet(const CheckRunResult& run, const std::optional<std::u16string>& file_name,
                                      std::chrono::system_clock::time_point now) {
  return WritePage(CheckSheetPage(run, now), file_name, DefaultCheckSheetName(run.job.teeth, StampText(now)));
}

std::optional<std::u16string> CheckWarning(const CheckRunResult& run) {
  const CheckResult& c = run.check;
  if (c.Right()) return std::nullopt;
  std::string fault;
  if (c.index_first) {
    fault = WrongIndexText(c.indexes, run.job.teeth) + "（若按差动分齿看，" +
            (c.differential->direction_wrong
                 ? std::string("附加转动方向反了") : *c.differential->warning) + "）";
  } else if (c.method == CheckMethod::Wrong) {
    fault = c.indexes.num == run.job.teeth * c.indexes.den ? "螺旋齿轮要挂差动挂轮"
                                                           : WrongIndexText(c.indexes, run.job.teeth);
  } else if (c.differential && c.differential->direction_wrong) {
    fault = std::string("差动挂轮的附加转动方向反了：应与工作台转向") + (c.differential->needed > 0 ? "相同" : "相反");
  } else if (c.differential && c.differential->warning) {
    fault = *c.differential->warning;
  } else if (c.index_mounting) {
    fault = "分齿挂轮挂不上：" + *c.index_mounting;
  } else if (c.differential_mounting) {
    fault = "差动挂轮挂不上：" + *c.differential_mounting;
  } else {
    std::string missing;
    for (const std::int64_t gear : c.not_in_box) missing += (missing.empty() ? "" : "、") + std::to_string(gear);
    fault = "挂轮库里没有（或不够）：" + missing;
  }
  return u"验算不对：" + FromUtf8(fault) + u"。验算单上有详情。";
}

std::optional<std::u16string> CheckAndOpenSheet(const SetupTexts& job, const CheckTexts& trains) {
  const CheckRunResult run = CheckRun(job, trains);
  OpenSetupSheet(WriteCheckSheet(run, std::nullopt, std::chrono::system_clock::now()));
  return CheckWarning(run);
}

}  // namespace kestrova
