// kestrova-jobs.exe: the window 调整总表 on Windows.
#include <windows.h>

#include "win32/form6.h"
#include "win32/start.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  kestrova::win32::EnterUserFolderIfAsked();
  kestrova::win32::JobsWindow window(instance);
  return window.Run(show);
}
