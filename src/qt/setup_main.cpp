// kestrova-setup: the window 机床调整, which writes a gear's set-up sheet.
#include <QApplication>

#include "platform/signals.h"
#include "qt/setup_window.h"
#include "qt/start.h"

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  kestrova::EnterUserFolderIfAsked(argc, argv);
  QApplication app(argc, argv);
  kestrova::SetUpApplication(app, "kestrova-setup");
  kestrova::SetupWindow window;
  window.show();
  return QApplication::exec();
}
