// The options that describe a job on a machine, shared by `setup` and
// `check`: the machine, the workpiece, the hob, the feed, the tooth form
// and the grade, each taken as typed into the set-up's texts.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/setup_run.h"
#include "cli/terminal.h"

namespace kestrova::cli {

struct JobOptions {
  std::optional<std::string> machine, teeth, module, angle, starts, library, hand, hob_hand, lead, face_width, feed,
      feed_direction, pressure_angle, shift, addendum, root_clearance, grade, standard, deviation, span, ball;

  // Adds the options to `app`, described in the user's language.
  void Add(CLI::App& app, const Language& language);
  // The checks a terminal makes before the run; throws UsageError.
  void Check(const Language& language) const;
  // The options given, over `texts`.
  void Into(SetupTexts& texts) const;
};

}  // namespace kestrova::cli
