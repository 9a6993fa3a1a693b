#include "qt/jobs_window.h"

#include <optional>
#include <string>

#include "app/jobs_run.h"

namespace kestrova {

JobsWindow::JobsWindow(QWidget* parent) : DescribedWindow(JobsWindowDescription(), parent) {}

void JobsWindow::Pressed() {
  const JobsTexts texts = JobsTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  RunShowingFailure([&] { warning = JobsButtonRun(texts); });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova
