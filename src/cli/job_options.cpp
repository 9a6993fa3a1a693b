#include "cli/job_options.h"

#include "base/utf.h"

namespace kestrova::cli {

void JobOptions::Add(CLI::App& app, const Language& language) {
  const auto& say = language;
  app.add_option("--machine", machine, say("机床文件（默认 机床.toml）", "machine profile (default 机床.toml)"))
      ->type_name("FILE");
  app.add_option("--teeth", teeth, say("工件齿数 z，正整数（必须给出）", "the workpiece's tooth count z (required)"))
      ->type_name("TEETH");
  app.add_option("--module", module, say("工件法向模数 mn（默认 \"20 mm\"）", "normal module mn (default \"20 mm\")"));
  app.add_option("--angle", angle, say("工件螺旋角 β（默认 9°9'9\"；0 为直齿）", "helix angle β (default 9°9'9\"; 0 for spur)"));
  app.add_option("--starts", starts, say("滚刀头数 K，正整数（默认 1）", "hob starts K, a whole number (default 1)"));
  app.add_option("--library", library, say("挂轮库文件，代替机床文件里的", "change-gear box, instead of the profile's"))
      ->type_name("FILE");
  app.add_option("--hand", hand, say("工件旋向：左 或 右（默认：螺旋角为负时左，否则右）",
                                   "the workpiece's hand: 左 or 右 (default: 左 for a negative helix angle, else 右)"))
      ->type_name("HAND");
  app.add_option("--hob-hand", hob_hand, say("滚刀旋向：左 或 右（默认 右）", "the hob's hand: 左 or 右 (default 右)"))
      ->type_name("HAND");
  app.add_option("--hob-lead-angle", lead, say("滚刀导程角 λ，用于滚刀安装角", "the hob's lead angle λ, for the setting angle"));
  app.add_option("--face-width", face_width, say("齿宽 B，单位 mm，大于 0，用于螺旋线偏差", "face width B in mm, above 0"))
      ->type_name("NUMBER");
  app.add_option("--feed", feed, say("进给量 f，每转毫米数，大于 0（默认 1）", "the wanted feed f, mm per table turn (default 1)"))
      ->type_name("NUMBER");
  app.add_option("--feed-direction", feed_direction,
                 say("进给方向：向下 或 向上（默认 向下）", "the feed's direction: 向下 (down) or 向上 (up; default 向下)"))
      ->type_name("DIR");
  app.add_option("--pressure-angle", pressure_angle, say("法向压力角 αn（默认 20°）", "normal pressure angle αn (default 20°)"));
  app.add_option("--shift", shift, say("变位系数 x，-1 到 1（默认 0）", "profile shift coefficient x, -1 to 1 (default 0)"))
      ->type_name("NUMBER");
  app.add_option("--addendum", addendum, say("齿顶高系数 ha*，0.5 到 1.5（默认 1）", "addendum coefficient ha*, 0.5 to 1.5 (default 1)"))
      ->type_name("NUMBER");
  app.add_option("--root-clearance", root_clearance,
                 say("顶隙系数 c*，0 到 0.5（默认 0.25）", "root clearance coefficient c*, 0 to 0.5 (default 0.25)"))
      ->type_name("NUMBER");
  app.add_option("--grade", grade, say("精度等级（默认 7）", "accuracy grade (default 7)"))->type_name("GRADE");
  app.add_option("--standard", standard,
                 say("精度标准：2008（GB/T 10095.1-2008，默认）或 2013（ISO 1328-1:2013）",
                     "tolerance standard: 2008 (GB/T 10095.1-2008, default) or 2013 (ISO 1328-1:2013)"))
      ->type_name("YEAR");
  app.add_option("--thickness-deviation", deviation,
                 say("图纸上的齿厚上、下偏差，µm，例如 --thickness-deviation=-80/-160",
                     "the drawing's upper/lower tooth thickness deviations in µm, e.g. --thickness-deviation=-80/-160"))
      ->type_name("UP/LOW");
  app.add_option("--span", span, say("公法线跨齿数 k，代替算出的", "the span k for W, instead of the computed one"))
      ->type_name("K");
  app.add_option("--ball", ball, say("量球（量棒）直径 dp，mm（默认取机床文件所列最接近 1.68·mn 的）",
                                     "ball or pin diameter dp in mm (default: the profile's nearest 1.68·mn)"))
      ->type_name("NUMBER");
}

void JobOptions::Check(const Language& language) const {
  const auto& say = language;
  for (const auto& [option, text] :
       {std::pair{"--machine", &machine}, {"--teeth", &teeth}, {"--module", &module}, {"--angle", &angle},
        {"--starts", &starts}, {"--library", &library}, {"--hand", &hand}, {"--hob-hand", &hob_hand},
        {"--hob-lead-angle", &lead}, {"--face-width", &face_width}, {"--feed", &feed}, {"--feed-direction", &feed_direction},
        {"--pressure-angle", &pressure_angle}, {"--shift", &shift}, {"--addendum", &addendum},
        {"--root-clearance", &root_clearance}, {"--grade", &grade}, {"--thickness-deviation", &deviation},
        {"--span", &span}, {"--ball", &ball}}) {
    RequireFieldText(option, *text, language);
  }
  if (standard && *standard != "2008" && *standard != "2013") {
    throw UsageError(FromUtf8(std::string("--standard") + say(" 的值须为 2008 或 2013", " takes 2008 or 2013, not \"") +
                              (language.chinese ? "" : *standard + "\"")));
  }
  if (!teeth) throw UsageError(FromUtf8(say("缺少 --teeth：工件齿数 z 必须给出", "--teeth is required")));
}

void JobOptions::Into(SetupTexts& texts) const {
  auto take = [](std::u16string& field, const std::optional<std::string>& given) {
    if (given) field = FromUtf8(*given);
  };
  take(texts.machine_file, machine);
  take(texts.teeth, teeth);
  take(texts.module, module);
  take(texts.angle, angle);
  take(texts.starts, starts);
  // Not given, the workpiece's hand follows the helix angle's sign.
  texts.hand = hand ? FromUtf8(*hand) : std::u16string();
  take(texts.hob_hand, hob_hand);
  take(texts.lead_angle, lead);
  take(texts.face_width, face_width);
  take(texts.feed, feed);
  take(texts.feed_direction, feed_direction);
  take(texts.pressure_angle, pressure_angle);
  take(texts.shift, shift);
  take(texts.addendum, addendum);
  take(texts.root_clearance, root_clearance);
  take(texts.grade, grade);
  take(texts.standard, standard);
  take(texts.thickness_deviation, deviation);
  take(texts.span, span);
  take(texts.ball, ball);
  if (library) texts.library = FromUtf8(*library);
}

}  // namespace kestrova::cli
