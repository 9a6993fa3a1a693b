#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include <QApplication>
#include <QLocale>

#include "base/version.h"
#include "platform/file.h"
#include "platform/signals.h"
#include "qt/main_window.h"

namespace {

// Started from the menu, the window works in ~/Kestrova, which holds a copy
// of the examples: the examples' own folder is read-only, and the home
// folder holds no gear list, so the first press would find none.
void EnterUserFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return;
  const std::filesystem::path folder = std::filesystem::path(home) / "Kestrova";
  if (const std::error_code error = kestrova::platform::PrepareUserFolder(folder, KESTROVA_EXAMPLES_DIR)) {
    std::cerr << "kestrova: " << folder.string() << ": " << error.message() << '\n';
  }
  std::error_code ignored;
  std::filesystem::current_path(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--user-folder") EnterUserFolder();
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrova"));
  QApplication::setApplicationVersion(QString::fromLatin1(kestrova::kVersion.data(),
                                                          static_cast<qsizetype>(kestrova::kVersion.size())));
  QApplication::setDesktopFileName(QStringLiteral("kestrova"));
  kestrova::InstallQtTranslations(app, QLocale::system());
  kestrova::SubstituteSongFont();
  kestrova::Form6 window;
  window.show();
  return QApplication::exec();
}
