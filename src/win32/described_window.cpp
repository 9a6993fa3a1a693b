/*
 * Builds a native window and its child controls from a WindowDescription, sizing and placing them
 * at the screen's DPI, and passes presses on to the virtual hooks that subclasses supply. The
 * constructor registers the class and creates the frame, which Procedure binds to this object
 * during WM_NCCREATE. It then makes one child per described control, in order, so controls_[i]
 * always pairs with description_.controls[i]; every later lookup relies on that pairing. Layout
 * runs again on a DPI change and replaces the fonts. Run's loop sends Enter to the buttons before
 * the dialog keys see it, and runs on another thread report back through posted kRunProgress and
 * kRunFinished messages.
 */
#include "win32/described_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/window_description.h"
#include "base/run_failure.h"
#include "base/utf.h"

namespace kestrova::win32 {

namespace {

// Child ids start here and rise by one per described control, so a child's id is its index plus
// this value.
constexpr int kFirstControlId = 100;
// Creation and AdjustWindowRectEx in Layout share this style, so the outer size Layout computes
// fits the frame; with no sizing border or maximize box, the operator cannot resize the fixed
// layout.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Copies code unit by code unit; wchar_t is 16 bits on Windows, so surrogate pairs pass through
// unchanged.
std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

std::u16string TextOf(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One unit more than the length leaves room for the terminator GetWindowTextW writes; the resize
  // then trims to the count it copied, so an empty control gives an empty string.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return {text.begin(), text.end()};
}

// The screen's vertical logical DPI, or 96 if none is reported; only the first layout uses it, and
// WM_DPICHANGED supplies later ones.
int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Shows the wait cursor for as long as it lives, whatever way the scope ends.
class WaitCursor {
 public:
  // Keeps the cursor that was showing so the destructor can put it back.
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

DescribedWindow::DescribedWindow(HINSTANCE instance, const WindowDescription& description,
                                 const wchar_t* class_name)
    : instance_(instance), description_(description) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  // Loads the progress bar class, which the Progress controls below need before they can be
  // created.
  const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&common);
  type.lpfnWndProc = &DescribedWindow::Procedure;
  type.hInstance = instance;
  type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  type.hIconSm = type.hIcon;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // COLOR_BTNFACE + 1 is the system-colour brush convention, giving the dialog face colour behind
  // the controls.
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = class_name;
  RegisterClassExW(&type);

  const WindowDescription& form = description_;
  // Passing this lets Procedure attach the object before CreateWindowExW returns; the 100×100 size
  // is temporary until Layout sets the real one.
  window_ = CreateWindowExW(0, class_name, Wide(form.caption).c_str(), kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, this);
  // Created in tab order, which is the order Tab follows in a window.
  int id = kFirstControlId;
  for (const ControlDescription& control : form.controls) {
    const wchar_t* type_name = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
      case ControlKind::Label: style |= SS_LEFT | SS_NOPREFIX; break;
      case ControlKind::TextField:
        type_name = L"EDIT";
        style |= WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        break;
      case ControlKind::Choice:
        type_name = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
      case ControlKind::Button:
        type_name = L"BUTTON";
        // The default-button look only; Run handles Enter on it, not the dialog manager.
        style |= WS_TABSTOP | BS_DEFPUSHBUTTON;
        break;
      case ControlKind::Browse:
      case ControlKind::SecondButton:
        type_name = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ControlKind::Progress:
        // No extra style: the progress bar takes no input and no tab stop.
        type_name = PROGRESS_CLASSW;
        break;
      case ControlKind::Cancel:
        // No tab stop: a key pressed during a run never stops it by chance.
        type_name = L"BUTTON";
        // Starts disabled; SetRunning enables it only while a run goes on.
        style |= BS_PUSHBUTTON | WS_DISABLED;
        break;
    }
    // The 10×10 size is a placeholder that Layout replaces; the id is what WM_COMMAND reports for
    // this child.
    HWND child = CreateWindowExW(0, type_name, Wide(control.text).c_str(), style, 0, 0, 10, 10, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    controls_.push_back(child);
    // If more than one Button is described, the last one becomes button_.
    if (control.kind == ControlKind::Button) button_ = child;
    if (control.kind == ControlKind::Choice) {
      for (const std::u16string_view item : ChoiceTexts(control.choices)) {
        // The temporary wide string lives to the end of the full expression, so the pointer stays
        // valid for this synchronous send.
        SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      }
      // A wParam of -1 searches the whole list from the start, and the first item whose text
      // begins with the described text is selected.
      SendMessageW(child, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(Wide(control.text).c_str()));
    }
    ++id;
  }
  Layout(SystemDpi());
}

DescribedWindow::~DescribedWindow() {
  // Only the current fonts are left here; Layout has already deleted those of earlier layouts.
  for (HFONT font : fonts_) DeleteObject(font);
}

HFONT DescribedWindow::SongFont(double points, int dpi) {
  // A negative height asks CreateFontW for that character height in pixels; 10.5 pt at 96 dpi
  // gives -14, and at 144 dpi gives -21.
  const int height = -static_cast<int>(std::lround(points * dpi / 72.0));
  // GB2312_CHARSET asks for a face that covers simplified Chinese; the family name comes from the
  // description.
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_ROMAN,
                           Wide(description_.font_family).c_str());
  fonts_.push_back(font);
  return font;
}

void DescribedWindow::Layout(int dpi) {
  const WindowDescription& form = description_;
  std::vector<HFONT> old_fonts;
  // The old fonts are swapped out so new ones collect in fonts_, and they are deleted only after
  // every control has its new font, so no control is left holding a deleted one.
  old_fonts.swap(fonts_);
  RECT frame{0, 0, TwipsToPixels(form.client_width, dpi), TwipsToPixels(form.client_height, dpi)};
  // Grows the client rectangle by kStyle's caption and borders to give the outer size SetWindowPos
  // needs.
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HFONT field_font = SongFont(form.font_points, dpi);
  // Walks controls_ and form.controls side by side, relying on their shared order.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlDescription& control = form.controls[i];
    MoveWindow(controls_[i], TwipsToPixels(control.left, dpi), TwipsToPixels(control.top, dpi),
               TwipsToPixels(control.width, dpi), TwipsToPixels(control.height, dpi), TRUE);
    // Controls at the form's size share one font; any other size gets a font of its own.
    HFONT font = control.font_points == form.font_points ? field_font : SongFont(control.font_points, dpi);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  for (HFONT font : old_fonts) DeleteObject(font);
}

// Returns false for any handle that is not one of the controls, the frame included.
bool DescribedWindow::IsSecondButton(HWND control) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i] == control) return description_.controls[i].kind == ControlKind::SecondButton;
  }
  return false;
}

int DescribedWindow::Run(int show) {
  ShowWindow(window_, show);
  UpdateWindow(window_);
  // The focus starts on the button, so Enter or Space presses it at once.
  SetFocus(button_);
  MSG message{};
  // GetMessageW gives 0 on WM_QUIT and -1 on error, and either one ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Enter (the main key or the keypad's) presses the focused button.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == button_) {
      Pressed();
      continue;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && IsSecondButton(message.hwnd)) {
      SecondPressed();
      continue;
    }
    // Tab, Shift+Tab and Space on the button as in a dialog.
    if (IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The code passed to PostQuitMessage, which WM_QUIT carries in wParam.
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK DescribedWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // WM_NCCREATE stores the object pointer in the window's user data, so every later message
  // reaches Handle; messages before it find no pointer and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<DescribedWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    // Set here because CreateWindowExW has not returned yet, and Handle uses window_.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DescribedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT DescribedWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // A click or Space on the button; Enter in a field (IDOK from the
      // dialog keys, without a button) presses nothing.
      if (HIWORD(w) == BN_CLICKED && reinterpret_cast<HWND>(l) == button_) {
        Pressed();
        return 0;
      }
      // Other buttons are found by their handle among the controls.
      if (HIWORD(w) == BN_CLICKED) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
          if (controls_[i] != reinterpret_cast<HWND>(l)) continue;
          if (description_.controls[i].kind == ControlKind::Browse) {
            Browse(description_.controls[i]);
            return 0;
          }
          if (description_.controls[i].kind == ControlKind::Cancel) {
            CancelPressed();
            return 0;
          }
          if (description_.controls[i].kind == ControlKind::SecondButton) {
            SecondPressed();
            return 0;
          }
        }
      }
      break;
    // Posted from a run's thread and handled here, on the window's thread.
    case kRunProgress:
    case kRunFinished:
      RunMessage(message, w, l);
      return 0;
    case WM_ACTIVATE:
      // Give the focus back to the control that had it, after a message box too.
      if (LOWORD(w) == WA_INACTIVE) {
        had_focus_ = GetFocus();
      } else if (had_focus_ != nullptr) {
        SetFocus(had_focus_);
        // Returning 0 stops DefWindowProcW from setting the focus itself.
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // HIWORD(w) is the new vertical DPI; Layout resizes everything, so only the suggested
      // position is applied here.
      Layout(HIWORD(w));
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      // Ends Run's loop with exit code 0.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

std::u16string DescribedWindow::ControlText(std::string_view name) const {
  HWND control = Control(name);
  // Empty for a name that matches no control; a drop-down list's window text is its selected item.
  return control != nullptr ? TextOf(control) : std::u16string();
}

HWND DescribedWindow::Control(std::string_view name) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // An empty name never matches, even a control described without a name.
    if (!name.empty() && description_.controls[i].name == name) return controls_[i];
  }
  return nullptr;
}

void DescribedWindow::Browse(const ControlDescription& browse) {
  HWND field = Control(FieldControlName(description_, browse.field));
  // Does nothing when the button's field has no control in this window.
  if (field == nullptr) return;
  // "机床文件 (*.toml)|*.toml" becomes the dialog's "机床文件 (*.toml)\0*.toml\0\0".
  std::wstring filter = Wide(browse.choices);
  for (wchar_t& c : filter) c = c == L'|' ? L'\0' : c;
  filter.push_back(L'\0');
  // Each filter part must end in a null and the whole list in a second one; once the pipes are
  // replaced, these two pushes supply the final pair.
  filter.push_back(L'\0');
  // It opens where the field's file is, when that folder exists.
  std::wstring folder = Wide(BrowseFolder(ControlText(FieldControlName(description_, browse.field))));
  // Falls back to the current directory when the field yields no folder.
  if (folder.empty()) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    folder = current;
  }
  // Room for a long path; nMaxFile tells the dialog this size.
  std::wstring chosen(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = chosen.data();
  dialog.nMaxFile = static_cast<DWORD>(chosen.size());
  dialog.lpstrInitialDir = folder.c_str();
  // The current folder stays where it is: the fields' other names are relative to it.
  SetFocus(field);  // what the window gives the focus back to
  // The chosen file and its path must exist, so only existing files come back.
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
  // Cancel or a dialog error leaves the field as it was.
  if (!GetOpenFileNameW(&dialog)) return;
  SetWindowTextW(field, chosen.c_str());
  SetFocus(field);
}

void DescribedWindow::ShowWarning(const std::u16string& warning) {
  // A modal box under the window's caption; it returns once the operator dismisses it.
  MessageBoxW(window_, Wide(warning).c_str(), Wide(description_.caption).c_str(), MB_OK | MB_ICONWARNING);
}

void DescribedWindow::RunShowingFailure(const std::function<void()>& run) {
  std::u16string failure;
  // Stays None for failures that are not a RunFailure, so ShowFailure leaves the focus where it
  // was.
  Field field = Field::None;
  {
    // The run blocks this thread; the window says so.
    const WaitCursor wait;
    // The wait cursor's scope ends before ShowFailure, so the box shows the normal cursor.
    try {
      run();
    } catch (const RunFailure& run_failure) {
      failure = run_failure.message();
      field = run_failure.field();
    } catch (const std::exception& error) {
      failure = u"内部错误：" + FromUtf8(error.what());
    } catch (...) {
      failure = u"内部错误";
    }
  }
  // An empty failure text means the run succeeded, and nothing is shown.
  if (failure.empty()) return;
  ShowFailure(failure, field);
}

void DescribedWindow::SetRunning(bool running) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlKind kind = description_.controls[i].kind;
    if (kind == ControlKind::Label) continue;
    if (kind == ControlKind::Progress) {
      // The bar resets only when a run starts; afterwards it keeps its last value.
      if (running) SendMessageW(controls_[i], PBM_SETPOS, 0, 0);
      continue;
    }
    // 取消 is enabled only while running, and every other input control only while not.
    EnableWindow(controls_[i], kind == ControlKind::Cancel ? running : !running);
  }
  // Keys typed meanwhile go to the window itself, which takes none.
  SetFocus(running ? window_ : button_);
  // Cleared during a run, so reactivation leaves the focus to DefWindowProcW; afterwards it
  // returns to the button.
  had_focus_ = running ? nullptr : button_;
}

void DescribedWindow::ShowProgress(std::size_t done, std::size_t total) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (description_.controls[i].kind != ControlKind::Progress) continue;
    // A total of 0 is raised to 1 to keep the range valid, and the position is clamped to total: 3
    // done of 0 gives range 0..1 and position 0.
    SendMessageW(controls_[i], PBM_SETRANGE32, 0, static_cast<LPARAM>(std::max<std::size_t>(total, 1)));
    SendMessageW(controls_[i], PBM_SETPOS, static_cast<WPARAM>(std::min(done, total)), 0);
  }
}

void DescribedWindow::ShowFailure(const std::u16string& failure, Field field) {
  // Taken before the box, which takes the focus.
  HWND had_focus = GetFocus();
  // Deliberately the window stays after a failure, with the operator's
  // texts, ready for another press; the program does not end.
  MessageBoxW(window_, Wide(failure).c_str(), Wide(description_.caption).c_str(), MB_OK | MB_ICONERROR);
  // Take the operator to the field at fault, its text selected for retyping;
  // a failure of no field leaves the focus where it was.
  HWND at_fault = Control(FieldControlName(description_, field));
  // A field with no control here gives null, so the earlier focus is used.
  HWND target = at_fault != nullptr ? at_fault : had_focus;
  if (target != nullptr) {
    SetFocus(target);
    had_focus_ = target;
    // Selects the whole text, but not when the focus only returns where it was, so a selection
    // there is kept.
    if (target != had_focus) SendMessageW(target, EM_SETSEL, 0, -1);
  }
}

}  // namespace kestrova::win32
