// The windows, each built from its description in app/: Form6, the change-
// gear calculator's five fields and one button; and the conventions they
// share (DescribedWindow).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "app/window_description.h"

class QCoreApplication;
class QLabel;
class QLocale;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace kestrova {

// The width of a label that stays visible: up to its right edge, or up to the
// left edge of a field that overlaps it.
int VisibleCaptionWidth(const QLabel* label);

// Where the ink of a label's caption ends, from the label's left edge.
double CaptionInkWidth(const QLabel* label);

// A window laid out from a description, with the operator's conventions:
// the Song face; Enter and Space press the button, which has the focus and a
// focus frame from the start; a pasted text keeps its first line; a failure
// shows a message box, then the focus goes to the field at fault with its
// text selected; the window stays.
class DescribedWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DescribedWindow(const WindowDescription& description, QWidget* parent = nullptr);

 protected:
  // What a press of the button does.
  virtual void Pressed() = 0;
  // The text of the control `name`: a field's, or a choice's current one.
  std::u16string ControlText(std::string_view name) const;
  // Runs `run` under the wait cursor, and shows how it failed, if it did.
  void RunShowingFailure(const std::function<void()>& run);
  // Opens the file dialog of a 浏览… button and puts the chosen file into its field.
  void Browse(const ControlDescription& browse);
  // A warning box over a result that was given all the same.
  void ShowWarning(const std::u16string& warning);
  // The failure's box, then the focus to the field at fault with its text selected.
  void ShowFailure(const QString& failure, Field field);
  // While a run goes on off this thread: every control but the progress
  // and 取消 takes no input; after it, all do again and 取消 none.
  void SetRunning(bool running);
  // The progress bar: `done` jobs of `total`.
  void ShowProgress(std::size_t done, std::size_t total);
  // What a press of 取消 does.
  virtual void CancelPressed() {}
  // What a press of the second button (验算) does.
  virtual void SecondPressed() {}
  bool eventFilter(QObject* watched, QEvent* event) override;

  QPushButton* button_ = nullptr;

 private:
  const WindowDescription& description_;
};

class Form6 : public DescribedWindow {
  Q_OBJECT

 public:
  explicit Form6(QWidget* parent = nullptr);

 protected:
  void Pressed() override { Command4_Click(); }

 private:
  void Form_Load();
  void Command4_Click();

  double pi_ = 0;
};

// Loads Qt's own translations for `locale`, so that standard buttons read
// "确定" in a Chinese locale. Without a translation, nothing changes.
void InstallQtTranslations(QCoreApplication& app, const QLocale& locale);

// Makes "宋体" resolve to a Song-style face where it is not installed.
void SubstituteSongFont();

}  // namespace kestrova
