#include "app/calculation_run.h"

#include <cmath>

#include "convert/conversions.h"
#include "gears/gear_library.h"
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

double TargetRatio(std::u16string_view constant, std::u16string_view angle,
                   std::u16string_view module, std::u16string_view starts, double pi) {
  double c = InField(Field::Constant, u"常数C", [&] { return LeadingNumber(constant); });
  const double degrees = InField(Field::Angle, u"工件螺旋角β", [&] { return ParseAngleText(angle); });
  const double beta = (degrees / 180) * pi;
  double k = InField(Field::Starts, u"滚刀头数K", [&] { return LeadingNumber(starts); });
  const double s = std::sin(beta);
  const double m = InField(Field::Module, u"工件法向模数mn", [&] { return LeadingNumber(module); });
  c = ReadBackNumber(c);
  k = ReadBackNumber(k);
  if (m == 0) {
    throw RunFailure(FailureKind::DivisionByZero, u"工件法向模数mn“" + Excerpt(module) + u"”读作 0",
                     Field::Module);
  }
  if (k == 0) {
    throw RunFailure(FailureKind::DivisionByZero, u"滚刀头数K“" + Excerpt(starts) + u"”读作 0",
                     Field::Starts);
  }
  return ((c * s) / m) / k;
}

RunResult CalculationRun(const FieldTexts& texts, const RunOptions& options) {
  RunResult result;
  const GearLibrary library = InField(Field::Library, {}, [&] { return ReadGearLibrary(texts.file_name); });
  result.target_ratio = TargetRatio(texts.constant, texts.angle, texts.module, texts.starts, options.pi);
  // The search fails only on the library's entries.
  result.table = InField(Field::Library, {}, [&] { return SearchTopThree(library, result.target_ratio); });
  result.report_lines = AppendReport({texts.constant, texts.angle, texts.module, texts.starts},
                                     result.target_ratio, result.table);
  std::error_code ignored;
  result.report_file = std::filesystem::absolute(platform::ReportPath(), ignored);
  if (options.open_viewer) OpenReportViewer();
  return result;
}

}  // namespace kestrova
