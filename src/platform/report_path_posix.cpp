#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/report_path.h"

namespace kestrova::platform {

std::filesystem::path ReportPath() {
  std::filesystem::path drive;
  if (const char* folder = std::getenv("KESTROVA_DRIVE_D"); folder != nullptr && *folder != '\0') {
    drive = folder;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    drive = home;
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr) {
    drive = user->pw_dir;
  } else {
    drive = ".";
  }
  return drive / "Marlune.txt";
}

std::u16string TextEditorProgram() { return u"xdg-open"; }

}  // namespace kestrova::platform
