#include "qt/setup_window.h"

#include <optional>
#include <string>

#include "app/check_run.h"
#include "app/setup_run.h"
#include "app/window_description.h"

namespace kestrova {

SetupWindow::SetupWindow(QWidget* parent) : DescribedWindow(SetupWindowDescription(), parent) {}

void SetupWindow::Pressed() {
  const SetupTexts texts = SetupTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  RunShowingFailure([&] { warning = SetupAndOpenSheet(texts); });
  if (warning) ShowWarning(*warning);
}

void SetupWindow::SecondPressed() {
  const SetupTexts texts = SetupTextsFrom([this](std::string_view name) { return ControlText(name); });
  const CheckTexts trains = CheckTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  RunShowingFailure([&] { warning = CheckAndOpenSheet(texts, trains); });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova
