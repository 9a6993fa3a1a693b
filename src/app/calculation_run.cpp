#include "app/calculation_run.h"

#include <cmath>

#include "convert/conversions.h"
#include "gears/gear_library.h"
#include "platform/file.h"
#include "platform/report_path.h"

namespace kestrova {

namespace {

// Runs `step`; a failure in it is made to belong to `field`, named `label`.
template <class Step>
auto InField(Field field, std::u16string_view label, Step step) {
  try {
    return step();
  } catch (const RunFailure& failure) {
    throw failure.InField(field, label);
  }
}

}  // namespace

void RequireNoControlCharacter(std::u16string_view text, Field field, std::u16string_view label) {
  if (HasControlCharacter(text)) {
    throw RunFailure(FailureKind::ControlCharacter,
                     std::u16string(label) + u"“" + Excerpt(text) + u"”里有换行或其他控制字符，请重新输入",
                     field);
  }
}

HelixInputs ReadInputs(std::u16string_view constant_typed, std::u16string_view angle_typed,
                       std::u16string_view module_typed, std::u16string_view starts_typed) {
  // Deliberately full-width digits read as digits: an input method in
  // full-width mode gives them, and they would otherwise read as 0.
  const std::u16string constant = HalfWidthNumberText(constant_typed);
  const std::u16string angle = HalfWidthNumberText(angle_typed);
  const std::u16string module = HalfWidthNumberText(module_typed);
  const std::u16string starts = HalfWidthNumberText(starts_typed);
  HelixInputs inputs;
  double c = InField(Field::Constant, u"常数C", [&] { return LeadingNumber(constant); });
  inputs.angle_deg = InField(Field::Angle, u"工件螺旋角β", [&] { return ParseAngleText(angle); });
  double k = InField(Field::Starts, u"滚刀头数K", [&] { return LeadingNumber(starts); });
  inputs.module = InField(Field::Module, u"工件法向模数mn", [&] { return LeadingNumber(module); });
  inputs.constant = ReadBackNumber(c);
  inputs.starts = ReadBackNumber(k);
  if (inputs.module == 0) {
    throw RunFailure(FailureKind::DivisionByZero, u"工件法向模数mn“" + Excerpt(module_typed) + u"”读作 0",
                     Field::Module);
  }
  if (inputs.starts == 0) {
    throw RunFailure(FailureKind::DivisionByZero, u"滚刀头数K“" + Excerpt(starts_typed) + u"”读作 0",
                     Field::Starts);
  }
  return inputs;
}

double TargetRatio(const HelixInputs& inputs, double pi) {
  const double beta = (inputs.angle_deg / 180) * pi;
  return ((inputs.constant * std::sin(beta)) / inputs.module) / inputs.starts;
}

double TargetRatio(std::u16string_view constant, std::u16string_view angle,
                   std::u16string_view module, std::u16string_view starts, double pi) {
  return TargetRatio(ReadInputs(constant, angle, module, starts), pi);
}

void RequireNoControlCharacters(const FieldTexts& texts) {
  RequireNoControlCharacter(texts.file_name, Field::Library, u"文件名");
  RequireNoControlCharacter(texts.constant, Field::Constant, u"常数C");
  RequireNoControlCharacter(texts.angle, Field::Angle, u"工件螺旋角β");
  RequireNoControlCharacter(texts.module, Field::Module, u"工件法向模数mn");
  RequireNoControlCharacter(texts.starts, Field::Starts, u"滚刀头数K");
}

RunResult CalculationRun(const FieldTexts& texts, const RunOptions& options) {
  RunResult result;
  // A line break would split a report line, and a file name with one names
  // another file than the field shows.
  RequireNoControlCharacters(texts);
  const GearLibrary library = InField(Field::Library, {}, [&] {
    GearLibrary read = ReadGearLibrary(texts.file_name);
    RequireWholeToothCounts(read);
    return read;
  });
  result.inputs = ReadInputs(texts.constant, texts.angle, texts.module, texts.starts);
  result.target_ratio = TargetRatio(result.inputs, options.pi);
  // The search fails only on the library's entries.
  result.table = InField(Field::Library, {},
                         [&] { return SearchTopThree(library, result.target_ratio, options.filter); });
  result.report_lines = AppendReport({texts.constant, texts.angle, texts.module, texts.starts},
                                     result.target_ratio, result.table);
  result.report_file = platform::AbsolutePath(platform::ReportPath());
  if (options.open_viewer) OpenReportViewer();
  return result;
}

}  // namespace kestrova
