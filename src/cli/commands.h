// kestrova-cli's commands, each in a file of its own; main() only chooses.
#pragma once

#include <string>
#include <vector>

namespace kestrova::cli {

// The window's calculation: the report appended to Marlune.txt and printed.
// `arguments` are UTF-8, without the program's name. Gives the exit status.
int RunCommand(std::vector<std::string> arguments);

// The whole set-up of a gear on one machine: index and differential trains.
int SetupCommand(std::vector<std::string> arguments);

// A mounted set-up checked backwards: what its gears will cut.
int CheckCommand(std::vector<std::string> arguments);

// A job list at once: every job's set-up, the summary, the gears to buy.
int JobsCommand(std::vector<std::string> arguments);

}  // namespace kestrova::cli
