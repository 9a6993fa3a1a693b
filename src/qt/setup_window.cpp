#include "qt/setup_window.h"

#include <chrono>

#include "app/setup_run.h"

namespace kestrova {

SetupWindow::SetupWindow(QWidget* parent) : DescribedWindow(SetupWindowDescription(), parent) {}

void SetupWindow::Pressed() {
  const SetupTexts texts = SetupTextsFrom([this](std::string_view name) { return ControlText(name); });
  RunShowingFailure([&] {
    const SetupResult result = SetupRun(texts);
    OpenSetupSheet(WriteSetupSheet(result, std::nullopt, std::chrono::system_clock::now()));
  });
}

}  // namespace kestrova
