#include "qt/jobs_window.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "app/jobs_run.h"
#include "app/setup_run.h"

namespace kestrova {

JobsWindow::JobsWindow(QWidget* parent) : DescribedWindow(JobsWindowDescription(), parent) {}

void JobsWindow::Pressed() {
  const JobsTexts texts = JobsTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  RunShowingFailure([&] {
    const JobsOverviewResult result =
        JobsOverviewRun(texts, std::thread::hardware_concurrency(), std::chrono::system_clock::now());
    OpenSetupSheet(result.overview);
    warning = JobsWarning(result.run);
  });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova
