// 机床调整, the window of kestrova-setup: the fields of a gear's set-up and
// one button that writes the set-up sheet and opens it in the browser.
#pragma once

#include "qt/main_window.h"

namespace kestrova {

class SetupWindow : public DescribedWindow {
  Q_OBJECT

 public:
  explicit SetupWindow(QWidget* parent = nullptr);

 protected:
  void Pressed() override;
  // 验算: the check's sheet of the trains typed, opened in the browser.
  void SecondPressed() override;
};

}  // namespace kestrova
