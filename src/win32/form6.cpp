#include "win32/form6.h"

#include <chrono>
#include <optional>
#include <string>

#include "app/calculation_run.h"
#include "app/jobs_run.h"
#include "app/setup_run.h"

namespace kestrova::win32 {

Form6::Form6(HINSTANCE instance) : DescribedWindow(instance, Form6Description(), L"KestrovaForm6") { Form_Load(); }

void Form6::Form_Load() { pi_ = kProgramPi; }

void Form6::Command4_Click() {
  const FieldTexts texts{ControlText("Text1"), ControlText("Text2"), ControlText("Text3"), ControlText("Text4"),
                         ControlText("Text5")};
  RunShowingFailure([&] { CalculationRun(texts, {.pi = pi_, .open_viewer = true}); });
}

SetupWindow::SetupWindow(HINSTANCE instance)
    : DescribedWindow(instance, SetupWindowDescription(), L"KestrovaSetupWindow") {}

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

JobsWindow::JobsWindow(HINSTANCE instance)
    : DescribedWindow(instance, JobsWindowDescription(), L"KestrovaJobsWindow") {}

void JobsWindow::Pressed() {
  const JobsTexts texts = JobsTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  RunShowingFailure([&] { warning = JobsButtonRun(texts); });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova::win32
