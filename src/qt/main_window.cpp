#include "qt/main_window.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFileDialog>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "app/calculation_run.h"
#include "app/window_description.h"
#include "base/run_failure.h"

namespace kestrova {

namespace {

const QString kSong = QStringLiteral("宋体");

QFont SongFont(double points) {
  QFont font(kSong);
  font.setPointSizeF(points);
  font.setWeight(QFont::Normal);
  font.setStyleHint(QFont::Serif);
  return font;
}

}  // namespace

int VisibleCaptionWidth(const QLabel* label) {
  int right = label->geometry().right() + 1;
  for (const QLineEdit* field : label->parentWidget()->findChildren<QLineEdit*>()) {
    if (field->geometry().intersects(label->geometry())) right = std::min(right, field->x());
  }
  return right - label->x();
}

double CaptionInkWidth(const QLabel* label) {
  return QFontMetricsF(label->font()).boundingRect(label->text()).right();
}

namespace {

// The captions were laid out for a Song face whose Latin letters are half as
// wide as a Chinese character. A stand-in face with wider Latin letters is
// narrowed just enough that no caption runs under its field.
void FitCaption(QLabel* label) {
  const int available = VisibleCaptionWidth(label);
  for (int stretch = 99; stretch >= 80 && CaptionInkWidth(label) > available; --stretch) {
    QFont font = label->font();
    font.setStretch(stretch);
    label->setFont(font);
  }
}

// Shows the wait cursor for as long as it lives, whatever way the scope ends.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A pasted text keeps only its first line, as a Windows edit field keeps it:
// a line break would go unseen in the field and end up in the report.
void KeepOneLine(QLineEdit* field) {
  auto before = std::make_shared<QString>(field->text());
  QObject::connect(field, &QLineEdit::textEdited, field, [field, before](const QString& edited) {
    const QString kept = QString::fromStdU16String(
        FieldTextAfterEdit(before->toStdU16String(), edited.toStdU16String()));
    if (kept != edited) {
      const int cursor = field->cursorPosition() - static_cast<int>(edited.size() - kept.size());
      field->setText(kept);
      field->setCursorPosition(std::max(0, cursor));
    }
  });
  QObject::connect(field, &QLineEdit::textChanged, field,
                   [before](const QString& text) { *before = text; });
}

QString InternalErrorText(const char* what) {
  return QStringLiteral("内部错误：") + QString::fromUtf8(what);
}

}  // namespace

void SubstituteSongFont() {
  if (!QFontDatabase::families().contains(kSong)) {
    QFont::insertSubstitutions(kSong, {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                       QStringLiteral("Noto Serif CJK SC"),
                                       QStringLiteral("AR PL UMing CN")});
  }
}

DescribedWindow::DescribedWindow(const WindowDescription& form, QWidget* parent)
    : QWidget(parent), description_(form) {
  setObjectName(QString::fromLatin1(form.name));
  setWindowTitle(QString::fromStdU16String(std::u16string(form.caption)));
  setFont(SongFont(form.font_points));

  const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  QWidget* previous = nullptr;
  // The description lists the controls in tab order; labels take no focus.
  for (const ControlDescription& control : form.controls) {
    const QString text = QString::fromStdU16String(std::u16string(control.text));
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
      case ControlKind::TextField: {
        auto* field = new QLineEdit(text, this);
        field->installEventFilter(this);
        KeepOneLine(field);
        widget = field;
        break;
      }
      case ControlKind::Choice: {
        auto* choice = new QComboBox(this);
        for (const std::u16string_view item : ChoiceTexts(control.choices)) {
          choice->addItem(QString::fromStdU16String(std::u16string(item)));
        }
        choice->setCurrentText(text);
        choice->installEventFilter(this);
        widget = choice;
        break;
      }
      case ControlKind::Button:
        button_ = new QPushButton(text, this);
        widget = button_;
        break;
      case ControlKind::SecondButton: {
        auto* second = new QPushButton(text, this);
        second->setAutoDefault(false);
        second->installEventFilter(this);
        connect(second, &QPushButton::clicked, this, [this] { SecondPressed(); });
        widget = second;
        break;
      }
      case ControlKind::Browse: {
        auto* browse = new QPushButton(text, this);
        browse->setAutoDefault(false);
        connect(browse, &QPushButton::clicked, this, [this, &control] { Browse(control); });
        widget = browse;
        break;
      }
      case ControlKind::Progress: {
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setFormat(QStringLiteral("%v / %m"));
        bar->setTextVisible(false);  // no count before the first run
        widget = bar;
        break;
      }
      case ControlKind::Cancel: {
        auto* cancel = new QPushButton(text, this);
        cancel->setAutoDefault(false);
        cancel->setFocusPolicy(Qt::NoFocus);
        cancel->setEnabled(false);
        connect(cancel, &QPushButton::clicked, this, [this] { CancelPressed(); });
        widget = cancel;
        break;
      }
    }
    widget->setObjectName(QString::fromLatin1(control.name));
    // A drop-down list is one line high; its description gives the open list's height.
    const int height = control.kind == ControlKind::Choice ? 375 : control.height;
    widget->setGeometry(TwipsToPixels(control.left, dpi), TwipsToPixels(control.top, dpi),
                        TwipsToPixels(control.width, dpi), TwipsToPixels(height, dpi));
    if (control.font_points != form.font_points) widget->setFont(SongFont(control.font_points));
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previous != nullptr) setTabOrder(previous, widget);
      previous = widget;
    }
  }
  for (QLabel* caption : findChildren<QLabel*>()) FitCaption(caption);
  button_->setFocus();
  // Enter presses the focused button, as on Windows; and see eventFilter.
  button_->installEventFilter(this);
  setFixedSize(TwipsToPixels(form.client_width, dpi), TwipsToPixels(form.client_height, dpi));
  connect(button_, &QPushButton::clicked, this, [this] { Pressed(); });
}

void DescribedWindow::Browse(const ControlDescription& browse) {
  const std::string_view name = FieldControlName(description_, browse.field);
  auto* field = findChild<QLineEdit*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  if (field == nullptr) return;
  // "机床文件 (*.toml)|*.toml": Qt takes the description, which names its pattern.
  const std::u16string_view filter = browse.choices.substr(0, browse.choices.find(u'|'));
  // It opens where the field's file is, when that folder exists.
  const QString folder = QString::fromStdU16String(BrowseFolder(field->text().toStdU16String()));
  QFileDialog dialog(this, QStringLiteral("选择文件"), folder.isEmpty() ? QDir::currentPath() : folder,
                     QString::fromStdU16String(std::u16string(filter)));
  dialog.setObjectName(QStringLiteral("BrowseDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The field is what the window gives the focus back to when the dialog closes.
  field->setFocus();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  field->setText(QDir::toNativeSeparators(dialog.selectedFiles().front()));
  field->setFocus();
}

std::u16string DescribedWindow::ControlText(std::string_view name) const {
  const QString object = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  if (const auto* field = findChild<QLineEdit*>(object)) return field->text().toStdU16String();
  if (const auto* choice = findChild<QComboBox*>(object)) return choice->currentText().toStdU16String();
  return {};
}

void DescribedWindow::ShowWarning(const std::u16string& warning) {
  QMessageBox::warning(this, windowTitle(), QString::fromStdU16String(warning));
}

void DescribedWindow::RunShowingFailure(const std::function<void()>& run) {
  QString failure;
  Field field = Field::None;
  {
    // The run blocks this thread; the window says so.
    const WaitCursor wait;
    try {
      run();
    } catch (const RunFailure& run_failure) {
      failure = QString::fromStdU16String(run_failure.message());
      field = run_failure.field();
    } catch (const std::exception& error) {
      failure = InternalErrorText(error.what());
    } catch (...) {
      failure = InternalErrorText("?");
    }
  }
  // Deliberately the window stays after a failure, with the operator's
  // texts, ready for another press; the program does not end.
  if (failure.isEmpty()) return;
  ShowFailure(failure, field);
}

void DescribedWindow::ShowFailure(const QString& failure, Field field) {
  QWidget* had_focus = QApplication::focusWidget();
  QMessageBox::critical(this, windowTitle(), failure);
  // Take the operator to the field at fault, its text selected for retyping;
  // a failure of no field leaves the focus where it was.
  const std::string_view name = FieldControlName(description_, field);
  auto* at_fault = name.empty() ? nullptr
                                : findChild<QWidget*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  if (at_fault != nullptr) {
    at_fault->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(at_fault)) line->selectAll();
  } else if (had_focus != nullptr) {
    had_focus->setFocus(Qt::OtherFocusReason);
  }
}

void DescribedWindow::SetRunning(bool running) {
  for (const ControlDescription& control : description_.controls) {
    auto* widget = findChild<QWidget*>(QString::fromLatin1(control.name.data(), static_cast<qsizetype>(control.name.size())));
    if (widget == nullptr || control.kind == ControlKind::Label) continue;
    if (control.kind == ControlKind::Progress) {
      if (running) static_cast<QProgressBar*>(widget)->setValue(0);
      continue;
    }
    widget->setEnabled(control.kind == ControlKind::Cancel ? running : !running);
  }
  if (!running) button_->setFocus(Qt::OtherFocusReason);
}

void DescribedWindow::ShowProgress(std::size_t done, std::size_t total) {
  if (auto* bar = findChild<QProgressBar*>()) {
    bar->setTextVisible(true);
    bar->setRange(0, static_cast<int>(std::max<std::size_t>(total, 1)));
    bar->setValue(static_cast<int>(std::min(done, total)));
  }
}

bool DescribedWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Show the focus frame from the start, not only after the first Tab: Qt
    // draws it only once the focus has moved by keyboard, and clears that
    // mark whenever the window is activated.
    setAttribute(Qt::WA_KeyboardFocusChange);
  }
  auto* pressed = qobject_cast<QPushButton*>(watched);
  if (pressed != nullptr && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      pressed->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

Form6::Form6(QWidget* parent) : DescribedWindow(Form6Description(), parent) { Form_Load(); }

void Form6::Form_Load() { pi_ = kProgramPi; }

void Form6::Command4_Click() {
  const FieldTexts texts{ControlText("Text1"), ControlText("Text2"), ControlText("Text3"), ControlText("Text4"),
                         ControlText("Text5")};
  RunShowingFailure([&] { CalculationRun(texts, {.pi = pi_, .open_viewer = true}); });
}

void InstallQtTranslations(QCoreApplication& app, const QLocale& locale) {
  auto* translator = new QTranslator(&app);
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace kestrova
