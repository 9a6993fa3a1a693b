// 调整总表, the window of kestrova-jobs: a machine and a job list, and one
// button that writes the overview of every job and opens it in the browser.
#pragma once

#include <atomic>
#include <thread>

#include "app/jobs_run.h"
#include "qt/main_window.h"

namespace kestrova {

// The run goes on off the window's thread: the window repaints, shows the
// jobs done, and 取消 stops the run with nothing written.
class JobsWindow : public DescribedWindow {
  Q_OBJECT

 public:
  explicit JobsWindow(QWidget* parent = nullptr);
  ~JobsWindow() override;

  bool Running() const { return worker_.joinable(); }

 protected:
  void Pressed() override;
  void CancelPressed() override;

 private:
  void Finished();

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  JobsButtonOutcome outcome_;
};

}  // namespace kestrova
