// A native Windows window built from a window description: the same
// controls, places, fonts and tab order as the Qt window elsewhere, and the
// operator's conventions: Enter and Space press the button, which has the
// focus at start; a failure shows a message box, then the focus goes to the
// field at fault with its text selected; the window stays.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_description.h"

namespace kestrova::win32 {

class DescribedWindow {
 public:
  // Registers the window class `class_name` and creates the window, hidden.
  DescribedWindow(HINSTANCE instance, const WindowDescription& description, const wchar_t* class_name);
  virtual ~DescribedWindow();
  DescribedWindow(const DescribedWindow&) = delete;
  DescribedWindow& operator=(const DescribedWindow&) = delete;

  HWND handle() const { return window_; }

  // Shows the window and runs the message loop until it is closed.
  int Run(int show);

 protected:
  // What a press of the button does.
  virtual void Pressed() = 0;
  // The text of the control `name`: a field's, or a choice's selected one.
  std::u16string ControlText(std::string_view name) const;
  // Runs `run` under the wait cursor, and shows how it failed, if it did.
  void RunShowingFailure(const std::function<void()>& run);
  // A warning box over a result that was given all the same.
  void ShowWarning(const std::u16string& warning);
  // The failure's box, then the focus to the field at fault with its text selected.
  void ShowFailure(const std::u16string& failure, Field field);
  // While a run goes on off this thread: every control but the progress
  // and 取消 takes no input; after it, all do again and 取消 none.
  void SetRunning(bool running);
  // The progress bar: `done` jobs of `total`.
  void ShowProgress(std::size_t done, std::size_t total);
  // What a press of 取消 does.
  virtual void CancelPressed() {}
  // What a press of the second button (验算) does.
  virtual void SecondPressed() {}
  // A run's messages, posted from its thread to the window: kRunProgress
  // (w: done, l: total) and kRunFinished.
  static constexpr UINT kRunProgress = WM_APP + 1;
  static constexpr UINT kRunFinished = WM_APP + 2;
  virtual void RunMessage(UINT /*message*/, WPARAM /*w*/, LPARAM /*l*/) {}

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  bool IsSecondButton(HWND control) const;
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Layout(int dpi);
  HFONT SongFont(double points, int dpi);
  HWND Control(std::string_view name) const;
  // Opens the file dialog of a 浏览… button and puts the chosen file into its field.
  void Browse(const ControlDescription& browse);

  HINSTANCE instance_;
  const WindowDescription& description_;
  HWND window_ = nullptr;
  HWND button_ = nullptr;
  std::vector<HWND> controls_;  // in the description's order
  std::vector<HFONT> fonts_;
  HWND had_focus_ = nullptr;    // given back when the window is activated again
};

}  // namespace kestrova::win32
