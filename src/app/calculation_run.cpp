#include "app/calculation_run.h"

#include <cmath>

#include "convert/conversions.h"
#include "gears/gear_library.h"

namespace kestrova {

double TargetRatio(std::u16string_view constant, std::u16string_view angle,
                   std::u16string_view module, std::u16string_view starts, double pi) {
  double c = LeadingNumber(constant);
  const double degrees = ParseAngleText(angle);
  const double beta = (degrees / 180) * pi;
  double k = LeadingNumber(starts);
  const double s = std::sin(beta);
  const double m = LeadingNumber(module);
  c = ReadBackNumber(c);
  k = ReadBackNumber(k);
  if (m == 0) {
    throw RunFailure(FailureKind::DivisionByZero,
                     u"工件法向模数mn“" + Excerpt(module) + u"”读作 0");
  }
  if (k == 0) {
    throw RunFailure(FailureKind::DivisionByZero, u"滚刀头数K“" + Excerpt(starts) + u"”读作 0");
  }
  return ((c * s) / m) / k;
}

RunResult CalculationRun(const FieldTexts& texts, const RunOptions& options) {
  RunResult result;
  const GearLibrary library = ReadGearLibrary(texts.file_name);
  result.target_ratio = TargetRatio(texts.constant, texts.angle, texts.module, texts.starts, options.pi);
  result.table = SearchTopThree(library, result.target_ratio);
  result.report_lines = AppendReport({texts.constant, texts.angle, texts.module, texts.starts},
                                     result.target_ratio, result.table);
  if (options.open_viewer) OpenReportViewer();
  return result;
}

}  // namespace kestrova
