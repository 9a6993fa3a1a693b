#include "qt/setup_window.h"

#include <chrono>
#include <optional>
#include <string>

#include "app/setup_run.h"

namespace kestrova {

SetupWindow::SetupWindow(QWidget* parent) : DescribedWindow(SetupWindowDescription(), parent) {}

void SetupWindow::Pressed() {
  const SetupTexts texts = SetupTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  RunShowingFailure([&] {
    const SetupResult result = SetupRun(texts);
    OpenSetupSheet(WriteSetupSheet(result, std::nullopt, std::chrono::system_clock::now()));
    warning = SetupWarning(result);
  });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova
