// A run as one JSON document (UTF-8): what `kestrova-cli … --json` prints and
// what the browser's page shows under JSON, built once for both.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/jobs_run.h"
#include "base/run_failure.h"
#include "setup/setup_result.h"

namespace kestrova {

struct CheckRunResult;

// The set-up: machine, workpiece, gear, measurement, accuracy, method, feed,
// setups, hands.
nlohmann::json SetupDocument(const SetupResult& result);

// A check (验算): the job's document without its set-ups, then what the
// mounted trains do, whether they mount, and the gears not in the box.
nlohmann::json CheckDocument(const CheckRunResult& run);

// {"error": {"kind": "FileNotFound", "message": "文件未找到：…", "add_gear": null}}; add_gear is
// the gear to buy where a failed set-up names one.
nlohmann::json FailureDocument(std::string_view kind, const std::u16string& message);
nlohmann::json FailureDocument(const RunFailure& failure);

// A job list: each job's set-up or failure with its line and name (and its
// sheet where one was written), then the summary with the gears to buy.
nlohmann::json JobsDocument(const JobsResult& run, const std::vector<std::optional<std::filesystem::path>>& sheets = {},
                            const std::vector<std::optional<RunFailure>>& sheet_failures = {});

// A path as printed: UTF-8, without "." and ".." steps.
std::string PathText(const std::filesystem::path& path);

// How the hob's hand stands to the gear's: "同旋向" or "异旋向".
std::string RelationWords(const HobSetting& setting);

}  // namespace kestrova
