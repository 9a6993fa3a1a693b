// kestrova-jobs: the window 调整总表, which writes the overview of a job list.
#include <QApplication>

#include "platform/signals.h"
#include "qt/jobs_window.h"
#include "qt/start.h"

int main(int argc, char** argv) {
  kestrova::platform::IgnoreFileSizeSignal();
  kestrova::EnterUserFolderIfAsked(argc, argv);
  QApplication app(argc, argv);
  kestrova::SetUpApplication(app, "kestrova-jobs");
  kestrova::JobsWindow window;
  window.show();
  return QApplication::exec();
}
