// Where the report goes, and which program shows it.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::platform {

// "d:\Marlune.txt" on Windows. Elsewhere drive D: is the folder named by the
// environment variable KESTROVA_DRIVE_D, or the home folder when that is not
// set, so the report is <that folder>/Marlune.txt.
std::filesystem::path ReportPath();

// The program that opens a text file for the operator: "notepad" on Windows,
// "xdg-open" elsewhere.
std::u16string TextEditorProgram();

}  // namespace kestrova::platform
