#include "qt/jobs_window.h"

#include <optional>
#include <string>

#include <QMetaObject>

namespace kestrova {

JobsWindow::JobsWindow(QWidget* parent) : DescribedWindow(JobsWindowDescription(), parent) {}

JobsWindow::~JobsWindow() {
  // Closed during a run: it stops between jobs, writing nothing.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void JobsWindow::Pressed() {
  if (Running()) return;  // one run at a time
  const JobsTexts texts = JobsTextsFrom([this](std::string_view name) { return ControlText(name); });
  cancel_ = false;
  SetRunning(true);
  worker_ = std::thread([this, texts] {
    JobsProgress progress;
    progress.cancel = &cancel_;
    progress.report = [this](std::size_t done, std::size_t total) {
      QMetaObject::invokeMethod(this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
    };
    outcome_ = JobsButtonWork(texts, progress);
    QMetaObject::invokeMethod(this, [this] { Finished(); }, Qt::QueuedConnection);
  });
}

void JobsWindow::CancelPressed() { cancel_ = true; }

void JobsWindow::Finished() {
  worker_.join();
  SetRunning(false);
  if (outcome_.failure) {
    // Stopped by 取消: nothing was written, and nothing is to be said.
    if (outcome_.failure->kind() != FailureKind::Cancelled) {
      ShowFailure(QString::fromStdU16String(outcome_.failure->message()), outcome_.failure->field());
    }
    return;
  }
  std::optional<std::u16string> warning;
  RunShowingFailure([&] { warning = JobsButtonFinish(*outcome_.done); });
  if (warning) ShowWarning(*warning);
}

}  // namespace kestrova
