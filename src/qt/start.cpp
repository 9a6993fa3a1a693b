#include "qt/start.h"

#include "platform/process.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include <QLocale>

#include "base/version.h"
#include "platform/file.h"
#include "qt/main_window.h"

namespace kestrova {

void EnterUserFolderIfAsked(int argc, char** argv) {
  bool asked = false;
  for (int i = 1; i < argc; ++i) asked = asked || std::string_view(argv[i]) == "--user-folder";
  const std::optional<std::filesystem::path> folder = platform::UserWorkFolder();
  if (!asked || !folder) return;
  if (const std::error_code error = platform::PrepareUserFolder(*folder, KESTROVA_EXAMPLES_DIR)) {
    std::cerr << "kestrova: " << folder->string() << ": " << error.message() << '\n';
  }
  std::error_code ignored;
  std::filesystem::current_path(*folder, ignored);
}

void SetUpApplication(QApplication& app, const char* desktop_file) {
  // While a start of the editor or the browser waits for its verdict, the
  // window repaints, though it takes no input during a run.
  platform::SetWhileWaiting([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  QApplication::setApplicationName(QStringLiteral("Kestrova"));
  QApplication::setApplicationVersion(
      QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())));
  QApplication::setDesktopFileName(QString::fromLatin1(desktop_file));
  InstallQtTranslations(app, QLocale::system());
  SubstituteSongFont();
}

}  // namespace kestrova
