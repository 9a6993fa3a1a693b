// kestrova: the change-gear calculator's window.
#include <QApplication>

#include "platform/signals.h"
#include "qt/main_window.h"
#include "qt/start.h"

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  kestrova::EnterUserFolderIfAsked(argc, argv);
  QApplication app(argc, argv);
  kestrova::SetUpApplication(app, "kestrova");
  kestrova::Form6 window;
  window.show();
  return QApplication::exec();
}
