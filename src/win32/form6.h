// Form6 as a native Windows window, built from the window description: the
// same controls, places, fonts and tab order as the Qt window elsewhere.
#pragma once

#include <atomic>
#include <thread>

#include "app/jobs_run.h"
#include "win32/described_window.h"

namespace kestrova::win32 {

class Form6 : public DescribedWindow {
 public:
  explicit Form6(HINSTANCE instance);

 protected:
  void Pressed() override { Command4_Click(); }

 private:
  void Form_Load();
  void Command4_Click();

  double pi_ = 0;
};

// 机床调整, the window of kestrova-setup.exe: the button writes the set-up
// sheet and opens it in the browser.
class SetupWindow : public DescribedWindow {
 public:
  explicit SetupWindow(HINSTANCE instance);

 protected:
  void Pressed() override;
  // 验算: the check's sheet of the trains typed, opened in the browser.
  void SecondPressed() override;
};

// 调整总表, the window of kestrova-jobs.exe: the button writes the overview
// of a job list and opens it in the browser.
// The run goes on off the window's thread: the window repaints, shows the
// jobs done, and 取消 stops the run with nothing written.
class JobsWindow : public DescribedWindow {
 public:
  explicit JobsWindow(HINSTANCE instance);
  ~JobsWindow() override;

 protected:
  void Pressed() override;
  void CancelPressed() override { cancel_ = true; }
  void RunMessage(UINT message, WPARAM w, LPARAM l) override;

 private:
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  JobsButtonOutcome outcome_;
};

}  // namespace kestrova::win32
