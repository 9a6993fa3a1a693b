// Any bytes as a job list: a list whose every row has a line past the
// header and a tooth-count cell or its own problem, or the named failure
// BadJobList; nothing else, no crash, no hang.
#include <cstdlib>
#include <string_view>

#include "app/job_list.h"
#include "base/run_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const kestrova::JobList list =
        kestrova::ParseJobList(std::string_view(reinterpret_cast<const char*>(data), size), u"fuzz.csv");
    if (!list.present[static_cast<std::size_t>(kestrova::JobColumn::Teeth)]) std::abort();
    int previous = 1;
    for (const kestrova::JobRow& row : list.rows) {
      if (row.line <= previous) std::abort();
      previous = row.line;
      if (!row.problem && !row.cells[static_cast<std::size_t>(kestrova::JobColumn::Teeth)]) std::abort();
    }
  } catch (const kestrova::RunFailure& failure) {
    if (failure.kind() != kestrova::FailureKind::BadJobList) std::abort();
  }
  return 0;
}
