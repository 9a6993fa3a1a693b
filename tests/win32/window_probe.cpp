// kestrova-probe.exe: looks into the running window Form6 (or, with --setup
// first, the window 机床调整; with --jobs, 调整总表) from outside, as the end-to-end test under Wine
// needs it:
//   client-size          the client area, "686x193"
//   text NAME            a control's text, in UTF-8
//   set-text NAME TEXT   sets a control's text (WM_SETTEXT), TEXT in UTF-8
//   focus                the name of the control that has the focus
//   message-box          the text of an open message box, if any (exit 1 if none)
//   enabled NAME         whether a control takes input, "1" or "0"
//   progress NAME        a progress bar's position and range, "120/1000"
//   click NAME           clicks a button (BM_CLICK, posted: the window may be busy)
// Exit status 0 on success, 1 when the window or the control is not there.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/window_description.h"
#include "base/utf.h"

namespace {

enum class Window { Form6, Setup, Jobs } probed = Window::Form6;

const kestrova::WindowDescription& Description() {
  switch (probed) {
    case Window::Setup: return kestrova::SetupWindowDescription();
    case Window::Jobs: return kestrova::JobsWindowDescription();
    default: return kestrova::Form6Description();
  }
}

HWND Form() {
  switch (probed) {
    case Window::Setup: return FindWindowW(L"KestrovaSetupWindow", nullptr);
    case Window::Jobs: return FindWindowW(L"KestrovaJobsWindow", nullptr);
    default: return FindWindowW(L"KestrovaForm6", nullptr);
  }
}

int IndexOf(std::string_view name) {
  const auto& controls = Description().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

HWND Control(std::string_view name) {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : GetDlgItem(Form(), 100 + index);
}

// WM_GETTEXT itself: GetWindowTextW gives only the creation text of a
// control in another process.
std::string TextOf(HWND window) {
  wchar_t buffer[1024] = {};
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
  const std::wstring_view text(buffer);
  return kestrova::ToUtf8(std::u16string(text.begin(), text.end()));
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t type[64] = {};
  GetClassNameW(window, type, 64);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  DWORD form_process = 0;
  GetWindowThreadProcessId(Form(), &form_process);
  if (std::wstring_view(type) == L"#32770" && process == form_process && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && (std::wstring_view(argv[1]) == L"--setup" || std::wstring_view(argv[1]) == L"--jobs")) {
    probed = std::wstring_view(argv[1]) == L"--setup" ? Window::Setup : Window::Jobs;
    --argc;
    ++argv;
  }
  if (argc < 2 || Form() == nullptr) return 1;
  auto arg = [&](int i) {
    const std::wstring_view w(argv[i]);
    return kestrova::ToUtf8(std::u16string(w.begin(), w.end()));
  };
  const std::string command = arg(1);
  if (command == "client-size") {
    RECT client{};
    GetClientRect(Form(), &client);
    Print(std::to_string(client.right) + "x" + std::to_string(client.bottom));
    return 0;
  }
  if (command == "text" && argc == 3) {
    HWND control = Control(arg(2));
    if (control == nullptr) return 1;
    Print(TextOf(control));
    return 0;
  }
  if (command == "set-text" && argc == 4) {
    HWND control = Control(arg(2));
    if (control == nullptr) return 1;
    const std::u16string text = kestrova::FromUtf8(arg(3));
    const std::wstring wide(text.begin(), text.end());
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    return 0;
  }
  if (command == "enabled" && argc == 3) {
    HWND control = Control(arg(2));
    if (control == nullptr) return 1;
    Print(IsWindowEnabled(control) ? "1" : "0");
    return 0;
  }
  if (command == "progress" && argc == 3) {
    HWND control = Control(arg(2));
    if (control == nullptr) return 1;
    const auto position = SendMessageW(control, PBM_GETPOS, 0, 0);
    const auto range = SendMessageW(control, PBM_GETRANGE, FALSE, 0);
    Print(std::to_string(position) + "/" + std::to_string(range));
    return 0;
  }
  if (command == "click" && argc == 3) {
    HWND control = Control(arg(2));
    if (control == nullptr) return 1;
    PostMessageW(control, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == "focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(Form(), nullptr), &info)) return 1;
    const auto& controls = Description().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (GetDlgItem(Form(), 100 + static_cast<int>(i)) == info.hwndFocus) {
        Print(std::string(controls[i].name));
        return 0;
      }
    }
    Print("");
    return 0;
  }
  if (command == "message-box") {
    HWND box = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return 1;
    Print(TextOf(GetDlgItem(box, 0xFFFF)));
    return 0;
  }
  return 1;
}
