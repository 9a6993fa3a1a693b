/*
 * Gives each DescribedWindow its button actions. Form6 and SetupWindow read their controls' texts
 * and do their work on the window's thread under RunShowingFailure, then show a warning box if the
 * work returned one. JobsWindow runs its work on a worker thread, which reports progress and
 * completion by posting messages to the window. RunMessage, back on the window's thread, joins the
 * worker, restores the controls, and then either finishes the result or shows the failure. The
 * atomic cancel flag is the only state both threads write.
 */
#include "win32/form6.h"

#include <optional>
#include <string>

#include "app/calculation_run.h"
#include "app/check_run.h"
#include "app/jobs_run.h"
#include "app/setup_run.h"

namespace kestrova::win32 {

Form6::Form6(HINSTANCE instance) : DescribedWindow(instance, Form6Description(), L"KestrovaForm6") { Form_Load(); }

// Set once at construction; Command4_Click passes it to each calculation.
void Form6::Form_Load() { pi_ = kProgramPi; }

void Form6::Command4_Click() {
  const FieldTexts texts{ControlText("Text1"), ControlText("Text2"), ControlText("Text3"), ControlText("Text4"),
                         ControlText("Text5")};
  // Captures by reference, which holds because the run finishes before this method returns.
  RunShowingFailure([&] { CalculationRun(texts, {.pi = pi_, .open_viewer = true}); });
}

SetupWindow::SetupWindow(HINSTANCE instance)
    : DescribedWindow(instance, SetupWindowDescription(), L"KestrovaSetupWindow") {}

void SetupWindow::Pressed() {
  const SetupTexts texts = SetupTextsFrom([this](std::string_view name) { return ControlText(name); });
  std::optional<std::u16string> warning;
  // The warning is set inside the run and read after it; it stays empty if the run threw.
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

JobsWindow::JobsWindow(HINSTANCE instance)
    : DescribedWindow(instance, JobsWindowDescription(), L"KestrovaJobsWindow") {}

JobsWindow::~JobsWindow() {
  // Closed during a run: it stops between jobs, writing nothing.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void JobsWindow::Pressed() {
  // The worker stays joinable until RunMessage joins it on kRunFinished, so a press in between is
  // ignored.
  if (worker_.joinable()) return;  // one run at a time
  const JobsTexts texts = JobsTextsFrom([this](std::string_view name) { return ControlText(name); });
  cancel_ = false;
  SetRunning(true);
  HWND window = handle();
  // texts and the window handle are copied into the thread, so the worker does not depend on this
  // call's locals.
  worker_ = std::thread([this, texts, window] {
    JobsProgress progress;
    progress.cancel = &cancel_;
    progress.report = [window](std::size_t done, std::size_t total) {
      PostMessageW(window, kRunProgress, static_cast<WPARAM>(done), static_cast<LPARAM>(total));
    };
    // Written on the worker and read only after the join in RunMessage, which orders the two.
    outcome_ = JobsButtonWork(texts, progress);
    PostMessageW(window, kRunFinished, 0, 0);
  });
}

void JobsWindow::RunMessage(UINT message, WPARAM w, LPARAM l) {
  if (message == kRunProgress) {
    ShowProgress(static_cast<std::size_t>(w), static_cast<std::size_t>(l));
    return;
  }
  // A finish message with no worker to join is ignored.
  if (!worker_.joinable()) return;
  worker_.join();
  SetRunning(false);
  if (outcome_.failure) {
    // Stopped by 取消: nothing was written, and nothing is to be said.
    if (outcome_.failure->kind() != FailureKind::Cancelled) {
      ShowFailure(outcome_.failure->message(), outcome_.failure->field());
    }
    return;
  }
  std::optional<std::u16string> warning;
  // Finishing runs here, on the window's thread, after the worker has ended.
  RunShowingFailure([&] { warning = JobsButtonFinish(*outcome_.done); });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova::win32
