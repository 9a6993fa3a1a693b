/*
 * Makes the Song font substitution known before the one window is built, then shows that window
 * and runs the event loop until it closes.
 */
#include <QApplication>

#include "platform/files.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrova"));
  QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("kestrova"));
  kestrova::SubstituteSongFont();
  kestrova::Form6 window;
  window.show();
  return QApplication::exec();
}
