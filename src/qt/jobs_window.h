// 调整总表, the window of kestrova-jobs: a machine and a job list, and one
// button that writes the overview of every job and opens it in the browser.
#pragma once

#include "qt/main_window.h"

namespace kestrova {

class JobsWindow : public DescribedWindow {
  Q_OBJECT

 public:
  explicit JobsWindow(QWidget* parent = nullptr);

 protected:
  void Pressed() override;
};

}  // namespace kestrova
