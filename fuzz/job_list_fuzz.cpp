// Any bytes as a job list: a list with its three required columns whose
// rows come in file order past the header, each with its 齿数, 模数 and
// 螺旋角 cells or its own problem; or the named failure BadJobList; nothing
// else, no crash, no hang.
#include <cstdlib>
#include <string_view>

#include "app/job_list.h"
#include "base/run_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const kestrova::JobList list =
        kestrova::ParseJobList(std::string_view(reinterpret_cast<const char*>(data), size), u"fuzz.csv");
    using kestrova::JobColumn;
    constexpr JobColumn kRequired[] = {JobColumn::Teeth, JobColumn::Module, JobColumn::Angle};
    for (const JobColumn column : kRequired) {
      if (!list.present[static_cast<std::size_t>(column)]) std::abort();
    }
    int previous = list.header_line;
    for (const kestrova::JobRow& row : list.rows) {
      if (row.line <= previous || row.first_line > row.last_line || row.first_line < row.line) std::abort();
      previous = row.line;
      if (row.problem) continue;
      for (const JobColumn column : kRequired) {
        if (!row.cells[static_cast<std::size_t>(column)]) std::abort();
      }
    }
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() != kestrova::FailureKind::BadJobList) std::abort();
  }
  return 0;
}
