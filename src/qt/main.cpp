#include <QApplication>
#include <QLocale>

#include "base/version.h"
#include "platform/signals.h"
#include "qt/main_window.h"

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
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
