// One press of the button: from the five field texts to the started editor.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "gears/ratio_search.h"
#include "report/report.h"
#include "setup/gear_setup.h"

namespace kestrova {

// The program's value of pi: the double nearest 3.1415926535, about 9e-11
// below the true pi. Degrees become radians with it, not with the full
// constant, so that results match to the last bit.
inline constexpr double kProgramPi = 3.1415926535;

// The texts of the window's five fields, as they stand at the press.
struct FieldTexts {
  std::u16string file_name;  // Text1: the change-gear library file
  std::u16string constant;   // Text2: machine constant C
  std::u16string angle;      // Text3: helix angle, degrees/minutes/seconds
  std::u16string module;     // Text4: normal module mn, e.g. "20 mm"
  std::u16string starts;     // Text5: hob starts K
};

struct RunOptions {
  double pi = kProgramPi;
  bool open_viewer = true;  // start the text editor on the report at the end
  SearchFilter filter{};    // which combinations are ranked: all, or the mountable ones
};

struct RunResult {
  HelixInputs inputs;  // the numbers as read from the texts
  double target_ratio = 0;
  TopThree table;
  std::vector<std::u16string> report_lines;  // the eight lines appended
  std::filesystem::path report_file;          // where they were appended, absolute
};

// ((C * sin(beta)) / mn) / K from the four input texts, in this order of
// operations, where beta = (degrees / 180) * pi and C and K are each rounded
// to 15 significant digits (written as text and read back).
//   TargetRatio(u"9", u"9°9'9\"", u"20 mm", u"1", kProgramPi) -> 0.0715782446477...
// Throws RunFailure(DivisionByZero) naming the field when mn or K reads as 0,
// and what ParseAngleText and LeadingNumber throw.
double TargetRatio(std::u16string_view constant, std::u16string_view angle,
                   std::u16string_view module, std::u16string_view starts, double pi);

// The four numbers of TargetRatio, read in its order and with its checks:
// C and K rounded to 15 digits, β in degrees, mn as read. Full-width digits,
// signs and points read as their ASCII twins (HalfWidthNumberText).
HelixInputs ReadInputs(std::u16string_view constant, std::u16string_view angle,
                       std::u16string_view module, std::u16string_view starts);

// RunFailure(ControlCharacter) on `field` when `text` holds a line break or
// another control character; `label` names the field in the message.
void RequireNoControlCharacter(std::u16string_view text, Field field, std::u16string_view label);

// The same for each of the five texts, Text1 to Text5.
void RequireNoControlCharacters(const FieldTexts& texts);

// ((C * sin(beta)) / mn) / K of numbers already read.
double TargetRatio(const HelixInputs& inputs, double pi);

// Reads the library, computes the target ratio, searches, appends the report
// and (with options.open_viewer) starts the editor. The report file is
// touched only once every number of the report is ready. Throws RunFailure:
// ControlCharacter for a field text with a line break, InvalidToothCount for
// a library entry that is no positive whole number, and those of the steps.
RunResult CalculationRun(const FieldTexts& texts, const RunOptions& options = {});

}  // namespace kestrova
