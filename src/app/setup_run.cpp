/*
 * Turns the typed fields of a gear set-up into a solved set-up and an HTML sheet. ReadJob copies
 * the texts, swaps ideographic full stops for decimal points and rejects control characters. It
 * then reads each field whole, throwing a RunFailure tagged with that field, and builds the
 * SetupResult, the SetupProblem and the indexing inputs; ReadGearCard adds the tooth form, the
 * accuracy grade and the measuring data. Run tries exact indexing first and, where allowed, falls
 * back to differential indexing, then ranks each set-up's differential train. A SetupMachine from
 * ReadSetupMachine lets repeated runs share one profile, gear box and box index instead of
 * rereading files. WritePage stores the sheet as a new file, numbering the default name until it
 * finds a free one.
 */
#include "app/setup_run.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/calculation_run.h"
#include "base/utf.h"
#include "convert/conversions.h"
#include "gears/gear_library.h"
#include "base/version.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/report_path.h"
#include "platform/system_error.h"
#include "setup/figure_text.h"
#include "pages/setup_sheet.h"

namespace kestrova {

namespace {

// Builds the message as label, the typed text's excerpt in Chinese quotes, then the rule, and
// throws it with the given kind and field. Being noreturn, it can stand as the failing branch
// where the caller would otherwise need a return.
[[noreturn]] void Invalid(FailureKind kind, Field field, std::u16string_view label, std::u16string_view text,
                          std::u16string_view rule) {
  throw RunFailure(kind, std::u16string(label) + u"“" + Excerpt(text) + u"”" + std::u16string(rule), field);
}

// A whole-number field, read whole, within least..most; `note` follows the rule.
std::int64_t WholeNumber(std::u16string_view typed, FailureKind kind, Field field, std::u16string_view label,
                         std::int64_t most, std::int64_t least = 1, std::u16string_view note = {}) {
  // The negated form also rejects NaN. With least 1 and most 999, "12.5" fails the floor test, "0"
  // fails the range and "12" returns 12.
  const std::optional<double> value = NumberOfWholeText(typed);
  if (!value || !(*value >= static_cast<double>(least) && *value <= static_cast<double>(most)) ||
      *value != std::floor(*value)) {
    Invalid(kind, field, label, typed,
            u"须为 " + AsciiText(std::to_string(least)) + u" 到 " + AsciiText(std::to_string(most)) + u" 的整数" +
                std::u16string(note));
  }
  return static_cast<std::int64_t>(*value);
}

// An angle field, read whole: the angle in degrees, from `low` up to, but
// not including, `high` in magnitude (`low` included).
double Angle(std::u16string_view typed, Field field, std::u16string_view label, double low, double high,
             std::u16string_view range) {
  // An unreadable angle gets a message with examples; a readable one out of range gets the
  // caller's own range text. The range is low inclusive and high exclusive, and NaN fails it.
  const std::optional<double> value = AngleOfWholeText(typed);
  if (!value) Invalid(FailureKind::InvalidArgument, field, label, typed, u"不是角度（例如 9°9'9\" 或 9.5）");
  if (!(*value >= low && *value < high)) Invalid(FailureKind::InvalidArgument, field, label, typed, range);
  return *value;
}

// A hand as the program writes it (右旋) and as shops write it (右, R).
Hand ReadHand(std::u16string_view text, Field field, std::u16string_view label) {
  // Trims ASCII spaces and U+3000 ideographic spaces from both ends, but the failure message
  // quotes the untrimmed text. Lower-case and full-width letters are accepted too. Any other word
  // throws, so control never falls off the end.
  std::u16string_view word = text;
  while (!word.empty() && (word.front() == u' ' || word.front() == u'\u3000')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == u' ' || word.back() == u'\u3000')) word.remove_suffix(1);
  if (word == u"左" || word == u"左旋" || word == u"L" || word == u"l" || word == u"Ｌ") return Hand::Left;
  if (word == u"右" || word == u"右旋" || word == u"R" || word == u"r" || word == u"Ｒ") return Hand::Right;
  Invalid(FailureKind::InvalidArgument, field, label, text, u"须为“左”或“右”（也可写左旋、右旋、L、R）");
}

// The ideographic full stop typed for a decimal point, as a Chinese input
// method gives it: "3。5" is 3.5. (Form6 keeps its own reading.)
std::u16string DecimalPoints(std::u16string text) {
  // Every full stop is replaced. ReadJob applies this only to the number fields, never to the
  // hands, the feed direction, the standard or the library name.
  std::replace(text.begin(), text.end(), u'。', u'.');
  return text;
}

// The largest length a gear here has: face width, ball, in mm.
constexpr double kMostMillimetres = 5000;

// A number field, read whole, within low..high (`low` itself only where
// `with_low`).
double Bounded(std::u16string_view typed, Field field, std::u16string_view label, double low, double high,
               std::u16string_view unit = {}, bool with_low = true) {
  // With with_low false the low end is exclusive: the ball and the face width pass low 0, so "0"
  // fails and "0.01" passes. Each case gets its own wording of the range.
  const std::optional<double> value = NumberOfWholeText(typed, unit);
  if (!value || !((with_low ? *value >= low : *value > low) && *value <= high)) {
    const std::u16string low_text = FromUtf8(ShortestText(low));
    const std::u16string high_text = FromUtf8(ShortestText(high));
    Invalid(FailureKind::InvalidArgument, field, label, typed,
            with_low ? u"须为 " + low_text + u" 到 " + high_text + u" 之间的数"
                     : u"须为大于 " + low_text + u"、不超过 " + high_text + u" 的数");
  }
  return *value;
}

// A signed figure for a message, with the minus sign typeset: "−0.08".
std::u16string SignedText(double value) {
  // Only a leading hyphen-minus is swapped for U+2212, so ShortestText(-0.08) reads "−0.08".
  std::u16string text = FromUtf8(ShortestText(value));
  if (!text.empty() && text.front() == u'-') text.front() = u'\u2212';
  return text;
}

// "-80/-160", "-80/-160 µm" or "-0.08/-0.16 mm": the drawing's upper and
// lower tooth thickness deviations, in µm. Bare figures under 1 in size are
// millimetres written without their unit, 1000 times too small as µm.
std::array<double, 2> Deviations(std::u16string_view typed) {
  // A figure and the µm its unit stands for, where it has one of its own.
  struct Figure {
    double value = 0;
    std::optional<double> scale;
  };
  // A bare number gets no scale. Otherwise each unit is tried as a suffix; µm is accepted as the
  // micro sign, the Greek mu or plain "um", and mm counts 1000 µm.
  const auto figure = [](std::u16string_view piece) -> std::optional<Figure> {
    if (const auto bare = NumberOfWholeText(piece)) return Figure{*bare, std::nullopt};
    for (const auto& [unit, scale] : {std::pair{std::u16string_view(u"µm"), 1.0}, {u"μm", 1.0}, {u"um", 1.0},
                                      {u"mm", 1000.0}}) {
      if (const auto value = NumberOfWholeText(piece, unit)) return Figure{*value, scale};
    }
    return std::nullopt;
  };
  // Without a slash both figures stay empty and the field fails below.
  const std::size_t slash = typed.find(u'/');
  std::optional<Figure> upper_figure, lower_figure;
  if (slash != std::u16string_view::npos) {
    upper_figure = figure(typed.substr(0, slash));
    lower_figure = figure(typed.substr(slash + 1));
  }
  // A unit after the lower deviation counts for both: "-0.08/-0.16 mm".
  if (upper_figure && lower_figure && !upper_figure->scale) upper_figure->scale = lower_figure->scale;
  // A figure with no unit, even after borrowing one, counts as µm.
  const auto in_um = [](const std::optional<Figure>& f) {
    return f ? std::optional<double>(f->value * f->scale.value_or(1)) : std::nullopt;
  };
  const std::optional<double> upper = in_um(upper_figure);
  const std::optional<double> lower = in_um(lower_figure);
  if (!upper || !lower) {
    Invalid(FailureKind::InvalidArgument, Field::ThicknessDeviation, u"齿厚偏差", typed,
            u"须为“上偏差/下偏差”，单位 µm（或在后面写 mm），例如 -80/-160");
  }
  // Only figures with no unit of their own or borrowed one are suspected, and zero never is.
  // "-0.08/-0.16" fails with a hint to write -80/-160 or add mm, while "-0.08/-0.16 mm" has
  // borrowed the mm and passes.
  const auto looks_like_mm = [](const Figure& f) { return !f.scale && f.value != 0 && std::fabs(f.value) < 1; };
  if (looks_like_mm(*upper_figure) || looks_like_mm(*lower_figure)) {
    const std::u16string mm = SignedText(*upper) + u"/" + SignedText(*lower);
    throw RunFailure(FailureKind::InvalidArgument,
                     u"齿厚偏差以 µm 计：" + mm + u" 像是 mm，请写 " + SignedText(*upper * 1000) + u"/" +
                         SignedText(*lower * 1000) + u" 或 " + mm + u" mm",
                     Field::ThicknessDeviation);
  }
  // Strict order: -80/-160 passes, while -160/-80 or equal figures fail.
  if (!(*upper > *lower)) {
    Invalid(FailureKind::InvalidArgument, Field::ThicknessDeviation, u"齿厚偏差", typed, u"的上偏差须大于下偏差");
  }
  return {*upper, *lower};
}

// "12°", "−15°" or "−9°9'9\"": an angle as typed, for a message, with its
// minus sign typeset and a degree sign where it was a plain number.
std::u16string AngleShown(std::u16string_view typed) {
  // Both the ASCII and the full-width minus are typeset. A degree sign is added only after a final
  // digit or dot, so "-12" shows as "−12°" and "9°9'9\"" is left as typed.
  std::u16string text(TrimBlanks(typed));
  if (!text.empty() && (text.front() == u'-' || text.front() == u'－')) text.front() = u'\u2212';
  if (!text.empty() && ((text.back() >= u'0' && text.back() <= u'9') || text.back() == u'.')) text += u'°';
  return text;
}

// The tooth form, the grade and the measuring data, each field read whole.
GearCard ReadGearCard(const SetupTexts& texts, const SetupResult& result) {
  // Teeth, module, helix angle and face width come from the already read result, so ReadJob must
  // call this after reading them.
  GearCard card;
  ToothForm& form = card.form;
  form.teeth = result.teeth;
  form.module = result.inputs.module;
  form.helix_deg = result.inputs.angle_deg;
  // Angle excludes its high end, so the next double above 35 is passed to let 35° itself through,
  // as the message says.
  form.pressure_deg = Angle(texts.pressure_angle, Field::PressureAngle, u"压力角αn", 10, std::nextafter(35.0, 90.0),
                            u"须在 10° 到 35° 之间");
  form.shift = Bounded(texts.shift, Field::Shift, u"变位系数x", -1, 1);
  form.addendum = Bounded(texts.addendum, Field::Addendum, u"齿顶高系数ha*", 0.5, 1.5);
  form.root_clearance = Bounded(texts.root_clearance, Field::RootClearance, u"顶隙系数c*", 0, 0.5);
  // Only the exact texts "2008" and "2013" are accepted; anything else, the empty text included,
  // throws.
  ToleranceStandard standard = ToleranceStandard::Gb2008;
  if (texts.standard == u"2013") {
    standard = ToleranceStandard::Iso2013;
  } else if (texts.standard != u"2008") {
    Invalid(FailureKind::InvalidArgument, Field::Standard, u"精度标准", texts.standard,
            u"须为 2008（GB/T 10095.1-2008）或 2013（ISO 1328-1:2013）");
  }
  // The allowed grades depend on the standard just chosen, and the message names that standard.
  const std::int64_t grade = WholeNumber(texts.grade, FailureKind::InvalidArgument, Field::Grade, u"精度等级",
                                         HighestGrade(standard), LowestGrade(standard),
                                         u"（" + FromUtf8(StandardName(standard)) + u"）");
  // Deviations are optional. When given, each is turned into the shift it amounts to, and that
  // shift must stay in the same -1 to 1 range as the shift field.
  if (!texts.thickness_deviation.empty()) {
    card.thickness_deviation_um = Deviations(texts.thickness_deviation);
    // Beyond what a shift may be, the formulas no longer describe the tooth.
    for (const double deviation : *card.thickness_deviation_um) {
      const double shift = ShiftWithDeviation(form, deviation);
      if (!(shift >= -1 && shift <= 1)) {
        Invalid(FailureKind::InvalidArgument, Field::ThicknessDeviation, u"齿厚偏差", texts.thickness_deviation,
                u"太大：相当于变位系数 " + FromUtf8(FixedText(shift, 3)) + u"，超出 -1 到 1");
      }
    }
  }
  // Geometry is taken only once the form is complete, since the span and ball checks and their
  // messages use it.
  card.geometry = GeometryOf(form);
  std::optional<int> span;
  if (!texts.span.empty()) {
    // Spans run from 2 to teeth minus 1, so fewer than 3 teeth leave no span; with 3 teeth only
    // span 2 is allowed.
    if (result.teeth < 3) {
      Invalid(FailureKind::InvalidArgument, Field::Span, u"跨齿数k", texts.span, u"无从谈起：齿数少于 3");
    }
    span = static_cast<int>(
        WholeNumber(texts.span, FailureKind::InvalidArgument, Field::Span, u"跨齿数k", result.teeth - 1, 2));
    // The message gives the contact diameter where a base tangent exists, then the involute range,
    // then the usable span range, or a single span where both ends match.
    if (!SpanTouchesInvolute(form, *span)) {
      const std::optional<std::array<int, 2>> fit = SpansThatFit(form);
      const double w = BaseTangent(form, *span);
      Invalid(FailureKind::InvalidArgument, Field::Span, u"跨齿数k", texts.span,
              (w > 0 ? u"的量点在 d = " + FromUtf8(FixedText(BaseTangentContact(form, w), 2)) + u" mm，"
                     : std::u16string(u"量不出公法线，")) +
                  u"不在渐开线上（" + FromUtf8(InvoluteSpanText(card.geometry)) + u"）；" +
                  (fit ? u"可用的跨齿数为 " + AsciiText(std::to_string((*fit)[0])) +
                             ((*fit)[1] != (*fit)[0] ? u" 到 " + AsciiText(std::to_string((*fit)[1])) : u"")
                       : std::u16string(u"没有可用的跨齿数，请量跨球距")));
    }
    card.span_given = true;
  }
  // Ball order: a typed ball must fit, or the field fails. Without one, a shop ball chosen by
  // ShopBall is used, then the rule ball for the module if it fits. Failing both, no ball is set
  // and only the range of fitting balls is kept.
  if (!texts.ball.empty()) {
    const double ball = Bounded(texts.ball, Field::Ball, u"量球直径dp", 0, kMostMillimetres, u"mm", false);
    if (!BallFits(form, ball)) {
      const std::optional<double> contact = BallContact(form, ball);
      const std::optional<std::array<double, 2>> fit = BallsThatFit(form);
      Invalid(FailureKind::InvalidArgument, Field::Ball, u"量球直径dp", texts.ball,
              (contact ? u"的量点在 d = " + FromUtf8(FixedText(*contact, 2)) + u" mm" : std::u16string(u"碰不到齿面")) +
                  u"，量不准（量点须在渐开线上，" + FromUtf8(InvoluteSpanText(card.geometry)) + u"，球顶须高出齿顶）；" +
                  (fit ? u"可用的量球直径为 " + FromUtf8(FixedText((*fit)[0], 2)) + u" 到 " +
                             FromUtf8(FixedText((*fit)[1], 2)) + u" mm"
                       : std::u16string(u"没有可用的量球，请量公法线")));
    }
    card.ball = ball;
    card.ball_source = BallSource::Given;
  } else if (const std::optional<double> owned = ShopBall(result.profile.measuring_balls, form)) {
    card.ball = *owned;
    card.ball_source = BallSource::Shop;
  } else {
    // Rule means the profile lists no measuring balls; NoShopBallFits means it lists some but none
    // was chosen.
    card.ball_source = result.profile.measuring_balls.empty() ? BallSource::Rule : BallSource::NoShopBallFits;
    if (BallFits(form, RuleBall(form.module))) {
      card.ball = RuleBall(form.module);
    } else {
      card.balls_that_fit = BallsThatFit(form);
    }
  }
  // The span may be empty here and the ball unset; both go to Measure as they stand.
  card.measurement = Measure({form, result.face_width_mm, span, card.ball, card.thickness_deviation_um});
  card.accuracy = TolerancesOf(standard, static_cast<int>(grade),
                               {result.teeth, card.geometry.reference_diameter, form.module, result.face_width_mm,
                                form.helix_deg});
  return card;
}

// Whole tooth counts are required first. The loop stops at the end of the slots or at the declared
// count, whichever comes first; the count is compared as a double, so a declared count of 0 takes
// no gear.
std::vector<double> BoxOf(const GearLibrary& library) {
  RequireWholeToothCounts(library);
  std::vector<double> gears;
  for (std::size_t i = 0; i < library.slots.size() && static_cast<double>(i) <= library.declared_count - 1; ++i) {
    const GearEntry& entry = library.slots[i];
    // Any gear above the largest tooth count a set-up takes fails, naming its slot and its text.
    if (entry.value > kMaxSetupTeeth) {
      throw RunFailure(FailureKind::InvalidToothCount,
                       u"挂轮库第 " + SlotNumberText(i) + u" 项“" + entry.text + u"”超过 " +
                           AsciiText(std::to_string(kMaxSetupTeeth)) + u" 齿");
    }
    gears.push_back(entry.value);
  }
  return gears;
}

}  // namespace

// The static_assert fails the build when SetupTexts changes size, so a new field can't be silently
// left out of the hash.
std::size_t SetupTextsHash::operator()(const SetupTexts& texts) const {
  // A field added to SetupTexts must be added here too (equality is derived
  // and holds regardless; the hash would only spread worse).
  static_assert(sizeof(SetupTexts) == 20 * sizeof(std::u16string) + sizeof(std::optional<std::u16string>));
  std::size_t hash = 0;
  // Each step multiplies before the xor, so the order of the fields counts and swapping two texts
  // usually changes the hash.
  const auto mix = [&hash](std::u16string_view text) {
    hash = hash * 1000003 ^ std::hash<std::u16string_view>{}(text);
  };
  for (const std::u16string* text :
       {&texts.machine_file, &texts.teeth, &texts.module, &texts.angle, &texts.starts, &texts.hand, &texts.hob_hand,
        &texts.lead_angle, &texts.face_width, &texts.feed, &texts.feed_direction, &texts.pressure_angle, &texts.shift,
        &texts.addendum, &texts.root_clearance, &texts.grade, &texts.standard, &texts.thickness_deviation, &texts.span,
        &texts.ball}) {
    mix(*text);
  }
  // A missing library is hashed as U+FFFF, which keeps it apart from an empty library name. A
  // library named exactly U+FFFF hashes the same, and equality still tells them apart.
  mix(texts.library.value_or(u"\uFFFF"));
  return hash;
}

// A library named in the texts replaces the profile's; its failures are retagged to the Library
// field.
std::vector<double> SetupBox(const MachineProfile& profile, const std::optional<std::u16string>& library) {
  if (library) {
    try {
      return BoxOf(ReadGearLibrary(*library));
    } catch (const RunFailure& failure) {
      throw failure.InField(Field::Library, {});
    }
  }
  try {
    return BoxOf(ReadGearLibrary(platform::DisplayPath(profile.library)));
  } catch (const RunFailure& failure) {
    // A profile library that isn't found becomes a BadMachineProfile naming the profile file and
    // the line of its library key. Any other failure is retagged to the Machine field.
    if (failure.kind() != FailureKind::FileNotFound) throw failure.InField(Field::Machine, {});
    throw RunFailure(FailureKind::BadMachineProfile,
                     u"“" + platform::DisplayPath(profile.file) + u"”第 " +
                         AsciiText(std::to_string(profile.library_line)) + u" 行，键 library：" + failure.detail(),
                     Field::Machine);
  }
}

namespace {

std::filesystem::path BoxFile(const MachineProfile& profile, const std::optional<std::u16string>& library) {
  // Makes the same choice as SetupBox, so result.library names the file the box was read from. A
  // named library is made absolute.
  return library ? platform::AbsolutePath(*platform::PathFromText(*library)) : profile.library;
}

// The set-up on the machine read before, or, without one, on the machine
// the texts name, its box read once the fields are.
SetupJob ReadJob(const SetupTexts& typed, const SetupMachine* machine) {
  // Works on a copy, so the caller's texts keep their full stops.
  SetupTexts texts = typed;
  for (std::u16string SetupTexts::*field :
       {&SetupTexts::teeth, &SetupTexts::module, &SetupTexts::angle, &SetupTexts::starts, &SetupTexts::lead_angle,
        &SetupTexts::face_width, &SetupTexts::feed, &SetupTexts::pressure_angle, &SetupTexts::shift,
        &SetupTexts::addendum, &SetupTexts::root_clearance, &SetupTexts::grade, &SetupTexts::thickness_deviation,
        &SetupTexts::span, &SetupTexts::ball}) {
    texts.*field = DecimalPoints(texts.*field);
  }
  // The raw texts of these five fields are kept, after the full stops are swapped, beside the
  // values read from them.
  SetupResult result;
  result.module_text = texts.module;
  result.angle_text = texts.angle;
  result.starts_text = texts.starts;
  result.lead_angle_text = texts.lead_angle;
  result.face_width_text = texts.face_width;
  // Every field is checked for control characters before the machine profile is read, so a stray
  // character fails on its own field before any file is opened.
  RequireNoControlCharacter(texts.machine_file, Field::Machine, u"机床文件");
  RequireNoControlCharacter(texts.teeth, Field::Teeth, u"齿数z");
  RequireNoControlCharacter(texts.module, Field::Module, u"法向模数mn");
  RequireNoControlCharacter(texts.angle, Field::Angle, u"螺旋角β");
  RequireNoControlCharacter(texts.starts, Field::Starts, u"滚刀头数K");
  RequireNoControlCharacter(texts.lead_angle, Field::LeadAngle, u"滚刀导程角λ");
  RequireNoControlCharacter(texts.face_width, Field::FaceWidth, u"齿宽B");
  RequireNoControlCharacter(texts.feed, Field::Feed, u"进给量f");
  RequireNoControlCharacter(texts.pressure_angle, Field::PressureAngle, u"压力角αn");
  RequireNoControlCharacter(texts.shift, Field::Shift, u"变位系数x");
  RequireNoControlCharacter(texts.addendum, Field::Addendum, u"齿顶高系数ha*");
  RequireNoControlCharacter(texts.root_clearance, Field::RootClearance, u"顶隙系数c*");
  RequireNoControlCharacter(texts.grade, Field::Grade, u"精度等级");
  RequireNoControlCharacter(texts.thickness_deviation, Field::ThicknessDeviation, u"齿厚偏差");
  RequireNoControlCharacter(texts.span, Field::Span, u"跨齿数k");
  RequireNoControlCharacter(texts.ball, Field::Ball, u"量球直径dp");
  if (texts.library) RequireNoControlCharacter(*texts.library, Field::Library, u"挂轮库");

  // A given machine's profile is reused; otherwise the file named in the texts is read now.
  result.profile = machine != nullptr ? machine->profile : ReadMachineProfile(texts.machine_file);
  const MachineProfile& profile = result.profile;
  // Every field is read whole: a typo fails on its field instead of
  // becoming another set-up.
  result.teeth = WholeNumber(texts.teeth, FailureKind::InvalidToothCount, Field::Teeth, u"齿数z", kMaxSetupTeeth);
  const double module = Bounded(texts.module, Field::Module, u"法向模数mn", 0.05, 100, u"mm");
  // The next double above -90 is passed as the included low, so any angle strictly between -90°
  // and 90° passes.
  const double angle = Angle(texts.angle, Field::Angle, u"螺旋角 β", std::nextafter(-90.0, 0.0), 90, u"须小于 90°");
  const std::int64_t starts =
      WholeNumber(texts.starts, FailureKind::InvalidArgument, Field::Starts, u"滚刀头数K", kMaxSetupNumber);
  // A negative helix angle is a left hand (ISO 21771), as CAD and ERP
  // exports write it; a hand given too must agree.
  if (TrimBlanks(texts.hand).empty()) {
    // A blank hand comes from the sign, and 0° counts as right-handed. A typed Right with a
    // negative angle fails on the angle field; a typed Left with a positive angle is accepted as
    // typed.
    result.hand = angle < 0 ? Hand::Left : Hand::Right;
  } else {
    result.hand = ReadHand(texts.hand, Field::Hand, u"工件旋向");
    if (angle < 0 && result.hand == Hand::Right) {
      throw RunFailure(FailureKind::InvalidArgument,
                       u"螺旋角 " + AngleShown(texts.angle) + u" 是左旋，与旋向“" + Excerpt(TrimBlanks(texts.hand)) + u"”不符",
                       Field::Angle);
    }
  }
  // The hob's hand has no default, so a blank one fails in ReadHand.
  result.hob_hand = ReadHand(texts.hob_hand, Field::HobHand, u"滚刀旋向");

  // K as Form6 reads it; C as the profile writes it, in one step (25/π is
  // not rounded to 15 digits); β and mn as read whole above, by magnitude:
  // which way the differential turns comes from the hands, not from signs.
  const HelixInputs form = ReadInputs(u"1", u"0", texts.module, texts.starts);
  const HelixInputs read{profile.differential_constant, std::fabs(angle), module, form.starts};
  // Taken by magnitude, so the target never carries a sign.
  const double target = std::fabs(TargetRatio(read, kProgramPi));
  result.inputs = read;
  // An optional lead angle runs from 0° included to 45° excluded.
  if (!texts.lead_angle.empty()) {
    result.lead_angle_deg =
        Angle(texts.lead_angle, Field::LeadAngle, u"滚刀导程角λ", 0, 45, u"须在 0° 到 45° 之间（不含 45°）");
  }
  // An optional face width must be above 0 and no more than 5000 mm.
  if (!texts.face_width.empty()) {
    result.face_width_mm =
        Bounded(texts.face_width, Field::FaceWidth, u"齿宽B", 0, kMostMillimetres, u"mm", false);
  }
  // Any feed above 0 passes here. The machine's range is applied only after ChooseFeed, and only
  // where the profile gives a feed chain.
  const std::optional<double> feed = NumberOfWholeText(texts.feed, u"mm");
  if (!feed || !(*feed > 0)) {
    Invalid(FailureKind::InvalidArgument, Field::Feed, u"进给量f", texts.feed, u"须为大于 0 的数（每转毫米数）");
  }
  // Only the exact words are accepted; there is no default direction.
  if (texts.feed_direction != u"向下" && texts.feed_direction != u"向上") {
    Invalid(FailureKind::InvalidArgument, Field::FeedDirection, u"进给方向", texts.feed_direction,
            u"须为“向下”或“向上”");
  }
  result.feed_up = texts.feed_direction == u"向上";
  // The usual downward feed: the same hands add the helix's turn to the
  // indexing turn. An upward feed flips it.
  result.hands_sign = (result.hand == result.hob_hand ? 1 : -1) * (result.feed_up ? -1 : 1);
  result.feed = ChooseFeed(profile, *feed);
  // Far beyond what the machine feeds is a typo (0.04 for 0.4, 40 for 4), not a feed.
  if (result.feed && (*feed < result.feed->lowest / 2 || *feed > 2 * result.feed->highest)) {
    Invalid(FailureKind::InvalidArgument, Field::Feed, u"进给量f", texts.feed,
            u"须在 " + FromUtf8(FixedText(result.feed->lowest / 2, 4)) + u" 到 " +
                FromUtf8(FixedText(2 * result.feed->highest, 4)) + u" mm/r 之间（本机床的进给从 " +
                FromUtf8(FixedText(result.feed->lowest, 4)) + u" 到 " + FromUtf8(FixedText(result.feed->highest, 4)) +
                u" mm/r）");
  }

  // Read only after teeth, inputs and face width are set, since ReadGearCard takes them from the
  // result.
  result.card = ReadGearCard(texts, result);

  // The box: the profile's, or the one named instead.
  SetupProblem problem;
  // Without a machine, the box is read only now, so every field error is reported before any
  // library error.
  problem.gears = machine != nullptr ? machine->box : SetupBox(profile, texts.library);
  if (machine != nullptr) problem.box_index = machine->box_index;
  result.library = machine != nullptr ? machine->library : BoxFile(profile, texts.library);
  problem.index_constant = profile.index_constant;
  problem.index_constant_den = profile.index_constant_den;
  problem.index_ef = profile.index_ef;
  problem.clearance = profile.clearance;
  problem.shaft_distance = profile.shaft_distance;
  problem.gear_module = profile.gear_module;
  // The mounting rule is taken once the profile's clearance, shaft distance and gear module are in
  // the problem.
  result.mount_rule = problem.Mounting();
  problem.teeth = result.teeth;
  problem.starts = starts;
  problem.differential_target = target;
  // Without a feed chain, the feed per turn is 0 and no exact feed is set.
  IndexingInputs indexing{target, result.hands_sign, read.constant, result.feed ? result.feed->mm_per_turn : 0};
  indexing.constant_exact = profile.differential_exact;
  if (result.feed) indexing.feed_exact = result.feed->exact;
  return {std::move(result), std::move(problem), indexing};
}

// The problem is copied out before solving, so a caller still receives it when solving throws.
SetupResult Run(const SetupTexts& typed, const SetupMachine* machine, MethodChoice method, SetupProblem* problem_out) {
  SetupJob job = ReadJob(typed, machine);
  SetupResult& result = job.result;
  const SetupProblem& problem = job.problem;
  const IndexingInputs& indexing = job.indexing;
  const MachineProfile& profile = result.profile;
  const double target = problem.differential_target;
  if (problem_out != nullptr) *problem_out = problem;
  // Differential indexing needs the machine's feed chain; without one it fails, naming the three
  // keys to add. Calling it also marks the result as differential before searching.
  auto differential = [&] {
    if (!result.feed) {
      throw RunFailure(FailureKind::NoDifferentialIndexing,
                       u"机床文件“" + platform::DisplayPath(profile.file) +
                           u"”没有给出进给链：加上 feed_constant、feed_gears 和 feed_box 三个键才能差动分齿",
                       Field::Machine);
    }
    result.method = SetupMethod::Differential;
    return FindDifferentialIndexing(problem, indexing);
  };
  // A forced differential run never tries exact indexing. Exact rethrows any failure. Otherwise
  // the fallback is taken only when the box has no train or no whole set-up and the profile has a
  // feed chain.
  if (method == MethodChoice::Differential) {
    result.setups = differential();
  } else {
    try {
      result.setups = FindWholeSetupOrGearToBuy(problem, profile.buyable_low, profile.buyable_high);
    } catch (const RunFailure& exact) {
      const bool box_cannot = exact.kind() == FailureKind::NoIndexTrain || exact.kind() == FailureKind::NoWholeSetup;
      if (method == MethodChoice::Exact || !box_cannot || !result.feed) throw;
      // The exact failure is kept so the result can still show why exact indexing failed.
      result.exact_failure = exact;
      try {
        result.setups = differential();
      } catch (const RunFailure& also) {
        // Only a differential failure of its own kind is merged with the exact failure's detail,
        // keeping the gear to add that the exact search named; any other failure passes unchanged.
        if (also.kind() != FailureKind::NoDifferentialIndexing) throw;
        throw RunFailure(FailureKind::NoDifferentialIndexing,
                         u"精确分齿不行（" + exact.detail() + u"）；差动分齿也不行：" + also.detail(), Field::Teeth)
            .WithGearToAdd(exact.gear_to_add());
      }
    }
  }

  // Where the grade gives fHβ, it judges the lead instead of the fixed 20 µm.
  const HelixLimit limit{result.card.accuracy.helix_slope.value_or(0), result.card.accuracy.grade};
  if (result.method == SetupMethod::Differential) {
    // Each set-up has its own target |u| and substitute z0.
    if (target != 0) result.differential_target = target;
    for (const SetupChoice& setup : result.setups) {
      RankSetup& rank = result.differential[static_cast<std::size_t>(setup.rank - 1)];
      const RankRow& row = *setup.differential;
      rank.rank = setup.rank;
      rank.row = row;
      rank.ratio = CandidateRatio(row.a2, row.b2, row.c2, row.d2);
      rank.relative_error = row.error / setup.differential_target;
      const double teeth_ratio = static_cast<double>(result.teeth) * static_cast<double>(setup.indexing->z0.den) /
                                 static_cast<double>(setup.indexing->z0.num);
      // The lead deviation is worked out only when a face width was given.
      if (result.face_width_mm) {
        rank.helix_deviation_um =
            LeadDeviationUm(row.error, *result.face_width_mm, result.inputs, kProgramPi, teeth_ratio);
      }
      rank.mounting = SetupArrangement(row.a2, row.b2, row.c2, row.d2, result.mount_rule);
      rank.fits = rank.mounting.has_value();
      FlagDifferential(rank, row.error, result.face_width_mm, result.inputs, limit, teeth_ratio);
    }
    // Any of the three slots left without a set-up is numbered and marked as a placeholder.
    for (std::size_t i = result.setups.size(); i < 3; ++i) {
      result.differential[i].rank = static_cast<int>(i) + 1;
      result.differential[i].placeholder = true;
    }
  } else if (target != 0) {
    result.differential_target = target;
    TopThree table;
    for (const SetupChoice& setup : result.setups) {
      table.ranks[static_cast<std::size_t>(setup.rank - 1)] = *setup.differential;
    }
    result.differential =
        AnalyseRanks(table, target, result.inputs, kProgramPi, profile.clearance, result.face_width_mm);
    // Mounted by the machine's own rule, which may fix the shaft distance too.
    for (RankSetup& rank : result.differential) {
      if (rank.placeholder) continue;
      rank.mounting = SetupArrangement(rank.row.a2, rank.row.b2, rank.row.c2, rank.row.d2, result.mount_rule);
      rank.fits = rank.mounting.has_value();
      FlagDifferential(rank, rank.row.error, result.face_width_mm, result.inputs, limit);
    }
  }
  // The setting angle uses the helix angle by magnitude; the two hands carry the direction.
  result.setting = SettingAngle(result.inputs.angle_deg, result.lead_angle_deg, result.hand, result.hob_hand);
  return result;
}

}  // namespace

// Reads the profile and the box afresh on each call.
SetupResult SetupRun(const SetupTexts& texts, MethodChoice method, SetupProblem* problem) {
  return Run(texts, nullptr, method, problem);
}

// Reads and checks every field without solving.
SetupJob ReadSetupJob(const SetupTexts& texts) { return ReadJob(texts, nullptr); }

SetupResult SetupRun(const SetupTexts& texts, const SetupMachine& machine, MethodChoice method,
                     SetupProblem* problem) {
  return Run(texts, &machine, method, problem);
}

// Reads the profile and box once; the box index is built from the same box and shared by pointer
// among the runs that use this machine.
SetupMachine ReadSetupMachine(const std::u16string& machine_file, const std::optional<std::u16string>& library) {
  SetupMachine machine;
  machine.profile = ReadMachineProfile(machine_file);
  machine.box = SetupBox(machine.profile, library);
  machine.library = BoxFile(machine.profile, library);
  machine.box_index = std::make_shared<const IndexTrainFinder::Box>(machine.box);
  return machine;
}

// Rank 1's warning is returned only where the first set-up has a differential row and rank 1 is no
// placeholder; a spur gear indexed differentially counts too. A note pointing to the sheet is
// appended.
std::optional<std::u16string> SetupWarning(const SetupResult& result) {
  // A spur gear indexed differentially has a differential too.
  const RankSetup& first = result.differential[0];
  const bool has_differential = !result.setups.empty() && result.setups[0].differential.has_value();
  if (!has_differential || first.placeholder || !first.warning) return std::nullopt;
  return FromUtf8(*first.warning) + u"。调整卡上有详情。";
}

namespace {

// Local time as text by `format` (strftime's).
std::string LocalTime(std::chrono::system_clock::time_point now, const char* format) {
  // strftime returns 0 when the text does not fit the buffer, and the text would then be empty;
  // both formats here fit well within 64 bytes.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const std::tm local = *std::localtime(&seconds);
  char buffer[64];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &local));
}

// A missing file or folder is reported by the first folder that doesn't exist, where one can be
// found; every other error goes out as a system failure for the path.
[[noreturn]] void CannotWrite(const std::filesystem::path& path, std::error_code error, FailureKind kind) {
  if (error == std::errc::no_such_file_or_directory) {
    if (const auto folder = platform::MissingFolder(path)) {
      throw RunFailure(kind, u"找不到文件夹“" + platform::DisplayPath(*folder) + u"”");
    }
  }
  throw platform::SystemFailure(kind, platform::DisplayPath(path), error);
}

}  // namespace

// A given name must convert to a path and must not name a folder; it is written as a new file,
// never over an old one.
std::filesystem::path WritePage(const std::string& html, const std::optional<std::u16string>& file_name,
                                const std::u16string& default_name, FailureKind kind) {
  if (file_name) {
    const std::optional<std::filesystem::path> path = platform::PathFromText(*file_name);
    if (!path) {
      throw RunFailure(kind, u"文件名为空或含有系统无法表示的字符");
    }
    const std::filesystem::path absolute = platform::AbsolutePath(*path);
    if (platform::IsFolder(absolute)) {
      throw RunFailure(kind,
                       u"“" + platform::DisplayPath(absolute) + u"”是文件夹：请给出文件名");
    }
    if (const std::error_code error = platform::WriteNewFile(absolute, html)) CannotWrite(absolute, error, kind);
    return absolute;
  }
  // Without a name, the sheet goes into the folder of the report path. Only a name already taken
  // is retried, up to 100 tries; the number goes before the last five characters, so a name ending
  // ".html" becomes "…-2.html".
  const std::filesystem::path folder = platform::AbsolutePath(platform::ReportPath()).parent_path();
  for (int attempt = 1;; ++attempt) {
    std::u16string tried = default_name;
    if (attempt > 1) tried.insert(tried.size() - 5, u"-" + AsciiText(std::to_string(attempt)));
    const std::filesystem::path path = folder / *platform::PathFromText(tried);
    const std::error_code error = platform::WriteNewFile(path, html);
    if (!error) return path;
    if (error != std::errc::file_exists || attempt >= 100) CannotWrite(path, error, kind);
  }
}

// The readable form shown on the sheet.
std::string CreatedText(std::chrono::system_clock::time_point now) { return LocalTime(now, "%Y-%m-%d %H:%M:%S"); }

// A compact form with no spaces or colons, used in default file names.
std::string StampText(std::chrono::system_clock::time_point now) { return LocalTime(now, "%Y%m%d-%H%M%S"); }

std::filesystem::path WriteSetupSheet(const SetupResult& result, const std::optional<std::u16string>& file_name,
                                      std::chrono::system_clock::time_point now, const std::u16string& job) {
  // The default name is built from the tooth count and the stamp, and the sheet carries its
  // creation time, the version and the job text.
  return WritePage(SetupSheetHtml(result, {CreatedText(now), std::string(kVersion), ToUtf8(job)}), file_name,
                   DefaultSheetName(result.teeth, StampText(now)));
}

void OpenSetupSheet(const std::filesystem::path& sheet) { platform::OpenInBrowser(sheet); }

// Runs with the default method, writes the sheet under a default name, opens it, then returns any
// warning for the caller to show.
std::optional<std::u16string> SetupAndOpenSheet(const SetupTexts& texts) {
  const SetupResult result = SetupRun(texts);
  OpenSetupSheet(WriteSetupSheet(result, std::nullopt, std::chrono::system_clock::now()));
  return SetupWarning(result);
}

}  // namespace kestrova
