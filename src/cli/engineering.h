// kestrova-cli's engineering view: the ranks in shop units (--details) and
// the whole run as JSON for other programs (--json).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/calculation_run.h"
#include "base/run_failure.h"
#include "setup/gear_setup.h"

namespace kestrova::cli {


// The Chinese table of --details, one line a row, in UTF-8, under a header.
std::vector<std::string> DetailsTable(const std::array<RankSetup, 3>& ranks, bool with_face_width);

// The document of --json for a run that succeeded.
nlohmann::json RunDocument(const FieldTexts& texts, const RunResult& result,
                           const std::array<RankSetup, 3>& ranks, double clearance,
                           std::optional<double> face_width);

}  // namespace kestrova::cli
