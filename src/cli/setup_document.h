// What `setup` and `jobs` print of a set-up: the text table and the JSON
// document (UTF-8).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "setup/setup_result.h"

namespace kestrova::cli {

// The set-up's lines on standard output.
void PrintSetupTable(const SetupResult& result);

// Opens a written sheet in the browser where `open` asks; a browser that
// does not start comes back instead of being thrown, so that it never hides
// the sheet written.
std::optional<RunFailure> OpenWrittenSheet(const std::optional<std::filesystem::path>& sheet, bool open);

// The gear's own lines: the depth, W and k, M, the infeed and the grade.
std::vector<std::string> GearCardLines(const GearCard& card, std::optional<double> face_width_mm);


}  // namespace kestrova::cli
