// Form6 as a native Windows window, built from the window description: the
// same controls, places, fonts and tab order as the Qt window elsewhere.
#pragma once

#include <windows.h>

#include <vector>

namespace kestrova::win32 {

class Form6 {
 public:
  // Registers the window class and creates the window, hidden.
  explicit Form6(HINSTANCE instance);
  Form6(const Form6&) = delete;
  Form6& operator=(const Form6&) = delete;

  HWND handle() const { return window_; }

  // Shows the window and runs the message loop until it is closed.
  int Run(int show);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);

  void Form_Load();
  void Layout(int dpi);
  void Command4_Click();
  HFONT SongFont(double points, int dpi);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND command4_ = nullptr;
  std::vector<HWND> controls_;  // in the description's order
  std::vector<HWND> fields_;    // Text1 to Text5
  std::vector<HFONT> fonts_;
  HWND had_focus_ = nullptr;    // given back when the window is activated again
  double pi_ = 0;
};

}  // namespace kestrova::win32
