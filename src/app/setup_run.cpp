#include "app/setup_run.h"

#include <cmath>

#include "app/calculation_run.h"
#include "base/utf.h"
#include "convert/conversions.h"
#include "gears/gear_library.h"
#include "platform/file.h"

namespace kestrova {

namespace {

[[noreturn]] void Invalid(FailureKind kind, Field field, std::u16string_view label, std::u16string_view text,
                          std::u16string_view rule) {
  throw RunFailure(kind, std::u16string(label) + u"“" + Excerpt(text) + u"”" + std::u16string(rule), field);
}

std::int64_t WholeNumber(std::u16string_view typed, FailureKind kind, Field field, std::u16string_view label) {
  const std::string ascii = ToUtf8(HalfWidthNumberText(typed));
  double value = 0;
  if (!ExactNumber(ascii, value) || !(value >= 1 && value <= kMaxSetupNumber) || value != std::floor(value)) {
    Invalid(kind, field, label, typed, u"须为 1 到 1000000 的整数");
  }
  return static_cast<std::int64_t>(value);
}

Hand ReadHand(std::u16string_view text, Field field, std::u16string_view label) {
  if (text == u"左") return Hand::Left;
  if (text == u"右") return Hand::Right;
  Invalid(FailureKind::InvalidArgument, field, label, text, u"须为“左”或“右”");
}

std::vector<double> BoxOf(const GearLibrary& library) {
  RequireWholeToothCounts(library);
  std::vector<double> gears;
  for (std::size_t i = 0; i < library.slots.size() && static_cast<double>(i) <= library.declared_count - 1; ++i) {
    const GearEntry& entry = library.slots[i];
    if (entry.value > kMaxSetupNumber) {
      throw RunFailure(FailureKind::InvalidToothCount,
                       u"挂轮库第 " + SlotNumberText(i) + u" 项“" + entry.text + u"”超过 1000000 齿");
    }
    gears.push_back(entry.value);
  }
  return gears;
}

}  // namespace

SetupResult SetupRun(const SetupTexts& texts) {
  SetupResult result;
  RequireNoControlCharacter(texts.machine_file, Field::Machine, u"机床文件");
  RequireNoControlCharacter(texts.teeth, Field::Teeth, u"齿数z");
  RequireNoControlCharacter(texts.module, Field::Module, u"法向模数mn");
  RequireNoControlCharacter(texts.angle, Field::Angle, u"螺旋角β");
  RequireNoControlCharacter(texts.starts, Field::Starts, u"滚刀头数K");
  RequireNoControlCharacter(texts.lead_angle, Field::LeadAngle, u"滚刀导程角λ");
  RequireNoControlCharacter(texts.face_width, Field::FaceWidth, u"齿宽B");
  if (texts.library) RequireNoControlCharacter(*texts.library, Field::Library, u"挂轮库");

  result.profile = ReadMachineProfile(texts.machine_file);
  const MachineProfile& profile = result.profile;
  result.teeth = WholeNumber(texts.teeth, FailureKind::InvalidToothCount, Field::Teeth, u"齿数z");
  result.hand = ReadHand(texts.hand, Field::Hand, u"工件旋向");
  result.hob_hand = ReadHand(texts.hob_hand, Field::HobHand, u"滚刀旋向");

  // The same conversions, in the same order, as the differential target of
  // Form6, with the profile's constant for C.
  const HelixInputs read = ReadInputs(NumberText15(profile.differential_constant), texts.angle, texts.module,
                                      texts.starts);
  const std::int64_t starts = WholeNumber(texts.starts, FailureKind::InvalidArgument, Field::Starts, u"滚刀头数K");
  // Which way the differential turns comes from the hands, not from signs.
  const double target = std::fabs(TargetRatio(read, kProgramPi));
  result.inputs = {read.constant, std::fabs(read.angle_deg), std::fabs(read.module), read.starts};
  if (!texts.lead_angle.empty()) {
    result.lead_angle_deg = ParseAngleText(HalfWidthNumberText(texts.lead_angle));
  }
  if (!texts.face_width.empty()) {
    double width = 0;
    if (!ExactNumber(ToUtf8(HalfWidthNumberText(texts.face_width)), width) || !std::isfinite(width) ||
        !(width > 0)) {
      Invalid(FailureKind::InvalidArgument, Field::FaceWidth, u"齿宽B", texts.face_width, u"须为大于 0 的数");
    }
    result.face_width_mm = width;
  }

  // The box: the profile's, or the one named instead.
  GearLibrary library;
  if (texts.library) {
    library = [&] {
      try {
        return ReadGearLibrary(*texts.library);
      } catch (const RunFailure& failure) {
        throw failure.InField(Field::Library, {});
      }
    }();
    result.library = platform::AbsolutePath(*platform::PathFromText(*texts.library));
  } else {
    result.library = profile.library;
    try {
      library = ReadGearLibrary(platform::DisplayPath(profile.library));
    } catch (const RunFailure& failure) {
      if (failure.kind() != FailureKind::FileNotFound) throw failure.InField(Field::Machine, {});
      throw RunFailure(FailureKind::BadMachineProfile,
                       u"“" + platform::DisplayPath(profile.file) + u"”第 " +
                           AsciiText(std::to_string(profile.library_line)) + u" 行，键 library：" + failure.detail(),
                       Field::Machine);
    }
  }
  SetupProblem problem;
  try {
    problem.gears = BoxOf(library);
  } catch (const RunFailure& failure) {
    throw failure.InField(texts.library ? Field::Library : Field::Machine, {});
  }
  problem.index_constant = profile.index_constant;
  problem.index_ef = profile.index_ef;
  problem.clearance = profile.clearance;
  problem.teeth = result.teeth;
  problem.starts = starts;
  problem.differential_target = target;
  result.setups = FindWholeSetupOrGearToBuy(problem, profile.buyable_low, profile.buyable_high);

  if (target != 0) {
    result.differential_target = target;
    TopThree table;
    for (const SetupChoice& setup : result.setups) {
      table.ranks[static_cast<std::size_t>(setup.rank - 1)] = *setup.differential;
    }
    result.differential =
        AnalyseRanks(table, target, result.inputs, kProgramPi, profile.clearance, result.face_width_mm);
  }
  result.setting = SettingAngle(result.inputs.angle_deg, result.lead_angle_deg, result.hand, result.hob_hand);
  return result;
}

}  // namespace kestrova
