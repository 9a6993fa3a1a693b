#include "qt/main_window.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLabel>
#include <QLineEdit>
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

Form6::Form6(QWidget* parent) : QWidget(parent) {
  const WindowDescription& form = Form6Description();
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
      case ControlKind::TextField: widget = new QLineEdit(text, this); break;
      case ControlKind::Button: widget = new QPushButton(text, this); break;
    }
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setGeometry(TwipsToPixels(control.left, dpi), TwipsToPixels(control.top, dpi),
                        TwipsToPixels(control.width, dpi), TwipsToPixels(control.height, dpi));
    if (control.font_points != form.font_points) widget->setFont(SongFont(control.font_points));
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previous != nullptr) setTabOrder(previous, widget);
      previous = widget;
    }
  }
  Command4 = findChild<QPushButton*>(QStringLiteral("Command4"));
  for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"}) {
    fields_.push_back(findChild<QLineEdit*>(QString::fromLatin1(name)));
  }
  for (QLabel* caption : findChildren<QLabel*>()) FitCaption(caption);
  Command4->setFocus();
  // Enter presses the focused button, as on Windows; and see eventFilter.
  Command4->installEventFilter(this);
  for (QLineEdit* field : fields_) {
    field->installEventFilter(this);
    KeepOneLine(field);
  }

  setFixedSize(TwipsToPixels(form.client_width, dpi), TwipsToPixels(form.client_height, dpi));
  connect(Command4, &QPushButton::clicked, this, &Form6::Command4_Click);
  Form_Load();
}

void Form6::Form_Load() { pi_ = kProgramPi; }

void Form6::Command4_Click() {
  const FieldTexts texts{fields_[0]->text().toStdU16String(), fields_[1]->text().toStdU16String(),
                         fields_[2]->text().toStdU16String(), fields_[3]->text().toStdU16String(),
                         fields_[4]->text().toStdU16String()};
  QString failure;
  Field field = Field::None;
  {
    // The run blocks this thread; the hint label asks the operator to wait.
    const WaitCursor wait;
    try {
      CalculationRun(texts, {.pi = pi_, .open_viewer = true});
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
  QWidget* had_focus = QApplication::focusWidget();
  QMessageBox::critical(this, windowTitle(), failure);
  // Take the operator to the field at fault, its text selected for retyping;
  // a failure of no field leaves the focus where it was.
  if (auto* at_fault = findChild<QLineEdit*>(QString::fromLatin1(FieldControlName(field)));
      field != Field::None && at_fault != nullptr) {
    at_fault->setFocus(Qt::OtherFocusReason);
    at_fault->selectAll();
  } else if (had_focus != nullptr) {
    had_focus->setFocus(Qt::OtherFocusReason);
  }
}

bool Form6::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Show the focus frame from the start, not only after the first Tab: Qt
    // draws it only once the focus has moved by keyboard, and clears that
    // mark whenever the window is activated.
    setAttribute(Qt::WA_KeyboardFocusChange);
  }
  if (watched == Command4 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Command4->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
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
